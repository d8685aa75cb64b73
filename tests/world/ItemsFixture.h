#pragma once
// The Sandbox with its floor items and breakable props: the fighter walks up to them, picks them up,
// swings, shoots and breaks them.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/content/Content.h"
#include "player/SandboxFixture.h"
#include "world/BreakableObject.h"
#include "world/HealthPickup.h"
#include "world/WeaponPickup.h"

namespace kb::test {

class ItemsScene : public SandboxScene {
 protected:
  ItemsScene() { simulate(0.5); }

  /// Loads the Sandbox again in a new world seeded with `seed` (a new run of the game).
  void reload(std::uint64_t seed) {
    world.reset();
    InputManager::clearStaticState();
    world = std::make_unique<World>(WorldConfig{seed, true});
    ASSERT_TRUE(loadScene(w(), "Sandbox"));
    step(12);
    hero = w().findWithTag("Player");
    ASSERT_NE(hero, nullptr);
    combat = hero->getComponent<PlayerCombat>();
    movement = hero->getComponent<PlayerMovement>();
    unit = hero->getComponent<UnitState>();
    health = hero->getComponent<HealthSystem>();
    body = hero->getComponent<RigidBody>();
    dummy = target("Dummy");
    barrel = target("Barrel");
    sparring = target("Sparring");
    if (sparring) sparring->attackEvery = 0.0f;
    simulate(0.5);
  }

  /// Active root objects called `name` (pickups, broken props and end states keep their template names).
  int countRoots(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : world->rootObjects())
      n += o->name() == name && !o->isPendingDestroy() && o->activeInHierarchy();
    return n;
  }
  SceneObject* root(const std::string& name) const {
    for (SceneObject* o : world->rootObjects())
      if (o->name() == name && !o->isPendingDestroy()) return o;
    return nullptr;
  }
  /// Stands the fighter on `item` (its x and z), facing `facing`.
  void standOn(const std::string& item, DIRECTION facing = DIRECTION::Right) {
    SceneObject* o = root(item);
    ASSERT_NE(o, nullptr) << item;
    const Vec3 p = o->transform().position();
    placeHero(Vec3(p.x, 0, p.z), facing);
  }
  /// Picks up the weapon lying at `item` and waits for the pick-up move to end.
  void takeWeapon(const std::string& item) {
    standOn(item);
    ASSERT_EQ(combat->itemInRange.get(), root(item)) << item << " is not offered";
    act(INPUTACTION::PK_PICKUP);
    simulate(0.4);
    ASSERT_NE(combat->GetCurrentWeapon(), nullptr) << item << " was not taken";
  }
  /// One weapon move, waited out until the fighter is ready again.
  void swing() {
    act(INPUTACTION::PUNCH);
    ASSERT_EQ(state(), UNITSTATE::USEWEAPON);
    ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 1.5));
    step(2);
  }
  /// The hand model under the weapon bone (nullptr when the hand is empty).
  SceneObject* handModel() const {
    Weapon* w = combat->GetCurrentWeapon();
    SceneObject* h = w ? w->playerHandPrefab.get() : nullptr;
    return h && !h->isPrototype() ? h : nullptr;
  }
};

}  // namespace kb::test
