#pragma once
// Key: every digital control the game can ask about — keyboard keys, mouse buttons and gamepad
// buttons — with one stable name each.

#include <cstdint>
#include <string_view>

namespace kb {

// KB_K(enumerator, name). The names are the vocabulary of settings files and scripts; never rename one.
// clang-format off
#define KB_INPUT_KEYS(KB_K) \
  KB_K(None, "none") KB_K(A, "a") KB_K(B, "b") KB_K(C, "c") KB_K(D, "d") KB_K(E, "e") KB_K(F, "f") \
  KB_K(G, "g") KB_K(H, "h") KB_K(I, "i") KB_K(J, "j") KB_K(K, "k") KB_K(L, "l") KB_K(M, "m") \
  KB_K(N, "n") KB_K(O, "o") KB_K(P, "p") KB_K(Q, "q") KB_K(R, "r") KB_K(S, "s") KB_K(T, "t") \
  KB_K(U, "u") KB_K(V, "v") KB_K(W, "w") KB_K(X, "x") KB_K(Y, "y") KB_K(Z, "z") KB_K(Digit0, "0") \
  KB_K(Digit1, "1") KB_K(Digit2, "2") KB_K(Digit3, "3") KB_K(Digit4, "4") KB_K(Digit5, "5") \
  KB_K(Digit6, "6") KB_K(Digit7, "7") KB_K(Digit8, "8") KB_K(Digit9, "9") KB_K(F1, "f1") \
  KB_K(F2, "f2") KB_K(F3, "f3") KB_K(F4, "f4") KB_K(F5, "f5") KB_K(F6, "f6") KB_K(F7, "f7") \
  KB_K(F8, "f8") KB_K(F9, "f9") KB_K(F10, "f10") KB_K(F11, "f11") KB_K(F12, "f12") \
  KB_K(Left, "left") KB_K(Right, "right") KB_K(Up, "up") KB_K(Down, "down") KB_K(Space, "space") \
  KB_K(Return, "return") KB_K(Escape, "escape") KB_K(Tab, "tab") KB_K(Backspace, "backspace") \
  KB_K(Delete, "delete") KB_K(Insert, "insert") KB_K(Home, "home") KB_K(End, "end") \
  KB_K(PageUp, "page up") KB_K(PageDown, "page down") KB_K(LeftShift, "left shift") \
  KB_K(RightShift, "right shift") KB_K(LeftCtrl, "left ctrl") KB_K(RightCtrl, "right ctrl") \
  KB_K(LeftAlt, "left alt") KB_K(RightAlt, "right alt") KB_K(Minus, "minus") \
  KB_K(Equals, "equals") KB_K(Comma, "comma") KB_K(Period, "period") KB_K(Slash, "slash") \
  KB_K(Backslash, "backslash") KB_K(Semicolon, "semicolon") KB_K(Quote, "quote") \
  KB_K(LeftBracket, "left bracket") KB_K(RightBracket, "right bracket") \
  KB_K(Backquote, "backquote") KB_K(KeypadEnter, "keypad enter") KB_K(Mouse0, "mouse 0") \
  KB_K(Mouse1, "mouse 1") KB_K(Mouse2, "mouse 2") KB_K(JoystickButton0, "joystick button 0") \
  KB_K(JoystickButton1, "joystick button 1") KB_K(JoystickButton2, "joystick button 2") \
  KB_K(JoystickButton3, "joystick button 3") KB_K(JoystickButton4, "joystick button 4") \
  KB_K(JoystickButton5, "joystick button 5") KB_K(JoystickButton6, "joystick button 6") \
  KB_K(JoystickButton7, "joystick button 7") KB_K(JoystickButton8, "joystick button 8") \
  KB_K(JoystickButton9, "joystick button 9") KB_K(JoystickButton10, "joystick button 10") \
  KB_K(JoystickButton11, "joystick button 11") KB_K(JoystickButton12, "joystick button 12") \
  KB_K(JoystickButton13, "joystick button 13") KB_K(JoystickButton14, "joystick button 14") \
  KB_K(JoystickButton15, "joystick button 15")
// clang-format on

/// A digital control. Names (see `keyName`):
/// - letters "a".."z", digits "0".."9", "f1".."f12" — by the character the key types (layout aware);
/// - "left" "right" "up" "down" (arrows), "space", "return", "escape", "tab", "backspace", "delete",
///   "insert", "home", "end", "page up", "page down", "left shift", "right shift", "left ctrl",
///   "right ctrl", "left alt", "right alt", "minus", "equals", "comma", "period", "slash", "backslash",
///   "semicolon", "quote", "left bracket", "right bracket", "backquote", "keypad enter";
/// - "mouse 0" (left, the primary pointer button), "mouse 1" (right), "mouse 2" (middle);
/// - "joystick button 0".."joystick button 15": gamepad buttons by the standard controller layout —
///   0 south (A), 1 east (B), 2 west (X), 3 north (Y), 4 back, 5 guide, 6 start, 7 left stick,
///   8 right stick, 9 left shoulder, 10 right shoulder, 11 d-pad up, 12 d-pad down, 13 d-pad left,
///   14 d-pad right, 15 misc. Any connected gamepad counts.
/// `None` is "no key": never held.
enum class Key : std::uint16_t {
#define KB_KEY_ENUM(e, n) e,
  KB_INPUT_KEYS(KB_KEY_ENUM)
#undef KB_KEY_ENUM
      Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);
inline constexpr int kJoystickButtonCount = 16;

/// The stable lower-case name of `key` ("none" for None or an out-of-range value).
std::string_view keyName(Key key);

/// The key called `name`, ignoring ASCII case and surrounding blanks; None when no key has that name
/// ("none" itself also gives None).
Key keyFromName(std::string_view name);

/// "joystick button `index`", or None when `index` is outside 0..15.
Key joystickButton(int index);

}  // namespace kb
