#pragma once
// PickupBase: what the three floor items share — the players they measure against, the pickup
// distance, the effect cloned when taken, and being taken only once.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

class PickupBase : public kb::Behaviour {
  KB_COMPONENT(PickupBase, kb::Behaviour)
 public:
  float pickUpRange = 1.0f;  ///< metres, straight-line 3D distance
  /// The players checked; refreshed at every check, so a replaced fighter is never missed.
  std::vector<kb::Ref<kb::SceneObject>> Players;
  /// Cloned at the pickup's position when it is taken; optional.
  kb::Ref<kb::SceneObject> pickupEffect;

  void onFirstFrame() override { refreshPlayers(); }

  /// Refills Players with the objects tagged "Player" now.
  void refreshPlayers();
  /// True once the item has been consumed or taken (it goes at the end of that frame).
  bool taken() const { return m_taken; }

 protected:
  /// Distance from `player` to this pickup.
  float distanceTo(const kb::SceneObject& player) const;
  /// Refreshes the players and returns the first one closer than pickUpRange that takes(); nullptr when
  /// none is, or once the item is taken.
  kb::SceneObject* firstPlayerInRange();
  /// Whether `player` in range takes the item; every player does unless a kind says otherwise.
  virtual bool takes(const kb::SceneObject& /*player*/) const { return true; }
  /// Clones pickupEffect here, marks the item taken and removes its scene object.
  void consume();
  /// The log lines of updatePlayer: "UpdatePlayer: Players = <object>; " per player.
  void logPlayers() const;

 private:
  bool m_taken = false;
};
