#include "platform/core/Trace.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace kb {

std::string Trace::label(const SceneObject* object) {
  if (!object) return {};
  for (const Label& l : m_labels)
    if (l.object.get() == object) return l.name;
  // Forget the labels of destroyed objects so the list stays as long as the living units.
  std::erase_if(m_labels, [](const Label& l) { return !l.object; });
  int n = 1;
  auto it = std::find_if(m_nameCounts.begin(), m_nameCounts.end(),
                         [&](const auto& c) { return c.first == object->name(); });
  if (it == m_nameCounts.end())
    m_nameCounts.emplace_back(object->name(), 1);
  else
    n = ++it->second;
  std::string name = object->name() + "#" + std::to_string(n);
  m_labels.push_back({Ref<SceneObject>(const_cast<SceneObject*>(object)), name});
  return name;
}

}  // namespace kb
