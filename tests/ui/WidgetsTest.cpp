// The small widgets: the button flicker, the hand pointer's pulses, the frame counter and the rate
// button's link.

#include <gtest/gtest.h>

#include "game/LevelFixture.h"
#include "platform/app/UrlOpener.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "ui/ButtonFlicker.h"
#include "ui/FPSCounter.h"
#include "ui/HandPointer.h"
#include "ui/Rate_Control.h"

using namespace kb;

namespace {

using Widgets = test::LevelFixture;

TEST_F(Widgets, AFlickerBlinksTheLabelForItsDurationAndEndsVisible) {
  loadText(R"({"name": "Button", "components": [{"type": "UiText", "fields": {"text": "GO"}},
                {"type": "ButtonFlicker", "fields": {"buttonText": "Button"}}]})");
  auto& flicker = *w().findObject("Button")->getComponent<ButtonFlicker>();
  auto& label = *w().findObject("Button")->getComponent<UiText>();
  flicker.StartButtonFlicker();
  int toggles = 0;
  // Taken after the start, so only changes from one frame to the next are counted.
  bool last = label.enabled();
  for (int f = 0; f < 60; ++f) {
    run(1);
    toggles += label.enabled() != last ? 1 : 0;
    last = label.enabled();
  }
  // sin(40 t) changes sign every pi / 40 = 0.079 s: about 12 times in a second.
  EXPECT_GE(toggles, 10);
  // The margin of two or so on either side allows for the sine being sampled once a frame.
  EXPECT_LE(toggles, 14);
  // A few frames more carry the flicker past its end, whichever phase the count stopped in.
  run(3);
  EXPECT_TRUE(label.enabled()) << "a flicker ends with the label shown";

  flicker.StartButtonFlicker();
  while (label.enabled()) run(1);
  // The loop above stopped in a hidden phase; disabling while the label shows would prove nothing.
  w().findObject("Button")->getComponent<ButtonFlicker>()->setEnabled(false);
  EXPECT_TRUE(label.enabled()) << "disabled mid-flicker, the label shows again";
}

// The delay is 1 s and a pulse lasts 1.25 s, so pulses are due 1.0 s and 2.25 s after activation.
TEST_F(Widgets, AHandPointerPulsesAfterItsDelayAndFinishesItsPulseWhenDeactivated) {
  loadText(
      R"({"name": "Hand", "components": [{"type": "UiImage"}, {"type": "HandPointer", "fields": {"sprite": "Hand"}}]})");
  auto& hand = *w().findObject("Hand")->getComponent<HandPointer>();
  auto& image = *w().findObject("Hand")->getComponent<UiImage>();
  EXPECT_FALSE(image.enabled()) << "hidden from creation";
  const double t0 = w().clock().gameTime();
  hand.ActivateHandPointer();
  std::vector<double> pulseStarts;
  float lastT = hand.t;
  bool deactivated = false;
  while (w().clock().gameTime() - t0 < 4.0) {
    run(1);
    // A rise in t marks a new pulse: it jumps up at the start and does not rise again until the
    // next one.
    if (hand.t > lastT) pulseStarts.push_back(w().clock().gameTime() - t0);
    lastT = hand.t;
    // 1.5 s lies inside the first pulse, which must still run to its end.
    if (!deactivated && w().clock().gameTime() - t0 >= 1.5) {
      hand.DeActivateHandPointer();
      deactivated = true;
    }
    // Stops just short of the first pulse at 1.0 s, so rounding of the frame times cannot upset
    // the check.
    if (w().clock().gameTime() - t0 < 0.99) {
      EXPECT_FALSE(image.enabled());
    }
  }
  ASSERT_EQ(pulseStarts.size(), 1u) << "the second pulse (at 2.25 s) never starts once deactivated at 1.5 s";
  // 0.04 s is a little over two frames at 60 per second.
  EXPECT_NEAR(pulseStarts[0], 1.0, 0.04);
  EXPECT_FALSE(image.enabled()) << "the first pulse finished at 2.25 s";

  hand.ActivateHandPointer();
  pulseStarts.clear();
  const double t1 = w().clock().gameTime();
  // 3.4 s takes in the pulses at 1.0 s and 2.25 s and ends before a third at 3.5 s.
  while (w().clock().gameTime() - t1 < 3.4) {
    run(1);
    if (hand.t > lastT) pulseStarts.push_back(w().clock().gameTime() - t1);
    lastT = hand.t;
  }
  ASSERT_EQ(pulseStarts.size(), 2u);
  EXPECT_NEAR(pulseStarts[1] - pulseStarts[0], 1.25, 0.04) << "back to back, 1 / speed apart";
}

TEST_F(Widgets, TheFrameCounterShowsTheRateOnlyWhenAskedFor) {
  const char* counter = R"({"name": "FPS", "components": [{"type": "UiText"}, {"type": "FPSCounter"}]})";
  loadText(counter);
  run(1);
  EXPECT_EQ(w().findObject("FPS"), nullptr) << "the shipped settings keep the counter off";

  // Set before the load, since a counter that is not wanted removes itself within its first frame.
  FPSCounter::forceShow = true;
  loadText(counter, "Again");
  // Slightly over a second, so that one full count has been made and written to the text.
  runSeconds(1.1);
  // The flag is static, so it is put back before the ASSERT below, which could leave the test
  // early.
  FPSCounter::forceShow = false;
  ASSERT_NE(w().findObject("FPS"), nullptr);
  EXPECT_EQ(w().findObject("FPS")->getComponent<FPSCounter>()->FramesPerSec, 60);
  EXPECT_EQ(w().findObject("FPS")->getComponent<UiText>()->text, "FPS:60");
}

TEST_F(Widgets, TheRateButtonOpensTheStorePageThroughThePlatformAndReportsAFailure) {
  std::vector<std::string> opened;
  bool succeed = true;
  // Takes the place of the platform's opener, noting each address and answering with whatever
  // succeed holds at that moment.
  setUrlOpenerForTesting([&](const std::string& url) {
    opened.push_back(url);
    return succeed;
  });
  loadText(R"({"name": "Rate", "components": [{"type": "Rate_Control"}]})");
  auto& rate = *w().findObject("Rate")->getComponent<Rate_Control>();
  rate.btnRate();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.kerbside.game");

  succeed = false;
  // The opener is still called, which makes the second entry in opened; only its answer is false.
  rate.btnRate();
  EXPECT_EQ(logs.count("openUrl: could not open"), 1);

  // A link that is not a plain web address never reaches the platform.
  for (const char* id : {"x; rm -rf ~", "a\nb", "$(id)`"}) {
    rate.applicationId = id;
    // The first two ids spoil a good address with a space or a line break; the third also swaps
    // the scheme for file.
    rate.storeAddress = id[0] == '$' ? "file:///" : "https://play.google.com/";
    rate.btnRate();
  }
  // Still the one opened link and the one failed link, so none of the three got through.
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(logs.count("openUrl: refused"), 3);
  // The opener captures locals by reference, so it must be taken out before they go out of scope.
  setUrlOpenerForTesting(nullptr);
}

}  // namespace
