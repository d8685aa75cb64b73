/*
 * Opens an SDL window with an OpenGL context, passes SDL's events to registered listeners and
 * reports the window's size and state. Window::create does the steps that can fail and hands a
 * finished Impl to the private constructor, so the other methods use its window and context
 * without checking them. pollEvents gives an event to the listeners first and then acts on quit
 * and F11 itself. Impl holds the flags and the listener list that the event pump shares with the
 * public methods.
 */
#include "platform/render/Window.h"

#include <epoxy/gl.h>
// epoxy first: SDL's GL header must not come in before it.
#include <SDL.h>

#include <vector>

#include "platform/core/Log.h"

namespace kb {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool gles = false;
  bool quit = false;
  bool fullscreen = false;
  struct Listener {
    int id;
    WindowEventListener fn;
  };
  std::vector<Listener> listeners;
  int nextId = 1;
  bool dispatching = false;
  bool pendingRemoval = false;

  // The context goes first because it was made for this window. The checks let a half-built Impl
  // clean up when create gives up early.
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

namespace {

// SDL applies these attributes when it creates a window and context, so they must be set before
// SDL_CreateWindow. They are global to SDL, hence the reset, which drops what an earlier attempt
// left behind.
void setContextAttributes(bool gles, int samples) {
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::create(const WindowSettings& s) {
  if (!s.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, s.videoDriver.c_str());
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Video and the GL library stay up for the life of the process once opened: unloading the GL driver
  // leaks its allocations (Mesa), and reopening it costs more than keeping it. So the video driver is
  // the one asked for by the first window.
  static bool videoUp = false;
  if (!videoUp) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      logError("RENDER: no video ({}), window not opened", SDL_GetError());
      return nullptr;
    }
    videoUp = true;
  }
  auto impl = std::make_unique<Impl>();
  impl->gles = s.gles;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = s.width > 0 ? s.width : 1280, h = s.height > 0 ? s.height : 720;
  // A multisampled context is a nicety: try it, then fall back to none.
  const int asked = s.msaaSamples < 0 ? WindowSettings::kDefaultMsaaSamples : s.msaaSamples;
  // With 4 samples asked for, this tries 4 and then 0; with 0 asked for, the last break prevents
  // an identical second try. The window is destroyed between tries because it was created with the
  // attributes that failed.
  for (int samples : {asked, 0}) {
    setContextAttributes(s.gles, samples);
    impl->window =
        SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (impl->window) impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context) break;
    if (impl->window) SDL_DestroyWindow(impl->window);
    impl->window = nullptr;
    if (samples == 0) break;
  }
  if (!impl->context) {
    logError("RENDER: no OpenGL {} context ({}), window not opened", s.gles ? "ES 3.0" : "3.3 core",
             SDL_GetError());
    return nullptr;
  }
  static bool glPinned = false;
  // SDL counts loads of the GL library, so this extra one, which nothing here undoes, keeps the
  // driver loaded after the last window is gone.
  if (!glPinned) glPinned = SDL_GL_LoadLibrary(nullptr) == 0;
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // epoxy packs the version as ten times the major number plus the minor, so `major` holds both:
  // 3.2 arrives as 32, fails the desktop limit of 33 and is split again for the log.
  int major = epoxy_gl_version();
  bool isEs = !epoxy_is_desktop_gl();
  if ((isEs && major < 30) || (!isEs && major < 33)) {
    logError("RENDER: OpenGL version {}.{} too old, window not opened", major / 10, major % 10);
    return nullptr;
  }
  impl->gles = isEs;
  impl->fullscreen = s.fullscreen;
  if (SDL_GL_SetSwapInterval(s.vsync ? 1 : 0) != 0 && s.vsync)
    logInfo("RENDER: vsync not available ({}), presenting unsynchronised", SDL_GetError());
  logInfo("RENDER: window {}x{} with {}", w, h, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    m_impl->dispatching = true;
    // By index: a listener may add another (appended, runs from the next event on).
    for (size_t i = 0, n = m_impl->listeners.size(); i < n; ++i) {
      if (m_impl->listeners[i].fn) {
        // The copy keeps the function alive while it runs: the listener may remove itself, which
        // empties the stored one, or add another, which may move the vector's elements.
        auto fn = m_impl->listeners[i].fn;
        fn(&e);
      }
    }
    m_impl->dispatching = false;
    if (m_impl->pendingRemoval) {
      std::erase_if(m_impl->listeners, [](const Impl::Listener& l) { return !l.fn; });
      m_impl->pendingRemoval = false;
    }
    switch (e.type) {
      case SDL_QUIT:
        m_impl->quit = true;
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
        break;
      default:
        break;
    }
  }
  return !m_impl->quit;
}

void Window::swap() { SDL_GL_SwapWindow(m_impl->window); }

int Window::addEventListener(WindowEventListener listener) {
  int id = m_impl->nextId++;
  m_impl->listeners.push_back({id, std::move(listener)});
  return id;
}

// An unknown id does nothing. During dispatch the entry is emptied but stays in place, so the
// indices in pollEvents remain valid; pollEvents skips it and erases it afterwards.
void Window::removeEventListener(int id) {
  for (auto& l : m_impl->listeners) {
    if (l.id != id) continue;
    if (m_impl->dispatching) {
      l.fn = nullptr;
      m_impl->pendingRemoval = true;
    } else {
      std::erase_if(m_impl->listeners, [id](const Impl::Listener& x) { return x.id == id; });
    }
    // Must follow the erase at once, because the erase invalidates this range loop's iterators.
    return;
  }
}

bool Window::quitRequested() const { return m_impl->quit; }
void Window::requestQuit() { m_impl->quit = true; }

Vec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_impl->window, &w, &h);
  return Vec2(float(w), float(h));
}

Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
  return Vec2(float(w), float(h));
}

float Window::pixelRatio() const {
  Vec2 s = size(), d = drawableSize();
  // A window 1280 points wide with 2560 pixels gives 2.0; a zero width gives 1.0 in place of a
  // division by zero.
  return s.x > 0 ? d.x / s.x : 1.0f;
}

// The flag changes after SDL agrees, so a refused switch leaves fullscreen() as it was and the
// next toggle asks for the same change again.
void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(m_impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning("RENDER: fullscreen {} refused ({})", on ? "on" : "off", SDL_GetError());
    return;
  }
  m_impl->fullscreen = on;
}

bool Window::fullscreen() const { return m_impl->fullscreen; }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(m_impl->window, title.c_str()); }

bool Window::gles() const { return m_impl->gles; }

std::string Window::glVersion() const {
  const GLubyte* v = glGetString(GL_VERSION);
  return v ? reinterpret_cast<const char*>(v) : "";
}

}  // namespace kb
