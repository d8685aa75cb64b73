#pragma once
// HouseAdView: one house ad on screen, built in code on its own canvas above the game's screens. It
// runs on real time, so an ad shown while the game is paused still counts down. A full-screen ad
// takes the game over while it is up (Advertisement::takeOver: game time stands still, every pointer
// lands on its shade and the keys and pads are its own) and removes itself, canvas and all, the
// moment it ends. Its keys: Escape or the pad's B skips a video; once an interstitial's close button
// shows, Return, Escape or the pad's A, B or Start close it too.

#include <string>

#include "platform/ads/AdProvider.h"
#include "platform/ads/HouseAds.h"
#include "platform/core/Behaviour.h"

namespace kb {

class UiText;
class UiImage;

class HouseAdView : public Behaviour {
  KB_COMPONENT(HouseAdView, Behaviour)
 public:
  /// Seconds before an interstitial's close button appears.
  float closeDelay = 2.0f;
  /// Length of a rewarded video, in seconds.
  float videoSeconds = 5.0f;

  void build(HouseAds& owner, HouseAdKind kind, std::string placement, HouseAdResult result,
             BannerPosition bannerAt = BannerPosition::BottomCenter);
  void onFrame() override;
  void onDestroy() override;

  /// The close (interstitial) or skip (rewarded) control, as a press; false while it is not shown.
  bool pressClose();
  HouseAdKind kind() const { return m_kind; }
  /// Seconds the ad has been up.
  float elapsed() const { return m_elapsed; }
  bool closeVisible() const;
  bool ended() const { return m_ended; }

 private:
  void end(AdShowResult result);
  bool closeKeyPressed() const;
  SceneObject& child(SceneObject& parent, std::string name);

  HouseAds* m_owner = nullptr;
  HouseAdKind m_kind = HouseAdKind::Interstitial;
  std::string m_placement;
  HouseAdResult m_result = HouseAdResult::Viewer;
  float m_elapsed = 0.0f;
  bool m_ended = false;
  bool m_tookOver = false;
  Ref<SceneObject> m_close;
  Ref<UiText> m_countdown;
  Ref<UiImage> m_progress;
  Ref<UiImage> m_pulse;
};

}  // namespace kb
