#include "bot/ArenaRun.h"

#include <cmath>
#include <string>

#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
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

namespace {

/// Grows the Arena's street and its four bounding walls to `length` x `depth` metres, centred where they
/// stand: one ground box under every enemy, walls that keep the crowd on it.
void resizeStreet(kb::World& world, float length, float depth) {
  auto box = [&](const char* name) -> kb::BoxCollider* {
    kb::SceneObject* o = world.findObject(name);
    return o ? o->getComponent<kb::BoxCollider>() : nullptr;
  };
  if (auto* street = box("Street")) street->size = kb::Vec3(length, 1.0f, depth);
  for (const char* name : {"Wall Back", "Wall Front"}) {
    kb::BoxCollider* wall = box(name);
    if (!wall) continue;
    kb::Transform& t = wall->object().transform();
    const float side = t.position().z < 0.0f ? -1.0f : 1.0f;
    t.setPosition({0.0f, t.position().y, side * (depth * 0.5f + 1.0f)});
    wall->size = kb::Vec3(length, wall->size.y, 2.0f);
  }
  for (const char* name : {"Wall Left", "Wall Right"}) {
    kb::SceneObject* o = world.findObject(name);
    if (!o) continue;
    const float side = o->transform().position().x < 0.0f ? -1.0f : 1.0f;
    o->transform().setPosition({side * length * 0.5f, o->transform().position().y, 0.0f});
    if (kb::BoxCollider* body = box(side < 0.0f ? "Wall Left Body" : "Wall Right Body"))
      body->size = kb::Vec3(body->size.x, body->size.y, depth + 4.0f);
  }
}

}  // namespace

ArenaRun::ArenaRun(std::uint64_t seed, int gridEnemies) {
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  world = std::make_unique<kb::World>(kb::WorldConfig{seed, true});
  kb::loadScene(*world, "Arena");
  // The scene comes in at the end of the first frame; its wave (all five enemies) starts in the second.
  world->step(2);
  if (gridEnemies <= 0) return;
  for (auto* e : world->findComponents<EnemyAI>()) world->destroyNow(e->object());
  // A street about four times as long as deep, a 1.5 m grid of enemies on it with a margin to the walls.
  const int cols = static_cast<int>(std::ceil(std::sqrt(4.0 * (gridEnemies + 9))));
  const int rows = (gridEnemies + 9 + cols - 1) / cols;
  streetLength = cols * kSpacing + 8.0f;
  streetDepth = rows * kSpacing + 3.0f;
  resizeStreet(*world, streetLength, streetDepth);
  const char* kinds[] = {"Enemies/Thug", "Enemies/Runner", "Enemies/Brawler", "Enemies/Bruiser"};
  int placed = 0;
  kb::Content& content = kb::Content::of(*world);
  for (int i = 0; placed < gridEnemies && i < cols * rows; ++i) {
    const int gx = i % cols - cols / 2, gz = i / cols - rows / 2;
    if (std::abs(gx) <= 1 && std::abs(gz) <= 1) continue;  // keep the fighter's square free
    // Made in place: a copy made at the template's origin and moved after would overlap every enemy made
    // before it there, and the broadphase would keep a pair for each (memory growing as N squared).
    kb::SceneObject* proto = content.loadTemplate(kinds[placed % 4]);
    if (!proto) break;
    kb::SceneObject* e =
        world->clone(*proto, {gx * kSpacing, 0.0f, gz * kSpacing}, proto->transform().rotation());
    if (!e) break;
    ++placed;
  }
  world->step(1);
}

ArenaRun::~ArenaRun() {
  world.reset();
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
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
