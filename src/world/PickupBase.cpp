/*
 * Gives floor items their shared range check and removal. A check copies the current player list
 * into `Players` and returns the first entry that still exists, is strictly closer than
 * `pickUpRange` and is accepted by `takes`. A derived pickup applies its own effect and then calls
 * `consume`.
 */
#include "world/PickupBase.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "world/PickupPlayers.h"

KB_DEFINE_COMPONENT(PickupBase, "PickupBase")

void PickupBase::describe(kb::TypeBuilder<PickupBase>& t) {
  t.field("pickUpRange", &PickupBase::pickUpRange)
      .field("Players", &PickupBase::Players)
      .field("pickupEffect", &PickupBase::pickupEffect);
}

void PickupBase::refreshPlayers() {
  const auto& now = PickupPlayers::current(world());
  Players.assign(now.begin(), now.end());
}

float PickupBase::distanceTo(const kb::SceneObject& player) const {
  return glm::length(player.transform().position() - transform().position());
}

kb::SceneObject* PickupBase::firstPlayerInRange() {
  if (m_taken) return nullptr;
  refreshPlayers();
  for (const auto& p : Players)
    if (kb::SceneObject* player = p.get(); player && distanceTo(*player) < pickUpRange && takes(*player))
      return player;
  return nullptr;
}

// Sets the flag before asking for removal, because the object lasts until the frame ends and later
// checks in that frame must find it taken.
void PickupBase::consume() {
  m_taken = true;
  if (kb::SceneObject* e = pickupEffect.get())
    world().clone(*e, transform().position(), e->transform().rotation());
  world().destroy(object());
}

void PickupBase::logPlayers() const {
  for (const auto& p : Players)
    if (const kb::SceneObject* o = p.get()) kb::logInfo("UpdatePlayer: Players = " + o->name() + "; ");
}
