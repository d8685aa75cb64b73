#include "bot/FighterBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

#include "combat/HealthSystem.h"
#include "enemies/AreaColliderTrigger.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyWaveSystem.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GameManager.h"
#include "game/KillBox.h"
#include "platform/app/Runner.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/store/SettingsStore.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "player/PlayerMovement.h"
#include "player/UIButton.h"
#include "player/UIJoystick.h"

namespace {

constexpr float kStrikeDistance = 1.0f;  // x distance the bot fights from
constexpr float kDepthTolerance = 0.25f;
constexpr double kThreatWindow = 0.45;  // seconds after an enemy's attack starts
// A group that takes turns attacking keeps a threat in sight for ever; a bot that only blocks then
// never wins or loses. After this long in defence it strikes back for a moment, as a player would.
constexpr double kLongestDefence = 2.0;    // seconds
constexpr double kCounterTime = 0.6;       // seconds
constexpr double kGuardGap = 0.6;          // seconds between two blocks that still count as one defence
constexpr float kPitMargin = 0.6f;         // how far the bot keeps from the edge of a pit
constexpr float kSafeLiftDistance = 3.0f;  // no other enemy this near when the bot lifts
// The way to the strike spot can be barred (a prop, another enemy, a wall corner). After this long
// without moving, the bot strikes from where it stands when the target is within reach.
// Out of reach, it steps aside toward the middle of the street for a moment and tries again.
constexpr double kStuckTime = 1.0;  // seconds
constexpr double kSidestepTime = 0.5;
constexpr float kReachX = 1.25f, kReachZ = 0.6f;

void setDefend(bool on) { InputManager::OnDefendButtonPress(on); }

// A spot inside a wall or a closed gate (bounds on the Default layer) cannot be fought from.
bool blocked(kb::World& w, float x, float z) {
  const std::uint32_t mask = kb::PhysicsLayers::bit(w.layers().indexOf("Default"));
  return !kb::Physics::overlapSphere(kb::Vec3(x, 1.0f, z), 0.35f, mask, kb::QueryTriggers::Ignore).empty();
}

// The pit whose opening (a kill box's footprint, widened by the margin) holds (x, z), if any.
const kb::BoxCollider* pitAt(kb::World& w, float x, float z) {
  for (KillBox* k : w.findComponents<KillBox>()) {
    const auto* c = k->getComponent<kb::BoxCollider>();
    if (!c) continue;
    const kb::Bounds b = c->bounds();
    if (x > b.min.x - kPitMargin && x < b.max.x + kPitMargin && z > b.min.z - kPitMargin &&
        z < b.max.z + kPitMargin)
      return c;
  }
  return nullptr;
}

// Walks along `dir` (input axes), turned aside in depth when the next steps would lead into a pit.
void walk(kb::World& w, kb::Vec3 f, kb::Vec2 dir) {
  if (glm::length(dir) > 1.0f) dir = glm::normalize(dir);
  // Input x is screen-right (world -x), input y screen-up (world -z).
  const float ax = -dir.x * 0.9f, az = -dir.y * 0.9f;
  if (const kb::BoxCollider* pit = pitAt(w, f.x + ax, f.z + az)) {
    const kb::Bounds b = pit->bounds();
    // Toward the middle of the street (screen-up away from a front pit), and straight there while the
    // fighter stands level with the pit in depth: a step along x could take it over the edge.
    const float away = (b.min.z + b.max.z) * 0.5f > 0.0f ? 1.0f : -1.0f;
    const bool level = f.z > b.min.z - kPitMargin && f.z < b.max.z + kPitMargin;
    dir = glm::normalize(kb::Vec2(level ? 0.0f : dir.x * 0.4f, away));
  }
  InputManager::InputEvent(dir);
}

}  // namespace

bool FighterBot::liftAndThrow(kb::World& world, kb::SceneObject& fighter) {
  auto* combat = fighter.getComponent<PlayerCombat>();
  const auto* unit = fighter.getComponent<UnitState>();
  if (!combat || !unit || combat->isDead) return false;
  const UNITSTATE state = unit->currentState;
  const std::int64_t frame = world.clock().frameCount();
  // Carrying: turn toward the nearest other enemy (or keep the facing) and throw it there.
  if (state == UNITSTATE::PK_PICKED_IDLE || state == UNITSTATE::PK_PICKED_WAKING) {
    const kb::SceneObject* carried = combat->carriedEnemy();
    const float fx = fighter.transform().position().x;
    const EnemyAI* aim = nullptr;
    float best = std::numeric_limits<float>::max();
    for (EnemyAI* e : world.findComponents<EnemyAI>()) {
      if (e->isDead || &e->object() == carried || !e->object().activeInHierarchy()) continue;
      const float d = std::fabs(e->transform().position().x - fx);
      if (d < best) best = d, aim = e;
    }
    const DIRECTION facing = combat->currentDirection;
    if (aim && !isFacingTarget(fx, facing, aim->transform().position().x)) {
      InputManager::InputEvent(kb::Vec2(aim->transform().position().x < fx ? 1.0f : -1.0f, 0.0f));
      return true;
    }
    InputManager::InputEvent(kb::Vec2(0.0f));
    if (frame >= m_nextPress) {
      InputManager::CombatInputEvent(INPUTACTION::PK_THROW);
      ++throwsMade;
      m_nextPress = frame + 20;
    }
    return true;
  }
  // Lifting or throwing: the clip decides when it ends.
  if (state == UNITSTATE::PK_PICKUP || state == UNITSTATE::PK_THROW) {
    InputManager::InputEvent(kb::Vec2(0.0f));
    return true;
  }
  return false;
}

void FighterBot::tick(kb::World& world) {
  // The bot holds the controls: a scene's InputManager would raise its own (idle) movement event every
  // frame and undo the bot's, so it is switched off while the bot plays (a person plays without --bot).
  for (InputManager* im : world.findComponents<InputManager>())
    if (im->enabled()) im->setEnabled(false);
  // The on-screen controls likewise: the defend button writes the defend flag every frame.
  for (UIButton* b : world.findComponents<UIButton>())
    if (b->enabled()) b->setEnabled(false);
  for (UIJoystick* j : world.findComponents<UIJoystick>())
    if (j->enabled()) j->setEnabled(false);
  kb::SceneObject* fighter = world.findWithTag("Player");
  if (!fighter) return;
  const kb::Vec3 f = fighter->transform().position();
  const std::int64_t frame = world.clock().frameCount();
  if (std::fabs(f.x - m_stillX) + std::fabs(f.z - m_stillZ) > 0.05f) {
    m_stillX = f.x;
    m_stillZ = f.z;
    m_stillSince = world.clock().gameTime();
  }

  // Nearest living enemy; a lying one counts only when nothing stands nearer. A threat is an enemy near
  // enough to land a blow whose attack started less than kThreatWindow ago (its blow lands ~0.2 s in).
  EnemyAI* target = nullptr;
  EnemyAI* threat = nullptr;
  float best = std::numeric_limits<float>::max();
  const double now = world.clock().gameTime();
  for (EnemyAI* e : world.findComponents<EnemyAI>()) {
    if (e->isDead) continue;
    kb::Vec3 p = e->transform().position();
    float d = glm::length(kb::Vec2(p.x - f.x, p.z - f.z));
    if (e->enemyState == UNITSTATE::ATTACK && std::fabs(p.x - f.x) < 2.0f && std::fabs(p.z - f.z) < 1.3f &&
        now - e->lastAttackTime < kThreatWindow)
      threat = e;
    float score = d + (e->enemyState == UNITSTATE::KNOCKDOWNGROUNDED ? 0.5f : 0.0f);
    if (score < best) best = score, target = e;
  }

  auto* move = fighter->getComponent<PlayerMovement>();
  DIRECTION facing = move ? move->currentDirection : DIRECTION::Right;
  if (liftAndThrow(world, *fighter)) return;
  if (now < m_counterUntil) threat = nullptr;
  // A blow is blocked only from the front: turn to a threat behind first, then hold defend.
  const bool block = threat && isFacingTarget(f.x, facing, threat->transform().position().x);
  if (block != m_defending) {
    setDefend(block);
    m_defending = block;
    blocks += block ? 1 : 0;
    // Two enemies taking turns leave the guard down only for a moment between their blows; such a
    // short gap does not end the defence for the counter's clock.
    if (!block) m_guardDownAt = now;
    if (block && now - m_guardDownAt > kGuardGap) m_defendSince = now;
  }
  if (m_defending && now - m_defendSince > kLongestDefence) {
    setDefend(false);
    m_defending = false;
    m_counterUntil = now + kCounterTime;
    threat = nullptr;
  }
  if (threat && !block) {
    InputManager::InputEvent(kb::Vec2(threat->transform().position().x < f.x ? 1.0f : -1.0f, 0.0f));
    return;
  }
  if (!m_defending && pickups.tick(world, *fighter)) return;
  if (m_defending) {
    InputManager::InputEvent(kb::Vec2(0.0f));
    return;
  }
  if (!target) {
    // Nothing to fight: walk on into an opened gate, keeping to the middle of the street.
    AreaColliderTrigger* gate = world.findComponent<AreaColliderTrigger>();
    const auto* box = gate ? gate->getComponent<kb::BoxCollider>() : nullptr;
    if (!box) {
      InputManager::InputEvent(kb::Vec2(0.0f));
      return;
    }
    const kb::Vec3 g = box->bounds().centre();
    walk(world, f, kb::Vec2(g.x < f.x ? 1.0f : -1.0f, std::fabs(f.z) > 0.3f ? f.z : 0.0f));
    return;
  }

  kb::Vec3 p = target->transform().position();
  float side = f.x <= p.x ? -1.0f : 1.0f;  // stand on our current side of it
  float wantX = p.x + side * kStrikeDistance;
  // Never fight from inside a wall or over a pit: go round to the other side when that one is free. An
  // enemy pressed against the back wall leaves both sides "in the wall"; then the bot stays where it is
  // rather than walking into the enemy for ever.
  if (blocked(world, wantX, p.z) || pitAt(world, wantX, p.z)) {
    const float other = p.x - side * kStrikeDistance;
    if (!blocked(world, other, p.z) && !pitAt(world, other, p.z)) wantX = other;
  }
  float dx = wantX - f.x, dz = p.z - f.z;
  const bool still = now - m_stillSince > kStuckTime;
  const bool inReach = std::fabs(p.x - f.x) < kReachX && std::fabs(dz) < kReachZ;
  bool lined = (std::fabs(dz) < kDepthTolerance && std::fabs(dx) < 0.2f) || (still && inReach);
  bool faces = isFacingTarget(f.x, facing, p.x);

  if (!lined && still && now >= m_sidestepUntil) {
    m_sidestepUntil = now + kSidestepTime;
    m_sidestepZ = f.z > 0.0f ? 1.0f : -1.0f;  // input y is screen-up (world -z): toward the middle
    m_stillSince = now;
  }
  if (!lined && now < m_sidestepUntil) {
    walk(world, f, kb::Vec2(0.0f, m_sidestepZ));
    return;
  }
  if (!lined) {
    // The fighter walks screen-right toward world -x and screen-up toward world -z.
    walk(world, f, kb::Vec2(std::fabs(dx) > 0.1f ? -dx : 0.0f, std::fabs(dz) > 0.1f ? -dz : 0.0f));
    return;
  }
  if (!faces) {
    InputManager::InputEvent(kb::Vec2(p.x < f.x ? 1.0f : -1.0f, 0.0f));
    return;
  }
  InputManager::InputEvent(kb::Vec2(0.0f));
  if (frame >= m_nextPress && target->enemyState == UNITSTATE::KNOCKDOWNGROUNDED) {
    // An enemy lying in reach is lifted (and thrown at the others) the first time it lies there, when no
    // other enemy stands close enough to strike during the lift; otherwise it gets the ground attack.
    const auto* combat = fighter->getComponent<PlayerCombat>();
    bool crowded = false;
    for (EnemyAI* e : world.findComponents<EnemyAI>())
      if (e != target && !e->isDead && e->object().activeInHierarchy() &&
          glm::length(e->transform().position() - f) < kSafeLiftDistance)
        crowded = true;
    const bool liftedBefore =
        std::any_of(m_lifted.begin(), m_lifted.end(),
                    [target](const kb::Ref<kb::SceneObject>& r) { return r == &target->object(); });
    if (!liftedBefore && !crowded && combat && combat->isEnemyDown_inRange) {
      m_lifted.emplace_back(&target->object());
      InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
      ++liftsTried;
      m_nextPress = frame + 20;
      return;
    }
  }
  if (frame >= m_nextPress) {
    // Three punches, then two kicks; lying enemies get punched (the fighter turns it into a ground attack).
    bool kick = target->enemyState != UNITSTATE::KNOCKDOWNGROUNDED && m_comboStep % 5 >= 3;
    InputManager::CombatInputEvent(kick ? INPUTACTION::KICK : INPUTACTION::PUNCH);
    ++punchesThrown;
    ++m_comboStep;
    m_nextPress = frame + 14;
  }
}

namespace {
struct Tally {
  int enemies = 0, dead = 0;
  int hp = 0, maxHp = 0;
  bool fighter = false;
};
// Every enemy the run has seen: a dead one flickers out and is destroyed, and must still count.
// `index` finds an enemy's entry without a scan; an entry whose Ref died may share its address with a
// newer enemy, which then gets an entry of its own.
struct SeenEnemies {
  std::vector<kb::Ref<EnemyActions>> list;
  std::unordered_map<const EnemyActions*, std::size_t> index;
  void note(EnemyActions* e) {
    auto [it, added] = index.try_emplace(e, list.size());
    if (!added && list[it->second].get() == e) return;
    it->second = list.size();
    list.emplace_back(e);
  }
  void clear() {
    list.clear();
    index.clear();
  }
};
SeenEnemies& seenEnemies() {
  static SeenEnemies seen;
  return seen;
}
Tally tally(kb::World& world) {
  Tally t;
  auto& seen = seenEnemies();
  for (EnemyActions* e : world.findComponents<EnemyActions>()) seen.note(e);
  for (const auto& r : seen.list) {
    ++t.enemies;
    if (!r || r->isDead) ++t.dead;
  }
  if (kb::SceneObject* hero = world.findWithTag("Player"))
    if (auto* h = hero->getComponent<HealthSystem>()) {
      t.fighter = true;
      t.hp = h->CurrentHp;
      t.maxHp = h->MaxHp;
    }
  return t;
}

bool isDecided(const Tally& t) { return (t.enemies > 0 && t.dead == t.enemies) || (t.fighter && t.hp == 0); }

// A scene with a game manager is a level: it is decided by its own ends, the game-over step or the
// last wave cleared, not by the enemies in sight (the next wave is still hidden).
struct LevelView {
  bool isLevel = false;
  bool gameOver = false;
  bool cleared = false;
  int wave = 0, waves = 0;
};
LevelView levelView() {
  LevelView v;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return v;
  v.isLevel = true;
  v.gameOver = gm->isGameover;
  if (EnemyWaveSystem* ws = EnemyWaveSystem::instance.get()) {
    v.waves = static_cast<int>(ws->EnemyWaves.size());
    v.wave = ws->currentWave;
    v.cleared = ws->currentWave >= v.waves;
  }
  return v;
}

struct RunState {
  double decidedAt = -1;
  std::string scene;     // the scene the run was decided in
  std::string decision;  // the outcome as it stood then
  int level = 0;         // the stored level when that scene started
};
RunState& runState() {
  static RunState s;
  return s;
}
}  // namespace

bool FighterBot::decided(kb::World& world) {
  const LevelView v = levelView();
  if (v.isLevel) return v.gameOver || v.cleared;
  return isDecided(tally(world));
}

std::string FighterBot::outcome(kb::World& world) {
  Tally t = tally(world);
  const double s = world.clock().gameTime();
  const LevelView v = levelView();
  if (v.isLevel) {
    const int level = runState().level > 0 ? runState().level : GLOBAL_VALUE::currentLevel();
    if (v.gameOver)
      return fmt::format(
          "BOT: lost level {} after {:.1f} s: the fighter died in wave {} of {}, {} enemies down", level, s,
          std::min(v.wave + 1, v.waves), v.waves, t.dead);
    if (v.cleared)
      return fmt::format(
          "BOT: won level {} after {:.1f} s: all {} waves cleared, {} enemies down, the fighter at "
          "{}/{} HP",
          level, s, v.waves, t.dead, t.hp, t.maxHp);
    return fmt::format("BOT: undecided in level {} after {:.1f} s: wave {} of {}, {} enemies down", level, s,
                       std::min(v.wave + 1, v.waves), v.waves, t.dead);
  }
  if (!t.fighter)
    return fmt::format("BOT: undecided after {:.1f} s: no fighter in scene '{}'", s, world.sceneName());
  if (t.hp == 0)
    return fmt::format("BOT: lost after {:.1f} s: the fighter died with {} of {} enemies down", s, t.dead,
                       t.enemies);
  if (t.enemies > 0 && t.dead == t.enemies)
    return fmt::format("BOT: won after {:.1f} s: all {} enemies down, the fighter at {}/{} HP", s, t.enemies,
                       t.hp, t.maxHp);
  return fmt::format("BOT: undecided after {:.1f} s: {} of {} enemies down, the fighter at {}/{} HP", s,
                     t.dead, t.enemies, t.hp, t.maxHp);
}

void FighterBot::installInRunner() {
  static FighterBot bot;
  kb::RunHooks::onFrameEnd().push_back([](kb::World& w) {
    RunState& run = runState();
    if (run.decidedAt < 0 && GameManager::instance && run.level == 0)
      run.level = GLOBAL_VALUE::currentLevel();
    bot.tick(w);
    tally(w);  // notes enemies as they appear
    if (run.decidedAt < 0 && decided(w)) {
      run.decidedAt = w.clock().gameTime();
      run.scene = w.sceneName();
      run.decision = outcome(w);
    }
    if (run.decidedAt < 0) return true;
    // A won level runs on until the next level's scene is in (or the final menu shows), a lost one
    // until the game-over menu shows; an Arena fight one more second.
    const double grace = run.level > 0 ? 4.0 : 1.0;
    return w.sceneName() == run.scene && w.clock().gameTime() < run.decidedAt + grace;
  });
  kb::RunHooks::onRunEnd().push_back([](kb::World& w) {
    RunState& run = runState();
    // The outcome is the run's result, not a diagnostic: it goes to stdout whatever the log level.
    std::string line = run.decidedAt >= 0 ? run.decision : outcome(w);
    if (run.level > 0) {
      // "stored" only when it is: a store that failed to write says so instead.
      const int failed = kb::SettingsStore::shared().failedWrites();
      line += fmt::format(
          "; {} currentLevel {}, levelReach {}",
          failed == 0 ? "stored" : fmt::format("NOT stored ({} store writes failed), kept", failed),
          GLOBAL_VALUE::currentLevel(), GLOBAL_VALUE::levelReach());
    }
    if (run.decidedAt >= 0 && w.sceneName() != run.scene)
      line += fmt::format("; next scene {}", w.sceneName());
    kb::logInfo(line);
    std::printf("%s\n", line.c_str());
    seenEnemies().clear();
    run = RunState{};
    bot = FighterBot{};  // the next run starts from the same state
  });
}
