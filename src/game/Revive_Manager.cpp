#include "game/Revive_Manager.h"

#include "camera/CameraFollow.h"
#include "enemies/EnemyManager.h"
#include "game/AdLinks.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GameManager.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"
#include "player/PlayerCombat.h"
#include "world/HealthPickup.h"
#include "world/WeaponPickup.h"

KB_DEFINE_COMPONENT(Revive_Manager, "Revive_Manager")
void Revive_Manager::describe(kb::TypeBuilder<Revive_Manager>& t) {
  t.field("PlayerName", &Revive_Manager::PlayerName)
      .field("PlayerObj", &Revive_Manager::PlayerObj)
      .field("revivePos", &Revive_Manager::revivePos)
      .field("myCanvas", &Revive_Manager::myCanvas)
      .field("panel_revive", &Revive_Manager::panel_revive)
      .field("panel_select_pos", &Revive_Manager::panel_select_pos)
      .field("Revive_Times", &Revive_Manager::Revive_Times)
      .field("txtCount", &Revive_Manager::txtCount)
      .field("CountMax", &Revive_Manager::CountMax)
      .field("untargetableSeconds", &Revive_Manager::untargetableSeconds);
  t.op("GameOver", &Revive_Manager::GameOver)
      .op("btnNo_Revive", &Revive_Manager::btnNo_Revive)
      .op("btnRevive", &Revive_Manager::btnRevive)
      .op("ProgressRevive_After_ViewAds", &Revive_Manager::ProgressRevive_After_ViewAds)
      .op("_Check_PlayerPos", &Revive_Manager::_Check_PlayerPos);
}

namespace {
void setActive(const kb::Ref<kb::SceneObject>& o, bool on) {
  if (kb::SceneObject* p = o.get()) p->setActive(on);
}
std::string withoutClone(std::string name) {
  // Removes each marker, 7 characters long: "Hero(Clone)(Clone)" becomes "Hero". The result must
  // match a template name, as it is later appended to "Player/".
  for (std::size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
  return name;
}
}  // namespace

void Revive_Manager::onCreate() { instance = this; }

void Revive_Manager::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void Revive_Manager::onFirstFrame() {
  // Replaces the authored value, so each level starts with one offer.
  Revive_Times = 1;
  _Check_PlayerPos();
  startRoutine(Check_PlayerPos());
}

kb::Routine Revive_Manager::Check_PlayerPos() {
  // Every 2 s for the whole level, as a loop: a routine that started a fresh copy of itself read to
  // clang as endless recursion.
  for (;;) {
    co_await kb::seconds(2.0f);
    _Check_PlayerPos();
  }
}

void Revive_Manager::_Check_PlayerPos() {
  GameManager* gm = GameManager::instance.get();
  // After a death the saved position is frozen at the last good place.
  if (gm && gm->isGameover) return;
  kb::SceneObject* fighter = PlayerObj.get();
  if (!fighter) {
    kb::SceneObject* p = world().findWithTag("Player");
    if (!p) return;
    PlayerObj = p;
    PlayerName = withoutClone(p->name());
    // Where the fighter was placed is the first place to come back to: a death before the first grounded
    // check would otherwise revive at the world's origin, which may be off the street or over a pit.
    revivePos = p->transform().position() + kb::Vec3(0.0f, 1.0f, 0.0f);
    fighter = p;
  }
  // Only ground contact updates the position, so a jump over a pit keeps the place before it.
  // Standing at (4, 0, 2) saves (4, 1, 2), a little above the ground.
  if (auto* combat = fighter->getComponent<PlayerCombat>(); combat && combat->IsGrounded())
    revivePos = fighter->transform().position() + kb::Vec3(0.0f, 1.0f, 0.0f);
}

void Revive_Manager::GameOver() {
  // The first death takes the count from 1 to 0 and shows the offer. A second death finds 0 and
  // goes straight to the decline, which sets the count back to 1.
  if (Revive_Times <= 0) return btnNo_Revive();
  Revive_Times -= 1;
  // Opens the decline again for this death; btnNo_Revive runs its sequence only while this is
  // false.
  m_declined = false;
  setActive(myCanvas, true);
  setActive(panel_revive, true);
  setActive(panel_select_pos, false);
  Count = CountMax;
  if (kb::UiText* t = txtCount.get()) t->text = std::to_string(Count);
  world().trace().publish("reviveOffered", Count);
  startRoutine(Start_Count(0.1f));
}

bool Revive_Manager::countVisible() const {
  kb::UiText* t = txtCount.get();
  return t && t->object().activeInHierarchy();
}

kb::Routine Revive_Manager::Start_Count(float timer) {
  // The first wait is 0.1 seconds and later ones 1 second. From a CountMax of 5 the text shows 4
  // after 0.1 seconds and reaches 0 after 4.1.
  co_await kb::seconds(timer);
  // Hiding the panel (the video button, a decline) stops the countdown, also in the middle of a wait.
  if (!countVisible()) co_return;
  Count -= 1;
  if (kb::UiText* t = txtCount.get()) t->text = std::to_string(Count);
  if (Count <= 0) btnNo_Revive();
  // Asked again because the decline above may just have hidden the text; the chain then ends here.
  if (countVisible()) startRoutine(Start_Count(1.0f));
}

void Revive_Manager::btnNo_Revive() {
  setActive(myCanvas, false);
  Revive_Times = 1;
  // A video failure reported after the decline is then ignored.
  m_waitingForVideo = false;
  // One game-over sequence per death, however many ways the decline arrives.
  if (m_declined) return;
  m_declined = true;
  world().trace().publish("reviveDeclined", true);
  if (GameManager* gm = GameManager::instance.get()) {
    gm->RequestInterstitial();
    startRoutine(gm->ReStartLevel());
  } else {
    kb::logError("Revive_Manager: no game manager; the game-over sequence cannot run");
  }
  EnemyManager::PlayerHasDied();
}

void Revive_Manager::btnRevive() {
  setActive(panel_revive, false);
  GLOBAL_VALUE::RewardChoose(GLOBAL_VALUE::kRewardRevive);
  // Set before the video is requested, so a failure reported during that call already counts. If
  // the call then also returns false, the second report finds the flag cleared.
  m_waitingForVideo = true;
  world().trace().publish("reviveVideoRequested", true);
  if (!AdLinks::ShowRewardVideo()) VideoNotFinished("not shown");
}

void Revive_Manager::VideoNotFinished(std::string result) {
  if (!m_waitingForVideo) return;
  kb::logInfo("Revive_Manager: the revive video ended without its reward ({}); the revive is declined",
              result);
  btnNo_Revive();
}

void Revive_Manager::ProgressRevive_After_ViewAds() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->isGameover || m_reviving || m_declined) {
    // A revive reward with no dead fighter waiting for it would put a second fighter in the level.
    kb::logWarning("Revive_Manager: a revive reward arrived with no fighter waiting to be revived; ignored");
    return;
  }
  m_waitingForVideo = false;
  // Blocks a second reward during the wait in ReViveCharacter, which would otherwise start another
  // revive.
  m_reviving = true;
  kb::logInfo("you's watched the Video Ads");
  startRoutine(ReViveCharacter());
}

kb::Routine Revive_Manager::ReViveCharacter() {
  co_await kb::seconds(1.5f);
  m_reviving = false;
  if (GameManager* gm = GameManager::instance.get()) gm->isGameover = false;
  setActive(myCanvas, false);
  kb::SceneObject* proto = kb::Content::of(world()).loadTemplate("Player/" + PlayerName);
  if (!proto) {
    kb::logError("Revive_Manager: no template 'Player/{}'; the revive falls back to the game-over sequence",
                 PlayerName);
    if (GameManager* gm = GameManager::instance.get()) gm->isGameover = true;
    btnNo_Revive();
    co_return;
  }
  // Every fighter object goes, not only the one recorded: the level holds one fighter after a revive.
  if (kb::SceneObject* dead = PlayerObj.get()) world().destroyNow(*dead);
  for (kb::SceneObject* p : world().findAllWithTag("Player")) world().destroyNow(*p);
  kb::SceneObject* fighter = world().clone(*proto, revivePos, kb::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  PlayerObj = fighter;
  if (!fighter) co_return;
  world().trace().publish("revived", fighter->name());
  if (CameraFollow* cam = CameraFollow::instance.get()) cam->target = fighter;
  EnemyManager::EnableAllEnemyAIs();
  WeaponPickup::updatePlayer();
  HealthPickup::updatePlayer();
  startRoutine(StopEnemy_WhenRevive(fighter));
  // The last wave may have fallen while the fighter was down: that win is played out now.
  if (GameManager* gm = GameManager::instance.get()) gm->FighterRevived();
}

kb::Routine Revive_Manager::StopEnemy_WhenRevive(kb::Ref<kb::SceneObject> fighter) {
  // While untagged, the fighter is not found by searches for "Player". The reference is resolved
  // again after the wait because the fighter may be gone by then.
  if (kb::SceneObject* f = fighter.get()) f->setTag("Untagged");
  co_await kb::seconds(untargetableSeconds);
  if (kb::SceneObject* f = fighter.get()) f->setTag("Player");
}
