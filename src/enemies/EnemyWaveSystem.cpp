/*
 * Turns the child objects into a list of waves on creation and then runs them as a cycle.
 * StartNewWave brings in the entries at currentWave; deaths come in through onUnitDestroy and
 * other removals are noticed by onFrame, and both end in waveCleared, which advances currentWave
 * and calls UpdateAreaColliders. That step either starts the next wave directly or opens a gate
 * and waits for it. While a gate waits, m_startedWave lags behind currentWave, and this difference
 * is what keeps the waiting wave from being counted as cleared.
 */
#include "enemies/EnemyWaveSystem.h"

#include "camera/CameraFollow.h"
#include "enemies/AreaColliderTrigger.h"
#include "enemies/EnemyActions.h"
#include "enemies/EnemyManager.h"
#include "game/GameManager.h"
#include "game/Master.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

KB_DEFINE_COMPONENT(EnemyWaveSystem, "EnemyWaveSystem")
void EnemyWaveSystem::describe(kb::TypeBuilder<EnemyWaveSystem>& t) {
  t.field("isNo_Restricted", &EnemyWaveSystem::isNo_Restricted)
      .field("MaxAttackers", &EnemyWaveSystem::MaxAttackers)
      .field("EnemyWaves", &EnemyWaveSystem::EnemyWaves)
      .field("currentWave", &EnemyWaveSystem::currentWave)
      .field("activateSlowMotionOnLastHit", &EnemyWaveSystem::activateSlowMotionOnLastHit)
      .field("effectDuration", &EnemyWaveSystem::effectDuration)
      .field("loadNewLevel", &EnemyWaveSystem::loadNewLevel)
      .field("levelName", &EnemyWaveSystem::levelName);
  t.op("StartNewWave", &EnemyWaveSystem::StartNewWave)
      .op("SetEnemyTactics", &EnemyWaveSystem::SetEnemyTactics);
}

namespace {

// The hint pointing the way on belongs to the screens; a scene without one skips the step.
void callHandPointer(kb::World& w, std::string_view op) {
  // Looked up by registered name, so this code needs no header from the screens.
  const kb::TypeInfo* t = kb::TypeRegistry::find("HandPointer");
  kb::Component* hand = t ? w.findComponent(*t) : nullptr;
  if (hand && !hand->invoke(op)) kb::logError("EnemyWaveSystem: the HandPointer has no operation {}", op);
}

}  // namespace

// [SECTION] Set-up

void EnemyWaveSystem::onCreate() {
  // The waves must be gathered first, because hiding works on their lists. A system that is
  // created disabled leaves its enemies as they are.
  AutoGet_EnemyWaves();
  if (enabled()) DisableAllEnemies();
  instance = this;
}

void EnemyWaveSystem::onEnable() {
  // The handler holds a Ref instead of a bare `this`, so an event that outlives the system finds
  // nothing and is ignored.
  m_subscription =
      EnemyActions::OnUnitDestroy.subscribe([self = kb::Ref<EnemyWaveSystem>(this)](kb::SceneObject* g) {
        if (EnemyWaveSystem* ws = self.get()) ws->onUnitDestroy(g);
      });
}

void EnemyWaveSystem::onDisable() {
  EnemyActions::OnUnitDestroy.unsubscribe(m_subscription);
  m_subscription = 0;
}

void EnemyWaveSystem::onDestroy() {
  // Cleared only while it still points here; a system created later may already have taken the
  // slot.
  if (instance.get() == this) instance.reset();
}

// Children A, B, gate, C, gate (gates "Untagged") give "Wave 1" with A and B and "Wave 2" with C.
// The last gate opens no further wave because i + 1 equals n.
void EnemyWaveSystem::AutoGet_EnemyWaves() {
  EnemyWaves.clear();
  EnemyWaves.emplace_back();
  EnemyWaves.back().WaveName += " 1";
  const auto& children = transform().children();
  const std::size_t n = children.size();
  for (std::size_t i = 0; i < n; ++i) {
    kb::SceneObject& child = children[i]->object();
    // This object is active (it is being created), so a child is active in the hierarchy exactly when
    // it is active itself; its own flag is set before the creation hooks reach it.
    if (!child.activeSelf()) continue;
    if (!child.compareTag("Untagged")) {
      EnemyWaves.back().EnemyList.emplace_back(&child);
      continue;
    }
    // An "Untagged" child without a BoxCollider still closes its wave, which then has no area.
    EnemyWaves.back().AreaCollider = child.getComponent<kb::BoxCollider>();
    if (i + 1 < n) {
      EnemyWaves.emplace_back();
      // Appended piece by piece: `" " + std::to_string(...)` makes GCC 12 at -O3 warn falsely
      // (-Wrestrict / -Wstringop-overflow inside the inlined string code).
      std::string& name = EnemyWaves.back().WaveName;
      name += ' ';
      name += std::to_string(EnemyWaves.size());
    }
  }
}

void EnemyWaveSystem::DisableAllEnemies() {
  for (EnemyWave& wave : EnemyWaves) {
    // Absent entries go first, since the loop below dereferences each one that remains.
    std::erase_if(wave.EnemyList, [](const kb::Ref<kb::SceneObject>& e) { return !e.alive(); });
    for (auto& e : wave.EnemyList) e->setActive(false);
  }
}

void EnemyWaveSystem::onFirstFrame() {
  currentWave = 0;
  // Comes before StartNewWave, which hides the hand pointer this call shows. Without gates this
  // call already starts the wave, and the next one stops at the started-once check.
  UpdateAreaColliders();
  StartNewWave();
}

// [SECTION] Waves

void EnemyWaveSystem::StartNewWave() {
  callHandPointer(world(), "DeActivateHandPointer");
  const int count = static_cast<int>(EnemyWaves.size());
  // A wave starts once: the first frame and the ungated step may both ask, a gate may be touched twice.
  if (currentWave >= count || m_startedWave == currentWave) return;
  m_startedWave = currentWave;
  EnemyWave& wave = EnemyWaves[static_cast<std::size_t>(currentWave)];
  world().trace().publish("waveStarted", wave.WaveName);
  m_watched.clear();
  auto& list = wave.EnemyList;
  // The index moves on only past entries that are kept; after an erase the next entry has slid
  // into slot i.
  for (std::size_t i = 0; i < list.size();) {
    kb::SceneObject* entry = list[i].get();
    if (!entry) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (Master::isPlaceholderTag(entry->tag())) {
      kb::SceneObject* enemyTemplate = nullptr;
      if (Master* m = Master::instance.get())
        enemyTemplate = m->Get_Enemy_by_Scene_Tag(entry->tag());
      else
        kb::logError("EnemyWaveSystem: no Master in the scene; placeholder '{}' stays empty", entry->path());
      // The copy takes the placeholder's position, no rotation and this object as parent. It is
      // made before the placeholder is destroyed, as it reads that object's transform.
      kb::SceneObject* copy = enemyTemplate ? world().clone(*enemyTemplate, entry->transform().position(),
                                                            kb::identityQuat(), &transform())
                                            : nullptr;
      world().destroy(*entry);
      if (!copy) {
        // A tier without an enemy yields nothing; the wave does not wait for it.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // The copy takes over the placeholder's slot, so the wave now waits for the enemy itself.
      list[i] = copy;
      entry = copy;
    } else {
      entry->setActive(true);
    }
    kb::Trace& trace = world().trace();
    const std::string label = trace.enabled() ? trace.label(entry) : entry->name();
    trace.event("enemySpawned", {{"unit", label}, {"wave", wave.WaveName}});
    // The label is stored now because it cannot be asked of the object once that is gone.
    m_watched.emplace_back(entry, label);
    ++i;
  }
  // Enemies join the manager's roll on their first frame, so handing out tactics right here would
  // miss those that have just appeared.
  schedule<&EnemyWaveSystem::SetEnemyTactics>(0.1f);
  // Covers a wave that was empty or whose placeholders all yielded nothing. Without gates this
  // leads straight into StartNewWave for the next wave, so several empty waves are passed within
  // one call.
  if (wave.waveComplete()) waveCleared();
}

void EnemyWaveSystem::UpdateAreaColliders() {
  // Without gates neither the camera's area nor the hand pointer is touched.
  if (isNo_Restricted) {
    StartNewWave();
    return;
  }
  const int count = static_cast<int>(EnemyWaves.size());
  // The gate belongs to the wave just cleared: with currentWave at 1 it is the collider of
  // EnemyWaves[0]. On the first frame currentWave is 0 and there is no gate to open.
  if (currentWave > 0 && currentWave - 1 < count) {
    if (kb::BoxCollider* gate = EnemyWaves[static_cast<std::size_t>(currentWave - 1)].AreaCollider.get()) {
      gate->setEnabled(true);
      gate->isTrigger = true;
      if (!gate->getComponent<AreaColliderTrigger>())
        gate->object().addComponent<AreaColliderTrigger>()->EnemyWaveSystem = this;
      world().trace().publish("gateOpened", gate->object().name());
    }
  }
  if (kb::BoxCollider* area = currentAreaCollider()) area->object().setActive(true);
  // A wave without an area hands the camera an empty reference, replacing the previous wave's
  // area.
  if (CameraFollow* cam = CameraFollow::instance.get()) cam->CurrentAreaCollider = currentAreaCollider();
  callHandPointer(world(), "ActivateHandPointer");
}

void EnemyWaveSystem::onUnitDestroy(kb::SceneObject* g) {
  if (currentWave >= static_cast<int>(EnemyWaves.size())) return;
  // Taken off the watch list before the next onFrame, which would otherwise report this death as a
  // removal without one.
  std::erase_if(m_watched, [g](const auto& w) { return w.first.get() == g; });
  EnemyWave& wave = EnemyWaves[static_cast<std::size_t>(currentWave)];
  wave.RemoveEnemyFromWave(g);
  // A wave still waiting behind its gate is not cleared here; StartNewWave makes that check itself
  // once it begins.
  if (m_startedWave == currentWave && wave.waveComplete()) waveCleared();
}

void EnemyWaveSystem::onFrame() {
  // Entries destroyed without a death (a kill box, a scripted removal) leave their wave here.
  if (currentWave >= static_cast<int>(EnemyWaves.size()) || m_startedWave != currentWave) return;
  bool removed = false;
  for (auto it = m_watched.begin(); it != m_watched.end();) {
    if (it->first.alive()) {
      ++it;
      continue;
    }
    world().trace().event("enemyRemoved", {{"unit", it->second}});
    it = m_watched.erase(it);
    removed = true;
  }
  EnemyWave& wave = EnemyWaves[static_cast<std::size_t>(currentWave)];
  // Passing null names no enemy and just drops the entries that no longer exist.
  if (removed) wave.RemoveEnemyFromWave(nullptr);
  if (wave.waveComplete()) waveCleared();
}

void EnemyWaveSystem::waveCleared() {
  // Published before the increment, while currentWave still indexes the cleared wave.
  world().trace().publish("waveCleared", EnemyWaves[static_cast<std::size_t>(currentWave)].WaveName);
  ++currentWave;
  // Asks the lists, not the index, so if only empty waves remain the level ends here instead of
  // opening a gate to them.
  if (!allWavesCompleted()) {
    UpdateAreaColliders();
    return;
  }
  // Keeps the ending to a single run, should a leftover empty wave be started and cleared
  // afterwards.
  if (m_levelCompleteStarted) return;
  m_levelCompleteStarted = true;
  GameManager* gm = GameManager::instance.get();
  if (!gm) {
    kb::logInfo("EnemyWaveSystem: every wave is cleared; the scene has no GameManager to end the level");
    return;
  }
  startRoutineOn(gm->object(), gm->LevelComplete());
}

// Hidden enemies of later waves exist from the start, so they hold this at false until their own
// wave is fought.
bool EnemyWaveSystem::allWavesCompleted() const {
  for (const EnemyWave& w : EnemyWaves)
    if (!w.waveComplete()) return false;
  return true;
}

void EnemyWaveSystem::SetEnemyTactics() { EnemyManager::SetEnemyTactics(); }

kb::BoxCollider* EnemyWaveSystem::currentAreaCollider() const {
  // After the last wave currentWave can equal the number of waves, one past the end.
  if (currentWave < 0 || currentWave >= static_cast<int>(EnemyWaves.size())) return nullptr;
  return EnemyWaves[static_cast<std::size_t>(currentWave)].AreaCollider.get();
}
