#pragma once
// Input: the process-wide state of keys, gamepad buttons and axes, and pointers (mouse and touch).
//
// Index: [SECTION] frame, [SECTION] queries, [SECTION] taken keys, [SECTION] driving (scripts, replays,
//        tests), [SECTION] gamepads, [SECTION] settings, [SECTION] window events.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/AxisSettings.h"
#include "platform/input/InputScript.h"
#include "platform/input/Key.h"

namespace kb {

struct InputFrame;

/// The id of the mouse pointer. Touch fingers get ids 1, 2, 3, ...: the lowest id not in use when the
/// finger lands, kept until it lifts.
inline constexpr int kMousePointerId = 0;

/// One pointer as seen this frame.
struct Pointer {
  int id = kMousePointerId;
  /// Window coordinates in pixels (window points on high-density screens), origin top left, y down.
  Vec2 position{0.0f, 0.0f};
  /// Movement since the start of this frame, pixels.
  Vec2 delta{0.0f, 0.0f};
  /// Touching, or (mouse) the primary button is down.
  bool held = false;
  /// Went down during this frame.
  bool pressed = false;
  /// Went up during this frame (a touch pointer then disappears at the next frame).
  bool released = false;
  /// Moved during this frame.
  bool moved = false;

  bool isMouse() const { return id == kMousePointerId; }
};

/// Keys, gamepads and pointers. One per process (`instance()`), fed by the window's events or, headless,
/// by the driving calls below, which change exactly the same state. Not thread-safe: frame loop only.
///
/// Frame semantics: `beginFrame()` clears the "this frame" flags (pressed, released, moved); the events
/// of the frame follow. A key pressed and released within one frame reports both pressed and released
/// that frame and is not held.
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// The process-wide instance.
  static Input& instance();

  /// Back to the start: nothing held, no pointers, no overrides, built-in axes, no touch override,
  /// queued events dropped. Opened gamepads stay open. For tests and scene restarts.
  void reset();

  // [SECTION] frame

  /// Starts a frame: clears pressed/released/moved flags and removes touch pointers released last frame.
  /// Poll phase, before the frame's events.
  void beginFrame();

  /// Advances ramped key axes (those with a sensitivity or gravity) by `frameSeconds`. Poll phase,
  /// after the frame's events. Axes without ramps need no call.
  void updateAxes(double frameSeconds);

  /// `beginFrame()`, then every queued window event and script command in arrival order, then
  /// `updateAxes(frameSeconds)`. The frame loop's poll phase.
  void pollFrame(double frameSeconds);

  // [SECTION] queries

  /// Held right now (after this frame's events).
  bool keyHeld(Key key) const;
  /// Went down during this frame.
  bool keyPressed(Key key) const;
  /// Went up during this frame.
  bool keyReleased(Key key) const;
  /// By name (see Key.h). An unknown name reads as false and gets one log line (once per name).
  bool keyHeld(std::string_view name) const;
  bool keyPressed(std::string_view name) const;
  bool keyReleased(std::string_view name) const;

  /// Value of the named axis in [-1, 1]: the scripted override if set, else the definition with the
  /// largest magnitude. An unknown name reads as 0 and gets one log line (once per name).
  float axis(std::string_view name) const;
  bool hasAxis(std::string_view name) const { return m_axisSettings.has(name); }

  /// Every pointer present this frame, sorted by id. Valid until the next event or frame.
  const std::vector<Pointer>& pointers() const { return m_pointers; }
  /// The pointer with `id`; absent when it is not present this frame.
  std::optional<Pointer> pointer(int id) const;
  /// The lowest-id pointer that is held or was released this frame; else the mouse pointer if the
  /// mouse has been seen; else absent. On desktop this is the mouse, on a phone the first finger.
  std::optional<Pointer> primaryPointer() const;

  /// Whether the device has a touch screen: the override if set, else true once a finger event has
  /// been seen or (with devices attached) when the system reports a touch device. Headless: false.
  bool hasTouchScreen() const;
  /// Forces `hasTouchScreen()`; nullopt returns to detection. For scripts and tests.
  void setTouchScreenOverride(std::optional<bool> value) { m_touchOverride = value; }
  /// Whether a keyboard is present: the override if set, else true (the desktops the game runs on
  /// have one and there is no reliable way to ask; a phone build overrides it with false).
  bool hasKeyboard() const { return m_keyboardOverride.value_or(true); }
  /// Forces `hasKeyboard()`; nullopt returns to the default. For phone builds and tests.
  void setKeyboardOverride(std::optional<bool> value) { m_keyboardOverride = value; }

  // [SECTION] taken keys
  // An overlay that owns the screen (a full-screen ad) takes the keys and pads from the game.

  /// While taken, the queries above read every key and pad button as not held, pressed or released,
  /// every axis as 0 and primaryPointer() as absent. pointers() stays: the UI routes it, and the
  /// overlay's own canvas takes every pointer. Giving the keys back swallows what happened under the
  /// overlay: this frame's presses and releases are dropped, and a key still held reads as not held
  /// until it is released (so the press that closed the overlay does not act behind it).
  void takeKeys(bool taken);
  bool keysTaken() const { return m_keysTaken; }
  /// For the overlay that took the keys: `key` went down during this frame, taken or not.
  bool keyPressedUnderTake(Key key) const;

  // [SECTION] driving (scripts, replays, tests)
  // These change the same state as the window's events. Call them in the poll phase, after
  // `beginFrame()`. They return false (and log nothing) when the call makes no sense; `lastError()`
  // then says why.

  /// Presses `key` (no effect if already held). False for None or an unknown name.
  bool keyDown(Key key);
  bool keyDown(std::string_view name);
  /// Releases `key` (no effect if not held). False for None or an unknown name.
  bool keyUp(Key key);
  bool keyUp(std::string_view name);

  /// Overrides the named axis with `value` (clamped to [-1, 1]; no dead zone) until `clearAxis`.
  /// False for an unknown axis or a non-finite value.
  bool setAxis(std::string_view name, float value);
  /// Drops the override of the named axis. False for an unknown axis.
  bool clearAxis(std::string_view name);

  /// Pointer `id` (0 = mouse, which also presses "mouse 0") goes down at (x, y) window pixels.
  /// False when the id is negative, the position is not finite or the pointer is already down.
  bool pointerDown(int id, float x, float y);
  /// Pointer `id` moves to (x, y). False for a touch pointer that is not down (the mouse may hover).
  bool pointerMove(int id, float x, float y);
  /// Pointer `id` goes up at (x, y). False when it is not down.
  bool pointerUp(int id, float x, float y);

  /// Everything the queries answer this frame, for a replay to store (InputFrame.h). After the poll.
  void capture(InputFrame& out) const;
  /// Puts a captured frame in place of whatever the devices and scripts did this frame: every query
  /// then answers as it did when `frame` was captured. After the poll.
  void restore(const InputFrame& frame);

  /// Why the last driving call returned false.
  const std::string& lastError() const { return m_lastError; }

  // [SECTION] gamepads
  // A gamepad is any int id (the window layer uses the system's instance id). Up to 31 at once.

  /// Button `button` (0..15, see Key.h) of gamepad `pad` goes down or up. False for a bad button.
  bool gamepadButton(int pad, int button, bool down);
  /// Axis `axis` of gamepad `pad` reads `value` (-1..1; clamped). False for a bad axis or value.
  bool gamepadAxis(int pad, GamepadAxis axis, float value);
  /// Gamepad `pad` is gone: its buttons go up, its axes read 0.
  void gamepadRemoved(int pad);

  // [SECTION] settings

  /// Replaces the axis definitions; ramp values and overrides are dropped.
  void setAxisSettings(AxisSettings settings);
  const AxisSettings& axisSettings() const { return m_axisSettings; }

  // [SECTION] window events (the only part that knows the windowing library)

  /// Applies one window event now. `sdlEvent` points at an SDL_Event; null is ignored. Handles keys
  /// (repeats ignored), mouse buttons and motion, touch fingers, game controller buttons, axes and
  /// hot-plug, window resize and focus loss (which releases every held key and button).
  void applySdlEvent(const void* sdlEvent);
  /// The window lost the keyboard focus: every held key and button is released at once, and
  /// `focusLost()` reads true through the frame that begins next. The focus-loss window event calls it;
  /// tests may too.
  void loseFocus();
  /// True in the frame after the window lost the focus.
  bool focusLost() const { return m_focusLost; }
  /// Copies the event to be applied by the next `pollFrame` (so it lands after `beginFrame`).
  void queueSdlEvent(const void* sdlEvent);
  /// Queues a parsed script command for the next `pollFrame` (so a press made between frames still
  /// reads as pressed in the frame that follows). A command that fails then is logged there.
  void queueCommand(InputCommand command);

  /// Starts the game controller subsystem and opens every connected gamepad; later ones open as they
  /// are plugged in. Needs the windowing library initialised (the window does it); never headless.
  /// False (with one log line) when the subsystem cannot start.
  bool attachDevices();
  /// Closes the gamepads and stops the game controller subsystem. Safe to call when not attached.
  void detachDevices();
  bool devicesAttached() const { return m_devicesAttached; }

  /// Window size in pixels, used to place touch fingers (reported as 0..1 of the window).
  void setWindowSize(int width, int height);
  Vec2 windowSize() const { return m_windowSize; }

 private:
  struct KeyState {
    std::uint32_t holders = 0;  // bit 0: keyboard, mouse or script; bit 1 + slot: gamepad slot
    bool pressed = false;
    bool released = false;
    bool swallowed = false;  // held since the keys were given back: reads as up until released
  };
  struct Pad {
    bool used = false;
    int id = 0;
    void* controller = nullptr;  // the windowing library's handle when we opened it
    std::array<float, kGamepadAxisCount> axes{};
  };
  struct Finger {
    std::int64_t device = 0;
    std::int64_t finger = 0;
    int pointerId = 0;
  };
  struct Queued {
    bool isScript = false;
    InputCommand command;
    alignas(8) std::array<unsigned char, 64> event{};
  };
  static constexpr int kMaxPads = 31;
  static constexpr std::uint32_t kDirectHolder = 1;

  void setHolder(Key key, std::uint32_t bit, bool down);
  void releaseAllKeys();
  bool m_focusLost = false;
  bool m_focusLossPending = false;
  bool m_keysTaken = false;
  bool fail(std::string message);
  Key resolveKey(std::string_view name) const;
  int padSlot(int pad, bool create);
  Pointer* findPointer(int id);
  float evaluate(size_t definition) const;
  float keyTarget(const AxisDefinition& d) const;
  // Touch fingers from the window layer; coordinates are 0..1 of the window.
  void fingerDown(std::int64_t device, std::int64_t finger, float nx, float ny);
  void fingerMove(std::int64_t device, std::int64_t finger, float nx, float ny);
  void fingerUp(std::int64_t device, std::int64_t finger, float nx, float ny);
  void openPad(int deviceIndex);
  void closePad(int instanceId);
  bool systemHasTouch() const;

  std::array<KeyState, kKeyCount> m_keys{};
  std::array<Pad, kMaxPads> m_pads{};
  std::vector<Pointer> m_pointers;
  std::vector<Finger> m_fingers;
  bool m_mouseSeen = false;
  bool m_sawTouch = false;
  std::optional<bool> m_touchOverride;
  std::optional<bool> m_keyboardOverride;
  AxisSettings m_axisSettings;
  std::vector<float> m_rampValues;  // per definition
  std::vector<std::pair<std::string, float>> m_axisOverrides;
  std::vector<Queued> m_queue;
  Vec2 m_windowSize{0.0f, 0.0f};
  bool m_devicesAttached = false;
  std::string m_lastError;
  mutable std::set<std::string, std::less<>> m_warnedNames;
};

}  // namespace kb
