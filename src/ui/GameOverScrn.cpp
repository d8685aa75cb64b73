/*
 * Runs the caption's colour pulse and funnels combat events, clicks and Return into RestartLevel.
 * That method starts the sound, flicker and fade, then schedules RestartScene, which reloads the
 * current scene. The restartInProgress flag spans the wait between the two.
 */
#include "ui/GameOverScrn.h"

#include <cmath>

#include "combat/GameLinks.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Gradient.h"
#include "platform/ui/UiText.h"
#include "player/InputManager.h"
#include "ui/ButtonFlicker.h"
#include "ui/UIFader.h"

KB_DEFINE_COMPONENT(GameOverScrn, "GameOverScrn")
void GameOverScrn::describe(kb::TypeBuilder<GameOverScrn>& t) {
  t.field("text", &GameOverScrn::text)
      .field("ColorTransition", &GameOverScrn::ColorTransition)
      .field("speed", &GameOverScrn::speed)
      .field("fader", &GameOverScrn::fader);
  t.op("RestartLevel", &GameOverScrn::RestartLevel).op("RestartScene", &GameOverScrn::RestartScene);
}

void GameOverScrn::onEnable() { InputManager::onCombatInputEvent.subscribe(this, &GameOverScrn::InputEvent); }
void GameOverScrn::onDisable() {
  InputManager::onCombatInputEvent.unsubscribe(this, &GameOverScrn::InputEvent);
}

void GameOverScrn::InputEvent(INPUTACTION action) {
  if (action == INPUTACTION::PUNCH || action == INPUTACTION::KICK) RestartLevel();
}

kb::Color GameOverScrn::colourAt(float t) const {
  const std::size_t n = ColorTransition.size();
  if (n == 0) return kb::Color(1, 1, 1, 1);
  std::vector<kb::GradientColorKey> colours;
  std::vector<kb::GradientAlphaKey> alphas;
  for (std::size_t i = 0; i < n; ++i) {
    // Three colours land at 0, 0.5 and 1; a single one sits at 0, which avoids dividing by zero.
    const float at = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    colours.push_back({at, ColorTransition[i]});
    alphas.push_back({at, ColorTransition[i].a});
  }
  return kb::Gradient(std::move(colours), std::move(alphas)).evaluate(t);
}

void GameOverScrn::onFrame() {
  if (kb::UiText* label = text.get(); label && label->object().activeInHierarchy()) {
    // Ping-pong of game time × speed between 0 and 1.
    const float x = std::fmod(static_cast<float>(world().clock().gameTime()) * speed, 2.0f);
    // At speed 3.5 and 0.4 s, x is 1.4 and folds back to 0.6.
    label->color = colourAt(x <= 1.0f ? x : 2.0f - x);
  }
  const kb::Input& in = kb::Input::instance();
  if (in.keyPressed(kb::Key::Mouse0) || in.keyPressed(kb::Key::Return)) RestartLevel();
}

void GameOverScrn::RestartLevel() {
  // Input keeps arriving during the delay; without this guard each press would replay the effects
  // and schedule again.
  if (restartInProgress) return;
  restartInProgress = true;
  GameLinks::PlaySFX("ButtonStart");
  if (ButtonFlicker* flicker = object().getComponentInChildren<ButtonFlicker>())
    flicker->StartButtonFlicker();
  if (UIFader* f = fader.get()) {
    // Switched on before Fade is called, as the fader's object may be inactive until now.
    f->object().setActive(true);
    f->Fade(FADE::FadeOut, 0.5f, 0.5f);
  }
  schedule<&GameOverScrn::RestartScene>(kRestartDelay);
}

void GameOverScrn::RestartScene() {
  restartInProgress = false;
  kb::loadScene(world(), world().sceneName());
}

void GameOverScrn::ClearRestart() {
  // Both steps are needed: the cancel stops the pending reload, and clearing the flag lets a later
  // press restart again.
  cancelScheduled<&GameOverScrn::RestartScene>();
  restartInProgress = false;
}
