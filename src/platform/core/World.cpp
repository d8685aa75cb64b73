/*
 * Owns a world's scene objects and drives their lives frame by frame. Objects appear through
 * creation or cloning; when one becomes active its components are awakened, which enters them in
 * the lists that the frame loop and the type searches walk, and new behaviours wait in a queue for
 * their first frame. Destruction has two stages: the hooks run and the victims are marked dead at
 * once, while their memory and list entries stay until releaseGraveyard near the end of runFrame.
 * That delay lets loops and hooks go on using raw pointers in the middle of a frame.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"

namespace kb {

World::World(WorldConfig config)
    : m_config(config),
      m_random(config.seed),
      m_looksRandom(config.seed ^ 0x9E3779B97F4A7C15ull),
      m_routines(m_clock) {
  // Worlds nest: the newest becomes current, and its destructor hands the place back to the one
  // before, provided it is still the current one.
  m_previous = s_current;
  s_current = this;
}

World::~World() {
  // Destroy hooks run while systems and the clock still exist.
  for (SceneObject* root : rootObjects()) destroyNow(*root);
  for (auto& o : m_objects)
    if (!o->isDestroyed() && !o->isPrototype() && !o->transform().parent()) destroyNow(*o);
  m_systemCache.clear();
  m_systems.clear();
  m_systemCache.clear();  // component destructors below must find no system
  m_startQueue.clear();
  m_objects.clear();
  m_graveyard.clear();
  m_deadComponents.clear();
  if (s_current == this) s_current = m_previous;
}

World& World::get() {
  if (!s_current) {
    std::fprintf(stderr, "kerbside: no world exists (create a kb::World first)\n");
    std::abort();
  }
  return *s_current;
}

// [SECTION] Objects

SceneObject& World::createObject(std::string name, Transform* parent) {
  const bool proto = parent && parent->object().isPrototype();
  m_objects.push_back(std::make_unique<SceneObject>(*this, std::move(name), proto));
  SceneObject& o = *m_objects.back();
  if (parent) o.transform().setParent(parent, false);
  return o;
}

SceneObject& World::createPrototype(std::string name) {
  m_objects.push_back(std::make_unique<SceneObject>(*this, std::move(name), true));
  return *m_objects.back();
}

namespace {
struct CloneMap final : CloneContext {
  std::unordered_map<SceneObject*, SceneObject*> objects;
  std::unordered_map<Component*, Component*> components;
  std::vector<std::pair<Component*, Component*>> pairs;  // in creation order
  // Whatever was not copied maps to itself, so a reference to an object outside the tree stays
  // shared by original and copy.
  SceneObject* map(SceneObject* o) const override {
    auto it = objects.find(o);
    return it == objects.end() ? o : it->second;
  }
  Component* map(Component* c) const override {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
  }
};
}  // namespace

SceneObject* World::cloneTree(SceneObject& original, Transform* parent, const Vec3* pos, const Quat* rot) {
  if (original.isDestroyed()) {
    logError("SCENE: cannot clone destroyed object '{}'", original.name());
    return nullptr;
  }
  if (parent && (parent->object().isDestroyed() || &parent->object().world() != this)) {
    logError("SCENE: cannot clone '{}' under a destroyed or foreign parent", original.name());
    return nullptr;
  }
  // Decided by the new parent, not the original: cloning a prototype with no parent gives an
  // ordinary object.
  const bool proto = parent && parent->object().isPrototype();
  // The copy's transforms take consecutive nodes: a cloned rig is posed and read in one stretch of memory.
  std::size_t count = 0;
  // Counts by the same rule pass 1 uses, skipping destroyed children, because each copied object
  // takes one node of the run.
  auto countLive = [&](auto& self, const SceneObject& o) -> void {
    ++count;
    for (const Transform* child : o.m_transform.m_children)
      if (!child->object().isDestroyed()) self(self, child->object());
  };
  countLive(countLive, original);
  m_transforms.reserveRun(count);
  CloneMap map;
  // Pass 1: objects and components, no hooks yet (references need the whole copy to exist).
  auto make = [&](auto& self, SceneObject& src, Transform* under) -> SceneObject* {
    m_objects.push_back(std::make_unique<SceneObject>(*this, src.name(), proto));
    SceneObject* copy = m_objects.back().get();
    copy->m_tag = src.m_tag;
    copy->m_layer = src.m_layer;
    copy->m_activeSelf = src.m_activeSelf;
    // Held inactive until pass 3, so that components awaken only after their fields are filled.
    copy->m_activeInHierarchy = false;
    TransformNode& node = copy->m_transform.node();
    const TransformNode& from = src.m_transform.node();
    node.localPosition = from.localPosition;
    node.localRotation = from.localRotation;
    node.localScale = from.localScale;
    if (under) copy->m_transform.linkParent(under);
    map.objects[&src] = copy;
    for (auto& c : src.m_components) {
      if (c->isDestroyed()) continue;
      Component* nc = c->type().create();
      // A type that cannot be created is left out of the copy, and references to that component
      // keep pointing at the original.
      if (!nc) continue;
      nc->m_object = copy;
      copy->m_components.emplace_back(nc);
      ++copy->m_componentsVersion;
      map.components[c.get()] = nc;
      map.pairs.emplace_back(c.get(), nc);
    }
    for (Transform* child : src.m_transform.m_children)
      if (!child->object().isDestroyed()) self(self, child->object(), &copy->m_transform);
    return copy;
  };
  SceneObject* root = make(make, original, parent);
  // Pass 2: described fields, references into the tree remapped to the copy.
  for (auto& [src, dst] : map.pairs) {
    const void* s = src;
    void* d = dst;
    src->type().forEachField([&](const FieldInfo& f) { f.access->copy(d, s, map); });
  }
  // World placement is applied before the hooks, which thus find the copy where it belongs.
  // Without it the copied local values count relative to the new parent.
  if (pos) root->m_transform.setPosition(*pos);
  if (rot) root->m_transform.setRotation(*rot);
  // Pass 3: hooks, parents first, as the copy becomes active.
  if (!proto) root->refreshActive(parent ? parent->object().activeInHierarchy() : true);
  return root;
}

SceneObject* World::clone(SceneObject& original, Transform* parent) {
  return cloneTree(original, parent, nullptr, nullptr);
}

SceneObject* World::clone(SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
  return cloneTree(original, parent, &position, &rotation);
}

// Only queues; processDestruction does the work. A delay of zero or less is due at the present
// game time, so the next processDestruction takes it even if game time stands still. The Ref lets
// the entry lapse if the object dies earlier.
void World::destroy(SceneObject& object, float delay) {
  if (object.isDestroyed()) return;
  Delayed d;
  d.object = Ref<SceneObject>(object);
  d.due = m_clock.gameTimeNs() + (delay > 0 ? toNanos(delay) : 0);
  if (delay <= 0) object.m_pendingDestroy = true;
  m_pendingDestroy.push_back(std::move(d));
}

void World::destroy(Component& component) {
  if (component.isDestroyed()) return;
  Delayed d;
  d.component = Ref<Component>(component);
  d.due = m_clock.gameTimeNs();
  m_pendingDestroy.push_back(std::move(d));
}

// Disables the whole tree, then runs the onDestroy hooks, then marks everything dead, so a hook
// still finds the other objects of the tree alive. Nothing is freed here.
void World::destroyTree(SceneObject& root) {
  std::vector<SceneObject*> tree;
  auto collect = [&](auto& self, SceneObject& o) -> void {
    tree.push_back(&o);
    for (Transform* c : o.m_transform.m_children) self(self, c->object());
  };
  collect(collect, root);
  if (!root.isPrototype()) {
    // Indexed, with the size read each time, because a hook may add components and move the
    // vector's storage.
    for (SceneObject* o : tree)
      for (std::size_t i = 0; i < o->m_components.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(o->m_components[i].get())) disableBehaviour(*b);
    for (SceneObject* o : tree)
      for (std::size_t i = 0; i < o->m_components.size(); ++i) {
        Component* c = o->m_components[i].get();
        if (c->m_created && !c->isDestroyed())
          if (auto* b = dynamic_cast<Behaviour*>(c)) b->onDestroy();
      }
  }
  for (SceneObject* o : tree) {
    m_routines.stopForSubject(*o);
    for (auto& c : o->m_components) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        m_routines.stopAll(*b);
        m_routines.cancel(*b);
        if (b->m_startQueued) std::erase(m_startQueue, b);
      }
      c->m_anchor->alive = false;
      m_deadSince.push_back(c.get());
    }
    o->m_anchor->alive = false;
    ++o->m_transform.node().generation;  // node holders see the object gone, as Refs do
    m_deadSince.push_back(o);
  }
  root.m_transform.detachFromParent();
  m_haveDead = true;
  m_listsDirty = true;
}

void World::destroyNow(SceneObject& object) {
  if (object.isDestroyed()) return;
  destroyTree(object);
}

void World::destroyNow(Component& c) {
  if (c.isDestroyed()) return;
  SceneObject& o = c.object();
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (b && !o.isPrototype()) {
    disableBehaviour(*b);
    if (c.m_created) b->onDestroy();
  }
  if (b) {
    m_routines.stopAll(*b);
    m_routines.cancel(*b);
    if (b->m_startQueued) std::erase(m_startQueue, b);
  }
  c.m_anchor->alive = false;
  m_deadSince.push_back(&c);
  // Looked up after the hooks, as they may have changed the list. The component moves to
  // m_deadComponents so that pointers to it stay valid until releaseGraveyard.
  auto it =
      std::find_if(o.m_components.begin(), o.m_components.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.m_components.end()) {
    m_deadComponents.push_back(std::move(*it));
    o.m_components.erase(it);
    ++o.m_componentsVersion;
  }
  m_haveDead = true;
  m_listsDirty = true;
}

void World::keepAcrossLoads(SceneObject& object) {
  // Scene changes test the flag on root objects alone, so a flag on a child would have no effect.
  SceneObject* root = &object.transform().root().object();
  if (root != &object)
    logWarning("SCENE: '{}' is not a root object; its root '{}' is kept across loads instead", object.name(),
               root->name());
  root->m_keep = true;
}

// [SECTION] Lifecycle

void World::registerComponent(Component& c) {
  // Runs once per component, guarded by m_created in awakenComponent. Query lists that exist
  // already are extended here; a type first asked for later is gathered from m_components.
  m_components.push_back(&c);
  for (auto& [type, list] : m_byQueryType)
    if (c.type().isA(*type)) list.push_back(&c);
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    const HookFlags& h = c.type().hooks();
    if (h.frame) m_frameList.push_back(b);
    if (h.physicsStep) m_physicsList.push_back(b);
    if (h.lateFrame) m_lateList.push_back(b);
  }
}

void World::awakenComponent(Component& c) {
  if (c.m_created || c.isDestroyed()) return;
  // Set before onCreate, so a hook that leads back here does not register the component twice.
  c.m_created = true;
  registerComponent(c);
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  b->onCreate();
  if (!b->isDestroyed() && b->m_enabled && b->object().activeInHierarchy()) enableBehaviour(*b);
}

// m_enableCalled pairs the hooks: onEnable does not repeat without a disable between. Once a
// behaviour has started it is not queued again, so enabling it later runs onEnable alone.
void World::enableBehaviour(Behaviour& b) {
  if (b.m_enableCalled || b.isDestroyed()) return;
  b.m_enableCalled = true;
  if (!b.m_started && !b.m_startQueued) {
    b.m_startQueued = true;
    m_startQueue.push_back(&b);
  }
  b.onEnable();
}

void World::disableBehaviour(Behaviour& b) {
  if (!b.m_enableCalled) return;
  b.m_enableCalled = false;
  m_routines.stopAll(b);
  b.onDisable();
}

// The first activation awakens a component, later ones only enable it. The caller must have set
// m_activeInHierarchy to nowActive already, since a difference ends the loop.
void World::changeActive(SceneObject& o, bool nowActive) {
  for (std::size_t i = 0; i < o.m_components.size(); ++i) {
    Component* c = o.m_components[i].get();
    if (c->isDestroyed()) continue;
    if (nowActive) {
      if (!c->m_created) {
        awakenComponent(*c);
      } else if (auto* b = dynamic_cast<Behaviour*>(c); b && b->m_enabled) {
        enableBehaviour(*b);
      }
    } else if (auto* b = dynamic_cast<Behaviour*>(c)) {
      disableBehaviour(*b);
    }
    if (o.m_activeInHierarchy != nowActive) break;  // a hook changed the object's state again
  }
}

// [SECTION] Searches

SceneObject* World::findObject(std::string_view name) const {
  for (auto& o : m_objects)
    if (!o->m_prototype && !o->isDestroyed() && o->m_activeInHierarchy && o->m_name == name) return o.get();
  return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
  for (auto& o : m_objects)
    if (!o->m_prototype && !o->isDestroyed() && o->m_activeInHierarchy && o->m_tag == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : m_objects)
    if (!o->m_prototype && !o->isDestroyed() && o->m_activeInHierarchy && o->m_tag == tag)
      out.push_back(o.get());
  return out;
}

// The list is built on the first query for a type, then kept up to date by registerComponent and
// releaseGraveyard. It can hold inactive components and, until the sweep, dead ones, so callers
// filter.
const std::vector<Component*>& World::componentsOfType(const TypeInfo& type) const {
  auto [it, inserted] = m_byQueryType.try_emplace(&type);
  if (inserted)
    for (Component* c : m_components)
      if (c->type().isA(type)) it->second.push_back(c);
  return it->second;
}

Component* World::findComponent(const TypeInfo& type) const {
  for (Component* c : componentsOfType(type))
    if (!c->isDestroyed() && c->object().m_activeInHierarchy) return c;
  return nullptr;
}

std::vector<Component*> World::findComponents(const TypeInfo& type) const {
  std::vector<Component*> out;
  for (Component* c : componentsOfType(type))
    if (!c->isDestroyed() && c->object().m_activeInHierarchy) out.push_back(c);
  return out;
}

std::vector<SceneObject*> World::rootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : m_objects)
    if (!o->m_prototype && !o->isDestroyed() && !o->m_transform.parent()) out.push_back(o.get());
  return out;
}

std::size_t World::objectCount() const {
  std::size_t n = 0;
  for (auto& o : m_objects)
    if (!o->m_prototype && !o->isDestroyed()) ++n;
  return n;
}

// [SECTION] Systems

void World::addSystem(std::unique_ptr<WorldSystem> system) {
  const int order = system->order();
  // Placed before the first system of higher order, so equal orders keep the sequence of adding: a
  // new 20 among 10, 20, 30 goes just before 30.
  auto it = std::find_if(m_systems.begin(), m_systems.end(), [&](auto& s) { return s->order() > order; });
  m_systems.insert(it, std::move(system));
  m_systemCache.clear();
}

// [SECTION] Frame loop

namespace {
template <class F>
void forEachRunning(std::vector<Behaviour*>& list, F&& f) {
  // The count is fixed first, so behaviours added by a hook wait for the next pass. Indexing
  // survives a reallocation of the list, and dead entries stay in place until releaseGraveyard.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b->isDestroyed() || !b->hasStarted() || !b->isActiveAndEnabled()) continue;
    f(*b);
  }
}
}  // namespace

void World::runStartQueue() {
  if (m_startQueue.empty()) return;
  std::vector<Behaviour*> queue;
  queue.swap(m_startQueue);
  // Flags are cleared for all before any hook runs. A behaviour that is disabled when its turn
  // comes is dropped, and the cleared flag lets enableBehaviour queue it afresh.
  for (Behaviour* b : queue) b->m_startQueued = false;
  for (Behaviour* b : queue) {
    // Earlier first-frame hooks may have destroyed or disabled later ones.
    if (b->isDestroyed() || b->m_started || !b->isActiveAndEnabled()) continue;
    b->m_started = true;
    b->onFirstFrame();
  }
}

void World::runPhysicsSteps() {
  while (m_clock.takePhysicsStep()) {
    m_clock.setInPhysicsStep(true);
    forEachRunning(m_physicsList, [](Behaviour& b) { b.onPhysicsStep(); });
    const float dt = m_clock.physicsStep();
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->physicsStep(*this, dt);
    // A second pass, so that no system's afterPhysicsStep runs before all of them have stepped.
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->afterPhysicsStep(*this);
    m_routines.resumePhysicsWaiters();
    m_clock.setInPhysicsStep(false);
  }
}

void World::processDestruction() {
  const Nanos now = m_clock.gameTimeNs();
  // Hooks may queue more while this runs; the size is read anew, so what falls due at once is
  // handled in the same pass.
  for (std::size_t i = 0; i < m_pendingDestroy.size(); ++i) {
    if (m_pendingDestroy[i].due > now) continue;
    // Copied because a hook's destroy call can grow the vector and move its entries. The -1 marks
    // the entry for the erase below.
    Delayed d = m_pendingDestroy[i];
    m_pendingDestroy[i].due = -1;  // taken
    if (SceneObject* o = d.object.get()) destroyNow(*o);
    if (Component* c = d.component.get()) destroyNow(*c);
  }
  std::erase_if(m_pendingDestroy, [](const Delayed& d) { return d.due < 0 || (!d.object && !d.component); });
}

void World::releaseGraveyard() {
  // The lists hold thousands of pointers; what died this frame is a short sorted list, so the sweep
  // compares pointers and never reads the objects and components themselves.
  std::sort(m_deadSince.begin(), m_deadSince.end());
  auto died = [this](const void* p) { return std::binary_search(m_deadSince.begin(), m_deadSince.end(), p); };
  // The lists are swept before the memory goes, or they would hold dangling pointers.
  if (m_listsDirty) {
    auto dead = [&](const Component* c) { return died(c); };
    std::erase_if(m_frameList, dead);
    std::erase_if(m_physicsList, dead);
    std::erase_if(m_lateList, dead);
    std::erase_if(m_components, dead);
    for (auto& [type, list] : m_byQueryType) std::erase_if(list, dead);
    m_listsDirty = false;
  }
  if (m_haveDead) {
    for (auto& o : m_objects)
      if (died(o.get())) m_graveyard.push_back(std::move(o));
    std::erase_if(m_objects, [](const std::unique_ptr<SceneObject>& o) { return !o; });
    // Children first is not needed: a dead tree is freed as a whole and nothing outside points in.
    m_graveyard.clear();
    m_deadComponents.clear();
    m_haveDead = false;
  }
  m_deadSince.clear();
}

// The start queue runs before the physics and frame hooks because those pass over behaviours that
// have not started. Destruction and scene changes wait until rendering is done, and
// releaseGraveyard follows both so that it frees what either of them killed.
void World::runFrame(Nanos realDelta) {
  m_clock.beginFrame(realDelta);
  for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->poll(*this);
  runStartQueue();
  runPhysicsSteps();
  for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->beforeFrame(*this);
  forEachRunning(m_frameList, [](Behaviour& b) { b.onFrame(); });
  m_routines.runDueCalls();
  m_routines.resumeFrameWaiters();
  const float dt = m_clock.frameTime();
  for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->animate(*this, dt);
  forEachRunning(m_lateList, [](Behaviour& b) { b.onLateFrame(); });
  for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->render(*this);
  processDestruction();
  if (m_pendingScene && !m_clock.held()) {
    // Moved out first, so a build function may request another change without destroying the one
    // being carried out.
    auto pending = std::move(m_pendingScene);
    for (SceneObject* root : rootObjects())
      if (!root->m_keep) destroyNow(*root);
    m_sceneName = pending->name;
    m_sceneIndex = pending->index;
    if (pending->build) pending->build(*this);
    for (auto& cb : onSceneChanged) cb(*this);
  }
  releaseGraveyard();
  for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->endFrame(*this);
}

void World::step(int frames, double frameTime) {
  const Nanos dt = toNanos(frameTime);
  for (int i = 0; i < frames; ++i) runFrame(dt);
}

void World::simulate(double seconds, double frameTime) {
  // Part of a frame counts as a whole one: 1.0 at 0.3 gives 4. Taking off 1e-9 keeps rounding
  // noise from adding a frame, so a quotient of 10.0000000001 gives 10.
  const int frames = static_cast<int>(std::ceil(seconds / frameTime - 1e-9));
  step(frames, frameTime);
}

// [SECTION] Scenes

void World::setScene(std::string name, int buildIndex) {
  m_sceneName = std::move(name);
  m_sceneIndex = buildIndex;
}

void World::requestSceneChange(std::string name, int buildIndex, std::function<void(World&)> build) {
  // Takes effect late in runFrame, once the clock is not held. A second request before that
  // replaces the first.
  m_pendingScene =
      std::make_unique<PendingScene>(PendingScene{std::move(name), buildIndex, std::move(build)});
}

}  // namespace kb
