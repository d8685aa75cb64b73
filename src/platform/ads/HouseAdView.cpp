/*
 * Builds one house ad out of scene objects, runs it on real time and ends it at most once. build()
 * comes first: it lays out either a banner, which needs no further work, or a full-screen ad that
 * takes the game over. From then on onFrame() ends the show at once for a fixed result, or polls
 * the close keys and advances the countdown. Key presses, button clicks and a finished countdown
 * meet in end(), which removes the ad, gives the game back and then reports to the owner.
 * onDestroy() releases the game when the ad goes without passing through end().
 */
#include "platform/ads/HouseAdView.h"

#include <cmath>
#include <initializer_list>

#include "platform/ads/Advertisement.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace kb {

KB_DEFINE_COMPONENT(HouseAdView, "HouseAdView")
void HouseAdView::describe(TypeBuilder<HouseAdView>& t) {
  t.field("closeDelay", &HouseAdView::closeDelay).field("videoSeconds", &HouseAdView::videoSeconds);
}

namespace {
UiText& label(SceneObject& o, std::string text, float size, Color color, const char* font = "BebasNeue") {
  auto* t = o.addComponent<UiText>();
  t->text = std::move(text);
  t->fontSize = size;
  t->font = font;
  t->color = color;
  t->outlineWidth = 3.0f;
  return *t;
}
}  // namespace

// Adds the UiRect at creation, which is why build() can use getComponent<UiRect>() on a new child
// without a null check.
SceneObject& HouseAdView::child(SceneObject& parent, std::string name) {
  SceneObject& o = world().createObject(std::move(name), &parent.transform());
  o.addComponent<UiRect>();
  return o;
}

void HouseAdView::build(HouseAds& owner, HouseAdKind kind, std::string placement, HouseAdResult result,
                        BannerPosition bannerAt) {
  m_owner = &owner;
  m_kind = kind;
  m_placement = std::move(placement);
  m_result = result;
  SceneObject& root = object();
  auto* canvas = root.addComponent<Canvas>();
  canvas->referenceSize = Vec2(1920.0f, 1080.0f);
  // A banner sorts at 80 and a full-screen ad at 100, so their order is fixed when both are up.
  canvas->sortOrder = kind == HouseAdKind::Banner ? 80 : 100;
  root.addComponent<UiRect>();

  if (kind == HouseAdKind::Banner) {
    SceneObject& bar = child(root, "Banner");
    // 0 is the bottom edge and 1 the top; using y for both points with a zero offset keeps the bar
    // flush with its edge.
    const float y = bannerAt == BannerPosition::BottomCenter ? 0.0f : 1.0f;
    bar.getComponent<UiRect>()->pin(Vec2(0.5f, y), Vec2(0.5f, y), Vec2(0.0f), Vec2(728.0f, 90.0f));
    bar.addComponent<UiImage>()->color = Color(0.12f, 0.14f, 0.3f, 0.92f);
    SceneObject& text = child(bar, "Text");
    text.getComponent<UiRect>()->stretch(8.0f);
    label(text, "KERBSIDE  -  the next street is waiting", 44.0f, Color(1.0f, 0.86f, 0.3f, 1.0f));
    return;
  }

  // Full screen: the shade takes every pointer, so nothing behind the ad reacts while it is up.
  Advertisement::takeOver(world(), true);
  // Marks a hold that still has to be undone. end() and onDestroy() both test and clear it, so the
  // game is released once.
  m_tookOver = true;
  SceneObject& shade = child(root, "Shade");
  shade.getComponent<UiRect>()->stretch();
  shade.addComponent<UiImage>()->color =
      kind == HouseAdKind::Rewarded ? Color(0.05f, 0.03f, 0.12f, 0.96f) : Color(0.03f, 0.05f, 0.1f, 0.94f);
  SceneObject& pulse = child(root, "Pulse");
  pulse.getComponent<UiRect>()->pin(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f, 120.0f), Vec2(520.0f, 520.0f));
  m_pulse = pulse.addComponent<UiImage>();
  m_pulse->sprite = "Circle";
  m_pulse->raycastTarget = false;
  m_pulse->color = Color(0.9f, 0.3f, 0.2f, 0.35f);
  SceneObject& title = child(root, "Title");
  title.getComponent<UiRect>()->pin(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f, 140.0f), Vec2(1500.0f, 200.0f));
  label(title, kind == HouseAdKind::Rewarded ? "KERBSIDE  PRESENTS" : "KERBSIDE", 160.0f,
        Color(1.0f, 0.86f, 0.3f, 1.0f));
  SceneObject& sub = child(root, "Subtitle");
  sub.getComponent<UiRect>()->pin(Vec2(0.5f), Vec2(0.5f), Vec2(0.0f, -10.0f), Vec2(1500.0f, 80.0f));
  label(sub, kind == HouseAdKind::Rewarded ? "Watch to the end for your reward" : "New streets, new fights",
        48.0f, Color(0.92f, 0.94f, 1.0f, 1.0f), "Inter");

  SceneObject& close = child(root, kind == HouseAdKind::Rewarded ? "Skip" : "Close");
  if (kind == HouseAdKind::Rewarded)
    close.getComponent<UiRect>()->pin(Vec2(1.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(-60.0f, 60.0f),
                                      Vec2(300.0f, 110.0f));
  else
    close.getComponent<UiRect>()->pin(Vec2(1.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(-60.0f, -60.0f),
                                      Vec2(130.0f, 130.0f));
  auto* img = close.addComponent<UiImage>();
  img->sprite = "Button";
  img->imageType = UiImageType::Sliced;
  img->color = Color(0.9f, 0.3f, 0.2f, 1.0f);
  auto* button = close.addComponent<UiButton>();
  // A click goes through the same function as the close keys, so both get the same checks and the
  // same result.
  button->clicked.subscribe([this] { pressClose(); });
  SceneObject& closeText = child(close, "Label");
  closeText.getComponent<UiRect>()->stretch();
  label(closeText, kind == HouseAdKind::Rewarded ? "SKIP" : "X", 64.0f, Color(1, 1, 1, 1));
  // closeVisible() reads this object's active state, so hiding the control also makes pressClose()
  // refuse.
  m_close = &close;
  // The interstitial's close button appears after closeDelay; a video can be skipped from the start.
  close.setActive(kind == HouseAdKind::Rewarded);

  if (kind == HouseAdKind::Rewarded) {
    SceneObject& bar = child(root, "Progress");
    bar.getComponent<UiRect>()->pin(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 200.0f),
                                    Vec2(1200.0f, 28.0f));
    m_progress = bar.addComponent<UiImage>();
    m_progress->imageType = UiImageType::Filled;
    m_progress->fillAmount = 0.0f;
    m_progress->raycastTarget = false;
    m_progress->color = Color(1.0f, 0.86f, 0.3f, 1.0f);
    SceneObject& count = child(root, "Countdown");
    count.getComponent<UiRect>()->pin(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 290.0f),
                                      Vec2(900.0f, 90.0f));
    m_countdown = &label(count, "", 64.0f, Color(1, 1, 1, 1));
  }
}

bool HouseAdView::closeVisible() const { return m_close && m_close->activeSelf(); }

void HouseAdView::onFrame() {
  // A banner has no close control and no countdown, so nothing in this class ends it.
  if (m_ended || m_kind == HouseAdKind::Banner) return;
  // A fixed result ends the show here, on a frame, rather than in build(), because AdListener
  // promises no callback from inside the call the listener made.
  switch (m_result) {
    case HouseAdResult::Finished:
      return end(AdShowResult::Finished);
    case HouseAdResult::Skipped:
      return end(AdShowResult::Skipped);
    case HouseAdResult::Failed:
      return end(AdShowResult::Failed);
    case HouseAdResult::Viewer:
      break;
  }
  // Keys are read before the clock advances, so an interstitial cannot be closed by key on the
  // frame its button appears. A press that pressClose() refuses does not stop the rest of the
  // frame.
  if (closeKeyPressed() && pressClose()) return;
  m_elapsed += world().clock().realFrameTime();
  if (m_pulse) {
    // Maps the sine to 0..1, so the alpha swings between 0.2 and 0.5; at 4 radians a second one
    // pulse lasts about 1.6 seconds.
    const float s = 0.5f + 0.5f * std::sin(m_elapsed * 4.0f);
    m_pulse->color.a = 0.2f + 0.3f * s;
  }
  if (m_kind == HouseAdKind::Interstitial) {
    if (m_elapsed >= closeDelay && m_close && !m_close->activeSelf()) m_close->setActive(true);
    return;
  }
  // With the default 5 seconds and 1.2 elapsed, 3.8 are left: the text rounds up to "Reward in 4"
  // and the bar stands at 0.24. A length of 0 avoids the division, shows a full bar and finishes
  // on this frame.
  const float left = std::max(0.0f, videoSeconds - m_elapsed);
  if (m_countdown) m_countdown->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left)));
  if (m_progress)
    m_progress->fillAmount = videoSeconds > 0.0f ? std::min(1.0f, m_elapsed / videoSeconds) : 1.0f;
  if (left <= 0.0f) end(AdShowResult::Finished);
}

// Asks through keyPressedUnderTake() because the ad has taken the keys from the game while it is
// up.
bool HouseAdView::closeKeyPressed() const {
  const Input& in = Input::instance();
  const auto any = [&](std::initializer_list<Key> keys) {
    for (Key k : keys)
      if (in.keyPressedUnderTake(k)) return true;
    return false;
  };
  // Back skips a video; confirming must not throw a reward away, so it only closes an interstitial.
  if (any({Key::Escape, Key::JoystickButton1})) return true;
  return m_kind == HouseAdKind::Interstitial &&
         any({Key::Return, Key::KeypadEnter, Key::JoystickButton0, Key::JoystickButton6});
}

// Closing an interstitial counts as Finished, while leaving a video early counts as Skipped.
// Returns false, with no effect, once the ad has ended or while its control is hidden.
bool HouseAdView::pressClose() {
  if (m_ended || !closeVisible()) return false;
  end(m_kind == HouseAdKind::Rewarded ? AdShowResult::Skipped : AdShowResult::Finished);
  return true;
}

// Setting m_ended first turns a second call, for instance from a listener, into a no-op. The
// members are still read after destroy(), so this relies on the world not freeing the object
// inside that call.
void HouseAdView::end(AdShowResult result) {
  if (m_ended) return;
  m_ended = true;
  // Gone before anyone hears of the end: a listener that shows the next ad finds the screen free.
  object().setActive(false);
  world().destroy(object());
  // The release must come before finishShow(): a listener may open the next ad there, and
  // releasing afterwards would undo that ad's own takeOver().
  if (m_tookOver) Advertisement::takeOver(world(), false);
  // Cleared so that onDestroy(), if it runs after the next ad has opened, leaves that ad's hold
  // alone.
  m_tookOver = false;
  if (m_owner) m_owner->finishShow(m_placement, result);
}

void HouseAdView::onDestroy() {
  // Removed without ending (the world going, a scene tool clearing everything): the game is not left
  // held behind an ad that is gone.
  if (m_tookOver) Advertisement::takeOver(world(), false);
  m_tookOver = false;
}

}  // namespace kb
