/*
 * Holds 32 layer names by index and turns names into indices and bit masks. An empty string marks
 * a layer without a name.
 */
#include "platform/core/LayerTable.h"

#include "platform/core/Log.h"

namespace kb {

LayerTable::LayerTable() {
  m_names[0] = "Default";
  m_names[1] = "TransparentFX";
  m_names[2] = "Ignore Raycast";
  m_names[4] = "Water";
  m_names[5] = "UI";
  m_names[8] = "Enemy";
  m_names[9] = "Player";
  m_names[10] = "DestroyableObject";
  m_names[11] = "Environment";
  m_names[12] = "Item";
}

int LayerTable::indexOf(std::string_view name) const {
  // Unnamed slots are passed over, so an empty name is never found. If two layers share a name,
  // the lowest index wins.
  for (int i = 0; i < kCount; ++i)
    if (!m_names[i].empty() && m_names[i] == name) return i;
  logWarning("LAYERS: no layer named '{}'", name);
  return -1;
}

const std::string& LayerTable::nameOf(int index) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string empty;
  return index >= 0 && index < kCount ? m_names[index] : empty;
}

bool LayerTable::setName(int index, std::string name) {
  if (index < 0 || index >= kCount) {
    logError("LAYERS: layer index {} out of range 0..31, name '{}' ignored", index, name);
    return false;
  }
  m_names[index] = std::move(name);
  return true;
}

std::uint32_t LayerTable::mask(std::initializer_list<std::string_view> names) const {
  std::uint32_t m = 0;
  for (auto n : names) {
    int i = indexOf(n);
    // "Enemy" and "Player" give bits 8 and 9, so 0x300.
    if (i >= 0) m |= 1u << i;
  }
  return m;
}

}  // namespace kb
