#include "ui/UIManager.h"

#include "game/LevelData.h"
#include "game/Master.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayoutGroup.h"
#include "platform/ui/UiRect.h"
#include "player/ActionButton.h"
#include "ui/GameOverScrn.h"
#include "ui/HealthBar.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UIFader.h"

KB_DEFINE_RECORD(UI_Screen, "UI_Screen")
void UI_Screen::describe(kb::TypeBuilder<UI_Screen>& t) {
  t.field("UI_Name", &UI_Screen::UI_Name).field("UI_Gameobject", &UI_Screen::UI_Gameobject);
}

KB_DEFINE_COMPONENT(UIManager, "UIManager")
void UIManager::describe(kb::TypeBuilder<UIManager>& t) {
  t.field("UI_fader", &UIManager::UI_fader)
      .field("UIMenus", &UIManager::UIMenus)
      .field("charBtnPrefab", &UIManager::charBtnPrefab)
      .field("CharBtn_Panel", &UIManager::CharBtn_Panel)
      .field("btnPickUp", &UIManager::btnPickUp)
      .field("btnThrow", &UIManager::btnThrow)
      .field("btnColor", &UIManager::btnColor)
      .field("survivesSceneLoads", &UIManager::survivesSceneLoads);
  t.op("ShowMenu", &UIManager::ShowMenuOnly)
      .op("CloseMenu", &UIManager::CloseMenuNamed)
      .op("DisableAllScreens", &UIManager::DisableAllScreens)
      .op("btnPickUp_Show", &UIManager::btnPickUp_Show)
      .op("TurnOffMusic", &UIManager::TurnOffMusic);
}

void UIManager::onCreate() {
  DisableAllScreens();
  if (UIManager* kept = instance.get(); kept && kept != this && !survivesSceneLoads) {
    // A level's canvas came along into a scene with a screen manager of its own (a level's end screen
    // back to the menu): its screens, fade and panels belong to the level that is gone. It goes, and this
    // one serves the scene.
    world().destroyNow(kept->transform().root().object());
  }
  if (UIManager* existing = instance.get(); existing && existing != this) {
    // The canvas kept from the last scene stays. Its screens belong to the scene that is gone (a
    // game-over screen, a covering fade before a restart): switch them off and clear the overlay so the
    // new scene is not hidden behind them.
    m_duplicate = true;
    existing->ClearForNewScene();
    // Switched off at once: removal waits for the frame's end, after drawing, and this canvas's
    // stand-in name, portrait and help would show over the kept one for that frame.
    object().setActive(false);
    world().destroy(object());
    return;
  }
  instance = this;
  IScreenManager::publish(this);
  if (survivesSceneLoads) world().keepAcrossLoads(transform().root().object());
  myLevelData = kb::Content::of(world()).loadData<LevelData>("LevelData");
}

void UIManager::onEnable() { ActionButton::changed.subscribe(this, &UIManager::onActionButtonChanged); }
void UIManager::onDisable() { ActionButton::changed.unsubscribe(this, &UIManager::onActionButtonChanged); }

void UIManager::onDestroy() {
  if (instance.get() == this) {
    instance.reset();
    IScreenManager::publish(nullptr);
  }
}

void UIManager::onFirstFrame() {
  if (m_duplicate) return;
  if (charBtnPrefab && CharBtn_Panel) {
    ResizeCharButton_Panel();
    CharBTN_Create();
  }
  if (survivesSceneLoads) btnPickUp_Show(ActionButton::status());  // the menu has no fight
}

// [SECTION] Screens

void UIManager::ClearForNewScene() {
  DisableAllScreens();
  // A fade of the scene that is gone (the cover before a reload, the game-over fade) would fight the
  // new scene's fade-in from under it.
  if (UIFader* fader = UI_fader.get()) fader->StopFades();
  FadeScreen(false, 0.5f, 0.0f);
  kb::SceneObject& root = transform().root().object();
  for (Panel_Fly_Controler* panels : root.getComponentsInChildren<Panel_Fly_Controler>(true))
    panels->ClearForNewScene();
  for (GameOverScrn* screen : root.getComponentsInChildren<GameOverScrn>(true)) screen->ClearRestart();
  for (HealthBar* bar : root.getComponentsInChildren<HealthBar>(true))
    if (!bar->isPlayer) bar->HideOnDestroy();
}

void UIManager::ShowMenu(const std::string& name, bool disableAllScreens) {
  if (disableAllScreens) DisableAllScreens();
  kb::SceneObject* panel = nullptr;
  for (const UI_Screen& s : UIMenus)
    if (s.UI_Name == name) panel = s.UI_Gameobject.get();
  if (panel) {
    panel->setActive(true);
    world().trace().publish("screenShown", name);
  } else {
    kb::logWarning("no menu found with name: {}", name);
  }
  UIFader* fader = UI_fader.get();
  if (!fader) {
    kb::logError("UIManager: no UI_fader on '{}'; the screen '{}' shows without its fade", object().name(),
                 name);
    return;
  }
  fader->object().setActive(true);
  fader->Fade(FADE::FadeIn, 1.0f, 0.3f);
}

void UIManager::CloseMenu(const std::string& name) {
  for (const UI_Screen& s : UIMenus)
    if (s.UI_Name == name)
      if (kb::SceneObject* panel = s.UI_Gameobject.get()) panel->setActive(false);
}

kb::SceneObject* UIManager::GetPanel_by_Name(const std::string& name) const {
  for (const UI_Screen& s : UIMenus)
    if (s.UI_Name == name) return s.UI_Gameobject.get();
  return nullptr;
}

void UIManager::DisableAllScreens() {
  for (const UI_Screen& s : UIMenus) {
    if (kb::SceneObject* panel = s.UI_Gameobject.get())
      panel->setActive(false);
    else
      kb::logWarning("Null ref found in UI with name: {}", s.UI_Name);
  }
}

void UIManager::FadeScreen(bool cover, float duration, float delay) {
  UIFader* fader = UI_fader.get();
  if (!fader) {
    IScreenManager::FadeScreen(cover, duration, delay);
    return;
  }
  fader->object().setActive(true);
  fader->Fade(cover ? FADE::FadeOut : FADE::FadeIn, duration, delay);
}

// [SECTION] The action button

void UIManager::tint(kb::SceneObject* button, std::size_t colour) {
  if (!button) return;
  kb::UiImage* image = button->getComponent<kb::UiImage>();
  if (!image) return;
  if (colour >= btnColor.size()) {
    kb::logError("UIManager: btnColor has no entry {}; the action button keeps its tint", colour);
    return;
  }
  const kb::Vec4& c = btnColor[colour];
  image->color = kb::Color(c.x / 255.0f, c.y / 255.0f, c.z / 255.0f, c.w / 255.0f);
}

void UIManager::btnPickUp_Show(int status) {
  if (status < 0 || status > 2) return;
  kb::SceneObject* lift = btnPickUp.get();
  kb::SceneObject* thrw = btnThrow.get();
  if (!lift || !thrw) {
    IScreenManager::btnPickUp_Show(status);
    return;
  }
  isBtnPickup_Showed = status == 1;
  isBtnThrow_Showed = status == 2;
  thrw->setActive(status == 2);
  lift->setActive(status != 2);
  if (status == 2)
    tint(thrw, 1);
  else
    tint(lift, static_cast<std::size_t>(status));
}

// [SECTION] The fighter-button strip

void UIManager::ResizeCharButton_Panel() {
  kb::logInfo("buttonWidth = {}", kCharButtonWidth);
  kb::UiRect* strip = CharBtn_Panel.get();
  const LevelData* data = myLevelData.get();
  const Reskin_job* job = data ? data->activeReskinJob() : nullptr;
  if (!strip || !job) {
    kb::logError("UIManager: no fighter strip or no game data; the fighter buttons are not built");
    return;
  }
  float margin = 0.0f, spacing = 0.0f;
  if (auto* grid = strip->object().getComponent<kb::UiGridLayout>()) {
    margin = grid->paddingLeft;
    spacing = grid->spacing.x;
  } else if (auto* row = strip->object().getComponent<kb::UiHorizontalLayout>()) {
    margin = row->paddingLeft;
    spacing = row->spacing;
  }
  strip->size.x = margin + (kCharButtonWidth + spacing) * static_cast<float>(job->playerListLeng);
}

void UIManager::CharBTN_Create() {
  kb::UiRect* strip = CharBtn_Panel.get();
  kb::SceneObject* prefab = charBtnPrefab.get();
  const LevelData* data = myLevelData.get();
  const Reskin_job* job = data ? data->activeReskinJob() : nullptr;
  if (!strip || !prefab || !job) return;
  for (kb::Transform* child : std::vector<kb::Transform*>(strip->transform().children()))
    world().destroyNow(child->object());
  for (int i = 0; i < job->playerListLeng; ++i) {
    if (i >= static_cast<int>(job->playerList.size()) || !data->shopCharacter(i)) {
      kb::logError("UIManager: the variant lists {} fighters but entry {} has no fighter; the strip stops",
                   job->playerListLeng, i);
      return;
    }
    kb::SceneObject* button = world().clone(*prefab, &strip->transform());
    if (!button) return;
    button->setName("btnChar" + std::to_string(i));
    button->setActive(true);  // the template may sit switched off
    // The shop's button fills in its own name, picture, stats and lock from its index (a direct call:
    // the strip usually sits in a screen that is switched off, where named messages do not arrive).
    if (auto* portrait = button->getComponent<UICharSelectionPortrait>())
      portrait->SetupCharButton(i);
    else
      kb::logError("UIManager: the fighter button template '{}' has no UICharSelectionPortrait",
                   prefab->name());
  }
}

void UIManager::TurnOffMusic() {
  if (kb::SceneObject* music = world().findObject("Music"))
    if (auto* source = music->getComponent<kb::AudioSource>()) source->stop();
}
