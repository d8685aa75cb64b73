#pragma once
// The data asset "GameSettings": the level's time scale, frame rate and frame-counter switch, and the
// audio player's two mixing factors.

#include "platform/core/TypeInfo.h"

class GameSettings {
 public:
  KB_RECORD(GameSettings)

  float timeScale = 1.0f;
  int framerate = 60;
  bool showFPSCounter = false;
  float MusicVolume = 0.7f;
  float SFXVolume = 0.9f;
};
