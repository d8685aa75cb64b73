#pragma once
// UIFader: the full-screen overlay a screen manager fades in (clears) and out (covers), on game time so
// a fade holds while the game is paused.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiImage;
}

/// FadeIn clears the overlay (the scene fades in); FadeOut covers it (the scene fades out).
enum class FADE { FadeIn = 0, FadeOut = 1 };

class UIFader : public kb::Behaviour {
  KB_COMPONENT(UIFader, kb::Behaviour)
 public:
  /// The overlay whose alpha is animated; absent: fades do nothing.
  kb::Ref<kb::UiImage> img;

  /// After `StartDelay` game seconds, takes the overlay from opaque to clear (FadeIn) or clear to opaque
  /// (FadeOut) over `fadeDuration` game seconds. Several fades may run at once; each writes every frame.
  void Fade(FADE fadeDir, float fadeDuration, float StartDelay);
  /// Content-facing forms of Fade (a binding passes one number: the duration, no delay).
  void FadeIn(float fadeDuration) { Fade(FADE::FadeIn, fadeDuration, 0.0f); }
  void FadeOut(float fadeDuration) { Fade(FADE::FadeOut, fadeDuration, 0.0f); }
  /// True while a fade waits or runs, or the overlay covers part of the screen.
  bool busy() const;
  /// Drops every fade that waits or runs; the overlay keeps its current alpha.
  void StopFades() { stopAllRoutines(); }

 private:
  kb::Routine fadeRoutine(FADE dir, float duration, float delay);
};
