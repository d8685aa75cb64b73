#pragma once
// MenuManager: the menu scene's counterpart of the screen manager. A level's interface canvas that
// survived into the menu is removed here, so the next level builds a fresh one; then the menu's first
// screen is shown.

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
}
class LevelData;

class MenuManager : public kb::Behaviour {
  KB_COMPONENT(MenuManager, kb::Behaviour)
 public:
  /// The game data, taken from Master on the first frame.
  std::shared_ptr<LevelData> myLevelData;
  /// The menu's panel (scene data).
  kb::Ref<kb::SceneObject> posPanel_Menu;
  /// The screen shown through the scene's screen manager on the first frame ("" shows none).
  std::string showMenuAtStart;

  void onFirstFrame() override;
  /// Stops the audio source of the scene object named "Music", when there is one.
  void TurnOffMusic();
};
