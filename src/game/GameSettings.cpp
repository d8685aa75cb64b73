/*
 * Registers the fields of the GameSettings record for reflection, each under a key spelled exactly
 * like its member, capitals included.
 */
#include "game/GameSettings.h"

#include "platform/core/Reflect.h"

KB_DEFINE_RECORD(GameSettings, "GameSettings")
void GameSettings::describe(kb::TypeBuilder<GameSettings>& t) {
  t.field("timeScale", &GameSettings::timeScale)
      .field("framerate", &GameSettings::framerate)
      .field("showFPSCounter", &GameSettings::showFPSCounter)
      .field("MusicVolume", &GameSettings::MusicVolume)
      .field("SFXVolume", &GameSettings::SFXVolume);
}
