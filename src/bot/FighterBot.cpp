#include "bot/FighterBot.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

#include "enemies/EnemyAI.h"
#include "platform/core/Log.h"
#include "combat/HealthSystem.h"
#include "platform/app/Runner.h"
#include "platform/core/World.h"
#include "player/InputManager.h"
#include "player/PlayerMovement.h"

namespace {

constexpr float kStrikeDistance = 1.0f;  // x distance the bot fights from
constexpr float kDepthTolerance = 0.25f;
constexpr double kThreatWindow = 0.45;  // seconds after an enemy's attack starts
constexpr float kArenaHalfWidth = 11.0f;  // the Arena's side walls stand at x = ±12

void setDefend(bool on) { InputManager::OnDefendButtonPress(on); }

}  // namespace

void FighterBot::tick(kb::World& world) {
  // The bot holds the controls: a scene's InputManager would raise its own (idle) movement event every
  // frame and undo the bot's, so it is switched off while the bot plays (a person plays without --bot).
  for (InputManager* im : world.findComponents<InputManager>())
    if (im->enabled()) im->setEnabled(false);
  kb::SceneObject* fighter = world.findWithTag("Player");
  if (!fighter) return;
  const kb::Vec3 f = fighter->transform().position();
  const std::int64_t frame = world.clock().frameCount();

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
  // A blow is blocked only from the front: turn to a threat behind first, then hold defend.
  const bool block = threat && isFacingTarget(f.x, facing, threat->transform().position().x);
  if (block != m_defending) {
    setDefend(block);
    m_defending = block;
    blocks += block ? 1 : 0;
  }
  if (threat && !block) {
    InputManager::InputEvent(kb::Vec2(threat->transform().position().x < f.x ? 1.0f : -1.0f, 0.0f));
    return;
  }
  if (!target || m_defending) {
    InputManager::InputEvent(kb::Vec2(0.0f));
    return;
  }

  kb::Vec3 p = target->transform().position();
  float side = f.x <= p.x ? -1.0f : 1.0f;  // stand on our current side of it
  float wantX = p.x + side * kStrikeDistance;
  if (std::fabs(wantX) > kArenaHalfWidth)
    wantX = p.x - side * kStrikeDistance;  // never fight from inside a wall
  float dx = wantX - f.x, dz = p.z - f.z;
  bool lined = std::fabs(dz) < kDepthTolerance && std::fabs(dx) < 0.35f;
  bool faces = isFacingTarget(f.x, facing, p.x);

  if (!lined) {
    // The fighter walks screen-right toward world -x and screen-up toward world -z.
    kb::Vec2 dir(std::fabs(dx) > 0.1f ? -dx : 0.0f, std::fabs(dz) > 0.1f ? -dz : 0.0f);
    if (glm::length(dir) > 1.0f) dir = glm::normalize(dir);
    InputManager::InputEvent(dir);
    return;
  }
  if (!faces) {
    InputManager::InputEvent(kb::Vec2(p.x < f.x ? 1.0f : -1.0f, 0.0f));
    return;
  }
  InputManager::InputEvent(kb::Vec2(0.0f));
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
}  // namespace

bool FighterBot::decided(kb::World& world) { return isDecided(tally(world)); }

std::string FighterBot::outcome(kb::World& world) {
  Tally t = tally(world);
  const double s = world.clock().gameTime();
  if (!t.fighter) return fmt::format("BOT: undecided after {:.1f} s: no fighter in scene '{}'", s, world.sceneName());
  if (t.hp == 0)
    return fmt::format("BOT: lost after {:.1f} s: the fighter died with {} of {} enemies down", s, t.dead, t.enemies);
  if (t.enemies > 0 && t.dead == t.enemies)
    return fmt::format("BOT: won after {:.1f} s: all {} enemies down, the fighter at {}/{} HP", s, t.enemies, t.hp,
                       t.maxHp);
  return fmt::format("BOT: undecided after {:.1f} s: {} of {} enemies down, the fighter at {}/{} HP", s, t.dead,
                     t.enemies, t.hp, t.maxHp);
}

void FighterBot::installInRunner() {
  static FighterBot bot;
  static double decidedAt = -1;
  kb::RunHooks::onFrameEnd().push_back([](kb::World& w) {
    bot.tick(w);
    Tally t = tally(w);  // notes enemies as they appear
    if (decidedAt < 0 && isDecided(t)) decidedAt = w.clock().gameTime();
    return decidedAt < 0 || w.clock().gameTime() < decidedAt + 1.0;
  });
  kb::RunHooks::onRunEnd().push_back([](kb::World& w) {
    // The outcome is the run's result, not a diagnostic: it goes to stdout whatever the log level.
    const std::string line = outcome(w);
    kb::logInfo(line);
    std::printf("%s\n", line.c_str());
    seenEnemies().clear();
    decidedAt = -1;
    bot = FighterBot();  // the next run in this process starts from scratch too
  });
}
