/*
 * Builds a tree of scene objects from a JSON entry in two phases. build creates each object, sets
 * its properties, adds its components and recurses into the children, but only queues the
 * component fields. readFields then fills those components, so a field may refer to any object in
 * the tree, even one that comes later in the file. The queue holds pointers into the JSON
 * document, so the document must stay alive and unchanged until the reads are finished. A bad
 * piece is logged with its JSON path and skipped while the rest goes on.
 */
#include "platform/content/ObjectTreeBuilder.h"

#include <array>

#include "platform/content/Content.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

namespace {

// These lists only decide which keys are reported as unknown. A key that build or applyProperties
// handles but that is missing here would take effect and still be logged as ignored.
constexpr std::array kEntryKeys = {"template", "name",  "tag",        "layer",    "active",   "position",
                                   "rotation", "scale", "components", "children", "overrides"};
// An override changes an object that already exists, so it has "path" to select it but no
// "template", "children" or "overrides".
constexpr std::array kOverrideKeys = {"path",     "name",     "tag",   "layer",     "active",
                                      "position", "rotation", "scale", "components"};

template <std::size_t N>
bool isOneOf(const std::string& key, const std::array<const char*, N>& keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

/// True when `list` is an array; otherwise logs "expected an array of <what>" and the caller ignores it.
bool expectArray(ContentReadContext& ctx, const Json& list, const char* what) {
  if (list.is_array()) return true;
  ctx.error(std::string("expected an array of ") + what + ", found " + jsonTypeName(list) + "; ignored");
  return false;
}

}  // namespace

ObjectTreeBuilder::ObjectTreeBuilder(Content& content, std::string file, Mode mode,
                                     ContentReadContext::ObjectResolver resolver)
    : m_content(content), m_mode(mode), m_ctx(content, std::move(file), std::move(resolver)) {}

// Returns null when the entry itself is refused; errors further down only drop their own part.
// Each level of children adds one to depth, and an entry at depth 64 is still built while one at
// 65 is skipped.
SceneObject* ObjectTreeBuilder::build(const Json& entry, Transform* parent, const std::string& defaultName,
                                      int depth) {
  if (!entry.is_object()) {
    m_ctx.error(std::string("expected an object entry, found ") + jsonTypeName(entry) + "; skipped");
    return nullptr;
  }
  if (depth > kMaxTreeDepth) {
    m_ctx.error("objects nested deeper than " + std::to_string(kMaxTreeDepth) + " levels; skipped");
    return nullptr;
  }
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (!isOneOf(it.key(), kEntryKeys)) {
      PathGuard g(m_ctx, it.key());
      m_ctx.error("unknown key of an object entry; ignored");
    }
  SceneObject* object = makeObject(entry, parent, defaultName);
  if (!object) return nullptr;
  // Passes false because makeObject has already dealt with "name".
  applyProperties(*object, entry, false);
  if (auto it = entry.find("components"); it != entry.end()) {
    PathGuard g(m_ctx, "components");
    addComponents(*object, *it);
  }
  if (auto it = entry.find("children"); it != entry.end()) {
    PathGuard g(m_ctx, "children");
    if (expectArray(m_ctx, *it, "object entries"))
      for (std::size_t i = 0; i < it->size(); ++i) {
        PathGuard gi(m_ctx, i);
        // The result is not needed: a refused child has logged its error, and its siblings are
        // still built. The empty default name lets makeObject choose one.
        build((*it)[i], &object->transform(), "", depth + 1);
      }
  }
  // Overrides come last, when the instance already has the components and children this entry
  // adds.
  if (auto it = entry.find("overrides"); it != entry.end()) {
    PathGuard g(m_ctx, "overrides");
    if (!entry.contains("template"))
      m_ctx.error("overrides need a \"template\" to override; ignored");
    else
      applyOverrides(*object, *it);
  }
  return object;
}

// Creates the object in one of three ways: a new child, a new root prototype, or a copy of another
// template. An empty name becomes "Object" for a new object, but leaves a copy with the name it
// got from its template.
SceneObject* ObjectTreeBuilder::makeObject(const Json& entry, Transform* parent,
                                           const std::string& defaultName) {
  World& world = m_content.world();
  std::string name = defaultName;
  if (auto it = entry.find("name"); it != entry.end()) {
    if (it->is_string()) {
      name = it->get<std::string>();
    } else {
      PathGuard g(m_ctx, "name");
      m_ctx.error(std::string("expected a text, found ") + jsonTypeName(*it) + "; default name kept");
    }
  }
  auto tmpl = entry.find("template");
  if (tmpl == entry.end()) {
    if (name.empty()) name = "Object";
    if (parent) return &world.createObject(std::move(name), parent);
    return &world.createPrototype(std::move(name));
  }

  // This guard lasts to the end of the function, so the errors below point at the "template" key.
  PathGuard g(m_ctx, "template");
  if (!tmpl->is_string()) {
    m_ctx.error(std::string("expected a template name, found ") + jsonTypeName(*tmpl) + "; object skipped");
    return nullptr;
  }
  const std::string tmplName = tmpl->get<std::string>();
  std::string whyNot;
  // This can build the other template in full, with its own builder and error context, before
  // returning. Asking as Instance makes a template that is still being built count as a refusal,
  // since an unfinished tree cannot be copied.
  SceneObject* proto = m_content.findTemplate(tmplName, Content::TemplateUse::Instance, whyNot);
  if (!proto) {
    m_ctx.error("template '" + tmplName + "' " + (whyNot.empty() ? "was refused" : whyNot) +
                "; object skipped");
    return nullptr;
  }
  SceneObject* copy = nullptr;
  if (parent) {
    copy = world.clone(*proto, parent);
  } else {
    // A root prototype copied from another template: clone under a scratch prototype, then detach.
    SceneObject& scratch = world.createPrototype("<scratch>");
    copy = world.clone(*proto, &scratch.transform());
    // The copy must leave the scratch prototype before destroyNow, because until then it is part
    // of the tree being destroyed.
    if (copy) copy->transform().setParent(nullptr, false);
    world.destroyNow(scratch);
  }
  if (copy && !name.empty()) copy->setName(std::move(name));
  return copy;
}

// Most properties are read into a local value and set only if the codec accepts the JSON, so a bad
// value leaves the object as it was. Absent keys change nothing, which lets the same code serve
// new entries and overrides.
void ObjectTreeBuilder::applyProperties(SceneObject& object, const Json& entry, bool isOverride) {
  if (auto it = entry.find("tag"); it != entry.end()) {
    PathGuard g(m_ctx, "tag");
    std::string tag;
    if (ValueCodec<std::string>::read(tag, *it, m_ctx)) object.setTag(std::move(tag));
  }
  if (isOverride)
    if (auto it = entry.find("name"); it != entry.end()) {
      PathGuard g(m_ctx, "name");
      std::string name;
      if (ValueCodec<std::string>::read(name, *it, m_ctx)) object.setName(std::move(name));
    }
  if (auto it = entry.find("layer"); it != entry.end()) {
    PathGuard g(m_ctx, "layer");
    // -1 stands for no valid layer, and setLayer is skipped if it is still there at the end.
    int layer = -1;
    if (it->is_string()) {
      const std::string wanted = it->get<std::string>();
      // An empty text is never matched, or it would select a layer that has no name. The loop does
      // not stop at a match, so if two layers share a name the higher index wins.
      for (int i = 0; i < LayerTable::kCount; ++i)
        if (!wanted.empty() && m_content.world().layers().nameOf(i) == wanted) layer = i;
      if (layer < 0) m_ctx.error("no layer named '" + wanted + "'; layer unchanged");
    } else if (it->is_number_integer()) {
      // The range is tested on the wide value before narrowing. Cast to a 32-bit int first,
      // 4294967296 would become 0 and pass as a valid layer.
      const auto v = it->get<long long>();
      if (v >= 0 && v < LayerTable::kCount)
        layer = static_cast<int>(v);
      else
        m_ctx.error("layer " + std::to_string(v) + " is outside 0..31; layer unchanged");
    } else {
      m_ctx.error(std::string("expected a layer name or index, found ") + jsonTypeName(*it));
    }
    if (layer >= 0) object.setLayer(layer);
  }
  if (auto it = entry.find("active"); it != entry.end()) {
    PathGuard g(m_ctx, "active");
    bool active = true;
    if (ValueCodec<bool>::read(active, *it, m_ctx)) object.setActive(active);
  }
  Transform& t = object.transform();
  if (auto it = entry.find("position"); it != entry.end()) {
    PathGuard g(m_ctx, "position");
    Vec3 p = t.localPosition();
    if (ValueCodec<Vec3>::read(p, *it, m_ctx)) t.setLocalPosition(p);
  }
  if (auto it = entry.find("rotation"); it != entry.end()) {
    PathGuard g(m_ctx, "rotation");
    Quat r = t.localRotation();
    if (ValueCodec<Quat>::read(r, *it, m_ctx)) t.setLocalRotation(r);
  }
  if (auto it = entry.find("scale"); it != entry.end()) {
    PathGuard g(m_ctx, "scale");
    // A plain number is a short form that goes directly to Vec3's one-value constructor; other
    // values go through the codec.
    if (it->is_number()) {
      t.setLocalScale(Vec3(it->get<float>()));
    } else {
      Vec3 s = t.localScale();
      if (ValueCodec<Vec3>::read(s, *it, m_ctx)) t.setLocalScale(s);
    }
  }
}

void ObjectTreeBuilder::addComponents(SceneObject& object, const Json& list) {
  if (!expectArray(m_ctx, list, "components")) return;
  for (std::size_t i = 0; i < list.size(); ++i) {
    PathGuard gi(m_ctx, i);
    const Json& e = list[i];
    if (!e.is_object()) {
      m_ctx.error(std::string("expected a component {\"type\": ..., \"fields\": {...}}, found ") +
                  jsonTypeName(e) + "; skipped");
      continue;
    }
    auto type = e.find("type");
    if (type == e.end() || !type->is_string()) {
      m_ctx.error("a component needs a \"type\" name; skipped");
      continue;
    }
    const std::string typeName = type->get<std::string>();
    const TypeInfo* info = TypeRegistry::find(typeName);
    // The name must belong to a registered type that is a component and has a factory. All other
    // cases share one message, and the remaining components are still added.
    if (!info || !info->isComponent() || !info->m_factory) {
      PathGuard g(m_ctx, "type");
      m_ctx.error("unknown component type '" + typeName + "'; component skipped");
      continue;
    }
    Component* c = object.addComponent(*info);
    if (!c) continue;  // logged by the scene object
    queueFields(*c, e);
  }
}

// Checks the entry now but leaves the field values for readFields. An entry without "fields"
// queues nothing, so the component stays as it is.
void ObjectTreeBuilder::queueFields(Component& c, const Json& entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (it.key() != "type" && it.key() != "fields") {
      PathGuard g(m_ctx, it.key());
      m_ctx.error("unknown key of a component entry (fields go inside \"fields\"); ignored");
    }
  auto fields = entry.find("fields");
  if (fields == entry.end()) return;
  PathGuard g(m_ctx, "fields");
  if (!fields->is_object()) {
    m_ctx.error(std::string("expected an object of fields, found ") + jsonTypeName(*fields) +
                "; fields ignored");
    return;
  }
  // The path stack is copied because the guards will have popped it by the time the fields are
  // read, and errors must still name this place. The Ref lets readFields notice a component that
  // has been destroyed since.
  m_pending.push_back({Ref<Component>(c), &*fields, m_ctx.pathStack()});
}

void ObjectTreeBuilder::applyOverrides(SceneObject& instance, const Json& list) {
  if (!expectArray(m_ctx, list, "overrides")) return;
  for (std::size_t i = 0; i < list.size(); ++i) {
    PathGuard gi(m_ctx, i);
    const Json& o = list[i];
    if (!o.is_object()) {
      m_ctx.error(std::string("expected an override object, found ") + jsonTypeName(o) + "; skipped");
      continue;
    }
    for (auto it = o.begin(); it != o.end(); ++it)
      if (!isOneOf(it.key(), kOverrideKeys)) {
        PathGuard g(m_ctx, it.key());
        m_ctx.error("unknown key of an override; ignored");
      }
    // Without a "path", or with "" or ".", the override applies to the root of the instance.
    SceneObject* target = &instance;
    if (auto p = o.find("path"); p != o.end()) {
      PathGuard g(m_ctx, "path");
      if (!p->is_string()) {
        m_ctx.error(std::string("expected a path inside the template, found ") + jsonTypeName(*p) +
                    "; override skipped");
        continue;
      }
      const std::string path = p->get<std::string>();
      // A path that finds nothing skips the whole override, so its properties cannot land on the
      // root by mistake.
      if (!path.empty() && path != ".") target = instance.findChild(path);
      if (!target) {
        m_ctx.error("template '" + instance.name() + "' has no object at '" + path + "'; override skipped");
        continue;
      }
    }
    applyProperties(*target, o, true);
    if (auto c = o.find("components"); c != o.end()) {
      PathGuard g(m_ctx, "components");
      overrideComponents(*target, *c);
    }
  }
}

// Changes existing components and never adds one. A template from findTemplate has had its own
// fields read before it was cloned, so the values queued here are applied on top of the copied
// ones.
void ObjectTreeBuilder::overrideComponents(SceneObject& target, const Json& list) {
  if (!expectArray(m_ctx, list, "components")) return;
  for (std::size_t i = 0; i < list.size(); ++i) {
    PathGuard gi(m_ctx, i);
    const Json& e = list[i];
    auto type = e.is_object() ? e.find("type") : e.end();
    if (!e.is_object() || type == e.end() || !type->is_string()) {
      m_ctx.error("a component override needs a \"type\" name; skipped");
      continue;
    }
    const std::string typeName = type->get<std::string>();
    const TypeInfo* info = TypeRegistry::find(typeName);
    Component* c = info ? target.getComponent(*info) : nullptr;
    if (!c) {
      PathGuard g(m_ctx, "type");
      m_ctx.error("'" + target.name() + "' has no component '" + typeName + "' to override; skipped");
      continue;
    }
    queueFields(*c, e);
  }
}

// Handles at most budget queued entries and can be called again to continue. With five entries and
// a budget of 2, the first call takes entries 0 and 1 and the next resumes at 2. An entry whose
// component is gone still uses up one unit.
std::size_t ObjectTreeBuilder::readFields(std::size_t budget) {
  // Each entry replaces the context's path with its own, so the caller's path is saved here and
  // put back at the end.
  const auto saved = m_ctx.pathStack();
  while (m_nextPending < m_pending.size() && budget > 0) {
    PendingFields& p = m_pending[m_nextPending++];
    --budget;
    Component* c = p.component.get();
    if (!c) continue;  // its object was destroyed meanwhile
    m_ctx.setPathStack(p.path);
    // The kb:: prefix is required: inside this class, plain readFields would name the member
    // function.
    kb::readFields(c->type(), static_cast<void*>(c), *p.fields, m_ctx);
  }
  m_ctx.setPathStack(saved);
  return pendingFieldReads();
}

}  // namespace kb
