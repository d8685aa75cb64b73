#include "platform/ui/UiTestScene.h"

#include <cmath>

#include "platform/app/SceneCatalog.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayoutGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

namespace kb {

KB_DEFINE_COMPONENT(UiTestStick, "UiTestStick")
KB_DEFINE_COMPONENT(UiTestReadout, "UiTestReadout")

void UiTestStick::describe(TypeBuilder<UiTestStick>& t) {
  t.field("knob", &UiTestStick::knob);
  t.field("radius", &UiTestStick::radius);
}

void UiTestReadout::describe(TypeBuilder<UiTestReadout>& t) {
  t.field("prefix", &UiTestReadout::prefix);
  t.op("ShowValue", &UiTestReadout::ShowValue);
}

void UiTestStick::follow(const PointerEvent& e) {
  const UiRect* base = getComponent<UiRect>();
  UiRect* k = knob.get();
  if (!base || !k || radius <= 0.0f) return;
  Vec2 local = base->screenToLocal(e.position);
  const float len = glm::length(local);
  if (len > radius) local *= radius / len;
  k->anchoredPosition = local;
  value = local / radius;
}

void UiTestStick::onPointerUp(const PointerEvent&) {
  if (UiRect* k = knob.get()) k->anchoredPosition = Vec2(0.0f);
  value = Vec2(0.0f);
}

void UiTestReadout::ShowValue(float v) {
  if (auto* t = getComponent<UiText>())
    t->text = prefix + " " + std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%";
}

namespace {

struct Builder {
  World& world;

  SceneObject& node(const char* name, SceneObject& parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject& o = world.createObject(name, &parent.transform());
    o.addComponent<UiRect>()->pin(anchor, pivot, pos, size);
    return o;
  }
  UiImage& image(SceneObject& o, const char* sprite, Color c, bool sliced = false) {
    auto* img = o.addComponent<UiImage>();
    img->sprite = sprite;
    img->color = c;
    img->imageType = sliced ? UiImageType::Sliced : UiImageType::Simple;
    img->preserveAspect = !sliced;
    return *img;
  }
  UiText& text(SceneObject& o, const char* s, const char* font, float size, UiAlign align,
               Color c = {1, 1, 1, 1}) {
    auto* t = o.addComponent<UiText>();
    t->text = s;
    t->font = font;
    t->fontSize = size;
    t->alignment = align;
    t->color = c;
    return *t;
  }
  UiText& label(SceneObject& parent, const char* s, const char* font, float size,
                UiAlign align = UiAlign::Center) {
    SceneObject& o = world.createObject(std::string(s).substr(0, 12) + " label", &parent.transform());
    o.addComponent<UiRect>()->stretch();
    return text(o, s, font, size, align);
  }
  SceneObject& iconButton(const char* name, SceneObject& parent, Vec2 pos, float size, const char* icon,
                          Color c) {
    SceneObject& o = node(name, parent, {1, 0}, {0.5f, 0.5f}, pos, {size, size});
    image(o, "Circle", c);
    o.addComponent<UiButton>();
    SceneObject& i = node("Icon", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size * 0.58f, size * 0.58f});
    image(i, icon, {1, 1, 1, 1}).raycastTarget = false;
    return o;
  }
};

}  // namespace

void buildUiTestScene(World& world) {
  Builder b{world};
  SceneObject& root = world.createObject("UiTest");
  root.addComponent<Canvas>();

  // HUD, top left: portrait and health bar.
  SceneObject& portrait = b.node("Portrait", root, {0, 1}, {0, 1}, {40, -36}, {130, 130});
  b.image(portrait, "Circle", {0.95f, 0.78f, 0.25f, 1});
  SceneObject& bar = b.node("HealthBar", root, {0, 1}, {0, 1}, {190, -60}, {440, 44});
  b.image(bar, "Rounded", {0.08f, 0.08f, 0.1f, 0.85f}, true).sliceScale = 0.45f;
  SceneObject& fill = b.node("Fill", bar, {0, 0}, {0, 0.5f}, {0, 0}, {0, 0});
  fill.getComponent<UiRect>()->stretch(5);
  fill.getComponent<UiRect>()->anchorMax = {0.72f, 1};
  b.image(fill, "Rounded", {0.95f, 0.25f, 0.42f, 1}, true).sliceScale = 0.4f;
  SceneObject& name = b.node("Name", root, {0, 1}, {0, 1}, {194, -108}, {300, 50});
  b.text(name, "HERO", "BebasNeue", 44, UiAlign::Left).outlineWidth = 2;

  // Top centre: the enemy bar.
  SceneObject& enemy = b.node("EnemyBar", root, {0.5f, 1}, {0.5f, 1}, {0, -50}, {520, 30});
  b.image(enemy, "Rounded", {0.08f, 0.08f, 0.1f, 0.85f}, true).sliceScale = 0.35f;
  SceneObject& enemyFill = b.node("Fill", enemy, {0, 0}, {0, 0.5f}, {0, 0}, {0, 0});
  enemyFill.getComponent<UiRect>()->stretch(4);
  enemyFill.getComponent<UiRect>()->anchorMax = {0.45f, 1};
  b.image(enemyFill, "Rounded", {0.98f, 0.62f, 0.15f, 1}, true).sliceScale = 0.3f;
  SceneObject& enemyName = b.node("EnemyName", root, {0.5f, 1}, {0.5f, 1}, {0, -84}, {520, 44});
  b.text(enemyName, "STREET THUG", "BebasNeue", 36, UiAlign::Center).outlineWidth = 2;

  // Top right: pause, and the diamonds under it.
  SceneObject& pause = b.node("Pause", root, {1, 1}, {1, 1}, {-36, -36}, {110, 110});
  b.image(pause, "Button", {0.25f, 0.5f, 0.95f, 1}, true).sliceScale = 0.6f;
  pause.addComponent<UiButton>();
  b.image(b.node("Icon", pause, {0.5f, 0.55f}, {0.5f, 0.5f}, {0, 0}, {60, 60}), "IconPause", {1, 1, 1, 1})
      .raycastTarget = false;
  SceneObject& gems = b.node("Diamonds", root, {1, 1}, {1, 1}, {-36, -160}, {220, 64});
  b.image(b.node("Icon", gems, {1, 0.5f}, {1, 0.5f}, {0, 0}, {60, 60}), "IconDiamond", {0.35f, 0.95f, 1, 1});
  SceneObject& count = b.node("Count", gems, {0, 0}, {0, 0}, {0, 0}, {0, 0});
  count.getComponent<UiRect>()->stretch();
  count.getComponent<UiRect>()->size.x = -70;
  count.getComponent<UiRect>()->anchoredPosition.x = -35;
  UiText& countText = b.text(count, "1250", "BebasNeue", 60, UiAlign::Right);
  countText.outlineWidth = 2.5f;
  countText.shadowOffset = {3, -3};

  // Centre: a settings panel.
  SceneObject& panel = b.node("Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {840, 640});
  b.image(panel, "Panel", {1, 1, 1, 1}, true);
  SceneObject& title = b.node("Title", panel, {0.5f, 1}, {0.5f, 1}, {0, -24}, {760, 110});
  UiText& titleText = b.text(title, "KERBSIDE", "BebasNeue", 110, UiAlign::Center, {1, 0.84f, 0.2f, 1});
  titleText.outlineWidth = 3;
  titleText.shadowOffset = {5, -5};
  SceneObject& body = b.node("Body", panel, {0.5f, 1}, {0.5f, 1}, {0, -140}, {740, 110});
  b.text(body,
         "Drag the slider to set the music volume. Each button calls a named operation on its target — "
         "through reflection, with an argument.",
         "Inter", 28, UiAlign::TopLeft, {0.9f, 0.92f, 0.96f, 1});

  SceneObject& sliderRow = b.node("Music", panel, {0.5f, 1}, {0.5f, 1}, {0, -290}, {740, 50});
  SceneObject& readout = b.node("Readout", sliderRow, {0, 0.5f}, {0, 0.5f}, {0, 0}, {220, 50});
  b.text(readout, "MUSIC 70%", "BebasNeue", 44, UiAlign::Left);
  readout.addComponent<UiTestReadout>();
  SceneObject& track = b.node("Slider", sliderRow, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {480, 22});
  b.image(track, "Rounded", {0.2f, 0.22f, 0.28f, 1}, true).sliceScale = 0.22f;
  auto* slider = track.addComponent<UiSlider>();
  SceneObject& trackFill = b.node("Fill", track, {0, 0}, {0, 0}, {0, 0}, {0, 0});
  trackFill.getComponent<UiRect>()->stretch();
  b.image(trackFill, "Rounded", {0.3f, 0.85f, 0.5f, 1}, true).sliceScale = 0.22f;
  trackFill.getComponent<UiImage>()->raycastTarget = false;
  SceneObject& handle = b.node("Handle", track, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {52, 52});
  b.image(handle, "StickKnob", {1, 1, 1, 1});
  slider->fillRect = Ref<UiRect>(trackFill.getComponent<UiRect>());
  slider->handleRect = Ref<UiRect>(handle.getComponent<UiRect>());
  UiBinding volume;
  volume.target = Ref<SceneObject>(readout);
  volume.operation = "ShowValue";
  slider->onValueChanged.push_back(volume);
  slider->value = 0.7f;

  // Level cards in a grid, two of them locked.
  SceneObject& cards = b.node("Levels", panel, {0.5f, 1}, {0.5f, 1}, {0, -360}, {740, 120});
  auto* grid = cards.addComponent<UiGridLayout>();
  grid->cellSize = {170, 110};
  grid->spacing = {20, 0};
  grid->childAlignment = UiAlign::Center;
  const char* levels[] = {"1", "2", "3", "4"};
  for (int i = 0; i < 4; ++i) {
    SceneObject& card = b.node("Card", cards, {0, 1}, {0.5f, 0.5f}, {0, 0}, {170, 110});
    b.image(card, "Rounded", i < 2 ? Color(0.2f, 0.3f, 0.55f, 1) : Color(0.25f, 0.25f, 0.3f, 1), true)
        .sliceScale = 0.5f;
    card.addComponent<UiButton>()->interactable = i < 2;
    if (i < 2) {
      b.label(card, levels[i], "BebasNeue", 80);
    } else {
      b.image(b.node("Lock", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64}), "IconLock", {1, 1, 1, 0.8f})
          .raycastTarget = false;
    }
  }

  // Buttons in a row; PLAY's click sets the status text through its SetText operation.
  SceneObject& row = b.node("Buttons", panel, {0.5f, 0}, {0.5f, 0}, {0, 36}, {740, 104});
  auto* layout = row.addComponent<UiHorizontalLayout>();
  layout->spacing = 40;
  layout->childAlignment = UiAlign::Center;
  SceneObject& status = b.node("Status", root, {0.5f, 0}, {0.5f, 0}, {0, 60}, {800, 50});
  b.text(status, "", "Inter-SemiBold", 30, UiAlign::Center).shadowOffset = {2, -2};
  struct Spec {
    const char* name;
    const char* icon;
    Color color;
  };
  const Spec specs[] = {{"PLAY", "IconPlay", {0.98f, 0.55f, 0.12f, 1}},
                        {"SHOP", "IconDiamond", {0.2f, 0.65f, 0.95f, 1}}};
  for (const Spec& s : specs) {
    SceneObject& btn = b.node(s.name, row, {0, 1}, {0.5f, 0.5f}, {0, 0}, {300, 104});
    b.image(btn, "Button", s.color, true);
    auto* button = btn.addComponent<UiButton>();
    UiBinding say;
    say.target = Ref<SceneObject>(status);
    say.operation = "SetText";
    say.text = std::string(s.name) + " pressed";
    button->onClick.push_back(say);
    b.image(b.node("Icon", btn, {0, 0.5f}, {0, 0.5f}, {34, 4}, {54, 54}), s.icon, {1, 1, 1, 1})
        .raycastTarget = false;
    SceneObject& cap = b.node("Caption", btn, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    cap.getComponent<UiRect>()->stretch();
    cap.getComponent<UiRect>()->anchoredPosition = {30, 5};
    b.text(cap, s.name, "BebasNeue", 64, UiAlign::Center).shadowOffset = {0, -3};
  }

  // Bottom left: the stick.
  SceneObject& stick = b.node("Stick", root, {0, 0}, {0.5f, 0.5f}, {250, 250}, {300, 300});
  b.image(stick, "StickBase", {1, 1, 1, 1});
  SceneObject& knob = b.node("Knob", stick, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {140, 140});
  b.image(knob, "StickKnob", {0.95f, 0.95f, 1, 0.95f}).raycastTarget = false;
  auto* st = stick.addComponent<UiTestStick>();
  st->knob = Ref<UiRect>(knob.getComponent<UiRect>());
  st->radius = 100;

  // Bottom right: the action buttons in an arc, punch largest.
  b.iconButton("Punch", root, {-200, 200}, 230, "IconFist", {0.93f, 0.26f, 0.24f, 1});
  b.iconButton("Kick", root, {-450, 150}, 160, "IconFoot", {0.98f, 0.6f, 0.14f, 1});
  b.iconButton("Jump", root, {-410, 370}, 150, "IconJump", {0.3f, 0.8f, 0.35f, 1});
  b.iconButton("Block", root, {-200, 450}, 140, "IconShield", {0.25f, 0.55f, 0.98f, 1});
  b.iconButton("Grab", root, {-640, 110}, 120, "IconHand", {0.65f, 0.4f, 0.95f, 1});
}

namespace {
const bool kRegistered = [] {
  SceneCatalog::addCodeScene("UiTest", buildUiTestScene);
  return true;
}();
}  // namespace

}  // namespace kb
