/*
 * Puts two callbacks into PlayerLinks while the component is enabled: one builds a new view of the
 * rules at each call, the other counts and logs a game over. Both reach the component through a
 * Ref they test first, so a call that outlives it yields nullopt or does nothing.
 */
#include "player/SandboxRules.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsLayers.h"
#include "player/PlayerLinks.h"

KB_DEFINE_COMPONENT(SandboxRules, "SandboxRules")

void SandboxRules::describe(kb::TypeBuilder<SandboxRules>& t) {
  t.field("deadGroundLayer", &SandboxRules::deadGroundLayer)
      .field("isPickupGame", &SandboxRules::isPickupGame)
      .field("gameOvers", &SandboxRules::gameOvers);
}

void SandboxRules::onEnable() {
  kb::Ref<SandboxRules> self(this);
  PlayerLinks::gameManager = [self]() -> std::optional<PlayerLinks::GameManagerView> {
    SandboxRules* r = self.get();
    if (!r) return std::nullopt;
    PlayerLinks::GameManagerView v;
    v.isPickupGame = r->isPickupGame;
    // An empty name leaves DeadGround_Layer at the view's default. The name is looked up at each
    // call, so a changed deadGroundLayer shows in the next view.
    if (!r->deadGroundLayer.empty())
      v.DeadGround_Layer = kb::PhysicsLayers::bit(r->world().layers().indexOf(r->deadGroundLayer));
    return v;
  };
  PlayerLinks::gameOver = [self]() {
    if (SandboxRules* r = self.get()) {
      ++r->gameOvers;
      kb::logInfo("Sandbox: game over");
    }
  };
}

void SandboxRules::onDisable() {
  PlayerLinks::gameManager = nullptr;
  PlayerLinks::gameOver = nullptr;
}
