// Input: translation of the windowing library's events, and gamepad hot-plug. The only input file
// that includes SDL.

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace kb {

namespace {

// Letters, digits and function keys are mapped by their offset, so each of these runs must stay
// unbroken and in order in KB_INPUT_KEYS: SDLK_c is SDLK_a + 2 and gives Key::A + 2, which is
// Key::C. The other keys need a case of their own, and a keycode without one gives None, which
// applySdlEvent drops.
Key keyFromSdl(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
      return Key::Return;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftCtrl;
    case SDLK_RCTRL:
      return Key::RightCtrl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    case SDLK_MINUS:
      return Key::Minus;
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_PERIOD:
      return Key::Period;
    case SDLK_SLASH:
      return Key::Slash;
    case SDLK_BACKSLASH:
      return Key::Backslash;
    case SDLK_SEMICOLON:
      return Key::Semicolon;
    case SDLK_QUOTE:
      return Key::Quote;
    case SDLK_LEFTBRACKET:
      return Key::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return Key::RightBracket;
    case SDLK_BACKQUOTE:
      return Key::Backquote;
    case SDLK_KP_ENTER:
      return Key::KeypadEnter;
    default:
      return Key::None;
  }
}

// Count stands for "no such axis" here; applySdlEvent tests for it before passing a value on.
GamepadAxis axisFromSdl(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return GamepadAxis::RightTrigger;
    default:
      return GamepadAxis::Count;
  }
}

// The memcpy in queueSdlEvent has no size check of its own, so this build-time check has to hold
// for it.
static_assert(sizeof(SDL_Event) <= 64, "the event queue keeps SDL events in 64 bytes");
// The standard layout's button numbers are our "joystick button N" numbers.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_B == 1 && SDL_CONTROLLER_BUTTON_X == 2 &&
              SDL_CONTROLLER_BUTTON_Y == 3 && SDL_CONTROLLER_BUTTON_MISC1 == 15);

}  // namespace

// Turns one SDL event into a change of key, pointer, finger, gamepad or window state. Event types
// without a case are ignored, so the window may queue everything it receives.
void Input::applySdlEvent(const void* sdlEvent) {
  if (sdlEvent == nullptr) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL sends further key-down events while a key is held; only the first is a real press.
      if (e.key.repeat != 0) return;
      const Key k = keyFromSdl(e.key.keysym.sym);
      if (k != Key::None) setHolder(k, kDirectHolder, e.type == SDL_KEYDOWN);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touch already arrives as fingers; the mouse copies the system makes of it would double it.
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const auto x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
      // The left button enters as a pointer under the same id as mouse motion, so press, drag and
      // release belong to one pointer. The right and middle buttons are plain keys and their
      // position is not used.
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (down) {
          pointerDown(kMousePointerId, x, y);
        } else {
          pointerUp(kMousePointerId, x, y);
        }
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        setHolder(Key::Mouse1, kDirectHolder, down);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        setHolder(Key::Mouse2, kDirectHolder, down);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      // The same filter as for the buttons: without it a dragged finger would also move the mouse
      // pointer.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      pointerMove(kMousePointerId, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse case: SDL can make finger events out of the mouse, and those clicks already
      // came in as mouse events.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // SDL gives finger positions as fractions of the window, so pixels need its size: x 0.5 in a
      // window 1280 wide is pixel 640. If no size is known yet, it is taken from the window the
      // finger touched. Without attached devices SDL is not asked.
      if ((m_windowSize.x <= 0 || m_windowSize.y <= 0) && m_devicesAttached) {
        if (SDL_Window* w = SDL_GetWindowFromID(e.tfinger.windowID)) {
          int width = 0, height = 0;
          SDL_GetWindowSize(w, &width, &height);
          setWindowSize(width, height);
        }
      }
      // A finger is named by both ids, since SDL reports each finger id as belonging to a touch
      // device.
      const std::int64_t device = e.tfinger.touchId, finger = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN) fingerDown(device, finger, e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERMOTION) fingerMove(device, finger, e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERUP) fingerUp(device, finger, e.tfinger.x, e.tfinger.y);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The SDL button number goes on unchanged, which is why the assertions above pin the layout.
      gamepadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_CONTROLLERAXISMOTION: {
      const GamepadAxis a = axisFromSdl(e.caxis.axis);
      // SDL axis values run from -32768 to 32767, so 32767 becomes 1.0 and -32768 ends a hair
      // below -1. Triggers start at 0 and so give 0 to 1.
      if (a != GamepadAxis::Count)
        gamepadAxis(e.caxis.which, a, static_cast<float>(e.caxis.value) / 32767.0f);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (m_devicesAttached) openPad(e.cdevice.which);  // a device index here
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(e.cdevice.which);  // an instance id here
      return;
    case SDL_WINDOWEVENT:
      // SIZE_CHANGED is sent for resizes by the user and by the program alike, while SDL's RESIZED
      // event leaves out the latter. The two data fields are the new width and height.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize(e.window.data1, e.window.data2);
      // Releases would go to another window: drop everything rather than keep keys stuck down.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) loseFocus();
      return;
    default:
      return;
  }
}

// Copies the event's bytes, so the caller may reuse its SDL_Event at once. A pointer inside the
// event is copied as a pointer, not what it points to, so handlers run from the queue must not
// count on such data still being there.
void Input::queueSdlEvent(const void* sdlEvent) {
  if (sdlEvent == nullptr) return;
  Queued q;
  std::memcpy(q.event.data(), sdlEvent, sizeof(SDL_Event));
  m_queue.push_back(std::move(q));
}

// Calling it again while attached does nothing and returns true. On failure m_devicesAttached
// stays false, so later device-added events are ignored too.
bool Input::attachDevices() {
  if (m_devicesAttached) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logError("input: cannot start game controllers ({}), playing without gamepads", SDL_GetError());
    return false;
  }
  m_devicesAttached = true;
  // The count includes joysticks that SDL has no controller mapping for; openPad skips those.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
  return true;
}

// Undoes one successful attachDevices; without one it returns at once. SDL counts subsystem
// starts, so the quit here must match the single init there.
void Input::detachDevices() {
  if (!m_devicesAttached) return;
  // After the window's SDL_Quit the handles are already gone: only forget them then.
  const bool live = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
  for (Pad& pad : m_pads) {
    if (pad.controller != nullptr && live)
      SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    // Cleared even when SDL is already down, so that no stale handle is closed later or makes
    // openPad take the slot for an open pad.
    pad.controller = nullptr;
  }
  // Comes after the loop because the handles must be closed while the subsystem is still running.
  if (live) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  m_devicesAttached = false;
}

// Goes from a device index, which shifts as pads come and go, to the instance id, which stays the
// same while the pad is connected and is what button, axis and removal events carry.
void Input::openPad(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex) != SDL_TRUE) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (c == nullptr) {
    logWarning("input: cannot open gamepad {} ({}), ignoring it", deviceIndex, SDL_GetError());
    return;
  }
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  const int slot = padSlot(id, true);
  // A pad present at start can arrive twice, once from the loop in attachDevices and once from
  // SDL's own device-added event. Opening it again returns the same handle with its count raised
  // from 1 to 2, so this close brings it back to 1 and the stored handle stays valid.
  if (slot < 0 || m_pads[static_cast<size_t>(slot)].controller != nullptr) {
    SDL_GameControllerClose(c);  // already open (the system counts opens) or no room
    return;
  }
  m_pads[static_cast<size_t>(slot)].controller = c;
  logInfo("input: gamepad '{}' connected", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
}

// Ids without a slot are ignored, such as those of pads that never got one. The handle is closed
// only while the subsystem runs, since SDL_Quit would already have freed it.
void Input::closePad(int instanceId) {
  const int slot = padSlot(instanceId, false);
  if (slot < 0) return;
  if (void* c = m_pads[static_cast<size_t>(slot)].controller;
      c != nullptr && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  // The handle is forgotten before gamepadRemoved runs, so nothing there can find a closed
  // controller in the slot.
  m_pads[static_cast<size_t>(slot)].controller = nullptr;
  gamepadRemoved(instanceId);
}

bool Input::systemHasTouch() const { return SDL_GetNumTouchDevices() > 0; }

}  // namespace kb
