#pragma once
// Alignment inside a box, for texts and layouts.

namespace kb {

enum class UiAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// Horizontal fraction: 0 left, 0.5 centre, 1 right.
inline float alignX(UiAlign a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
/// Vertical fraction from the top: 0 top, 0.5 middle, 1 bottom.
inline float alignYFromTop(UiAlign a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace kb
