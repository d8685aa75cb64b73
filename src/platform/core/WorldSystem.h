#pragma once
// Engine services that take part in the frame loop (physics, animation, UI, rendering, audio, input).
// A system is made on first use by the components that need it: `world.requireSystem<PhysicsSystem>()`.

namespace kb {

class World;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Phase 1: poll the window and devices.
  virtual void poll(World&) {}
  /// Phase 3, once per physics step, after every behaviour's onPhysicsStep: advance the simulation.
  virtual void physicsStep(World&, float dt) {}
  /// Phase 3, after the simulation of that step: deliver contacts (trigger enter...).
  virtual void afterPhysicsStep(World&) {}
  /// Phase 4, before onFrame: UI pointer events.
  virtual void beforeFrame(World&) {}
  /// Phase 6: evaluate animation (dt in game seconds of this frame).
  virtual void animate(World&, float dt) {}
  /// Phase 8: draw. Called every frame, headless too: a system without a window skips its drawing.
  virtual void render(World&) {}
  /// Phase 8, after rendering and destruction: last chance in the frame.
  virtual void endFrame(World&) {}
  /// Lower runs first within a phase.
  virtual int order() const { return 0; }
};

}  // namespace kb
