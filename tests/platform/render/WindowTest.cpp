/*
 * Drives a small hidden window with synthetic SDL events and checks what pollEvents() does with
 * them: hand them to listeners, report quit, toggle fullscreen. Events wait in SDL's queue until
 * the next pollEvents() call, so each check follows a poll. Where no window can be created the
 * tests skip.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Window.h"

using namespace kb;

namespace {
std::unique_ptr<Window> offscreen() {
  WindowSettings s;
  s.hidden = true;
  s.vsync = false;
  s.width = 64;
  s.height = 36;
  if (!std::getenv("SDL_VIDEODRIVER")) s.videoDriver = "offscreen";
  return Window::create(s);
}

// SDL_Event is a union, so the key is filled in only for the event type that reads it.
void push(Uint32 type, SDL_Keycode key = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_KEYDOWN) e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}
}  // namespace

TEST(Window, ListenersSeeEveryEventAndMayUnsubscribeWhileCalled) {
  LogCapture logs;
  auto w = offscreen();
  if (!w) GTEST_SKIP() << "no window on this machine (" << logs.text() << ")";
  std::vector<Uint32> seenA, seenB;
  int idA = 0;
  // The listener captures idA by reference because the id is known only after addEventListener()
  // returns; it is read later, during a poll.
  idA = w->addEventListener([&](const void* ev) {
    auto* e = static_cast<const SDL_Event*>(ev);
    seenA.push_back(e->type);
    if (e->type == SDL_USEREVENT + 1) w->removeEventListener(idA);
  });
  w->addEventListener([&](const void* ev) { seenB.push_back(static_cast<const SDL_Event*>(ev)->type); });
  w->pollEvents();  // drain whatever the driver queued at start-up
  seenA.clear();
  seenB.clear();
  push(SDL_USEREVENT);
  push(SDL_USEREVENT + 1);
  push(SDL_USEREVENT + 2);
  EXPECT_TRUE(w->pollEvents());
  // A removes itself while handling the second event, so it still sees that one but not the third.
  // B must miss nothing when its neighbour disappears in the middle of a dispatch.
  EXPECT_EQ(seenA, (std::vector<Uint32>{SDL_USEREVENT, SDL_USEREVENT + 1}));
  EXPECT_EQ(seenB, (std::vector<Uint32>{SDL_USEREVENT, SDL_USEREVENT + 1, SDL_USEREVENT + 2}));
  push(SDL_QUIT);
  EXPECT_FALSE(w->pollEvents());
  EXPECT_TRUE(w->quitRequested());
  EXPECT_EQ(seenB.back(), Uint32(SDL_QUIT)) << "quit is handed to listeners too";
}

TEST(Window, DefaultsToLandscapeAndF11TogglesFullscreen) {
  LogCapture logs;
  WindowSettings s;
  EXPECT_EQ(s.width, 1280);
  EXPECT_EQ(s.height, 720);
  auto w = offscreen();
  if (!w) GTEST_SKIP() << "no window on this machine (" << logs.text() << ")";
  EXPECT_EQ(w->drawableSize(), Vec2(64, 36));
  EXPECT_GE(w->pixelRatio(), 1.0f);
  EXPECT_FALSE(w->fullscreen());
  push(SDL_KEYDOWN, SDLK_F11);
  w->pollEvents();
  // The offscreen driver may refuse fullscreen; then the window says so and stays windowed.
  if (logs.contains("fullscreen on refused")) GTEST_SKIP() << "this video driver has no fullscreen";
  EXPECT_TRUE(w->fullscreen());
  push(SDL_KEYDOWN, SDLK_F11);
  w->pollEvents();
  EXPECT_FALSE(w->fullscreen());
}
