/*
 * Fallback bodies for screen managers without a fade overlay or action button: each logs one
 * warning per process and ignores its arguments.
 */
#include "player/IScreenManager.h"

#include "platform/core/Log.h"

void IScreenManager::FadeScreen(bool, float, float) {
  static bool told = false;
  if (!told) kb::logWarning("screen manager: no fade overlay; the screen is not faded");
  told = true;
}

void IScreenManager::btnPickUp_Show(int) {
  static bool told = false;
  if (!told) kb::logWarning("screen manager: no action button; the lift / throw state is not shown");
  told = true;
}
