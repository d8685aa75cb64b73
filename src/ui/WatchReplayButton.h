#pragma once
// WatchReplayButton: the WATCH REPLAY button of the level's end screens. It plays the newest kept
// recording (the level just won or lost) in a window of its own; the screen stays as it was.

#include "platform/core/Behaviour.h"

class WatchReplayButton : public kb::Behaviour {
  KB_COMPONENT(WatchReplayButton, kb::Behaviour)
 public:
  void btnWatchReplay();
};
