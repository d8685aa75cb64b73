#pragma once
// InputManager: turns the keyboard, a joypad and the on-screen controls into the movement event, the
// combat event and the defend flag, so that gameplay code never asks a device directly.
//
// Frame order (onFrame): on a device with a touch screen, exactly the authored passes in order —
// keyboard, joypad, then the touch pass, which always runs. On a device without one (desktop), where
// all three passes stay on, the passes are merged so that receivers still get one movement event per
// frame step and a defend control held on any device counts (see `devicePassesMerged`).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/Key.h"
#include "player/InputAction.h"

class IScreenManager;

/// The movement event: a direction, x to the right of the screen and y up it.
using InputEventHandler = kb::Event<kb::Vec2>;
/// The combat event: one action, at the moment a control is pressed or released.
using CombatInputEventHandler = kb::Event<INPUTACTION>;

class InputManager : public kb::Behaviour {
  KB_COMPONENT(InputManager, kb::Behaviour)

 public:
  /// Authored; on the first frame forced to false on a touch-screen device without a keyboard, else true.
  bool UseKeyboardInput = false;
  /// Authored; on the first frame forced to false on a touch-screen device without a keyboard, else true.
  bool UseJoypadInput = false;
  /// Authored; forced to true on the first frame.
  bool UseTouchScreenInput = false;
  /// Movement keys. The key file (`keyMapFile`) may remap these and the keys below on creation.
  kb::Key Left = kb::Key::Left;
  kb::Key Right = kb::Key::Right;
  kb::Key Up = kb::Key::Up;
  kb::Key Down = kb::Key::Down;
  kb::Key PunchKey = kb::Key::C;
  kb::Key KickKey = kb::Key::X;
  kb::Key DefendKey = kb::Key::Z;
  kb::Key JumpKey = kb::Key::Space;
  kb::Key PK_PickupKey = kb::Key::D;
  /// The same key as `PK_PickupKey` by default: one press raises PK_PICKUP, then PK_THROW.
  kb::Key PK_ThrowKey = kb::Key::D;
  kb::Key JoypadPunch = kb::Key::JoystickButton2;
  kb::Key JoypadKick = kb::Key::JoystickButton3;
  kb::Key JoypadDefend = kb::Key::JoystickButton1;
  kb::Key JoypadJump = kb::Key::JoystickButton0;
  /// The lift, then (carrying) the throw, like `PK_PickupKey`.
  kb::Key JoypadPickUp = kb::Key::JoystickButton4;

  /// The movement event. Static: outlives scenes, keeps every receiver that has not unsubscribed.
  static inline InputEventHandler onInputEvent;
  /// The combat event. Static, like `onInputEvent`.
  static inline CombatInputEventHandler onCombatInputEvent;

  /// The scene's screen manager (a behaviour implementing IScreenManager), found on the first frame;
  /// absent when the scene has none.
  kb::Ref<kb::Behaviour> _UIManager;
  /// Current direction; written by the keyboard and joypad passes and by the on-screen stick.
  kb::Vec2 dir{0.0f, 0.0f};
  /// Whether this manager has shown the touch controls screen.
  bool TouchScreenActive = false;
  /// The defend flag: the defend control is held right now. Keeps its value until written again.
  static inline bool defendKeyDown = false;

  /// The key file applied on creation: JSON `{ "FieldName": "key name", ... }` over the authored keys.
  /// Each file is read once per process; its bad entries are logged once.
  static std::string keyMapFile;

  // [SECTION] lifecycle
  /// Makes sure the input poll runs (InputSystem), applies `keyMapFile` to the key fields, then the
  /// player's remaps from the settings store (FighterKeys).
  void onCreate() override;
  /// Follows changes of the player's keys (the settings screen) from now on.
  void onEnable() override;
  void onDisable() override;
  /// Finds the screen manager; forces the passes on or off (see the fields).
  void onFirstFrame() override;
  /// The passes, see the header comment.
  void onFrame() override;

  // [SECTION] events and the defend flag
  /// Raises the movement event with `dir` unchanged.
  static void InputEvent(kb::Vec2 dir);
  /// Raises the combat event.
  static void CombatInputEvent(INPUTACTION action);
  /// Sets the defend flag; meant for UI bindings.
  static void OnDefendButtonPress(bool state);
  /// The defend flag.
  static bool isDefendKeyDown() { return defendKeyDown; }

  // [SECTION] passes
  /// Keyboard pass: direction from the movement keys (raised unchanged, diagonals √2 long), combat
  /// events for the keys pressed this frame, defend flag from `DefendKey`.
  void KeyboardControls();
  /// Joypad pass: direction from the axes "Joypad Left-Right" and "Joypad Up-Down" (raised with
  /// length 1 or 0), PUNCH and KICK on press, JUMP every frame the jump button is held, defend flag
  /// from `JoypadDefend`.
  void JoyPadControls();
  /// Touch pass: raises the movement event with `dir` normalized, then shows (state true) or closes
  /// (state false) the "TouchScreenControls" screen once through the screen manager, if there is one.
  void EnableDisableTouchScrn(bool state);

  // [SECTION] engine glue (not in the design's vocabulary)
  /// The screen manager as its interface; nullptr when absent.
  IScreenManager* screenManager() const;
  /// Applies the key file `path` (read and checked once per process) over this manager's key fields.
  void applyKeyMapFile(const std::string& path);
  /// True while a manager merges its passes (a device without a touch screen). On-screen defend
  /// buttons then add their state to the defend flag instead of overwriting it.
  static bool devicePassesMerged() { return s_merged; }
  /// Who holds the defend control, for the merged flag. One bit each.
  enum DefendSource : std::uint8_t {
    kDefendKeyboard = 1,
    kDefendJoypad = 2,
    kDefendTouchButton = 4,
    kDefendBinding = 8
  };
  /// Records whether `source` holds defend; in merged mode the flag becomes "any source holds it",
  /// otherwise the flag is set to `held` as the design writes it.
  static void setDefendHeld(DefendSource source, bool held);
  /// Drops every receiver of both events, clears the defend flag and the merged state. For tests and
  /// tools; scene changes keep the statics as they are.
  static void clearStaticState();
  /// Forgets the key files already read, so the next manager reads (and checks) them again.
  static void forgetKeyMapFiles();
  /// The key file in effect: `keyMapFile`, or input/fighter-keys.json in the content folder.
  static std::string keyFilePath();
  /// Every key field by name with its shipped key: the authored default with the key file over it.
  static std::vector<std::pair<std::string, kb::Key>> shippedKeys();
  /// Sets the key fields named in `keys` (unknown names are skipped).
  void applyKeys(const std::vector<std::pair<std::string, kb::Key>>& keys);

 private:
  kb::Vec2 keyboardDirection() const;
  kb::Vec2 joypadDirection() const;
  void raiseKeyboardActions() const;
  void raiseJoypadActions() const;
  void updateTouchScreen(bool state);
  void mergedFrame();
  void onKeysChanged();

  bool m_mergePasses = false;    // decided on the first frame: no touch screen
  bool m_deviceSteered = false;  // the keyboard or joypad gave a direction last frame
  static inline bool s_merged = false;
  static inline std::uint8_t s_defendHolders = 0;
};
