#pragma once
// Internal to the content loader: builds scene objects from the object entries of a template or scene
// file in two passes. Pass 1 makes objects, nested template copies and components (no hooks run:
// the tree is a prototype or staged under an inactive holder); pass 2 reads the described fields, so a
// field may refer to any object of the file, before or after it.

#include <string>
#include <vector>

#include "platform/content/ContentReader.h"
#include "platform/core/Ref.h"

namespace kb {

class Component;
class Content;
class SceneObject;
class Transform;

class ObjectTreeBuilder {
 public:
  /// Prototype: objects are template prototypes. Staged: live objects under an inactive parent.
  enum class Mode { Prototype, Staged };

  /// `file` names the source in log lines. Field references resolve through `resolver`.
  ObjectTreeBuilder(Content& content, std::string file, Mode mode,
                    ContentReadContext::ObjectResolver resolver);

  /// Pass 1 for one entry (the context's path must point at it). `parent` null makes a root
  /// prototype (Prototype mode only). `defaultName` names an entry without "name" ("" for the usual
  /// default). nullptr (logged) when the entry is skipped.
  SceneObject* build(const Json& entry, Transform* parent, const std::string& defaultName, int depth = 0);
  /// Pass 2: reads the fields of the components made so far, in order. Returns how many reads are left
  /// when `budget` stops it early (0: all done).
  std::size_t readFields(std::size_t budget = static_cast<std::size_t>(-1));
  std::size_t pendingFieldReads() const { return m_pending.size() - m_nextPending; }

  ContentReadContext& context() { return m_ctx; }

 private:
  struct PendingFields {
    Ref<Component> component;
    const Json* fields;
    std::vector<std::string> path;
  };
  SceneObject* makeObject(const Json& entry, Transform* parent, const std::string& defaultName);
  void applyProperties(SceneObject& object, const Json& entry, bool isOverride);
  void addComponents(SceneObject& object, const Json& list);
  void applyOverrides(SceneObject& instance, const Json& list);
  void overrideComponents(SceneObject& target, const Json& list);
  void queueFields(Component& c, const Json& entry);

  Content& m_content;
  Mode m_mode;
  ContentReadContext m_ctx;
  std::vector<PendingFields> m_pending;
  std::size_t m_nextPending = 0;
};

}  // namespace kb
