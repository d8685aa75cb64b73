#pragma once
// Pointer events delivered by the UI to behaviours on UI objects.

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {

class SceneObject;

/// One pointer event. Positions are window pixels, origin top left, y down (as Input reports them).
struct PointerEvent {
  /// 0 is the mouse; touch fingers are 1, 2, 3... (see Input.h).
  int pointerId = 0;
  /// Where the pointer is now.
  Vec2 position{0.0f};
  /// Movement since the previous event of this pointer.
  Vec2 delta{0.0f};
  /// Where this pointer went down (its current position while it is not pressed).
  Vec2 pressPosition{0.0f};
  /// The camera of the canvas the press landed on; absent for a canvas drawn straight over the screen
  /// (the usual case), and absent when the pointer is not pressed.
  Ref<SceneObject> pressCamera;
  /// The topmost UI object under the pointer that takes pointers (may be a child of the receiver);
  /// absent when the pointer is over nothing.
  Ref<SceneObject> hit;
};

/// Mixin for behaviours that take pointer events. The UI finds it with dynamic_cast on the
/// components of the object that was hit, or of its nearest ancestor that has one; events are delivered
/// in the frame's phase 4, before onFrame, and only while the behaviour is active and enabled.
///
/// A pointer that went down on an object keeps sending it drag and up, wherever it moves. Click follows
/// up when the pointer is still over the object that took the down.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  /// Every movement of a pressed pointer, sent to the object that took its down.
  virtual void onPointerDrag(const PointerEvent&) {}
  virtual void onPointerEnter(const PointerEvent&) {}
  virtual void onPointerExit(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
};

}  // namespace kb
