/*
 * Ties the process-wide Input instance to a world's lifetime and frame clock. No input state lives
 * here beyond m_attached, so systems made for two worlds would share the same Input.
 */
#include "platform/input/InputSystem.h"

#include "platform/content/Content.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace kb {

InputSystem::InputSystem(World& world) {
  Input& in = Input::instance();
  in.reset();
  in.setAxisSettings(AxisSettings::load((Content::defaultRoot() / "input" / "axes.json").string()));
  if (!world.config().headless) m_attached = in.attachDevices();
}

InputSystem::~InputSystem() {
  // Only a system whose attachDevices call returned true detaches, so a headless one leaves the
  // devices alone.
  if (m_attached) Input::instance().detachDevices();
}

void InputSystem::poll(World& world) { Input::instance().pollFrame(world.clock().realFrameTime()); }

Input& InputSystem::input() { return Input::instance(); }

void InputSystem::queueWindowEvent(const void* sdlEvent) { Input::instance().queueSdlEvent(sdlEvent); }

}  // namespace kb
