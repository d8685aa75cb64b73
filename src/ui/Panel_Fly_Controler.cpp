/*
 * Slides the shop pop-ups and the pause panel in and out, and carries out what their buttons ask
 * for: buying, rewarded videos, pausing and volume. A purchase looks up its shop button by the
 * name kept in GLOBAL_VALUE, which has to be set before the pop-up is used. A pause may first be
 * queued, then opens its panel, and stops the clock only after a delay. That progress lives in
 * m_paused, m_pauseQueued and two routine ids, where 0 means that no such routine is waiting.
 */
#include "ui/Panel_Fly_Controler.h"

#include "audio/SoundManager.h"
#include "game/AdLinks.h"
#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GameManager.h"
#include "platform/ads/Advertisement.h"
#include "platform/anim/Animator.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsFile.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "player/FighterKeys.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UIFader.h"
#include "ui/UIManager.h"

KB_DEFINE_COMPONENT(Panel_Fly_Controler, "Panel_Fly_Controler")
void Panel_Fly_Controler::describe(kb::TypeBuilder<Panel_Fly_Controler>& t) {
  t.field("Panel_Background", &Panel_Fly_Controler::Panel_Background)
      .field("Panel_CharAds", &Panel_Fly_Controler::Panel_CharAds)
      .field("Panel_CharDiamond", &Panel_Fly_Controler::Panel_CharDiamond)
      .field("txtPanel_CharDiamond", &Panel_Fly_Controler::txtPanel_CharDiamond)
      .field("Panel_CharLevel", &Panel_Fly_Controler::Panel_CharLevel)
      .field("txtPanel_CharLevel", &Panel_Fly_Controler::txtPanel_CharLevel)
      .field("txtPanel_CharName", &Panel_Fly_Controler::txtPanel_CharName)
      .field("txtPanel_CharMessage", &Panel_Fly_Controler::txtPanel_CharMessage)
      .field("Panel_DiamondAds", &Panel_Fly_Controler::Panel_DiamondAds)
      .field("Panel_Pause", &Panel_Fly_Controler::Panel_Pause)
      .field("sliderVolume_Music", &Panel_Fly_Controler::sliderVolume_Music)
      .field("sliderVolume_Voice", &Panel_Fly_Controler::sliderVolume_Voice)
      .field("pauseOnSignals", &Panel_Fly_Controler::pauseOnSignals);
  t.op("Show_Panel_CharAds", &Panel_Fly_Controler::Show_Panel_CharAds)
      .op("Show_Panel_CharDiamond", &Panel_Fly_Controler::Show_Panel_CharDiamond)
      .op("btnCharDiamond_unlock", &Panel_Fly_Controler::btnCharDiamond_unlock)
      .op("Show_Panel_CharLevel", &Panel_Fly_Controler::Show_Panel_CharLevel)
      .op("Show_Panel_DiamondAds", &Panel_Fly_Controler::Show_Panel_DiamondAds)
      .op("SetPanelCharName", &Panel_Fly_Controler::SetPanelCharName)
      .op("btnCharAds_unlock", &Panel_Fly_Controler::btnCharAds_unlock)
      .op("btn_AddDiamon_Reward", &Panel_Fly_Controler::btn_AddDiamon_Reward)
      .op("btnExit", &Panel_Fly_Controler::btnExit)
      .op("Disable_All_Panel", &Panel_Fly_Controler::Disable_All_Panel)
      .op("FlyUp", &Panel_Fly_Controler::FlyUp)
      .op("FlyUp_return", &Panel_Fly_Controler::FlyUp_return)
      .op("FlyDown", &Panel_Fly_Controler::FlyDown)
      .op("FlyDown_return", &Panel_Fly_Controler::FlyDown_return)
      .op("btnPause_Game", &Panel_Fly_Controler::btnPause_Game)
      .op("btnResume", &Panel_Fly_Controler::btnResume)
      .op("btnResetGame", &Panel_Fly_Controler::btnResetGame)
      .op("sliderVolumeMusic", &Panel_Fly_Controler::sliderVolumeMusic)
      .op("sliderVolumeVoice", &Panel_Fly_Controler::sliderVolumeVoice)
      .op("UpdateSliderVolume", &Panel_Fly_Controler::UpdateSliderVolume);
}

namespace {
// An unset reference is skipped, here and in setText, so a scene may leave out panels or texts.
void setActive(const kb::Ref<kb::SceneObject>& o, bool on) {
  if (kb::SceneObject* p = o.get()) p->setActive(on);
}
void setText(const kb::Ref<kb::UiText>& t, const std::string& value) {
  if (kb::UiText* p = t.get()) p->setText(value);
}

// The level's decision, a full-screen ad: reasons that end a pause as well as refuse one.
std::string flowRefusal(const kb::World& w) {
  // The instance is static, so its verdict counts only when it belongs to the world asked about.
  if (GameManager* gm = GameManager::instance.get(); gm && &gm->world() == &w) {
    if (gm->isGameover) return "the fighter is down";
    if (gm->levelCompleting()) return "the level is complete";
  }
  if (kb::Advertisement::fullScreenShowing()) return "an ad is up";
  return {};
}
// Without an interface manager or a fader the screen counts as not fading, so a pause is not held
// up.
bool screenFading() {
  UIManager* ui = UIManager::instance.get();
  UIFader* fader = ui ? ui->UI_fader.get() : nullptr;
  return fader && fader->busy();
}
}  // namespace

void Panel_Fly_Controler::onCreate() { instance = this; }

void Panel_Fly_Controler::onDestroy() {
  // A controller that is not the current instance leaves the reference alone when it goes.
  if (instance.get() != this) return;
  // The copy a new scene brings along with a surviving interface canvas removes itself at once: the
  // survivor's controller is the instance again.
  instance.reset();
  // The search skips this object, which may still be listed while it is being destroyed. With
  // several others left, the last one found becomes the instance.
  for (kb::Component* c : world().findComponents(staticType()))
    if (c != this) instance = static_cast<Panel_Fly_Controler*>(c);
}

void Panel_Fly_Controler::onFirstFrame() {
  // Until this has run, move finds no animator and just logs the error.
  myAni = object().getComponent<kb::Animator>();
  UpdateSliderVolume();
}

void Panel_Fly_Controler::onFrame() {
  // Handled before the pauseOnSignals test, so a pause queued by a direct call to btnPause_Game
  // still comes when the signals are off.
  if (m_pauseQueued) {
    // A pause asked for while the screen faded comes once the fade is over; a decided level drops it.
    if (!flowRefusal(world()).empty()) {
      m_pauseQueued = false;
    } else if (pauseRefusal().empty()) {
      m_pauseQueued = false;
      btnPause_Game();
    }
  }
  if (!pauseOnSignals) return;
  // Checked before the keys, and returns after closing, so a pause key pressed on the same frame
  // does not open the panel again.
  if (m_paused) {
    if (const std::string why = pauseEnded(); !why.empty()) {
      kb::logInfo("Panel_Fly_Controler: the pause closes: {}", why);
      btnResume();
      return;
    }
  }
  const kb::Input& in = kb::Input::instance();
  // The pause key toggles, while losing the focus can only open: a player who leaves the window
  // during a pause finds it still paused.
  if (in.keyPressed(FighterKeys::key("PauseKey")) || in.keyPressed(FighterKeys::key("JoypadPause"))) {
    if (m_paused)
      btnResume();
    else
      btnPause_Game();
  } else if (in.focusLost() && !m_paused) {
    btnPause_Game();
  }
}

// [SECTION] Moves

void Panel_Fly_Controler::move(const char* state, bool backdrop) {
  // Entering moves switch the backdrop on; leaving moves do not switch it off, because it has to
  // stay visible while the panel slides out. A missing animator or state is logged, and the sound
  // still plays.
  if (backdrop) setActive(Panel_Background, true);
  if (kb::Animator* ani = myAni.get()) {
    if (!ani->play(state))
      kb::logError("Panel_Fly_Controler: the animator on '{}' has no state {}", object().name(), state);
  } else {
    kb::logError("Panel_Fly_Controler: no animator on '{}'; the panel does not move ({})", object().name(),
                 state);
  }
  if (SoundManager* sm = SoundManager::instance.get()) sm->soundSquish();
}

void Panel_Fly_Controler::FlyUp() { move("Up", true); }
void Panel_Fly_Controler::FlyUp_return() { move("Up_return", false); }
void Panel_Fly_Controler::FlyDown() { move("Down", true); }
void Panel_Fly_Controler::FlyDown_return() { move("Down_return", false); }

// [SECTION] Pop-ups

void Panel_Fly_Controler::Show_Panel_CharAds() {
  FlyUp();
  setActive(Panel_CharAds, true);
}

// The amount is for display only. btnCharDiamond_unlock takes the price from the shop button
// itself.
void Panel_Fly_Controler::Show_Panel_CharDiamond(int diamond) {
  FlyUp();
  setActive(Panel_CharDiamond, true);
  if (kb::UiText* t = txtPanel_CharDiamond.get()) t->setText(std::to_string(diamond));
  setText(txtPanel_CharMessage, "");  // a refusal belongs to the fighter it was for
}

void Panel_Fly_Controler::Show_Panel_CharLevel(int level) {
  FlyUp();
  setActive(Panel_CharLevel, true);
  if (kb::UiText* t = txtPanel_CharLevel.get()) t->setText("Level " + std::to_string(level));
}

void Panel_Fly_Controler::btnCharDiamond_unlock() {
  // This is the name of the shop button's scene object, not of the fighter; the button then
  // supplies both the fighter and the price.
  const std::string name = GLOBAL_VALUE::currentCharName_shop();
  kb::SceneObject* button = name.empty() ? nullptr : world().findObject(name);
  UICharSelectionPortrait* fighter = button ? button->getComponent<UICharSelectionPortrait>() : nullptr;
  if (!fighter) {
    kb::logError("Panel_Fly_Controler: no shop fighter button {} to buy; nothing spent",
                 kb::settingsKeyForLog(name));
    return;
  }
  // Ownership is stored under the prefab's name, the same key ShowLock asks for.
  const std::string item = fighter->prefabName();
  if (item.empty()) {
    kb::logError("Panel_Fly_Controler: '{}' has no fighter to buy; nothing spent", name);
    return;
  }
  SoundManager* sound = SoundManager::instance.get();
  // Read before the purchase, so that a refusal can be explained by the balance it was judged on.
  const int balance = GLOBAL_VALUE::Diamond();
  // The balance and the fighter owned are one store write: a crash never keeps one without the other.
  const bool bought = GLOBAL_VALUE::BuyWithDiamonds(item, fighter->myShopCost);
  // Runs before the result is looked at, so the diamond displays are refreshed after a refusal
  // too.
  An_Diamond::RefreshAll(world());
  if (!bought) {
    // The price was covered and the purchase still failed, which leaves the store write as the
    // reason.
    if (fighter->myShopCost >= 0 && balance >= fighter->myShopCost) {
      kb::logError("Panel_Fly_Controler: buying '{}' could not be stored; nothing spent", item);
      setText(txtPanel_CharMessage, "COULD NOT BE SAVED: NOTHING SPENT");
    } else if (fighter->myShopCost > balance) {
      // With a price of 500 and a balance of 320 the line asks for 180 more. The wider type keeps
      // the subtraction from overflowing.
      const long long missing = static_cast<long long>(fighter->myShopCost) - balance;
      setText(txtPanel_CharMessage, "NOT ENOUGH DIAMONDS: " + std::to_string(missing) + " MORE NEEDED");
    } else {
      // What remains is a negative price, which ShowLock does not treat as an amount of diamonds.
      setText(txtPanel_CharMessage, "NOT FOR SALE");
    }
    if (sound) sound->soundNotEnoughCoin();
    return;
  }
  if (sound) sound->soundPurchase();
  // Reads the ownership just stored, so the fighter can be chosen at once. Only this successful
  // path closes the pop-up.
  fighter->ShowLock();
  FlyUp_return();
}

void Panel_Fly_Controler::Show_Panel_DiamondAds() {
  FlyUp();
  setActive(Panel_DiamondAds, true);
  setText(txtPanel_CharName, "");  // about diamonds, not a fighter
}

void Panel_Fly_Controler::SetPanelCharName(const std::string& name) { setText(txtPanel_CharName, name); }

namespace {
// The reward is granted by the ad controller's dispatch when the video completes.
bool askForRewardedVideo(int rewardCode) {
  if (!AdLinks::showRewardVideo) return false;  // no ad controller in this run: the pop-up stays
  // The code is stored before the video is asked for, so it is already in place when the reward is
  // granted.
  GLOBAL_VALUE::RewardChoose(rewardCode);
  AdLinks::ShowRewardVideo();
  return true;
}
}  // namespace

// The pop-up closes once the video has been asked for, not when it has been watched; the same
// holds for the diamond reward below.
void Panel_Fly_Controler::btnCharAds_unlock() {
  if (askForRewardedVideo(GLOBAL_VALUE::kRewardUnlockFighter)) FlyUp_return();
}

void Panel_Fly_Controler::btn_AddDiamon_Reward() {
  if (askForRewardedVideo(GLOBAL_VALUE::kRewardDiamonds)) FlyUp_return();
}

void Panel_Fly_Controler::btnExit() { FlyUp_return(); }

// Switches the pop-ups and the backdrop off at once, without a move or a sound. The pause panel is
// left as it is.
void Panel_Fly_Controler::Disable_All_Panel() {
  for (auto* p : {&Panel_CharAds, &Panel_CharDiamond, &Panel_CharLevel, &Panel_DiamondAds, &Panel_Background})
    setActive(*p, false);
  setText(txtPanel_CharName, "");
  setText(txtPanel_CharMessage, "");
}

// [SECTION] Pause

std::string Panel_Fly_Controler::pauseRefusal() const {
  // The level's decision and an ad are tested first because btnPause_Game drops a pause for them.
  // The two reasons after them pass by themselves, so there the pause is queued.
  if (std::string why = flowRefusal(world()); !why.empty()) return why;
  if (world().sceneChangePending()) return "the scene is changing";
  if (screenFading()) return "the screen is fading";
  return {};
}

std::string Panel_Fly_Controler::pauseEnded() const {
  if (std::string why = flowRefusal(world()); !why.empty()) return why;
  // Before the freeze a fade or a scene change that began meanwhile goes on; a frozen pause stays up
  // over a fade that starts while it holds (a screen shown behind it waits with the clock).
  if (m_freeze && (world().sceneChangePending() || screenFading())) return "the screen is changing";
  return {};
}

void Panel_Fly_Controler::btnPause_Game() {
  if (m_paused) return;
  // These reasons refuse the pause for good, so nothing is queued.
  if (const std::string why = flowRefusal(world()); !why.empty()) {
    kb::logInfo("Panel_Fly_Controler: pause refused: {}", why);
    world().trace().publish("pauseRefused", why);
    return;
  }
  if (const std::string why = pauseRefusal(); !why.empty()) {
    // Published for the first request only; pressing again while one waits adds no further trace
    // entry.
    if (!m_pauseQueued) world().trace().publish("pauseQueued", why);
    m_pauseQueued = true;
    return;
  }
  m_pauseQueued = false;
  m_paused = true;
  // A pause pressed while the panel is still leaving keeps it up.
  if (m_hide) stopRoutine(m_hide);
  m_hide = 0;
  FlyDown();
  setActive(Panel_Background, true);
  setActive(Panel_Pause, true);
  // While m_freeze is non-zero the panel is arriving and the game still runs. Once it is 0 with
  // m_paused set, the clock stands still, and pauseEnded relies on this difference.
  m_freeze = startRoutine(freezeAfterArrival());
  UpdateSliderVolume();
  world().trace().publish("paused", true);
}

kb::Routine Panel_Fly_Controler::freezeAfterArrival() {
  co_await kb::seconds(kFreezeDelay);
  // Cleared as the wait ends, so btnResume does not try to stop a finished routine and pauseEnded
  // sees the pause as frozen.
  m_freeze = 0;
  world().clock().setTimeScale(0.0f);
}

void Panel_Fly_Controler::btnResume() {
  m_pauseQueued = false;
  // The clock has to run again before the hide routine starts: its delay is counted in game
  // seconds and would not pass at time scale 0.
  world().clock().setTimeScale(1.0f);
  // The freeze still waiting for the panel to arrive would stop the game behind a closed panel.
  if (m_freeze) stopRoutine(m_freeze);
  m_freeze = 0;
  m_paused = false;
  FlyDown_return();
  // A second resume during the slide starts the delay over instead of leaving two hide routines
  // running.
  if (m_hide) stopRoutine(m_hide);
  m_hide = startRoutine(hideAfterLeaving());
  world().trace().publish("paused", false);
}

kb::Routine Panel_Fly_Controler::hideAfterLeaving() {
  co_await kb::seconds(kHideDelay);
  // The id is cleared first, so a later pause finds no hide to cancel. The panel and backdrop go
  // off only now, after 0.4 s, to let the leaving move be seen.
  m_hide = 0;
  setActive(Panel_Background, false);
  setActive(Panel_Pause, false);
}

void Panel_Fly_Controler::btnResetGame() {
  if (AdLinks::showNormalAd) AdLinks::ShowNormalAd();  // paced by the ad controller
  // A restart chosen on the frozen pause panel would otherwise load the level with the clock
  // stopped.
  world().clock().setTimeScale(1.0f);
  // The scene's name is the fallback when loading by build index fails.
  if (!kb::loadBuildIndex(world(), world().sceneBuildIndex())) kb::loadScene(world(), world().sceneName());
}

void Panel_Fly_Controler::sliderVolumeMusic() {
  kb::UiSlider* s = sliderVolume_Music.get();
  if (!s) return;
  SoundManager::SetMusicVolume(s->value);
}

void Panel_Fly_Controler::sliderVolumeVoice() {
  kb::UiSlider* s = sliderVolume_Voice.get();
  if (!s) return;
  SoundManager::SetVoiceVolume(s->value);
}

// Runs on the first frame and at each pause, so the sliders show the stored volumes. They are set
// silently, so that showing a value does not count as the player changing it.
void Panel_Fly_Controler::UpdateSliderVolume() {
  if (kb::UiSlider* s = sliderVolume_Music.get()) s->setValueSilently(GLOBAL_VALUE::Volume_Music());
  if (kb::UiSlider* s = sliderVolume_Voice.get()) s->setValueSilently(GLOBAL_VALUE::Volume_Voice());
}

void Panel_Fly_Controler::ClearForNewScene() {
  // The routines are the pending freeze and the pending hide; a freeze must not reach the new scene.
  stopAllRoutines();
  m_freeze = 0;
  m_hide = 0;
  m_pauseQueued = false;
  // Covers both a pause still waiting to freeze and one already frozen. Without a pause the time
  // scale is left untouched.
  if (m_paused) {
    m_paused = false;
    world().clock().setTimeScale(1.0f);
    world().trace().publish("paused", false);
  }
  for (auto* p : {&Panel_Pause, &Panel_CharAds, &Panel_CharDiamond, &Panel_CharLevel, &Panel_DiamondAds,
                  &Panel_Background})
    setActive(*p, false);
}
