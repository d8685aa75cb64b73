#pragma once
// InputSystem: Input's place in the frame loop.

#include "platform/core/WorldSystem.h"

namespace kb {

class Input;

/// Runs the poll phase of `Input::instance()`: each frame begins the input frame, applies the window
/// events and scripted commands queued since the last frame, then advances ramped axes by the real
/// (unscaled) frame time. Made on first use (`world.requireSystem<InputSystem>()`).
///
/// Making it resets the input state and loads the axis settings (content/input/axes.json). In a world
/// with a window it also starts the gamepads; a headless world never touches the windowing library.
class InputSystem : public WorldSystem {
 public:
  explicit InputSystem(World& world);
  ~InputSystem() override;

  void poll(World& world) override;
  /// After the window's own poll (which queues the events of this frame).
  int order() const override { return 100; }

  Input& input();

  /// The sink to register with the window: queues one SDL_Event (`sdlEvent`) for the next poll.
  static void queueWindowEvent(const void* sdlEvent);

 private:
  bool m_attached = false;
};

}  // namespace kb
