/*
 * Builds the level grid and carries a click through to a scene load. The first frame fills the
 * grid from the active variant and the stored progress; a button's click then arrives through the
 * static instance at StartLevel, which starts the LoadLevelScene routine. m_starting guards that
 * path: StartLevel sets it, and a failed load or the screen being enabled again clears it.
 */
#include "ui/UILevelSelection.h"

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/LevelLoader.h"
#include "game/Master.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"
#include "ui/UILevelbutton.h"
#include "ui/UIManager.h"

KB_DEFINE_COMPONENT(UILevelSelection, "UILevelSelection")
void UILevelSelection::describe(kb::TypeBuilder<UILevelSelection>& t) {
  t.field("btnLevel_parent", &UILevelSelection::btnLevel_parent)
      .field("btnLevel_prefabs", &UILevelSelection::btnLevel_prefabs)
      .field("levelLoader", &UILevelSelection::levelLoader)
      .op("CreateButtonLevel", &UILevelSelection::CreateButtonLevel);
}

void UILevelSelection::onCreate() { instance = this; }
// Shown again after a load was refused: the buttons work again.
void UILevelSelection::onEnable() { m_starting = false; }
void UILevelSelection::onFirstFrame() { CreateButtonLevel(); }

void UILevelSelection::CreateButtonLevel() {
  Master* master = Master::instance.get();
  const Reskin_job* job = master ? master->myReskin_job : nullptr;
  if (!job) {
    kb::logError("UILevelSelection: no game variant (Master or its level data is missing); no level buttons");
    return;
  }
  levelTotal = job->myReskin_Job_Setting.NumberLevel;
  levelReach = GLOBAL_VALUE::levelReach();
  kb::UiRect* grid = btnLevel_parent.get();
  kb::SceneObject* prefab = btnLevel_prefabs.get();
  if (!grid || !prefab) {
    kb::logError("UILevelSelection: '{}' has no button grid or button template; no level buttons",
                 object().name());
    return;
  }
  // Walks a copy of the child list, because destroying a child changes the list being walked.
  // Immediate removal keeps old and new buttons from sharing the grid.
  for (kb::Transform* child : std::vector<kb::Transform*>(grid->transform().children()))
    world().destroyNow(child->object());
  for (int i = 1; i <= levelTotal; ++i) {
    kb::SceneObject* button = world().clone(*prefab, &grid->transform());
    UILevelbutton* b = button ? button->getComponent<UILevelbutton>() : nullptr;
    if (!b) {
      kb::logError("UILevelSelection: the button template has no UILevelbutton; the grid stops at {}", i - 1);
      return;
    }
    button->setName("btnLevel" + std::to_string(i));
    button->setActive(true);  // the template may sit switched off in the screen
    // The number goes in before setPlayable, which writes it on the button. With levelReach 3 of
    // 10 levels, buttons 1 to 3 are playable and 4 to 10 locked.
    b->level = i;
    b->setPlayable(i <= levelReach);
  }
}

bool UILevelSelection::StartLevel(int level) {
  // Stays set through the delay and after a successful load, so a second click cannot start
  // another routine.
  if (m_starting) return false;
  m_starting = true;
  if (SoundManager* s = SoundManager::instance.get()) s->soundButtonStart();
  if (UIManager* ui = UIManager::instance.get()) ui->FadeScreen(true, 0.3f, 0.0f);
  // Stored before the routine starts, so the choice is in place when the scene loads.
  GLOBAL_VALUE::currentLevel(level);
  startRoutine(LoadLevelScene(level));
  return true;
}

kb::Routine UILevelSelection::LoadLevelScene(int level) {
  co_await kb::seconds(kLoadDelay);
  Master* master = Master::instance.get();
  const std::string* scene =
      master && master->myLevelData ? master->myLevelData->levelSceneName(level) : nullptr;
  if (!scene) {
    kb::logError("UILevelSelection: level {} has no scene; nothing loads", level);
    // Every refusal clears the flag, or the buttons would stay dead while this screen remains
    // active.
    m_starting = false;
    co_return;
  }
  if (LevelLoader* loader = levelLoader.get()) {
    // The loading screen loads on its first frame the scene it is given by build index.
    const int index = kb::SceneLoader::of(world()).buildIndexOf(*scene);
    if (index < 0) {
      kb::logError("UILevelSelection: level {}'s scene '{}' is not in the build list; nothing loads", level,
                   *scene);
      m_starting = false;
      co_return;
    }
    // The index must be set before the object is switched on, because the loader reads it on its
    // first frame.
    loader->SceneID_Load = index;
    loader->object().setActive(true);
  } else if (!kb::loadScene(world(), *scene)) {
    m_starting = false;
    co_return;
  }
  // Reached only when a load has been handed over; the refusals above leave the screen active.
  object().setActive(false);
}
