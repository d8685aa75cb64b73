#pragma once
// The world: every scene object of the running game, the clock, the random source, the systems, and
// the frame loop. One thread; gameplay reaches it through World::current() or a component's world().
//
// Frame phases (runFrame):
//   1. systems poll (window, keys, gamepad, pointers)
//   2. onFirstFrame of behaviours enabled since the last frame (creation order)
//   3. physics steps owed by the game time: onPhysicsStep of every behaviour, the simulation,
//      contacts, then routines waiting for a physics step
//   4. systems' UI pointer events, then onFrame of every behaviour
//   5. scheduled calls that are due, then routines waiting for a frame or seconds
//   6. animation
//   7. onLateFrame
//   8. render, deferred destruction, scene change (not while held), then the freed memory is released
// A behaviour created during a frame starts (onFirstFrame) in the next frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/GameClock.h"
#include "platform/core/LayerTable.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class Behaviour;

struct WorldConfig {
  std::uint64_t seed = 1;
  /// No window, no GPU, no sound device; fixed frame time.
  bool headless = true;
};

class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world gameplay code talks to: the most recently made one still alive.
  static World* current() { return s_current; }
  /// Current world; aborts with a message when there is none (a programmer error).
  static World& get();

  const WorldConfig& config() const { return m_config; }
  GameClock& clock() { return m_clock; }
  const GameClock& clock() const { return m_clock; }
  Random& random() { return m_random; }
  /// A second stream, seeded from the same seed, for draws that only change how things look: a look
  /// added to the content then does not reshuffle the draws of the fight.
  Random& looksRandom() { return m_looksRandom; }
  LayerTable& layers() { return m_layers; }
  RoutineScheduler& routines() { return m_routines; }
  Trace& trace() { return m_trace; }

  // [SECTION] Objects
  /// A new active root object (or a child of `parent`) in the current scene.
  SceneObject& createObject(std::string name, Transform* parent = nullptr);
  /// The placement data of every transform of this world (see Transform.h).
  TransformStore& transforms() { return m_transforms; }
  /// Counts the layer changes of this world's objects (SceneObject::setLayer), so a system that copies
  /// layers can tell its copies are still current.
  std::uint64_t layerChanges() const { return m_layerChanges; }
  /// A template's prototype: never runs hooks, never found by searches, only cloned.
  SceneObject& createPrototype(std::string name);
  /// Deep copy of `original` and its children (fields copied through reflection, references inside
  /// the tree remapped to the copy). Local placement is kept under `parent` (nullptr: a root object).
  /// nullptr (logged) when `original` is destroyed.
  SceneObject* clone(SceneObject& original, Transform* parent = nullptr);
  /// As clone, placed at a world position and rotation.
  SceneObject* clone(SceneObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  /// Destroys at the end of this frame, or after `delay` game seconds.
  void destroy(SceneObject& object, float delay = 0.0f);
  /// Destroys a component at the end of this frame.
  void destroy(Component& component);
  /// Destroys now: disable and destroy hooks run, Refs read absent; memory is kept until the frame ends.
  void destroyNow(SceneObject& object);
  void destroyNow(Component& component);
  /// Keeps a root object (and its children) alive across scene changes.
  void keepAcrossLoads(SceneObject& object);

  // [SECTION] Searches (live, active objects only; creation order)
  SceneObject* findObject(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  Component* findComponent(const TypeInfo& type) const;
  std::vector<Component*> findComponents(const TypeInfo& type) const;
  template <class T>
  T* findComponent() const {
    return static_cast<T*>(findComponent(T::staticType()));
  }
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    for (Component* c : findComponents(T::staticType())) out.push_back(static_cast<T*>(c));
    return out;
  }
  /// Calls `f(T&)` for each component findComponents<T>() would list, in the same order, without
  /// making the list (for searches made every frame). `f` must not add or destroy components.
  template <class T, class F>
  void forEachComponent(F&& f) const {
    for (Component* c : componentsOfType(T::staticType()))
      if (!c->isDestroyed() && c->object().activeInHierarchy()) f(*static_cast<T*>(c));
  }
  /// Root objects of the live world, in creation order (not prototypes).
  std::vector<SceneObject*> rootObjects() const;
  std::size_t objectCount() const;

  // [SECTION] Systems
  template <class S>
  S* system() const {
    // Systems are asked for many times a frame: found ones are remembered by type (see m_systemCache).
    const std::type_info* key = &typeid(S);
    for (const auto& [type, found] : m_systemCache)
      if (type == key) return static_cast<S*>(found);
    for (auto& s : m_systems)
      if (auto* p = dynamic_cast<S*>(s.get())) {
        m_systemCache.emplace_back(key, p);
        return p;
      }
    return nullptr;
  }
  /// The system of type S, made on first use.
  template <class S>
  S& requireSystem() {
    if (S* s = system<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    addSystem(std::move(owned));
    return ref;
  }
  void addSystem(std::unique_ptr<WorldSystem> system);

  // [SECTION] Frame loop
  /// Runs one frame of `realDelta` real nanoseconds.
  void runFrame(Nanos realDelta);
  /// Runs `frames` frames of `frameTime` seconds each (headless default 1/60 s).
  void step(int frames = 1, double frameTime = 1.0 / 60.0);
  /// Runs frames until `seconds` of real frame time have passed.
  void simulate(double seconds, double frameTime = 1.0 / 60.0);
  /// Fixed headless frame time.
  static constexpr Nanos kHeadlessFrame = kNanosPerSecond / 60;

  // [SECTION] Scenes
  const std::string& sceneName() const { return m_sceneName; }
  int sceneBuildIndex() const { return m_sceneIndex; }
  /// Names the current scene (for objects built by hand in tests and tools).
  void setScene(std::string name, int buildIndex);
  /// At the end of this frame: destroys every object not kept across loads, then calls `build`.
  void requestSceneChange(std::string name, int buildIndex, std::function<void(World&)> build);
  bool sceneChangePending() const { return static_cast<bool>(m_pendingScene); }
  /// Holds the game while something outside it owns the screen (a full-screen ad): game time stands
  /// still (GameClock::held) and a requested scene change waits, the current scene staying as it is,
  /// until the end of the frame in which the hold ends. Polls, UI events, frame hooks (with no game
  /// time), real-time waits and drawing go on.
  void setHeld(bool held) { m_clock.setHeld(held); }
  bool held() const { return m_clock.held(); }
  /// Called after every scene change (for systems that cache per-scene state).
  std::vector<std::function<void(World&)>> onSceneChanged;

  // [SECTION] Used by SceneObject / Behaviour
  void awakenComponent(Component& c);
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void changeActive(SceneObject& object, bool nowActive);

 private:
  friend class SceneObject;  // counts layer changes
  void registerComponent(Component& c);
  void unregisterComponent(Component& c);
  void runStartQueue();
  void runPhysicsSteps();
  void processDestruction();
  void destroyTree(SceneObject& root);
  void releaseGraveyard();
  SceneObject* cloneTree(SceneObject& original, Transform* parent, const Vec3* pos, const Quat* rot);

  WorldConfig m_config;
  GameClock m_clock;
  Random m_random;
  Random m_looksRandom;
  LayerTable m_layers;
  RoutineScheduler m_routines;
  Trace m_trace;
  std::vector<std::unique_ptr<WorldSystem>> m_systems;
  // Systems already found by system<S>(), by S's type; cleared when a system is added (the first match
  // in order could change). Systems are never removed before the world goes.
  mutable std::vector<std::pair<const std::type_info*, WorldSystem*>> m_systemCache;

  std::uint64_t m_layerChanges = 0;
  TransformStore m_transforms;  // declared before the objects, whose transforms give their nodes back
  std::vector<std::unique_ptr<SceneObject>> m_objects;  // live and prototypes
  std::vector<std::unique_ptr<SceneObject>> m_graveyard;
  std::vector<std::unique_ptr<Component>> m_deadComponents;
  bool m_haveDead = false;
  // Objects and components destroyed since the last releaseGraveyard (their memory is still held).
  std::vector<const void*> m_deadSince;

  std::vector<Behaviour*> m_startQueue;
  std::vector<Behaviour*> m_frameList, m_physicsList, m_lateList;
  std::vector<Component*> m_components;  // every awakened component, creation order
  // Per queried type: the components of m_components that are of that type (or derive from it), in
  // the same order. Filled on a type's first query, then kept up to date with m_components.
  mutable std::unordered_map<const TypeInfo*, std::vector<Component*>> m_byQueryType;
  const std::vector<Component*>& componentsOfType(const TypeInfo& type) const;
  bool m_listsDirty = false;

  struct Delayed {
    Ref<SceneObject> object;
    Ref<Component> component;
    Nanos due = 0;
  };
  std::vector<Delayed> m_pendingDestroy;

  std::string m_sceneName;
  int m_sceneIndex = -1;
  struct PendingScene {
    std::string name;
    int index;
    std::function<void(World&)> build;
  };
  std::unique_ptr<PendingScene> m_pendingScene;

  World* m_previous = nullptr;
  static inline World* s_current = nullptr;
};

}  // namespace kb
