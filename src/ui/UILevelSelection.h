#pragma once
// UILevelSelection: the level selection screen. Builds one button per level of the active variant
// and starts the chosen level: stored as the current level, the screen fades out, the level's scene
// loads half a second later. Once a level is starting, further clicks are ignored, so a double click
// loads the scene once. With a loading screen (`levelLoader`, switched off until then) the level's
// scene loads in the background behind it, its progress shown.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiRect;
}

class LevelLoader;

class UILevelSelection : public kb::Behaviour {
  KB_COMPONENT(UILevelSelection, kb::Behaviour)
 public:
  static inline kb::Ref<UILevelSelection> instance;
  /// Seconds between the click and the load.
  static constexpr float kLoadDelay = 0.5f;

  /// The grid the buttons go in, and the button template (with a UILevelbutton).
  kb::Ref<kb::UiRect> btnLevel_parent;
  kb::Ref<kb::SceneObject> btnLevel_prefabs;
  /// The loading screen's loader, on a switched-off object; none: the scene loads at once.
  kb::Ref<LevelLoader> levelLoader;
  /// NumberLevel of the active variant, and the stored levelReach, as of the last build.
  int levelTotal = 0;
  int levelReach = 1;

  /// Rebuilds the buttons from the variant and the store.
  void CreateButtonLevel();
  /// Starts level `level` (the buttons' click); false when a level is already starting.
  bool StartLevel(int level);
  bool starting() const { return m_starting; }

  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;

 private:
  kb::Routine LoadLevelScene(int level);
  bool m_starting = false;
};
