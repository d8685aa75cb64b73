#include "game/GameManager.h"

#include <limits>

#include "audio/SoundManager.h"
#include "camera/CamSlowMotionDelay.h"
#include "combat/GameLinks.h"
#include "enemies/EnemyManager.h"
#include "game/AdLinks.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/Master.h"
#include "game/Revive_Manager.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "player/IScreenManager.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"

KB_DEFINE_COMPONENT(GameManager, "GameManager")
void GameManager::describe(kb::TypeBuilder<GameManager>& t) {
  t.field("isPickupGame", &GameManager::isPickupGame)
      .field("CameraPos", &GameManager::CameraPos)
      .field("trsCamera_Nor", &GameManager::trsCamera_Nor)
      .field("trsCamera_PG", &GameManager::trsCamera_PG)
      .field("KnockDown_Hit_Player", &GameManager::KnockDown_Hit_Player)
      .field("KnockDown_UP_Player", &GameManager::KnockDown_UP_Player)
      .field("KnockDown_Force_Player", &GameManager::KnockDown_Force_Player)
      .field("KnockDown_Hit_Enemy", &GameManager::KnockDown_Hit_Enemy)
      .field("KnockDown_UP_Enemy", &GameManager::KnockDown_UP_Enemy)
      .field("KnockDown_Force_Enemy", &GameManager::KnockDown_Force_Enemy)
      .field("DeadGround_Layer", &GameManager::DeadGround_Layer)
      .field("isGameover", &GameManager::isGameover)
      .field("activateSlowMotionOnLastHit", &GameManager::activateSlowMotionOnLastHit)
      .field("effectDuration", &GameManager::effectDuration)
      .field("loadNewLevel", &GameManager::loadNewLevel)
      .field("Name_NextLevel", &GameManager::Name_NextLevel);
  t.op("GameOver", &GameManager::GameOver).op("XacDinh_Nextlevel", &GameManager::XacDinh_Nextlevel);
}

namespace {

// Services of subsystems that may not be part of this build yet: found by their registered type name;
// a build without the type says so once instead of cloning a template nobody can use.
bool serviceTypeMissing(std::string_view typeName, std::string_view what) {
  if (kb::TypeRegistry::find(typeName)) return false;
  // The list is static, so each missing type is logged once per process, not once per level.
  static std::vector<std::string> told;
  if (std::find(told.begin(), told.end(), typeName) == told.end()) {
    told.emplace_back(typeName);
    kb::logInfo("GameManager: this build has no {} ({}); the level runs without it", typeName, what);
  }
  return true;
}

kb::Component* findService(kb::World& w, std::string_view typeName) {
  const kb::TypeInfo* t = kb::TypeRegistry::find(typeName);
  return t ? w.findComponent(*t) : nullptr;
}

void placeAt(kb::Transform& rig, const kb::Ref<kb::SceneObject>& at) {
  // An unset or vanished marker leaves the rig where it stands.
  if (kb::SceneObject* p = at.get())
    rig.setPositionAndRotation(p->transform().position(), p->transform().rotation());
}

}  // namespace

// [SECTION] Level start

void GameManager::onCreate() {
  instance = this;
  // Loaded before KhaiBao_Reskin_job_Setting, which reads it; a null result is tolerated there and
  // in XacDinh_Nextlevel.
  myLevelData = kb::Content::of(world()).loadData<LevelData>("LevelData");
  if (!myLevelData) kb::logError("GameManager: no data asset LevelData; the level has no variant tuning");
  Check_Function_Needed();
  KhaiBao_Reskin_job_Setting();
}

void GameManager::onEnable() { installPlayerLinks(); }

void GameManager::onDisable() {
  // The slots are cleared only while this manager is the current one or no manager is. If a newer
  // manager has taken over instance, the slots may already be its own, and clearing them would cut
  // the fighter off from the new level.
  if (instance.get() == this || !instance) {
    PlayerLinks::gameManager = nullptr;
    PlayerLinks::gameOver = nullptr;
  }
}

void GameManager::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void GameManager::installPlayerLinks() {
  // The lambdas hold a Ref instead of a raw this, so a call made after the manager is gone yields
  // nullopt or does nothing rather than touching a dead object.
  kb::Ref<GameManager> self(this);
  PlayerLinks::gameManager = [self]() -> std::optional<PlayerLinks::GameManagerView> {
    GameManager* gm = self.get();
    if (!gm) return std::nullopt;
    // The view is filled anew on each call, so the caller sees the tuning as it is at that moment,
    // including changes made after the link was installed.
    PlayerLinks::GameManagerView v;
    v.isPickupGame = gm->isPickupGame;
    v.KnockDown_Hit_Player = gm->KnockDown_Hit_Player;
    v.KnockDown_UP_Player = gm->KnockDown_UP_Player;
    v.KnockDown_Force_Player = gm->KnockDown_Force_Player;
    v.DeadGround_Layer = gm->DeadGround_Layer;
    return v;
  };
  PlayerLinks::gameOver = [self]() {
    if (GameManager* gm = self.get()) gm->GameOver();
  };
}

void GameManager::Check_Function_Needed() {
  kb::Content& content = kb::Content::of(world());
  // A service is instantiated only when none is present, so a later level reuses one that still
  // exists. The ad controller is looked up by type name, and its template is skipped when the type
  // is not registered.
  if (!serviceTypeMissing("AdsManager", "ad controller") && !findService(world(), "AdsManager"))
    content.instantiate("AdsControl");
  if (!Master::instance && !content.instantiate("Master"))
    kb::logError("GameManager: the template Master could not be made; placeholders get no enemies");
  if (!SoundManager::instance && !content.instantiate("SoundManager"))
    kb::logError("GameManager: the template SoundManager could not be made; the level plays without music");
}

void GameManager::KhaiBao_Reskin_job_Setting() {
  const Reskin_job* job = myLevelData ? myLevelData->activeReskinJob() : nullptr;
  if (!job) return;
  myReskin_Job_Setting = job->myReskin_Job_Setting;
  // The levels are shared between the variants: the pick-up rules come with the variant being played
  // (a level may still switch them on for itself).
  isPickupGame = isPickupGame || myReskin_Job_Setting.isPickupGame;
  CameraPos = myReskin_Job_Setting.CameraPos;
  if (kb::Camera* cam = GameLinks::mainCamera(world()))
    if (kb::Transform* rig = cam->transform().parent()) {
      if (CameraPos == 1) placeAt(*rig, trsCamera_PG);
      if (CameraPos == 0) placeAt(*rig, trsCamera_Nor);
    }
  KnockDown_Hit_Player = myReskin_Job_Setting.KnockDown_Hit_P;
  KnockDown_UP_Player = myReskin_Job_Setting.KnockDown_UP_P;
  KnockDown_Force_Player = myReskin_Job_Setting.KnockDown_Force_P;
  KnockDown_Hit_Enemy = myReskin_Job_Setting.KnockDown_Hit_E;
  KnockDown_UP_Enemy = myReskin_Job_Setting.KnockDown_UP_E;
  KnockDown_Force_Enemy = myReskin_Job_Setting.KnockDown_Force_E;
}

void GameManager::onFirstFrame() {
  XacDinh_Nextlevel();
  UI = findScreenManager(world());
  PlayLevelMusic();
  Call_txtLevel();
  world().trace().publish("levelStart", GLOBAL_VALUE::currentLevel());
  kb::logInfo("GameManager: level {} starts in scene '{}'", GLOBAL_VALUE::currentLevel(),
              world().sceneName());
}

void GameManager::XacDinh_Nextlevel() {
  const Reskin_job* job = myLevelData ? myLevelData->activeReskinJob() : nullptr;
  const int current = GLOBAL_VALUE::currentLevel();
  // With NumberLevel 10, level 9 leads on to another level while level 10 does not, which sends
  // LevelComplete to the final menu. A true result also implies a job and therefore a non-null
  // myLevelData, which the last branch below dereferences without a check.
  loadNewLevel = job && current < job->myReskin_Job_Setting.NumberLevel;
  if (!loadNewLevel) return;
  // Master is asked with the current level's number, whereas the fallback table is asked with the
  // number of the level after it.
  if (Master* m = Master::instance.get())
    Name_NextLevel = m->XacDinh_Scene_byID(current);
  else if (const std::string* scene = myLevelData->levelSceneName(current + 1))
    Name_NextLevel = *scene;
}

void GameManager::PlayLevelMusic() {
  if (SoundManager* sm = SoundManager::instance.get())
    sm->UpdateMusic_To_PlayMusic();
  else
    kb::logWarning("GameManager: no sound manager; the level plays without music");
}

void GameManager::Call_txtLevel() {
  // The level caption is the screens' template; a build without it shows none.
  kb::Content& content = kb::Content::of(world());
  if (!content.assetExists("templates/txtLevel_Canvas.json")) {
    static bool told = false;
    if (!told) kb::logInfo("GameManager: no template txtLevel_Canvas yet; no level caption");
    told = true;
    return;
  }
  content.instantiate("txtLevel_Canvas");
}

void GameManager::RequestInterstitial() {
  world().trace().publish("interstitialRequested", true);
  AdLinks::ShowNormalAd();
}

// UI is held as a Behaviour, so the interface is recovered by a cast on each call. The result is
// null once the manager is gone; fetch it again after a wait instead of keeping the pointer.
IScreenManager* GameManager::screens() const { return dynamic_cast<IScreenManager*>(UI.get()); }

kb::Behaviour* GameManager::findScreenManager(kb::World& w) {
  // The interface is not a component type that can be searched for, so every behaviour is tested
  // by cast. The static_cast is valid because the search was limited to behaviours.
  for (kb::Component* c : w.findComponents(kb::Behaviour::staticType()))
    if (dynamic_cast<IScreenManager*>(c) != nullptr) return static_cast<kb::Behaviour*>(c);
  return nullptr;
}

// [SECTION] Level outcome

kb::Routine GameManager::LevelComplete() {
  if (m_levelCompleting) co_return;
  if (isGameover) {
    // The last enemy fell after the fighter (a thrown body landing, a bullet in flight, a pit): the
    // level is not won while the fighter is down. A revive completes it; a game over leaves it lost.
    m_completeOnRevive = true;
    world().trace().publish("levelCompleteHeld", GLOBAL_VALUE::currentLevel());
    kb::logInfo(
        "GameManager: the last wave of level {} fell while the fighter is down; the level "
        "completes only after a revive",
        GLOBAL_VALUE::currentLevel());
    co_return;
  }
  m_levelCompleting = true;
  m_completeOnRevive = false;
  world().trace().publish("levelComplete", GLOBAL_VALUE::currentLevel());
  kb::logInfo("GameManager: level {} complete", GLOBAL_VALUE::currentLevel());
  CamSlowMotionDelay* slow =
      activateSlowMotionOnLastHit ? GameLinks::onMainCamera<CamSlowMotionDelay>(world()) : nullptr;
  if (slow) {
    slow->StartSlowMotionDelay(effectDuration);
    co_await kb::seconds(effectDuration);
  }
  co_await kb::seconds(1.0f);
  for (kb::SceneObject* p : world().findAllWithTag("Player")) world().destroy(*p);
  // A fighter revived a moment ago is still untagged (out of the enemies' sight): it goes too.
  for (PlayerCombat* c : world().findComponents<PlayerCombat>())
    if (kb::SceneObject& root = c->transform().root().object(); !root.compareTag("Player"))
      world().destroy(root);
  if (loadNewLevel) {
    // The win is stored before the interstitial: game time stands still under a full-screen ad, and
    // a player who leaves the game while it shows keeps the level won.
    const int current = GLOBAL_VALUE::currentLevel();
    const int next = current < std::numeric_limits<int>::max() ? current + 1 : current;
    // Both keys in one write: a crash never keeps the level without its reach.
    if (GLOBAL_VALUE::StoreProgress(next)) {
      world().trace().publish("progressStored", next);
      kb::logInfo("GameManager: progress stored: currentLevel {}, levelReach {}", next,
                  GLOBAL_VALUE::levelReach());
    } else {
      world().trace().publish("progressNotStored", next);
      kb::logError("GameManager: the progress to level {} could not be stored; it is kept for this run only",
                   next);
    }
  }
  RequestInterstitial();
  co_await kb::seconds(1.0f);
  if (loadNewLevel) {
    if (!Name_NextLevel.empty()) kb::loadScene(world(), Name_NextLevel);
  } else {
    world().trace().publish("finalMenu", "LevelComplete");
    if (IScreenManager* s = screens())
      s->ShowMenu("LevelComplete", true);
    else
      kb::logWarning("GameManager: no screen manager; the LevelComplete menu cannot show");
  }
}

void GameManager::GameOver() {
  if (isGameover) return;
  if (m_levelCompleting) {
    // The level is already won; a death in its last seconds does not turn it into a loss.
    kb::logInfo("GameManager: the fighter died while level {} completes; the level stays won",
                GLOBAL_VALUE::currentLevel());
    return;
  }
  isGameover = true;
  world().trace().publish("gameOver", GLOBAL_VALUE::currentLevel());
  kb::logInfo("GameManager: game over in level {}", GLOBAL_VALUE::currentLevel());
  Revive_Manager* revive = Revive_Manager::instance.get();
  if (!revive) {
    // A level scene carries a revive manager; without one the revive is declined here the same way.
    kb::logWarning("GameManager: this scene has no revive manager; game over without a revive offer");
    RequestInterstitial();
    startRoutine(ReStartLevel());
    EnemyManager::PlayerHasDied();
    return;
  }
  if (AdLinks::CheckRewardedAd())
    revive->GameOver();
  else
    revive->btnNo_Revive();
}

void GameManager::FighterRevived() {
  if (!m_completeOnRevive || isGameover) return;
  m_completeOnRevive = false;
  startRoutine(LevelComplete());
}

kb::Routine GameManager::ReStartLevel() {
  co_await kb::seconds(2.0f);
  IScreenManager* s = screens();
  // Without a screen manager the sequence ends here and no menu is shown or published.
  if (!s) co_return;
  s->FadeScreen(true, 1.3f, 0.0f);
  co_await kb::seconds(1.3f);
  // The wait equals the 1.3 passed to FadeScreen, and the manager is looked up again because it
  // may have gone in the meantime. The menu appears 2 + 1.3 = 3.3 seconds after the start.
  if ((s = screens())) {
    s->ShowMenu("GameOver", true);
    world().trace().publish("finalMenu", "GameOver");
  }
}
