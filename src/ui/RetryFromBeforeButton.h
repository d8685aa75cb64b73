#pragma once
// RetryFromBeforeButton: RETRY FROM 5 S BEFORE on the game-over screen. It re-runs the level just lost
// (the newest kept recording) to `secondsBefore` seconds before its end, behind a loading bar, and
// hands the fighter back there with the pause panel open.

#include "platform/core/Behaviour.h"

class RetryFromBeforeButton : public kb::Behaviour {
  KB_COMPONENT(RetryFromBeforeButton, kb::Behaviour)
 public:
  float secondsBefore = 5.0f;

  void btnRetryFromBefore();
};
