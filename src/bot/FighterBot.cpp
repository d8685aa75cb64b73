#include "bot/FighterBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "enemies/EnemyAI.h"
#include "platform/app/Runner.h"
#include "platform/core/World.h"
#include "player/InputManager.h"
#include "player/PlayerMovement.h"

namespace {

constexpr float kStrikeDistance = 1.0f;  // x distance the bot fights from
constexpr float kDepthTolerance = 0.25f;
constexpr float kArenaHalfWidth = 11.0f;

void setDefend(bool on) { InputManager::OnDefendButtonPress(on); }

}  // namespace

void FighterBot::tick(kb::World& world) {
  kb::SceneObject* fighter = world.findWithTag("Player");
  if (!fighter) return;
  const kb::Vec3 f = fighter->transform().position();
  const std::int64_t frame = world.clock().frameCount();

  // Nearest living enemy; a lying one counts only when nothing stands nearer.
  EnemyAI* target = nullptr;
  float best = std::numeric_limits<float>::max();
  bool threat = false;
  for (EnemyAI* e : world.findComponents<EnemyAI>()) {
    if (e->isDead) continue;
    kb::Vec3 p = e->transform().position();
    float d = glm::length(kb::Vec2(p.x - f.x, p.z - f.z));
    if (e->enemyState == UNITSTATE::ATTACK && d < 1.8f && world.clock().gameTime() - e->lastAttackTime < 0.15)
      threat = true;
    float score = d + (e->enemyState == UNITSTATE::KNOCKDOWNGROUNDED ? 0.5f : 0.0f);
    if (score < best) best = score, target = e;
  }

  if (threat != m_defending) {
    setDefend(threat);
    m_defending = threat;
    blocks += threat ? 1 : 0;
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
  auto* move = fighter->getComponent<PlayerMovement>();
  DIRECTION facing = move ? move->currentDirection : DIRECTION::Right;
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

void FighterBot::installInRunner() {
  static FighterBot bot;
  kb::RunHooks::onFrameEnd().push_back([](kb::World& w) {
    bot.tick(w);
    return true;
  });
}
