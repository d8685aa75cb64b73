#pragma once
// Key: every digital control the game can ask about — keyboard keys, mouse buttons and gamepad
// buttons — with one stable name each.

#include <cstdint>
#include <string_view>

namespace kb {

// X(enumerator, name). The names are the vocabulary of settings files and scripts; never rename one.
#define KB_INPUT_KEYS(X)                                                                                  \
  X(None, "none")                                                                                         \
  X(A, "a") X(B, "b") X(C, "c") X(D, "d") X(E, "e") X(F, "f") X(G, "g") X(H, "h") X(I, "i") X(J, "j")     \
  X(K, "k") X(L, "l") X(M, "m") X(N, "n") X(O, "o") X(P, "p") X(Q, "q") X(R, "r") X(S, "s") X(T, "t")     \
  X(U, "u") X(V, "v") X(W, "w") X(X, "x") X(Y, "y") X(Z, "z")                                             \
  X(Digit0, "0") X(Digit1, "1") X(Digit2, "2") X(Digit3, "3") X(Digit4, "4")                              \
  X(Digit5, "5") X(Digit6, "6") X(Digit7, "7") X(Digit8, "8") X(Digit9, "9")                              \
  X(F1, "f1") X(F2, "f2") X(F3, "f3") X(F4, "f4") X(F5, "f5") X(F6, "f6")                                 \
  X(F7, "f7") X(F8, "f8") X(F9, "f9") X(F10, "f10") X(F11, "f11") X(F12, "f12")                           \
  X(Left, "left") X(Right, "right") X(Up, "up") X(Down, "down")                                           \
  X(Space, "space") X(Return, "return") X(Escape, "escape") X(Tab, "tab") X(Backspace, "backspace")        \
  X(Delete, "delete") X(Insert, "insert") X(Home, "home") X(End, "end")                                   \
  X(PageUp, "page up") X(PageDown, "page down")                                                           \
  X(LeftShift, "left shift") X(RightShift, "right shift") X(LeftCtrl, "left ctrl")                        \
  X(RightCtrl, "right ctrl") X(LeftAlt, "left alt") X(RightAlt, "right alt")                              \
  X(Minus, "minus") X(Equals, "equals") X(Comma, "comma") X(Period, "period") X(Slash, "slash")           \
  X(Backslash, "backslash") X(Semicolon, "semicolon") X(Quote, "quote") X(LeftBracket, "left bracket")    \
  X(RightBracket, "right bracket") X(Backquote, "backquote") X(KeypadEnter, "keypad enter")               \
  X(Mouse0, "mouse 0") X(Mouse1, "mouse 1") X(Mouse2, "mouse 2")                                          \
  X(JoystickButton0, "joystick button 0") X(JoystickButton1, "joystick button 1")                         \
  X(JoystickButton2, "joystick button 2") X(JoystickButton3, "joystick button 3")                         \
  X(JoystickButton4, "joystick button 4") X(JoystickButton5, "joystick button 5")                         \
  X(JoystickButton6, "joystick button 6") X(JoystickButton7, "joystick button 7")                         \
  X(JoystickButton8, "joystick button 8") X(JoystickButton9, "joystick button 9")                         \
  X(JoystickButton10, "joystick button 10") X(JoystickButton11, "joystick button 11")                     \
  X(JoystickButton12, "joystick button 12") X(JoystickButton13, "joystick button 13")                     \
  X(JoystickButton14, "joystick button 14") X(JoystickButton15, "joystick button 15")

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
