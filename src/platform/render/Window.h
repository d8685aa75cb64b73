#pragma once
// Window: the SDL2 window, its OpenGL context and the SDL event pump.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace kb {

struct WindowSettings {
  std::string title = "Kerbside";
  int width = 1280;  ///< window size in screen points (landscape 16:9 by default)
  int height = 720;
  bool fullscreen = false;  ///< desktop fullscreen; F11 toggles it at run time
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  ///< for tests and screenshots
  bool gles = false;    ///< OpenGL ES 3.0 instead of desktop 3.3 core
  /// 0 = none; falls back to none when the driver refuses. -1 = automatic: 4, except on a software
  /// rasteriser (RenderSystem opens the window again without), where 4 samples triple the frame time.
  int msaaSamples = -1;
  static constexpr int kDefaultMsaaSamples = 4;
  /// Fraction of the window's pixels the 3D view is drawn at, then stretched (the UI stays sharp).
  /// 0 = automatic: 1, except where fill is scarce (GL ES, a software rasteriser) and the window has
  /// more pixels than kAutoScalePixels: then the scale that draws about that many.
  float renderScale = 0.0f;
  static constexpr float kAutoScalePixels = 1280.0f * 720.0f;
  /// SDL video driver ("offscreen", "x11", ...); empty = SDL_VIDEODRIVER or SDL's choice.
  std::string videoDriver;
};

/// Called with every SDL event the window polls; the argument is a `const SDL_Event*`, typed opaquely
/// so this header needs no SDL. Listeners run in the poll phase, in the order added.
using WindowEventListener = std::function<void(const void* sdlEvent)>;

/// One window with a current GL context. Owns SDL's video subsystem while it lives. Main thread only.
class Window {
 public:
  /// Opens a window, or returns null after one log line (no display, no GL 3.3 / ES 3.0 context).
  [[nodiscard]] static std::unique_ptr<Window> create(const WindowSettings& settings = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Polls every pending event (poll phase): hands each to the listeners, handles quit, resize and F11.
  /// Returns false once quitting was asked for.
  bool pollEvents();
  /// Shows the rendered frame (after Renderer::render and any readPixels).
  void swap();

  /// Adds a listener; the id removes it. Safe to call from inside a listener.
  int addEventListener(WindowEventListener listener);
  void removeEventListener(int id);

  bool quitRequested() const;
  void requestQuit();

  /// Size in screen points and in pixels (larger on high-DPI screens).
  Vec2 size() const;
  Vec2 drawableSize() const;
  /// Pixels per point (1 on ordinary screens).
  float pixelRatio() const;

  void setFullscreen(bool on);
  bool fullscreen() const;
  void toggleFullscreen() { setFullscreen(!fullscreen()); }
  void setTitle(const std::string& title);

  /// True when the context is OpenGL ES.
  bool gles() const;
  /// "OpenGL 4.5 (Core Profile) Mesa ..." as the driver reports it.
  std::string glVersion() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kb
