#pragma once
// LevelInit: sets a level scene up on creation: the time scale and frame rate of "GameSettings", the
// shared scene objects a scene may lack (audio player, input manager, UI, camera rig) cloned from their
// templates, and the first menu.

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"

class GameSettings;

class LevelInit : public kb::Behaviour {
  KB_COMPONENT(LevelInit, kb::Behaviour)
 public:
  /// A menu to show when the scene starts; empty shows none.
  std::string showMenuAtStart;
  bool createUI = false;
  bool createInputManager = false;
  bool createAudioPlayer = false;
  bool createGameCamera = false;
  /// The data asset "GameSettings", loaded on creation (empty when it is missing).
  std::shared_ptr<GameSettings> settings;

  void onCreate() override;
};
