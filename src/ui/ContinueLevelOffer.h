#pragma once
// ContinueLevelOffer: CONTINUE LEVEL on the title screen, when the game was killed in the middle of a
// level (the interrupted recording of the replay ring). Continuing re-runs that recording to its last
// flushed frame behind a loading bar and opens the pause panel there; DISCARD drops it. With nothing
// to continue the offer stays hidden.

#include <string>

#include "platform/core/Behaviour.h"

class ContinueLevelOffer : public kb::Behaviour {
  KB_COMPONENT(ContinueLevelOffer, kb::Behaviour)
 public:
  /// The child (a path below this object) whose text names the level ("CONTINUE LEVEL 3").
  std::string label;

  void onEnable() override;
  void btnContinueLevel();
  void btnDiscard();
};
