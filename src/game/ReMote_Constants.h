#pragma once
// The start-up scene's behaviour: after 5 game seconds it records its flag in the settings store and
// loads build index 1.

#include "platform/core/Behaviour.h"

class ReMote_Constants : public kb::Behaviour {
  KB_COMPONENT(ReMote_Constants, kb::Behaviour)
 public:
  /// Authored; copied to the store under "isRemote_Enable" as 1 or 0.
  bool isRemote_Enable = false;

  void onFirstFrame() override;
  /// Logs "isRemote_Enable = True" (or False) and stores the flag.
  void UpdateConstants();

 private:
  kb::Routine Delay_LoadNextScene();
};
