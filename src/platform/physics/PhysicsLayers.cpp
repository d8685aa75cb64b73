/*
 * Holds the layer names, a symmetric 32 by 32 collision matrix stored as one bit mask per layer,
 * and a separate mask of static-only layers. Loading checks the top-level JSON shape first, then
 * fills a temporary table in the order names, ignored pairs, static-only entries, because the last
 * two refer to layers by name. The finished table replaces the current one in a single assignment,
 * so a refused load changes nothing.
 */
#include "platform/physics/PhysicsLayers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/content/Content.h"
#include "platform/content/ContentReader.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"

namespace kb {

PhysicsLayers::PhysicsLayers() {
  m_names[0] = "Default";
  // The array has no initialiser of its own, so this fill both defines its contents and makes each
  // pair collide by default.
  m_matrix.fill(0xFFFFFFFFu);
}

bool PhysicsLayers::loadFile(const std::string& path) {
  std::string text, why;
  if (!readWholeFile(path, kMaxContentFileBytes, text, why)) {
    contentError(contentFileName(path), "", "cannot be read (" + why + "); the current layers are kept");
    return false;
  }
  return loadText(text, contentFileName(path));
}

bool PhysicsLayers::loadText(std::string_view text, std::string_view source) {
  using nlohmann::json;
  // With exceptions off, a syntax error yields a discarded value instead of a throw, which the
  // next check turns into a logged refusal.
  json doc =
      json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded()) {
    contentError(source, "", "not valid JSON; the current layers are kept");
    return false;
  }
  if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array()) {
    contentError(source, "/layers", "must be an array; the current layers are kept");
    return false;
  }
  if (doc.contains("ignoredPairs") && !doc["ignoredPairs"].is_array()) {
    contentError(source, "/ignoredPairs", "must be an array; the current layers are kept");
    return false;
  }
  if (doc.contains("staticOnly") && !doc["staticOnly"].is_array()) {
    contentError(source, "/staticOnly", "must be an array of layer names; the current layers are kept");
    return false;
  }

  PhysicsLayers table;
  // The constructor has already named layer 0 "Default". Without this clear, a file entry for
  // index 0 would be rejected as naming the layer again; the price is that a file which omits
  // index 0 leaves that layer unnamed.
  table.m_names[0].clear();
  const json& layers = doc["layers"];
  for (size_t i = 0; i < layers.size(); ++i) {
    const json& e = layers[i];
    const std::string at = "/layers/" + std::to_string(i);
    const bool shapeOk = e.is_object() && e.contains("index") && e["index"].is_number_integer() &&
                         e.contains("name") && e["name"].is_string();
    if (!shapeOk) {
      contentError(source, at, "needs an integer 'index' and a text 'name'; the entry is skipped");
      continue;
    }
    // Read as 64 bits and range-checked before it is used as an array index, so an oversized
    // number is reported rather than narrowed into a valid slot.
    const int64_t index = e["index"].get<int64_t>();
    const std::string name = e["name"].get<std::string>();
    if (index < 0 || index >= kCount) {
      contentError(source, at + "/index", std::to_string(index) + " is outside 0..31; the entry is skipped");
      continue;
    }
    if (name.empty()) {
      contentError(source, at + "/name", "is empty; the entry is skipped");
      continue;
    }
    if (!table.m_names[index].empty()) {
      contentError(source, at, "names layer " + std::to_string(index) + " again; the entry is skipped");
      continue;
    }
    bool duplicate = false;
    for (const std::string& n : table.m_names) duplicate = duplicate || n == name;
    if (duplicate) {
      contentError(source, at + "/name", "'" + name + "' is used twice; the entry is skipped");
      continue;
    }
    // The first valid entry wins for both an index and a name. A skipped entry leaves no name
    // behind, so later pairs that mention it are reported as unknown.
    table.m_names[index] = name;
  }

  if (doc.contains("ignoredPairs")) {
    const json& pairs = doc["ignoredPairs"];
    for (size_t i = 0; i < pairs.size(); ++i) {
      const json& p = pairs[i];
      const std::string at = "/ignoredPairs/" + std::to_string(i);
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
        contentError(source, at, "must be two layer names; the pair is skipped");
        continue;
      }
      int ab[2] = {-1, -1};
      // Both ends are looked up before the pair is dropped, so a pair with two unknown names logs
      // a line for each.
      for (int k = 0; k < 2; ++k) {
        const std::string n = p[k].get<std::string>();
        for (int l = 0; l < kCount && ab[k] < 0; ++l) {
          if (table.m_names[l] == n) ab[k] = l;
        }
        if (ab[k] < 0) {
          contentError(source, at + "/" + std::to_string(k),
                       "names unknown layer '" + n + "'; the pair is skipped");
        }
      }
      if (ab[0] >= 0 && ab[1] >= 0) table.setCollides(ab[0], ab[1], false);
    }
  }
  if (doc.contains("staticOnly")) {
    const json& names = doc["staticOnly"];
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string at = "/staticOnly/" + std::to_string(i);
      const int layer = names[i].is_string() ? table.find(names[i].get<std::string>()) : -1;
      if (layer < 0) {
        contentError(source, at, "must name a layer of the table; the entry is skipped");
        continue;
      }
      table.setStaticOnly(layer, true);
    }
  }
  *this = table;
  return true;
}

std::string PhysicsLayers::defaultPath() {
  return (Content::defaultRoot() / "physics" / "layers.json").string();
}

int PhysicsLayers::indexOf(std::string_view name) const {
  // Unnamed layers store empty strings, so searching for an empty name would return the first
  // unnamed layer; it is treated as unknown instead.
  if (!name.empty()) {
    for (int i = 0; i < kCount; ++i) {
      if (m_names[i] == name) return i;
    }
  }
  logWarning("PHYSICS: no layer named '{}', using -1", name);
  return -1;
}

const std::string& PhysicsLayers::name(int index) const {
  // The function returns a reference, so the fallback needs static storage to outlive the call.
  static const std::string kNone;
  return index >= 0 && index < kCount ? m_names[index] : kNone;
}

uint32_t PhysicsLayers::maskOf(std::initializer_list<std::string_view> names) const {
  uint32_t mask = 0;
  // An unknown name gives index -1, whose bit is 0: "Default" at index 0 plus one unknown name
  // yields mask 1.
  for (std::string_view n : names) mask |= bit(indexOf(n));
  return mask;
}

uint32_t PhysicsLayers::collisionMask(int layer) const {
  return layer >= 0 && layer < kCount ? m_matrix[layer] : 0u;
}

// Consults the matrix alone; the static-only restriction is kept apart and has to be read through
// staticOnlyMask().
bool PhysicsLayers::collides(int a, int b) const { return (collisionMask(a) & bit(b)) != 0; }

void PhysicsLayers::setStaticOnly(int layer, bool staticOnly) {
  if (layer < 0 || layer >= kCount) {
    logError("PHYSICS: setStaticOnly({}) is outside 0..31, ignored", layer);
    return;
  }
  m_staticOnly = staticOnly ? (m_staticOnly | bit(layer)) : (m_staticOnly & ~bit(layer));
}

int PhysicsLayers::find(std::string_view name) const {
  for (int i = 0; i < kCount && !name.empty(); ++i)
    if (m_names[i] == name) return i;
  return -1;
}

// Writes both rows to keep the matrix symmetric, so the order of a and b never matters. Ignoring
// layers 3 and 5 clears bit 5 (0x20) in row 3 and bit 3 (0x08) in row 5; equal indices clear one
// diagonal bit.
void PhysicsLayers::setCollides(int a, int b, bool collide) {
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) {
    logError("PHYSICS: setCollides({}, {}) outside layers 0..31, ignored", a, b);
    return;
  }
  if (collide) {
    m_matrix[a] |= bit(b);
    m_matrix[b] |= bit(a);
  } else {
    m_matrix[a] &= ~bit(b);
    m_matrix[b] &= ~bit(a);
  }
}

}  // namespace kb
