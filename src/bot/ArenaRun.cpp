#include "bot/ArenaRun.h"

#include <cmath>
#include <string>

#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "enemies/EnemyServices.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

namespace {

struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  void add(kb::Vec3 p) {
    for (int i = 0; i < 3; ++i) add(static_cast<std::int64_t>(std::llround(p[i] * 1000.0)));
  }
};

}  // namespace

ArenaRun::ArenaRun(std::uint64_t seed, int gridEnemies) {
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  EnemyServices::reset();
  world = std::make_unique<kb::World>(kb::WorldConfig{seed, true});
  kb::loadScene(*world, "Arena");
  // The scene comes in at the end of the first frame; its wave (all five enemies) starts in the second.
  world->step(2);
  if (gridEnemies <= 0) return;
  for (auto* e : world->findComponents<EnemyAI>()) world->destroyNow(e->object());
  kb::SceneObject& floor = world->createObject("Bench Floor");
  floor.setLayer(world->layers().indexOf("Environment"));
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<kb::BoxCollider>()->size = kb::Vec3(400, 1, 400);
  const char* kinds[] = {"Enemies/Thug", "Enemies/Runner", "Enemies/Brawler", "Enemies/Bruiser"};
  int side = static_cast<int>(std::ceil(std::sqrt(gridEnemies + 9.0)));
  int placed = 0;
  kb::Content& content = kb::Content::of(*world);
  for (int i = 0; placed < gridEnemies; ++i) {
    int gx = i % side - side / 2, gz = i / side - side / 2;
    if (std::abs(gx) <= 1 && std::abs(gz) <= 1) continue;  // keep the fighter's square free
    kb::SceneObject* e = content.instantiate(kinds[placed % 4]);
    if (!e) break;
    e->transform().setPosition({gx * 1.5f, 0.0f, gz * 1.5f});
    ++placed;
  }
  world->step(1);
}

ArenaRun::~ArenaRun() {
  world.reset();
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  EnemyServices::reset();
}

void ArenaRun::step(int frames) { world->step(frames); }

std::uint64_t ArenaRun::checksum() const {
  Fnv f;
  if (kb::SceneObject* p = world->findWithTag("Player")) {
    f.add(p->transform().position());
    if (auto* s = p->getComponent<UnitState>()) f.add(static_cast<std::int64_t>(s->currentState));
    if (auto* h = p->getComponent<HealthSystem>()) f.add(h->CurrentHp);
  }
  for (auto* e : world->findComponents<EnemyAI>()) {
    f.add(e->transform().position());
    f.add(static_cast<std::int64_t>(e->enemyState));
    if (auto* h = e->getComponent<HealthSystem>()) f.add(h->CurrentHp);
  }
  return f.h;
}

int ArenaRun::livingEnemies() const {
  int n = 0;
  for (auto* e : world->findComponents<EnemyAI>()) n += e->isDead ? 0 : 1;
  return n;
}
