#pragma once
// UiGlPass: draws a UiDrawList with OpenGL (3.3 core or ES 3.0) over whatever is in the framebuffer.
// Needs a current GL context for its whole life (made, used and destroyed on the render thread).

#include <memory>

#include "platform/core/Math.h"

namespace kb {

struct UiDrawList;

class UiGlPass {
 public:
  UiGlPass();
  ~UiGlPass();
  UiGlPass(const UiGlPass&) = delete;
  UiGlPass& operator=(const UiGlPass&) = delete;

  /// False (with one log line at construction) when the shaders did not build; draw then does nothing.
  bool ok() const;
  /// Draws the quads in order with alpha blending, no depth test and no face culling, into a viewport of
  /// `framebuffer` pixels (the list's screen size is stretched to it). Textures are uploaded when new or
  /// changed. Leaves blending, scissor and the bound program off.
  void draw(const UiDrawList& list, Vec2 framebuffer);
  /// Draw calls of the last draw.
  int lastDrawCalls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kb
