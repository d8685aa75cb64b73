#pragma once
// ReplayHud: the lines a replay shows over the game in a window (frame, speed, pause, the digest and
// whether it matched, the keys), drawn as the tool overlay of the render system.

#include <memory>
#include <string>
#include <vector>

namespace kb {

class Window;
class UiFontLibrary;
class UiGlPass;

class ReplayHud {
 public:
  ReplayHud();
  ~ReplayHud();
  ReplayHud(const ReplayHud&) = delete;
  ReplayHud& operator=(const ReplayHud&) = delete;

  /// Draws `lines` at the window's top left, light on a dark band. GL context of `target` current.
  void draw(Window& target, const std::vector<std::string>& lines);

 private:
  std::unique_ptr<UiFontLibrary> m_fonts;
  std::unique_ptr<UiGlPass> m_pass;
  const Window* m_target = nullptr;
};

}  // namespace kb
