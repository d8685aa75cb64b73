#pragma once
// LevelLoader: the loading screen's behaviour. Loads a scene in the background and shows how far it
// got on a slider and as a percentage until the scene replaces the loading screen's.

#include <string>

#include "platform/content/SceneLoader.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiSlider;
class UiText;
}  // namespace kb

class LevelLoader : public kb::Behaviour {
  KB_COMPONENT(LevelLoader, kb::Behaviour)
 public:
  /// Build index loaded on the first frame.
  int SceneID_Load = 0;
  /// Shown when the load starts.
  kb::Ref<kb::SceneObject> loadingScreen;
  /// 0..1.
  kb::Ref<kb::UiSlider> slider_progress;
  /// A whole percentage and "%".
  kb::Ref<kb::UiText> txtProgress;

  /// Starts a background load by name (bound as "Loadlevel").
  void Loadlevel(const std::string& sceneName);
  /// Starts a background load by build index (bound as "LoadlevelIndex").
  void Loadlevel(int sceneID);

  /// The display value for an engine progress (the engine stops at 0.9 until the switch).
  static float displayProgress(float engineProgress);
  /// "50%" for 0.5: ceil of the percentage.
  static std::string percentText(float p);

  void onFirstFrame() override;

 private:
  void begin(kb::SceneLoad load);
  kb::Routine LoadAsynchronously(kb::SceneLoad load);
  void show(float engineProgress);
};
