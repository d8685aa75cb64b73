#pragma once
// Looking at clips on a rig: `kerbside --view-clip RIG CLIP [--screenshot FILE]`.

#include <string>

namespace kb {

/// Shows `clip` playing on `rig` (names resolve to anim/rigs/NAME.json and anim/clips/NAME.json;
/// paths ending in ".json" are used as they are). With `screenshotPath`, writes a PNG contact sheet
/// instead: eight evenly spaced frames of the clip, side view on top and three-quarter view below,
/// drawn by a small software rasteriser from the rig's parts (no window, no GPU).
/// The windowed form runs until the window is closed; without a display it logs one line and returns false.
/// False after one log line when the rig, the clip or the file cannot be used.
bool runClipViewer(const std::string& rig, const std::string& clip, const std::string& screenshotPath);

}  // namespace kb
