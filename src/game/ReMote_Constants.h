#pragma once
// The start-up scene's behaviour: after 5 game seconds it records its flag in the settings store and
// loads build index 1. While it waits, an authored bar (optional) fills with the wait.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiSlider;
}

class ReMote_Constants : public kb::Behaviour {
  KB_COMPONENT(ReMote_Constants, kb::Behaviour)
 public:
  /// Authored; copied to the store under "isRemote_Enable" as 1 or 0.
  bool isRemote_Enable = false;
  /// Authored, optional: the start-up screen's loading bar, 0 at the first frame to 1 when the menu loads.
  kb::Ref<kb::UiSlider> loadingBar;

  /// Game seconds waited before the menu loads.
  static constexpr float kWaitSeconds = 5.0f;

  void onFirstFrame() override;
  void onFrame() override;
  /// Logs "isRemote_Enable = True" (or False) and stores the flag.
  void UpdateConstants();
  /// Share of the wait done, 0..1 (0 before the first frame).
  float waitProgress() const;

 private:
  kb::Routine Delay_LoadNextScene();
  double m_waitStart = -1.0;
};
