#pragma once
// GameOverScrn: the game-over screen. Its caption pulses through a colour gradient; punch, kick, a
// click or Return restarts the level once (a sound, the button's flicker, the fade to dark, the reload
// 1 s after the press).

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
}
class UIFader;
enum class INPUTACTION : std::int32_t;

class GameOverScrn : public kb::Behaviour {
  KB_COMPONENT(GameOverScrn, kb::Behaviour)
 public:
  kb::Ref<kb::UiText> text;
  /// The caption's colours, spread evenly over 0..1 and blended (a colour gradient).
  std::vector<kb::Color> ColorTransition{{1.0f, 0.86f, 0.3f, 1.0f}, {0.93f, 0.26f, 0.22f, 1.0f}};
  float speed = 3.5f;
  kb::Ref<UIFader> fader;
  bool restartInProgress = false;

  static constexpr float kRestartDelay = 1.0f;

  void RestartLevel();
  void RestartScene();
  void InputEvent(INPUTACTION action);
  /// Forgets a restart in progress (the scene changed before its reload).
  void ClearRestart();
  /// The gradient at `t` (0..1).
  kb::Color colourAt(float t) const;

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
};
