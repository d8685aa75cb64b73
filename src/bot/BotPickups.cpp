#include "bot/BotPickups.h"

#include <cmath>
#include <limits>

#include "combat/HealthSystem.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "world/DiamondPickup.h"
#include "world/HealthPickup.h"
#include "world/WeaponPickup.h"

namespace {

constexpr float kHealthDetour = 8.0f;        // metres a hurt fighter walks for health
constexpr float kWeaponDetour = 4.0f;        // metres an empty hand walks for a weapon
constexpr float kDiamondDetour = 2.5f;       // diamonds only when nearly on the way
constexpr float kHurt = 0.6f;                // share of health below which health is worth a walk
constexpr std::int64_t kGiveUpFrames = 90;   // frames of walking at items without getting nearer
constexpr std::int64_t kIgnoreFrames = 300;  // then items are left alone this long

float flatDistance(const kb::Vec3& a, const kb::Vec3& b) {
  return glm::length(kb::Vec2(a.x - b.x, a.z - b.z));
}

// An item behind a wall or a closed gate (bounds on the Default layer) cannot be walked to: the bot
// would press against the gate for ever while the wave before it waits.
bool walledOff(kb::World& w, const kb::Vec3& from, const kb::Vec3& to) {
  const kb::Vec3 a(from.x, 1.0f, from.z), b(to.x, 1.0f, to.z);
  const float d = glm::length(b - a);
  if (d < 1e-3f) return false;
  const std::uint32_t mask = kb::PhysicsLayers::bit(w.layers().indexOf("Default"));
  return kb::Physics::raycast(a, (b - a) / d, d, mask, kb::QueryTriggers::Ignore).has_value();
}

}  // namespace

bool BotPickups::tick(kb::World& world, kb::SceneObject& fighter) {
  auto* combat = fighter.getComponent<PlayerCombat>();
  if (!combat || combat->isDead) return false;
  const kb::Vec3 f = fighter.transform().position();
  const std::int64_t frame = world.clock().frameCount();
  const UNITSTATE state = combat->playerState ? combat->playerState->currentState : UNITSTATE::IDLE;
  const bool free = state == UNITSTATE::IDLE || state == UNITSTATE::WALK;

  if (combat->GetCurrentWeapon() && m_pressesWithoutWeapon > 0) {
    ++weaponsTaken;
    m_pressesWithoutWeapon = 0;
  }
  // Three presses that took nothing (a lying enemy turns the press into a lift): leave weapons a while.
  if (m_pressesWithoutWeapon >= 3) {
    m_pressesWithoutWeapon = 0;
    m_ignoreWeaponsUntil = frame + 600;
  }
  const bool wantsWeapon = !combat->GetCurrentWeapon() && frame >= m_ignoreWeaponsUntil;
  // A weapon offered to an empty hand is taken at once.
  if (wantsWeapon && combat->isItem_inRange && combat->itemInRange && free && frame >= m_nextPress) {
    InputManager::InputEvent(kb::Vec2(0.0f));
    InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
    ++m_pressesWithoutWeapon;
    m_nextPress = frame + 30;
    return true;
  }
  if (!free) return false;

  const kb::SceneObject* goal = nullptr;
  float best = std::numeric_limits<float>::max();
  auto consider = [&](const kb::SceneObject& item, float detour) {
    const float d = flatDistance(item.transform().position(), f);
    if (d < detour && d < best && !walledOff(world, f, item.transform().position())) best = d, goal = &item;
  };
  if (auto* h = fighter.getComponent<HealthSystem>(); h && h->MaxHp > 0 && h->CurrentHp < kHurt * h->MaxHp)
    for (HealthPickup* p : world.findComponents<HealthPickup>())
      if (!p->taken()) consider(p->object(), kHealthDetour);
  if (wantsWeapon)
    for (WeaponPickup* p : world.findComponents<WeaponPickup>())
      if (!p->taken()) consider(p->object(), kWeaponDetour);
  for (DiamondPickup* p : world.findComponents<DiamondPickup>())
    if (!p->taken()) consider(p->object(), kDiamondDetour);
  if (!goal) return false;
  // A walk that gets no nearer (something in the way the bot does not see) is given up for a while.
  if (frame < m_ignoreItemsUntil) return false;
  if (goal != m_goal) {  // a new walk
    m_goal = goal;
    m_closest = best;
    m_closerAt = frame;
  } else if (best < m_closest - 0.05f) {
    m_closest = best;
    m_closerAt = frame;
  } else if (frame - m_closerAt > kGiveUpFrames) {
    m_ignoreItemsUntil = frame + kIgnoreFrames;
    m_goal = nullptr;
    return false;
  }

  // The fighter walks screen-right toward world -x and screen-up toward world -z.
  const kb::Vec3 g = goal->transform().position();
  kb::Vec2 dir(-(g.x - f.x), -(g.z - f.z));
  if (glm::length(dir) > 1.0f) dir = glm::normalize(dir);
  InputManager::InputEvent(dir);
  return true;
}
