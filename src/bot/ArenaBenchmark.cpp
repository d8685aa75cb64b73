#include "bot/ArenaBenchmark.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bot/ArenaRun.h"
#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/InputManager.h"

namespace {

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kB on Linux
}

constexpr double kFighterAttackEvery = 0.4;  // seconds
constexpr float kTurnMargin = 3.0f;          // metres from a side wall where the fighter turns round

/// Drives the fighter and counts the attacks that start. Holds every enemy it watches from the start,
/// so a frame costs no search and no allocation.
class Workload {
 public:
  explicit Workload(ArenaRun& run) : m_run(run) {
    kb::World& w = *run.world;
    for (InputManager* im : w.findComponents<InputManager>()) im->setEnabled(false);
    const float sight = run.streetLength + run.streetDepth;  // every enemy sees the fighter from anywhere
    for (EnemyAI* e : w.findComponents<EnemyAI>()) {
      e->sightDistance = sight;
      if (auto* h = e->getComponent<HealthSystem>()) h->invulnerable = true;
      m_enemies.push_back({kb::Ref<EnemyAI>(e), e->lastAttackTime});
    }
    m_fighter = w.findWithTag("Player");
    if (m_fighter) {
      if (auto* h = m_fighter->getComponent<HealthSystem>()) h->invulnerable = true;
      m_fighterState = m_fighter->getComponent<UnitState>();
    }
  }

  /// Every enemy engages (the default quota lets three); call after the tactics have been handed out.
  void engageAll() { EnemyManager::ForceEnemyTactic(ENEMYTACTIC::ENGAGE); }

  void frame() {
    kb::World& w = *m_run.world;
    w.step(1);
    for (auto& [enemy, last] : m_enemies) {
      const EnemyAI* e = enemy.get();
      if (e && e->lastAttackTime != last) {
        last = e->lastAttackTime;
        ++attacks;
      }
    }
    if (!m_fighter) return;
    if (m_fighterState) {
      const UNITSTATE s = m_fighterState->currentState;
      if (s == UNITSTATE::PUNCH && m_lastFighterState != UNITSTATE::PUNCH) ++attacks;
      m_lastFighterState = s;
    }
    // The fighter walks screen-right toward world -x; it turns round near either side wall.
    const float x = m_fighter->transform().position().x;
    const float half = m_run.streetLength * 0.5f - kTurnMargin;
    if (x < -half) m_heading = -1.0f;
    if (x > half) m_heading = 1.0f;
    InputManager::InputEvent(kb::Vec2(m_heading, 0.0f));
    const double now = w.clock().gameTime();
    if (now >= m_nextAttack) {
      InputManager::CombatInputEvent(INPUTACTION::PUNCH);
      m_nextAttack = now + kFighterAttackEvery;
    }
  }

  /// Enemies below the street's top or outside its walls: a layout fault when not 0.
  int offStreet() const {
    int n = 0;
    for (const auto& w : m_enemies) {
      const EnemyAI* e = w.enemy.get();
      if (!e) continue;
      const kb::Vec3 p = e->transform().position();
      n += p.y < -0.5f || std::abs(p.x) > m_run.streetLength * 0.5f ||
           std::abs(p.z) > m_run.streetDepth * 0.5f;
    }
    return n;
  }

  std::uint64_t attacks = 0;

 private:
  struct Watched {
    kb::Ref<EnemyAI> enemy;
    float lastAttack;
  };
  ArenaRun& m_run;
  std::vector<Watched> m_enemies;
  kb::SceneObject* m_fighter = nullptr;
  UnitState* m_fighterState = nullptr;
  UNITSTATE m_lastFighterState = UNITSTATE::IDLE;
  float m_heading = 1.0f;
  double m_nextAttack = 0.0;
};

}  // namespace

BenchResult measureArenaWorkload(const BenchOptions& o) {
  const int frames = o.frames > 0 ? o.frames : 1;
  const bool echo = kb::logEcho();
  kb::setLogEcho(false);  // the hit check's log line would dominate the timing otherwise
  BenchResult r;
  {
    ArenaRun run(o.seed, o.n);
    run.world->clock().setPhysicsStep(1.0f / static_cast<float>(o.physicsHz > 0 ? o.physicsHz : 50));
    Workload load(run);
    for (int i = 0; i < 30; ++i) load.frame();  // warm-up: first frames, spreads, tactics handed out
    load.engageAll();
    for (int i = 0; i < 30; ++i) load.frame();  // the first walks

    kb::PhysicsWorld& physics = run.world->requireSystem<kb::PhysicsSystem>().backend();
    const std::uint64_t steps0 = physics.stepCount();
    const kb::PhysicsWorld::QueryCounts q0 = physics.queryCounts();
    load.attacks = 0;
    const std::uint64_t allocs0 = o.allocations ? o.allocations() : 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) load.frame();
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.allocations = o.allocations ? o.allocations() - allocs0 : 0;
    const kb::PhysicsWorld::QueryCounts q = physics.queryCounts();
    r.rssMb = peakRssMb();
    r.living = run.livingEnemies();
    r.offStreet = load.offStreet();
    r.checksum = run.checksum();
    r.physicsSteps = physics.stepCount() - steps0;
    r.attacks = load.attacks;
    r.hitChecks = q.boxes - q0.boxes;
    r.probes = q.spheres - q0.spheres + q.capsules - q0.capsules + q.rays - q0.rays;
  }
  kb::setLogEcho(echo);
  return r;
}

int runArenaBenchmark(const BenchOptions& o) {
  const int frames = o.frames > 0 ? o.frames : 1;
  const BenchResult r = measureArenaWorkload(o);
  const double msPerFrame = r.wallSeconds * 1000.0 / frames;
  using ull = unsigned long long;
  std::printf(
      "RESULT n=%d frames=%d seed=%llu ms_per_frame=%.4f us_per_enemy=%.3f sim_fps=%.1f rss_mb=%.1f "
      "living=%d off_street=%d checksum=%016llx physics_hz=%d physics_steps=%llu attacks=%llu "
      "hit_checks=%llu "
      "probes=%llu",
      o.n, frames, static_cast<ull>(o.seed), msPerFrame, o.n > 0 ? msPerFrame * 1000.0 / o.n : 0.0,
      frames / r.wallSeconds, r.rssMb, r.living, r.offStreet, static_cast<ull>(r.checksum),
      o.physicsHz > 0 ? o.physicsHz : 50, static_cast<ull>(r.physicsSteps), static_cast<ull>(r.attacks),
      static_cast<ull>(r.hitChecks), static_cast<ull>(r.probes));
  if (o.allocations) std::printf(" allocs_per_frame=%.2f", static_cast<double>(r.allocations) / frames);
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}
