#pragma once
// A headless world for level tests: an in-memory settings store, the statics of the level's behaviours
// reset before and after, the trace on (its events collected across frames), and small scenes built from
// JSON text with the real templates.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/AdsManager.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyActions.h"
#include "enemies/EnemyManager.h"
#include "enemies/EnemyWaveSystem.h"
#include "game/AdLinks.h"
#include "game/Constants.h"
#include "game/GameManager.h"
#include "game/GlobalPlayerData.h"
#include "game/Master.h"
#include "game/Revive_Manager.h"
#include "platform/ads/Advertisement.h"
#include "platform/content/SceneLoader.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/SettingsStore.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

inline void resetLevelStatics() {
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  Master::reset();
  GameManager::reset();
  EnemyWaveSystem::reset();
  PlayerLinks::clear();
  GlobalPlayerData::reset();
  InputManager::clearStaticState();
  AdsManager::reset();
  Revive_Manager::reset();
  AdLinks::clear();
  Constants::reset();
  kb::Advertisement::setProvider(nullptr);
}

class LevelFixture : public HeadlessWorld {
 protected:
  explicit LevelFixture(std::uint64_t seed = 1) : HeadlessWorld((resetLevelStatics(), seed)) {
    m_previousStore = SettingsStore::setShared(SettingsStore::createInMemory());
    w().trace().setEnabled(true);
  }
  ~LevelFixture() override {
    world.reset();
    resetLevelStatics();
    SettingsStore::setShared(std::move(m_previousStore));
  }

  /// Runs frames, keeping every trace event in `events`.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      step();
      for (auto& e : w().trace().frameEntries()) {
        // An event's first field stands for it (the unit's label).
        const TraceValue& v = e.isEvent && !e.fields.empty() ? e.fields.front().value : e.value;
        const auto* s = std::get_if<std::string>(&v);
        const auto* n = std::get_if<std::int64_t>(&v);
        events.emplace_back(e.key, s ? *s : n ? std::to_string(*n) : std::string());
      }
      w().trace().frameEntries().clear();
    }
  }
  void runSeconds(double s) { run(static_cast<int>(s * 60.0 + 0.5)); }
  /// Every fighter of the scene (the tagged one and a revived one still untagged).
  std::vector<SceneObject*> fighters() {
    std::vector<SceneObject*> out;
    for (auto* c : w().findComponents<PlayerCombat>()) out.push_back(&c->object());
    return out;
  }
  /// The one fighter; absent when there is none or more than one.
  SceneObject* fighter() {
    auto f = fighters();
    return f.size() == 1 ? f[0] : nullptr;
  }
  /// Runs frames until `done` holds, for at most `seconds`; whether it holds at the end.
  bool runUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (done()) return true;
      run(1);
    }
    return done();
  }
  /// Stands enemy `e` at `pos`, still, its AI on, with no blows of its own for 100 s.
  void placeStill(EnemyAI& e, Vec3 pos) {
    e.transform().setPosition(pos);
    if (auto* body = e.getComponent<RigidBody>()) body->setVelocity(Vec3(0.0f));
    e.enableAI = true;
    e.enemyTactic = ENEMYTACTIC::STANDSTILL;
    e.lastAttackTime = static_cast<float>(w().clock().gameTime()) + 100.0f;
  }
  int eventCount(std::string_view key) const {
    int n = 0;
    for (auto& e : events) n += e.first == key ? 1 : 0;
    return n;
  }
  std::vector<std::string> eventValues(std::string_view key) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.first == key) out.push_back(e.second);
    return out;
  }

  /// Loads a scene from JSON text (objects list) and runs the frame that switches it in.
  void loadText(const std::string& objectsJson, std::string name = "LevelFixtureScene") {
    ASSERT_TRUE(SceneLoader::of(w()).loadFromText(name, "{\"objects\": [" + objectsJson + "]}", name, -1));
    run(1);
  }

  std::vector<std::pair<std::string, std::string>> events;

 private:
  std::unique_ptr<SettingsStore> m_previousStore;
};

/// JSON of a plain floor on the Environment layer, `length` along x centred at `x`.
inline std::string floorJson(float x = 0.0f, float length = 40.0f) {
  return "{\"name\": \"Floor\", \"layer\": \"Environment\", \"position\": [" + std::to_string(x) +
         ", -0.5, 0], \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"size\": [" +
         std::to_string(length) + ", 1, 8]}}]}";
}

}  // namespace kb::test
