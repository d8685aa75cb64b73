#pragma once
// GoToScene: what menu and panel buttons bind to for changing scenes, the time scale, the music and
// the interface sounds. A load waits 0.3 s first so the button's sound and press are seen.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class GoToScene : public kb::Behaviour {
  KB_COMPONENT(GoToScene, kb::Behaviour)
 public:
  /// The most recently created one (a later scene's replaces it).
  static kb::Ref<GoToScene> instance;
  /// Seconds between a load button and the load.
  static constexpr float kLoadDelay = 0.3f;

  /// Time scale to 1; after 0.3 s loads scene `_scene` (bound as "loadTheScene").
  void loadTheScene(const std::string& _scene);
  /// Time scale to 1; after 0.3 s loads the scene at build index `_indexScene` (bound as
  /// "loadTheSceneIndex").
  void loadTheScene(int _indexScene);
  /// Time scale to 1, the button sound, and after 0.3 s the active scene again.
  void OnClick_ResetScene();
  /// The next scene in build order, at once.
  void OnClick_NextScene();
  void Set_timeScale(float scale);
  /// Starts (true) or stops the sound manager's music.
  void Toggle_Music(bool _isEnable);
  void PlaySound_Button();
  void PlaySoundMenu();
  void PlaySoundCharSelect();
  void PlaySoundButtonStart();
  void PlaySoundTab();
  /// Asks for an interstitial.
  void OnClick_ShowPopup();

  /// True while a delayed load is waiting (a second load button press in that time is ignored).
  bool loadPending() const { return m_pending; }

  void onCreate() override;

 private:
  kb::Routine Delay_loadTheScene(std::string name, int index, float seconds);
  void startLoad(std::string name, int index);

  bool m_pending = false;
};
