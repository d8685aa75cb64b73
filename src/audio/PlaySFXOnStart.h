#pragma once
// PlaySFXOnStart: plays a named sound at its object's position on its first frame (dropped items,
// screens' stings).

#include <string>

#include "platform/core/Behaviour.h"

class PlaySFXOnStart : public kb::Behaviour {
  KB_COMPONENT(PlaySFXOnStart, kb::Behaviour)
 public:
  /// The sound's name in the level's catalogue.
  std::string sfx;

  void onFirstFrame() override;
};
