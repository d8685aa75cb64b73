#include "player/InputManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyMap.h"
#include "platform/store/AtomicFile.h"
#include "player/FighterKeys.h"
#include "player/IScreenManager.h"

KB_DEFINE_COMPONENT(InputManager, "InputManager")

std::string InputManager::keyMapFile;  // empty: input/fighter-keys.json in the content folder

namespace {

constexpr const char* kTouchScreenControls = "TouchScreenControls";

/// The key fields by name: the names of the key file and of the described fields.
const std::vector<std::pair<const char*, kb::Key InputManager::*>>& keyFields() {
  static const std::vector<std::pair<const char*, kb::Key InputManager::*>> fields = {
      {"Left", &InputManager::Left},
      {"Right", &InputManager::Right},
      {"Up", &InputManager::Up},
      {"Down", &InputManager::Down},
      {"PunchKey", &InputManager::PunchKey},
      {"KickKey", &InputManager::KickKey},
      {"DefendKey", &InputManager::DefendKey},
      {"JumpKey", &InputManager::JumpKey},
      {"PK_PickupKey", &InputManager::PK_PickupKey},
      {"PK_ThrowKey", &InputManager::PK_ThrowKey},
      {"JoypadPunch", &InputManager::JoypadPunch},
      {"JoypadKick", &InputManager::JoypadKick},
      {"JoypadDefend", &InputManager::JoypadDefend},
      {"JoypadJump", &InputManager::JoypadJump},
      {"JoypadPickUp", &InputManager::JoypadPickUp},
  };
  return fields;
}

/// The valid entries of one key file: only the actions the file names with a known key.
using FileBindings = std::vector<std::pair<std::string, kb::Key>>;

std::map<std::string, FileBindings>& keyFileCache() {
  static std::map<std::string, FileBindings> cache;
  return cache;
}

FileBindings readKeyFile(const std::string& path) {
  std::vector<std::pair<std::string, kb::Key>> defaults;
  const InputManager pristine;
  for (const auto& [name, member] : keyFields()) defaults.emplace_back(name, pristine.*member);
  kb::KeyMap map(std::move(defaults));
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    // A missing file is normal (nothing remapped): say so once, quietly.
    kb::logInfo("input: no key file {}, using the authored keys", path);
    return {};
  }
  std::string text, why;
  if (!kb::readWholeFile(path, kb::kMaxContentFileBytes, text, why)) {
    kb::logWarning("input: cannot read key file {} ({}), using the authored keys", path, why);
    return {};
  }
  if (!map.parse(text, path)) return {};  // KeyMap logged why
  // KeyMap has checked and logged every entry; keep the ones it accepted.
  const auto root = nlohmann::json::parse(text, nullptr, false, true);
  FileBindings out;
  for (const auto& [action, key] : map.bindings()) {
    auto it = root.find(action);
    if (it != root.end() && it->is_string() && kb::keyFromName(it->get<std::string>()) != kb::Key::None)
      out.emplace_back(action, key);
  }
  return out;
}

kb::Vec2 normalizedOrZero(kb::Vec2 v) {
  const float len = glm::length(v);
  return (len > 0.0f && std::isfinite(len)) ? v / len : kb::Vec2(0.0f, 0.0f);
}

bool nonZero(kb::Vec2 v) { return v.x != 0.0f || v.y != 0.0f; }

}  // namespace

void InputManager::describe(kb::TypeBuilder<InputManager>& t) {
  t.field("UseKeyboardInput", &InputManager::UseKeyboardInput)
      .field("UseJoypadInput", &InputManager::UseJoypadInput)
      .field("UseTouchScreenInput", &InputManager::UseTouchScreenInput);
  for (const auto& [name, member] : keyFields()) t.field(name, member);
  t.field("_UIManager", &InputManager::_UIManager)
      .field("dir", &InputManager::dir)
      .field("TouchScreenActive", &InputManager::TouchScreenActive);
  t.op("KeyboardControls", &InputManager::KeyboardControls)
      .op("JoyPadControls", &InputManager::JoyPadControls)
      .op("EnableDisableTouchScrn", &InputManager::EnableDisableTouchScrn);
  // Static operations, for UI bindings.
  t.info().m_ops.push_back({"OnDefendButtonPress", kb::ArgKind::Int,
                            [](kb::Component&, const kb::OpArg& a) { OnDefendButtonPress(a.asInt() != 0); }});
  t.info().m_ops.push_back({"CombatInputEvent", kb::ArgKind::Int, [](kb::Component&, const kb::OpArg& a) {
                              CombatInputEvent(static_cast<INPUTACTION>(a.asInt()));
                            }});
}

// [SECTION] lifecycle

void InputManager::onCreate() {
  world().requireSystem<kb::InputSystem>();
  applyKeyMapFile(keyFilePath());
  applyKeys(FighterKeys::remaps());
}

void InputManager::onEnable() { FighterKeys::changed.subscribe(this, &InputManager::onKeysChanged); }

void InputManager::onDisable() { FighterKeys::changed.unsubscribe(this, &InputManager::onKeysChanged); }

// The player changed a key on the settings screen: every key as it is now in force.
void InputManager::onKeysChanged() { applyKeys(FighterKeys::current().bindings()); }

void InputManager::onFirstFrame() {
  _UIManager.reset();
  for (kb::Component* c : world().findComponents(kb::Behaviour::staticType())) {
    if (dynamic_cast<IScreenManager*>(c) != nullptr) {
      _UIManager = static_cast<kb::Behaviour*>(c);
      break;
    }
  }
  // The touch controls are always on (they work with the mouse). The keyboard and joypad stay on
  // unless the device is a touch screen without a keyboard: a touchscreen laptop has both, and
  // switching its keys off would leave a player who does not touch the screen no controls.
  const kb::Input& in = kb::Input::instance();
  const bool keysToo = !in.hasTouchScreen() || in.hasKeyboard();
  UseTouchScreenInput = true;
  UseKeyboardInput = keysToo;
  UseJoypadInput = keysToo;
  m_mergePasses = keysToo;
  s_merged = m_mergePasses;
}

void InputManager::onFrame() {
  if (m_mergePasses) {
    mergedFrame();
    return;
  }
  if (UseKeyboardInput) KeyboardControls();
  if (UseJoypadInput) JoyPadControls();
  EnableDisableTouchScrn(UseTouchScreenInput);
}

// With every pass on, the design's order would raise up to three movement events a frame (turning and
// air steering run once per event) and let an idle device overwrite the direction and the defend flag
// another one is giving. Here: one movement event, from the first device that steers, else the stick.
void InputManager::mergedFrame() {
  const kb::Vec2 k = UseKeyboardInput ? keyboardDirection() : kb::Vec2(0.0f);
  const kb::Vec2 j = UseJoypadInput ? joypadDirection() : kb::Vec2(0.0f);
  if (nonZero(k)) {
    dir = k;
  } else if (nonZero(j)) {
    dir = j;
  } else if (m_deviceSteered) {
    dir =
        kb::Vec2(0.0f);  // let go of the keys or the stick: stop, once, and leave dir to the on-screen stick
  }
  m_deviceSteered = nonZero(k) || nonZero(j);
  InputEvent(nonZero(k) ? k : normalizedOrZero(dir));

  const kb::Input& in = kb::Input::instance();
  if (UseKeyboardInput) raiseKeyboardActions();
  if (UseJoypadInput) raiseJoypadActions();
  setDefendHeld(kDefendKeyboard, UseKeyboardInput && in.keyHeld(DefendKey));
  setDefendHeld(kDefendJoypad, UseJoypadInput && in.keyHeld(JoypadDefend));
  updateTouchScreen(UseTouchScreenInput);
}

// [SECTION] events and the defend flag

void InputManager::InputEvent(kb::Vec2 dir) { onInputEvent.raise(dir); }

void InputManager::CombatInputEvent(INPUTACTION action) { onCombatInputEvent.raise(action); }

void InputManager::OnDefendButtonPress(bool state) { setDefendHeld(kDefendBinding, state); }

void InputManager::setDefendHeld(DefendSource source, bool held) {
  if (held)
    s_defendHolders = static_cast<std::uint8_t>(s_defendHolders | source);
  else
    s_defendHolders = static_cast<std::uint8_t>(s_defendHolders & ~source);
  defendKeyDown = s_merged ? s_defendHolders != 0 : held;
}

// [SECTION] passes

kb::Vec2 InputManager::keyboardDirection() const {
  const kb::Input& in = kb::Input::instance();
  float x = 0.0f;
  if (in.keyHeld(Left)) x = -1.0f;
  if (in.keyHeld(Right)) x = 1.0f;
  float y = 0.0f;
  if (in.keyHeld(Up)) y = 1.0f;
  if (in.keyHeld(Down)) y = -1.0f;
  return {x, y};
}

kb::Vec2 InputManager::joypadDirection() const {
  const kb::Input& in = kb::Input::instance();
  return {in.axis(kb::kAxisJoypadLeftRight), in.axis(kb::kAxisJoypadUpDown)};
}

void InputManager::raiseKeyboardActions() const {
  const kb::Input& in = kb::Input::instance();
  if (in.keyPressed(PunchKey)) CombatInputEvent(INPUTACTION::PUNCH);
  if (in.keyPressed(KickKey)) CombatInputEvent(INPUTACTION::KICK);
  if (in.keyPressed(JumpKey)) CombatInputEvent(INPUTACTION::JUMP);
  if (in.keyPressed(PK_PickupKey)) CombatInputEvent(INPUTACTION::PK_PICKUP);
  if (in.keyPressed(PK_ThrowKey)) CombatInputEvent(INPUTACTION::PK_THROW);
}

void InputManager::raiseJoypadActions() const {
  const kb::Input& in = kb::Input::instance();
  if (in.keyPressed(JoypadPunch)) CombatInputEvent(INPUTACTION::PUNCH);
  if (in.keyPressed(JoypadKick)) CombatInputEvent(INPUTACTION::KICK);
  if (in.keyHeld(JoypadJump)) CombatInputEvent(INPUTACTION::JUMP);
  // One button lifts and throws, as the lift key does.
  if (in.keyPressed(JoypadPickUp)) {
    CombatInputEvent(INPUTACTION::PK_PICKUP);
    CombatInputEvent(INPUTACTION::PK_THROW);
  }
}

void InputManager::KeyboardControls() {
  const kb::Vec2 k = keyboardDirection();
  dir = k;
  InputEvent(k);
  raiseKeyboardActions();
  setDefendHeld(kDefendKeyboard, kb::Input::instance().keyHeld(DefendKey));
}

void InputManager::JoyPadControls() {
  dir = joypadDirection();
  InputEvent(normalizedOrZero(dir));
  raiseJoypadActions();
  setDefendHeld(kDefendJoypad, kb::Input::instance().keyHeld(JoypadDefend));
}

void InputManager::EnableDisableTouchScrn(bool state) {
  InputEvent(normalizedOrZero(dir));
  updateTouchScreen(state);
}

void InputManager::updateTouchScreen(bool state) {
  IScreenManager* screens = screenManager();
  if (screens == nullptr) return;
  if (state && !TouchScreenActive) {
    screens->ShowMenu(kTouchScreenControls, false);
    TouchScreenActive = true;
  } else if (!state && TouchScreenActive) {
    TouchScreenActive = false;
    screens->CloseMenu(kTouchScreenControls);
  }
}

// [SECTION] engine glue

IScreenManager* InputManager::screenManager() const {
  return dynamic_cast<IScreenManager*>(_UIManager.get());
}

void InputManager::applyKeyMapFile(const std::string& path) {
  if (path.empty()) return;
  auto& cache = keyFileCache();
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.emplace(path, readKeyFile(path)).first;
  applyKeys(it->second);
}

void InputManager::clearStaticState() {
  onInputEvent.clear();
  onCombatInputEvent.clear();
  defendKeyDown = false;
  s_defendHolders = 0;
  s_merged = false;
}

void InputManager::forgetKeyMapFiles() {
  keyFileCache().clear();
  FighterKeys::forgetCache();
}

std::string InputManager::keyFilePath() {
  return !keyMapFile.empty() ? keyMapFile
                             : (kb::Content::defaultRoot() / "input" / "fighter-keys.json").string();
}

std::vector<std::pair<std::string, kb::Key>> InputManager::shippedKeys() {
  InputManager shipped;
  shipped.applyKeyMapFile(keyFilePath());
  std::vector<std::pair<std::string, kb::Key>> out;
  for (const auto& [name, member] : keyFields()) out.emplace_back(name, shipped.*member);
  return out;
}

void InputManager::applyKeys(const std::vector<std::pair<std::string, kb::Key>>& keys) {
  for (const auto& [action, key] : keys)
    for (const auto& [name, member] : keyFields())
      if (action == name) this->*member = key;
}
