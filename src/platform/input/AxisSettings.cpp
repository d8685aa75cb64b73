/*
 * Turns JSON text into a list of axis definitions, falling back to built-in ones so that the two
 * joypad axes exist after every load. Text from a file goes through load to parse, which hands
 * each array element to parseEntry; the read helpers there check one field each and log what they
 * refuse. Damage is contained by level: an unusable document yields the defaults, an unusable
 * entry is dropped, and a bad optional field keeps its default. Missing joypad axes are filled in
 * last, once the file's own entries are known.
 */
#include "platform/input/AxisSettings.h"

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"

namespace kb {

namespace {

using Json = nlohmann::json;

// Indexed by GamepadAxis value, so the order must match the enum: parseEntry casts the index to
// the enum and gamepadAxisName does the reverse. An enumerator added without a name here would
// leave an empty string, which a missing "axis" field would then match.
constexpr std::array<std::string_view, kGamepadAxisCount> kGamepadAxisNames = {
    "left x", "left y", "right x", "right y", "left trigger", "right trigger"};

AxisDefinition stickAxis(std::string_view name, GamepadAxis axis, bool invert) {
  AxisDefinition d;
  d.name = std::string(name);
  d.source = AxisSource::GamepadStick;
  d.gamepadAxis = axis;
  d.invert = invert;
  return d;
}

AxisDefinition keyAxis(std::string_view name, Key negative, Key positive) {
  AxisDefinition d;
  d.name = std::string(name);
  d.source = AxisSource::Keys;
  d.negative = negative;
  d.positive = positive;
  return d;
}

// Reads a number field into `out` when present; logs and keeps `out` when it is not a finite number
// inside [lo, hi].
void readNumber(const Json& entry, const char* field, float lo, float hi, float& out,
                std::string_view where) {
  auto it = entry.find(field);
  if (it == entry.end()) return;
  // The type test must come first, because get<double>() throws on a non-number. Both bounds are
  // inclusive, and the range is checked as double before the value is narrowed to float.
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
      it->get<double>() > hi) {
    logWarning("input: {} field '{}' must be a number in [{}, {}], keeping {}", where, field, lo, hi, out);
    return;
  }
  out = it->get<float>();
}

void readBool(const Json& entry, const char* field, bool& out, std::string_view where) {
  auto it = entry.find(field);
  if (it == entry.end()) return;
  if (!it->is_boolean()) {
    logWarning("input: {} field '{}' must be true or false, keeping {}", where, field, out);
    return;
  }
  out = it->get<bool>();
}

bool readKey(const Json& entry, const char* field, Key& out, std::string_view where) {
  auto it = entry.find(field);
  // Unlike the number and bool readers, an absent field is a failure here: a key axis has no
  // usable default keys.
  if (it == entry.end() || !it->is_string()) {
    logWarning("input: {} needs a key name in '{}', skipping the axis", where, field);
    return false;
  }
  const Key k = keyFromName(it->get<std::string>());
  if (k == Key::None) {
    logWarning("input: {} has unknown key name '{}' in '{}', skipping the axis", where,
               it->get<std::string>(), field);
    return false;
  }
  out = k;
  return true;
}

bool parseEntry(const Json& entry, std::string_view where, AxisDefinition& d) {
  static constexpr std::array<std::string_view, 11> kFields = {
      "name",     "source",      "axis",    "deadZone", "scale", "negative",
      "positive", "sensitivity", "gravity", "snap",     "invert"};
  if (!entry.is_object()) {
    logWarning("input: {} is not an object, skipping it", where);
    return false;
  }
  // Unknown fields are only reported, so a misspelt optional field leaves its default in force and
  // the entry still loads.
  for (const auto& [field, value] : entry.items()) {
    bool known = false;
    for (auto f : kFields) known = known || f == field;
    if (!known) logWarning("input: {} has unknown field '{}', ignoring it", where, field);
  }
  auto name = entry.find("name");
  if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
    logWarning("input: {} needs a non-empty 'name', skipping it", where);
    return false;
  }
  d.name = name->get<std::string>();
  const std::string at = fmt::format("{} ('{}')", where, d.name);

  auto source = entry.find("source");
  // A missing or non-string source becomes "" and so ends in the rejecting last branch.
  const std::string sourceText =
      source != entry.end() && source->is_string() ? source->get<std::string>() : "";
  if (sourceText == "gamepad") {
    d.source = AxisSource::GamepadStick;
    auto axis = entry.find("axis");
    const std::string axisText = axis != entry.end() && axis->is_string() ? axis->get<std::string>() : "";
    bool found = false;
    for (int i = 0; i < kGamepadAxisCount; ++i) {
      if (kGamepadAxisNames[static_cast<size_t>(i)] == axisText) {
        d.gamepadAxis = static_cast<GamepadAxis>(i);
        found = true;
      }
    }
    if (!found) {
      logWarning(
          "input: {} has unknown gamepad axis '{}' (expected left x, left y, right x, right y, "
          "left trigger or right trigger), skipping the axis",
          at, axisText);
      return false;
    }
    // The 0.99 limit keeps the dead zone below 1, leaving some range to stretch back to 0..1. A
    // file value of 1.0 is logged and 0.19 stays.
    readNumber(entry, "deadZone", 0.0f, 0.99f, d.deadZone, at);
    readNumber(entry, "scale", 0.0f, 1000.0f, d.scale, at);
  } else if (sourceText == "keys") {
    d.source = AxisSource::Keys;
    // Stops at the first bad key, so an entry with two bad keys logs only the negative one.
    if (!readKey(entry, "negative", d.negative, at) || !readKey(entry, "positive", d.positive, at))
      return false;
    readNumber(entry, "sensitivity", 0.0f, 1e6f, d.sensitivity, at);
    readNumber(entry, "gravity", 0.0f, 1e6f, d.gravity, at);
    readBool(entry, "snap", d.snap, at);
  } else {
    logWarning("input: {} has source '{}' (expected gamepad or keys), skipping the axis", at, sourceText);
    return false;
  }
  readBool(entry, "invert", d.invert, at);
  return true;
}

}  // namespace

AxisSettings AxisSettings::defaults() {
  AxisSettings s;
  s.m_axes.push_back(stickAxis(kAxisJoypadLeftRight, GamepadAxis::LeftX, false));
  // Inverted because raw stick y is positive downwards and this axis promises up = +1.
  s.m_axes.push_back(stickAxis(kAxisJoypadUpDown, GamepadAxis::LeftY, true));
  s.m_axes.push_back(keyAxis("Horizontal", Key::Left, Key::Right));
  s.m_axes.push_back(keyAxis("Vertical", Key::Down, Key::Up));
  return s;
}

AxisSettings AxisSettings::load(const std::string& path) {
  std::string text, why;
  if (!readWholeFile(path, kMaxContentFileBytes, text, why)) {
    logWarning("input: cannot read axis settings {} ({}), using the built-in axes", path, why);
    return defaults();
  }
  return parse(text, path);
}

AxisSettings AxisSettings::parse(std::string_view jsonText, std::string_view sourceName) {
  // With exceptions off, malformed text comes back as a discarded value, tested next.
  Json root = Json::parse(jsonText, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  // contains() must precede root["axes"], which on a non-const object would insert a null member
  // when the key is absent.
  if (root.is_discarded() || !root.is_object() || !root.contains("axes") || !root["axes"].is_array()) {
    logWarning("input: {} is not a JSON object with an 'axes' array, using the built-in axes", sourceName);
    return defaults();
  }
  AxisSettings s;
  const Json& axes = root["axes"];
  for (size_t i = 0; i < axes.size(); ++i) {
    // Fresh for each entry, so fields half filled by a rejected entry cannot leak into the next.
    // Entries sharing a name are all kept.
    AxisDefinition d;
    if (parseEntry(axes[i], fmt::format("{} /axes/{}", sourceName, i), d)) s.m_axes.push_back(std::move(d));
  }
  // Runs after the loop so the file's own joypad entries take precedence. An empty "axes" array
  // thus gives just the two joypad axes, without "Horizontal" and "Vertical".
  s.addMissingRequired();
  return s;
}

bool AxisSettings::has(std::string_view name) const {
  for (const auto& a : m_axes)
    if (a.name == name) return true;
  return false;
}

std::string_view AxisSettings::gamepadAxisName(GamepadAxis axis) {
  const auto i = static_cast<size_t>(axis);
  // Count casts to 6, equal to the array size, and so gives the empty name.
  return i < kGamepadAxisNames.size() ? kGamepadAxisNames[i] : std::string_view();
}

void AxisSettings::addMissingRequired() {
  const AxisSettings d = defaults();
  for (auto name : {kAxisJoypadLeftRight, kAxisJoypadUpDown}) {
    // Only the name is compared: a joypad axis the file defines from keys counts as present.
    if (has(name)) continue;
    logWarning("input: axis settings lack '{}', adding the built-in one", name);
    for (const auto& a : d.m_axes)
      if (a.name == name) m_axes.push_back(a);
  }
}

}  // namespace kb
