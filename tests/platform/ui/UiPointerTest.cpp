/*
 * Moves pointers over small UI scenes and checks what they hit, which widget hears of it and what
 * buttons, sliders and bindings do in response. pointer() injects one state and runs a frame, so
 * each call is a separate moment; tests that need two inputs in the same frame inject or queue
 * both before one step(). Pointer positions are window pixels with y down while widgets are placed
 * with y up, so a widget at canvas y 100 to 400 is touched at pixel y 680 to 980. PointerLog gives
 * the order of events and BindingTarget the calls that bindings made.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"

using namespace kb;
using namespace kb::test;

namespace {

using Events = std::vector<std::string>;
// Serves as both anchor and pivot, so position {0, 0} centres a widget on pixel (960, 540).
const Vec2 kCentre{0.5f, 0.5f};

class UiPointers : public UiFixture {};

TEST_F(UiPointers, HitTestingFindsTheTopmostGraphicFirst) {
  UiImage& a = image("A", kCentre, kCentre, {0, 0}, {400, 400});
  UiImage& c = image("C", kCentre, kCentre, {0, 0}, {50, 50}, &a.object());  // A's child, over A
  UiImage& b = image("B", kCentre, kCentre, {100, 0}, {400, 400});           // A's later sibling, over both
  ui().updateLayout();
  // A covers x 760 to 1160, B 860 to 1260 and C 935 to 985, so 960 lies in all three and 800 in A
  // alone.
  const Vec2 inAll{960, 540}, onlyA{800, 540};
  EXPECT_EQ(ui().hitTest(inAll), &b) << "a later sibling is drawn over the earlier one's children";
  EXPECT_EQ(ui().hitTest(onlyA), &a);
  // The flag counts from the next hit test on, with no layout pass in between.
  b.raycastTarget = false;
  EXPECT_EQ(ui().hitTest(inAll), &c) << "a graphic that ignores pointers lets them through";
  // Switched back on so that the next check can fail B only for being disabled.
  b.raycastTarget = true;
  b.setEnabled(false);
  ui().updateLayout();
  EXPECT_EQ(ui().hitTest(inAll), &c) << "disabled graphics are not hit";
  c.object().setActive(false);
  ui().updateLayout();
  EXPECT_EQ(ui().hitTest(inAll), &a) << "inactive objects are not hit";
  EXPECT_EQ(ui().hitTest({10, 10}), nullptr);

  // Canvases: a higher sort order takes pointers first whatever the creation order.
  SceneObject& overlayRoot = spawn("Overlay");
  auto* overlay = overlayRoot.addComponent<Canvas>();
  overlay->sortOrder = 1;
  // Top covers x 810 to 910, inside A. The same point therefore answers Top or A depending only on
  // the overlay's sort order.
  UiImage& top = image("Top", kCentre, kCentre, {-100, 0}, {100, 100}, &overlayRoot);
  ui().updateLayout();
  EXPECT_EQ(ui().hitTest({860, 540}), &top);
  overlay->sortOrder = -1;
  ui().updateLayout();
  EXPECT_EQ(ui().hitTest({860, 540}), &a);

  // Clipping: the part of a child outside a clipping parent is not hit.
  UiRect& clip = rect("Clip", {0, 0}, {0, 0}, {100, 100}, {100, 100});
  clip.clipChildren = true;
  // Wide runs from x 100 to 400 but its parent ends at 200. Both points below lie within Wide's
  // own box, and only the one at 150 is also inside the parent.
  UiImage& wide = image("Wide", {0, 0}, {0, 0}, {0, 0}, {300, 100}, &clip.object());
  ui().updateLayout();
  EXPECT_EQ(ui().hitTest({150, 930}), &wide);
  EXPECT_EQ(ui().hitTest({350, 930}), nullptr);
}

TEST_F(UiPointers, APressedWidgetKeepsGettingDragAndUpAfterThePointerLeavesIt) {
  auto* stick = image("Stick", {0, 0}, {0, 0}, {100, 100}, {300, 300}).object().addComponent<PointerLog>();
  auto* other = image("Other", {0, 0}, {0, 0}, {600, 100}, {300, 300}).object().addComponent<PointerLog>();
  SceneObject& cam = spawn("UiCamera");
  // Events of a press should carry the canvas's camera, which is checked on the enter and on a
  // late drag.
  canvas().camera = Ref<SceneObject>(cam);
  step();  // the stick's screen box: x 100..400, y 680..980
  // One frame per call: enter and down, then a drag, then exit with a drag as the pointer crosses
  // to Other, a drag over nothing, and the release. The last call does not move, so it adds no
  // drag, and being off the stick it gives no click.
  pointer(0, 250, 830, true);
  pointer(0, 280, 820, true);
  pointer(0, 700, 830, true);   // over Other
  pointer(0, 1500, 200, true);  // over nothing
  pointer(0, 1500, 200, false);
  EXPECT_EQ(stick->events, (Events{"enter 0", "down 0", "drag 0", "exit 0", "drag 0", "drag 0", "up 0"}));
  EXPECT_EQ(other->events, (Events{"enter 0", "exit 0"})) << "hover only: the press belongs to the stick";
  // Entry 5 is the drag over nothing. Its delta is measured from the previous frame, (1500 - 700,
  // 200 - 830), while pressPosition still holds the point where the press began.
  const PointerEvent& lastDrag = stick->received[5];
  EXPECT_EQ(lastDrag.pressPosition, Vec2(250, 830));
  EXPECT_EQ(lastDrag.delta, Vec2(800, -630));
  EXPECT_EQ(lastDrag.pressCamera.get(), &cam);
  EXPECT_EQ(lastDrag.hit.get(), nullptr);
  EXPECT_EQ(stick->received[0].pressCamera.get(), &cam) << "enter of a press carries its camera";

  stick->events.clear();
  pointer(0, 250, 830, true);
  // Moves and releases in one frame: the drag is reported before the up, and the click comes last.
  pointer(0, 260, 830, false);
  EXPECT_EQ(stick->events, (Events{"enter 0", "down 0", "drag 0", "up 0", "click 0"}))
      << "up over the pressed widget clicks it";
  EXPECT_TRUE(ui().pointerOverUi(0)) << "the mouse stays over it after the click";
  EXPECT_FALSE(ui().pointerPressedOnUi(0));
}

TEST_F(UiPointers, TwoPointersAtOnceEachKeepTheirOwnWidget) {
  auto* stick = image("Stick", {0, 0}, {0, 0}, {100, 100}, {300, 300}).object().addComponent<PointerLog>();
  // In pixels the button covers x 1620 to 1820 and y 780 to 980, well away from the stick.
  UiImage& buttonImage = image("Punch", {1, 0}, {1, 0}, {-100, 100}, {200, 200});
  auto* button = buttonImage.object().addComponent<UiButton>();
  // The log shares the object with the button, and both must get the events: the log shows their
  // order, the binding's hits show that the button clicked.
  auto* buttonLog = buttonImage.object().addComponent<PointerLog>();
  auto& target = spawnWith<BindingTarget>("Fighter");
  UiBinding hit;
  hit.target = Ref<SceneObject>(target.object());
  hit.operation = "Hit";
  hit.number = 3;
  button->onClick.push_back(hit);
  step();

  ui().injectPointer(1, 250, 830, true);   // finger 1 on the stick
  ui().injectPointer(2, 1720, 880, true);  // finger 2 on the button, same frame
  step();
  EXPECT_TRUE(ui().pointerPressedOnUi(1));
  EXPECT_TRUE(ui().pointerPressedOnUi(2));
  // The fingers take turns, and a frame that brings news of one must not add events to the other.
  // Finger 2 is released while finger 1 is still held outside the stick, and this must still click
  // the button.
  pointer(1, 320, 800, true);
  pointer(2, 1722, 882, true);
  pointer(1, 900, 500, true);  // the stick finger wanders off
  pointer(2, 1722, 882, false);
  EXPECT_EQ(target.hits, 1);
  EXPECT_EQ(target.lastHit, 3);
  pointer(1, 900, 500, false);

  for (const auto& e : stick->received) EXPECT_EQ(e.pointerId, 1);
  for (const auto& e : buttonLog->received) EXPECT_EQ(e.pointerId, 2);
  EXPECT_EQ(stick->events, (Events{"enter 1", "down 1", "drag 1", "exit 1", "drag 1", "up 1"}));
  // A finger stops hovering when lifted, so exit follows its click. The stick got its exit
  // earlier, when finger 1 slid off, and gets no second one.
  EXPECT_EQ(buttonLog->events, (Events{"enter 2", "down 2", "drag 2", "up 2", "click 2", "exit 2"}));
  EXPECT_FALSE(ui().pointerOverUi(2)) << "a lifted finger is gone";
}

// The icon has no handler, so its events climb to the panel. Hovering is judged by the handler
// too: going from icon to bare panel changes the hit but not the receiver, which is why enter is
// counted once.
TEST_F(UiPointers, EventsGoToTheNearestAncestorWithAHandler) {
  UiImage& panel = image("Button", kCentre, kCentre, {0, 0}, {300, 120});
  auto* log = panel.object().addComponent<PointerLog>();
  UiImage& icon = image("Icon", kCentre, kCentre, {0, 0}, {60, 60}, &panel.object());
  step();
  pointer(0, 960, 540, true);
  pointer(0, 960, 540, false);
  EXPECT_EQ(log->events, (Events{"enter 0", "down 0", "up 0", "click 0"}));
  EXPECT_EQ(log->received[1].hit.get(), &icon.object()) << "the event names what was actually hit";
  pointer(0, 1090, 540, false);  // still on the panel, off the icon: no new enter
  pointer(0, 10, 10, false);
  EXPECT_EQ(log->events.back(), "exit 0");
  EXPECT_EQ(log->count("enter"), 1);
}

TEST_F(UiPointers, ButtonStatesTintItsGraphicAndDisabledButtonsIgnoreClicks) {
  UiImage& img = image("Button", kCentre, kCentre, {0, 0}, {300, 120});
  auto* button = img.object().addComponent<UiButton>();
  int clicks = 0;
  button->clicked.subscribe([&] { ++clicks; });
  step();
  EXPECT_EQ(img.tint, button->normalTint);
  // Not pressed, so this only hovers.
  pointer(0, 960, 540, false);
  EXPECT_EQ(img.tint, button->hoverTint);
  pointer(0, 960, 540, true);
  EXPECT_EQ(img.tint, button->pressedTint);
  pointer(0, 960, 540, false);
  EXPECT_EQ(img.tint, button->hoverTint);
  EXPECT_EQ(clicks, 1);
  pointer(0, 10, 10, false);
  EXPECT_EQ(img.tint, button->normalTint);
  button->SetInteractable(false);
  // Read without running a frame: the tint has to change within SetInteractable itself.
  EXPECT_EQ(img.tint, button->disabledTint);
  // A full press and release on the disabled button, which must leave the count at 1.
  pointer(0, 960, 540, true);
  pointer(0, 960, 540, false);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointers, SliderFollowsTheDragAndCallsItsBinding) {
  UiImage& track = image("Volume", kCentre, kCentre, {0, 0}, {400, 40});  // x 760..1160
  auto* slider = track.object().addComponent<UiSlider>();
  UiRect& fill = rect("Fill", {0, 0}, {0, 0}, {0, 0}, {0, 0}, &track.object());
  fill.stretch();
  UiRect& handle = rect("Handle", {0, 0.5f}, kCentre, {0, 0}, {40, 60}, &track.object());
  slider->fillRect = Ref<UiRect>(&fill);
  slider->handleRect = Ref<UiRect>(&handle);
  auto& settings = spawnWith<BindingTarget>("Settings");
  // No number is given, since the operation receives the slider's new value.
  UiBinding b;
  b.target = Ref<SceneObject>(settings.object());
  b.operation = "SetVolume";
  slider->onValueChanged.push_back(b);
  std::vector<float> seen;
  slider->valueChanged.subscribe([&](float v) { seen.push_back(v); });
  step();
  // The fill's right anchor carries the value, 0 at the start and 1 at the end, so the fill grows
  // with the track whatever its width.
  EXPECT_EQ(fill.anchorMax.x, 0.0f);

  // The value is the pointer's share of the track's width: (860 - 760) / 400 = 0.25, then (1060 -
  // 760) / 400 = 0.75. At 1900 the share is beyond 1 and is clamped.
  pointer(0, 860, 540, true);
  EXPECT_NEAR(settings.volume, 0.25f, 1e-5f);
  pointer(0, 1060, 600, true);  // below the track: only x matters
  EXPECT_NEAR(settings.volume, 0.75f, 1e-5f);
  pointer(0, 1900, 540, true);  // past the end
  pointer(0, 1950, 540, true);  // still past: the value does not change, nothing is called
  pointer(0, 1950, 540, false);
  EXPECT_EQ(settings.volume, 1.0f);
  // One call for each change: 0.25, 0.75 and 1. The move to 1950 and the release leave the value
  // at 1 and call nothing.
  EXPECT_EQ(settings.volumeCalls, 3);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(slider->value, 1.0f);
  EXPECT_EQ(fill.anchorMax.x, 1.0f);
  EXPECT_EQ(handle.anchorMin.x, 1.0f);
  ui().updateLayout();
  EXPECT_NEAR(handle.rect().center().x, 1160.0f, 1e-3f) << "the handle sits at the value";

  // Goes from 1 to 0, which is the fourth call; the silent set after it must leave the count at 4.
  slider->SetValue(-3.0f);
  EXPECT_EQ(settings.volume, 0.0f) << "set values are clamped";
  slider->setValueSilently(0.5f);
  EXPECT_EQ(settings.volumeCalls, 4);
}

TEST_F(UiPointers, BindingToAMissingOperationLogsOneLineAndTheRestStillRun) {
  UiImage& img = image("Play", kCentre, kCentre, {0, 0}, {300, 120});
  auto* button = img.object().addComponent<UiButton>();
  auto& target = spawnWith<BindingTarget>("Menu");
  UiBinding missing, say, hit;
  missing.target = hit.target = say.target = Ref<SceneObject>(target.object());
  missing.operation = "StartTheGmae";
  say.operation = "Say";
  say.text = "go";
  hit.operation = "Hit";
  hit.number = 2.6f;
  // The bad binding comes first, so the other two run only if a failure does not end the list.
  button->onClick = {missing, say, hit};
  step();
  // Three clicks meet the bad name three times, yet it may be logged only once, while the good
  // bindings run on each click.
  for (int i = 0; i < 3; ++i) {
    pointer(0, 960, 540, true);
    pointer(0, 960, 540, false);
  }
  EXPECT_EQ(logs.count("StartTheGmae"), 1) << logs.text();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  EXPECT_EQ(target.hits, 3);
  EXPECT_EQ(target.lastHit, 3) << "an int operation gets the number rounded";
  EXPECT_EQ(target.said, "go");

  UiBinding orphan;
  orphan.operation = "Hit";
  button->onClick = {orphan};
  // Click() runs the bindings without a pointer. The second call checks that an unset target is
  // also reported just once.
  button->Click();
  button->Click();
  EXPECT_EQ(logs.count("target that is not set"), 1) << logs.text();
}

TEST_F(UiPointers, AContentBindingToAnOperationItsTargetLacksIsRefusedAtLoadNamingFileAndPath) {
  // The first binding is good, the second names an operation that does not exist, and the third
  // names a real one on an object whose only component, a UiButton, lacks it. The last two give
  // one warning each.
  SceneObject* menu = Content::of(w()).loadTemplateFromText("menu.json", R"({"name": "Menu", "children": [
      {"name": "Target", "components": [{"type": "BindingTarget"}]},
      {"name": "Play", "components": [{"type": "UiButton", "fields": {"onClick": [
          {"target": "Target", "operation": "Hit"},
          {"target": "Target", "operation": "StartTheGmae"},
          {"target": "Play", "operation": "Hit"}]}}]}]})");
  ASSERT_NE(menu, nullptr) << logs.text();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 2) << logs.text();
  EXPECT_TRUE(
      logs.contains("CONTENT: menu.json at /children/1/components/0/fields/onClick/1/operation: no component "
                    "of 'Menu/Target' has an operation 'StartTheGmae'; the binding is dropped"))
      << logs.text();
  // The index is the binding's place in the file: it stays 2 although the binding before it was
  // dropped.
  EXPECT_TRUE(logs.contains("onClick/2/operation: no component of 'Menu/Play'")) << logs.text();
  auto* button = menu->findChild("Play")->getComponent<UiButton>();
  ASSERT_EQ(button->onClick.size(), 1u) << "the good binding stays";
  EXPECT_EQ(button->onClick[0].operation, "Hit");
}

TEST_F(UiPointers, TheInputModulesPointersDriveTheUi) {
  // The pointer tests above inject straight into the UI; here the same events have to arrive by
  // way of the input module.
  w().requireSystem<InputSystem>();
  UiImage& img = image("Jump", kCentre, kCentre, {0, 0}, {300, 120});
  auto* log = img.object().addComponent<PointerLog>();
  step();
  Input& in = Input::instance();
  ASSERT_TRUE(in.pointerDown(1, 960, 540));
  step();
  ASSERT_TRUE(in.pointerMove(1, 970, 545));
  step();
  ASSERT_TRUE(in.pointerUp(1, 970, 545));
  step();
  step();
  EXPECT_EQ(log->events, (Events{"enter 1", "down 1", "drag 1", "up 1", "click 1", "exit 1"}));
  // Down and up inside one frame (as a script does it) still clicks.
  log->events.clear();
  // Both commands wait for the same step(). If only the pointer's state at the end of the frame
  // counted, it would be up and the click would be lost. Pointer 0 goes on hovering after its
  // release, so no exit follows.
  ASSERT_TRUE(queueScriptCommand("pointer down 0 960 540", nullptr));
  ASSERT_TRUE(queueScriptCommand("pointer up 0 960 540", nullptr));
  step();
  EXPECT_EQ(log->events, (Events{"enter 0", "down 0", "up 0", "click 0"}));
}

}  // namespace
