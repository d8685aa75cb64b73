#pragma once
// SandboxRules: what a level's game manager gives the fighter, for scenes without a level flow (the
// Sandbox, the Arena): the deadly ground's layer and a game-over step that only logs. Installed while
// it is enabled.

#include <string>

#include "platform/core/Behaviour.h"

class SandboxRules : public kb::Behaviour {
  KB_COMPONENT(SandboxRules, kb::Behaviour)
 public:
  /// Name of the layer of deadly ground; empty: none.
  std::string deadGroundLayer = "Water";
  bool isPickupGame = false;
  /// Game-over steps received.
  int gameOvers = 0;

  void onEnable() override;
  void onDisable() override;
};
