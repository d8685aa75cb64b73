#pragma once
// One menu step per push of a pad stick: a held stick moves the focus once, not every frame.

#include <cmath>

/// The stick counts as pushed past this, and may push again once back inside the release value.
inline constexpr float kStickPush = 0.5f;
inline constexpr float kStickRelease = 0.2f;

/// ±1 on the frame the axis `value` passes kStickPush in a direction not already `held`, else 0.
/// `held` is the caller's memory of the last push (0 once the stick is back at the centre).
inline int stickStep(float value, int& held) {
  if (std::fabs(value) < kStickRelease) held = 0;
  if (std::fabs(value) < kStickPush) return 0;
  const int dir = value > 0.0f ? 1 : -1;
  if (held == dir) return 0;
  held = dir;
  return dir;
}
