#pragma once
// A level-like world with an InputManager and receivers of both input events.

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "player/InputManager.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

class InputLayer : public HeadlessWorld {
 protected:
  InputLayer() {
    InputManager::clearStaticState();
    InputManager::forgetKeyMapFiles();
    InputManager::onInputEvent.subscribe([this](Vec2 d) { moves.push_back(d); });
    InputManager::onCombatInputEvent.subscribe([this](INPUTACTION a) { actions.push_back(a); });
  }
  ~InputLayer() override {
    InputManager::clearStaticState();
    InputManager::forgetKeyMapFiles();
    InputManager::keyMapFile = KB_CONTENT_DIR "/input/fighter-keys.json";
    Input::instance().reset();
  }
  /// The manager, on a device with or without a touch screen (by default a phone: no keyboard), after
  /// its first frame.
  InputManager& manager(bool touchScreen, bool keyboard = false) {
    auto& im = spawnWith<InputManager>("InputManager");
    Input::instance().setTouchScreenOverride(touchScreen);
    Input::instance().setKeyboardOverride(touchScreen ? keyboard : true);
    step();
    clearEvents();
    return im;
  }
  void script(const std::string& line) {
    std::string error;
    ASSERT_TRUE(queueScriptCommand(line, &error)) << line << ": " << error;
  }
  void clearEvents() {
    moves.clear();
    actions.clear();
  }
  std::vector<Vec2> moves;
  std::vector<INPUTACTION> actions;
};

}  // namespace kb::test
