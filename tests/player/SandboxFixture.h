#pragma once
// The Sandbox scene with the Hero in it, driven through the input manager (keys) or its events, with
// every sound the fighter asks for recorded.

#include <functional>
#include <string>
#include <vector>

#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "combat/UnitAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"
#include "player/PlayerMovement.h"
#include "player/SandboxTarget.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

class SandboxScene : public HeadlessWorld {
 protected:
  SandboxScene() {
    InputManager::clearStaticState();
    PlayerLinks::clear();
    GameLinks::setSoundPlayer([this](std::string_view name, const Vec3*) { sounds.emplace_back(name); });
    EXPECT_TRUE(loadScene(w(), "Sandbox"));
    step(2);
    hero = w().findWithTag("Player");
    if (!hero) {
      ADD_FAILURE() << "no fighter in the Sandbox";
      return;
    }
    combat = hero->getComponent<PlayerCombat>();
    movement = hero->getComponent<PlayerMovement>();
    unit = hero->getComponent<UnitState>();
    health = hero->getComponent<HealthSystem>();
    body = hero->getComponent<RigidBody>();
    bridge = hero->getComponentInChildren<UnitAnimator>();
    dummy = target("Dummy");
    barrel = target("Barrel");
    sparring = target("Sparring");
    if (sparring) sparring->attackEvery = 0.0f;  // strikes only when a test asks
    step(10);                                    // settle on the ground
  }
  ~SandboxScene() override {
    world.reset();
    InputManager::clearStaticState();
    PlayerLinks::clear();
    GameLinks::setSoundPlayer(nullptr);
    Input::instance().reset();
  }

  SandboxTarget* target(const char* name) {
    SceneObject* o = w().findObject(name);
    return o ? o->getComponent<SandboxTarget>() : nullptr;
  }
  UNITSTATE state() const { return unit->currentState; }
  Vec3 pos() const { return hero->transform().position(); }
  /// Moves the fighter (a teleport of its body) and lets it settle.
  void placeHero(Vec3 p, DIRECTION facing) {
    hero->transform().setPosition(p);
    body->setVelocity(Vec3(0.0f));
    movement->SetDirection(facing);
    combat->currentDirection = facing;
    combat->TurnToDir(facing);
    step(6);
  }
  void key(const std::string& line) {
    std::string error;
    ASSERT_TRUE(queueScriptCommand("key " + line, &error)) << line << ": " << error;
  }
  static void act(INPUTACTION a) { InputManager::CombatInputEvent(a); }
  /// Steps until `done` holds or `seconds` have passed; true when it held.
  bool stepUntil(const std::function<bool()>& done, double seconds) {
    const double end = w().clock().gameTime() + seconds;
    while (w().clock().gameTime() < end) {
      if (done()) return true;
      step();
    }
    return done();
  }
  double now() const { return world->clock().gameTime(); }
  /// A blow from `from`, as an enemy would deliver it.
  DamageObject blow(SceneObject& from, int damage = 2) {
    DamageObject d(damage, &from);
    d.hitSFX = "DefaultHit";
    return d;
  }
  int soundCount(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds) n += s == name;
    return n;
  }

  std::vector<std::string> sounds;
  SceneObject* hero = nullptr;
  PlayerCombat* combat = nullptr;
  PlayerMovement* movement = nullptr;
  UnitState* unit = nullptr;
  HealthSystem* health = nullptr;
  RigidBody* body = nullptr;
  UnitAnimator* bridge = nullptr;
  SandboxTarget* dummy = nullptr;
  SandboxTarget* barrel = nullptr;
  SandboxTarget* sparring = nullptr;
};

}  // namespace kb::test
