/*
 * Each frame goes one of two ways: while m_listening names a field, listen waits for its new key;
 * otherwise navigate moves the focus over m_grid, a table whose rows may differ in length.
 * Activating the focused element clicks its button, so keyboard and pad take the same route as a
 * tap. Frame numbers saved on opening and on starting to listen keep one press from serving twice.
 * The widgets only mirror the volumes in GLOBAL_VALUE and the bindings in FighterKeys, so refresh
 * and refreshLabels can rebuild the display at any moment.
 */
#include "ui/UISettings.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/core/GameClock.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/AxisSettings.h"
#include "platform/input/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "player/FighterKeys.h"
#include "ui/StickStep.h"

KB_DEFINE_COMPONENT(UISettings, "UISettings")

void UISettings::describe(kb::TypeBuilder<UISettings>& t) {
  t.field("screen", &UISettings::screen)
      .field("sliderVolume_Music", &UISettings::sliderVolume_Music)
      .field("sliderVolume_Voice", &UISettings::sliderVolume_Voice)
      .field("txtStatus", &UISettings::txtStatus)
      .field("keyButtons", &UISettings::keyButtons)
      .field("btnReset", &UISettings::btnReset)
      .field("btnBack", &UISettings::btnBack);
  t.op("Show", &UISettings::Show)
      .op("Hide", &UISettings::Hide)
      .op("sliderVolumeMusic", &UISettings::sliderVolumeMusic)
      .op("sliderVolumeVoice", &UISettings::sliderVolumeVoice)
      .op("btnKey", &UISettings::btnKey)
      .op("btnResetKeys", &UISettings::btnResetKeys);
}

namespace {

constexpr float kVolumeStep = 0.1f;

// Matches either column, so an action's keyboard field and its pad field lead to the same entry.
// The result is null for a name found in neither.
const FighterKeys::Action* actionOf(const std::string& field) {
  for (const FighterKeys::Action& a : FighterKeys::actions())
    if (field == a.keyField || field == a.padField) return &a;
  return nullptr;
}

// Accepts null and skips objects already in the wanted state, so showFocus can pass over the whole
// grid and switch only the markers that change.
void setActive(kb::SceneObject* o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

void UISettings::onFirstFrame() {
  buildFocusGrid();
  refreshLabels();
  if (isOpen()) refresh();
}

void UISettings::onEnable() {
  // Shown by a screen manager that switches this object on, rather than by Show.
  if (!screen.get() && m_started) refresh();
  // The first enable only sets this flag; the refresh for that opening comes from onFirstFrame.
  m_started = true;
}

bool UISettings::isOpen() const {
  const kb::SceneObject* s = screen.get();
  return s ? s->activeInHierarchy() : object().activeInHierarchy();
}

void UISettings::Show() {
  setActive(screen.get(), true);
  refresh();
}

void UISettings::refresh() {
  // onFrame ignores input for the rest of this frame.
  m_shownFrame = world().clock().frameCount();
  // The silent setter is used because this only displays the stored volume; a change made by the
  // player goes through SetValue in navigate.
  if (kb::UiSlider* s = sliderVolume_Music.get()) s->setValueSilently(GLOBAL_VALUE::Volume_Music());
  if (kb::UiSlider* s = sliderVolume_Voice.get()) s->setValueSilently(GLOBAL_VALUE::Volume_Voice());
  // Show can be called before onFirstFrame has built the grid, and showFocus below needs it.
  if (m_grid.empty()) buildFocusGrid();
  stopListening();
  refreshLabels();
  setStatus("Tap a key to change it.");
  m_row = 0;
  m_column = 0;
  showFocus();
}

void UISettings::Hide() {
  stopListening();
  setActive(screen.get(), false);
}

void UISettings::sliderVolumeMusic() {
  if (kb::UiSlider* s = sliderVolume_Music.get()) SoundManager::SetMusicVolume(s->value);
}

void UISettings::sliderVolumeVoice() {
  if (kb::UiSlider* s = sliderVolume_Voice.get()) SoundManager::SetVoiceVolume(s->value);
}

void UISettings::btnKey(const std::string& field) {
  const FighterKeys::Action* action = actionOf(field);
  if (!action) {
    kb::logError("UISettings: [{}] no action has the key field '{}'", object().path(), field);
    return;
  }
  // Choosing a second button while one is still awaited first gives the earlier button its key
  // label back in place of the dots. An unknown field has already returned above, leaving a
  // running wait untouched.
  stopListening();
  m_listening = field;
  m_listenFrame = world().clock().frameCount();
  const bool pad = FighterKeys::isPadField(field);
  if (kb::SceneObject* b = keyButtons.get() ? keyButtons.get()->findChild(field) : nullptr)
    if (kb::UiText* label =
            b->findChild("Label") ? b->findChild("Label")->getComponent<kb::UiText>() : nullptr)
      label->setText("...");
  setStatus(std::string(pad ? "Press a pad button for " : "Press a key for ") + action->label +
            (field == "PauseKey" ? "." : "   (escape cancels)"));
  // The focus follows a tapped button, so the keyboard continues from there.
  for (size_t r = 0; r < m_grid.size(); ++r)
    for (size_t c = 0; c < m_grid[r].size(); ++c)
      if (m_grid[r][c].field == field) {
        m_row = static_cast<int>(r);
        m_column = static_cast<int>(c);
      }
  showFocus();
}

void UISettings::btnResetKeys() {
  // Ending the wait first keeps the next key press from overwriting one of the restored defaults.
  stopListening();
  FighterKeys::resetToDefaults();
  refreshLabels();
  setStatus("Every key is back to its default.");
}

void UISettings::onFrame() {
  // The press that opened the screen (return on the menu's SETTINGS) is not one for the screen.
  if (!isOpen() || world().clock().frameCount() == m_shownFrame) return;
  // While a key is awaited navigate does not run, so an arrow or return can be bound without also
  // moving the focus or clicking a button.
  if (!m_listening.empty()) {
    listen();
    return;
  }
  navigate();
}

void UISettings::listen() {
  if (world().clock().frameCount() <= m_listenFrame) return;  // the press that chose the button
  const kb::Input& in = kb::Input::instance();
  // A copy, because stopListening clears m_listening while the messages below still need the name.
  const std::string field = m_listening;
  // Escape cancels, except for the pause key, which may be bound to it.
  if ((FighterKeys::isPadField(field) || field != "PauseKey") && in.keyPressed(kb::Key::Escape)) {
    stopListening();
    setStatus("Nothing changed.");
    return;
  }
  // The first pressed key that fits the field's column, in enum order from 1, is taken and ends
  // the loop. Keys that do not fit are passed over and the wait goes on.
  for (int i = 1; i < kb::kKeyCount; ++i) {
    const auto k = static_cast<kb::Key>(i);
    if (!in.keyPressed(k) || !FighterKeys::fits(field, k)) continue;
    // Rebinding comes before stopListening, whose label refresh then shows both the new key and
    // the one the swapped action received. A refused key ends the wait as well.
    const FighterKeys::Change change = FighterKeys::rebind(field, k);
    stopListening();
    const FighterKeys::Action* action = actionOf(field);
    const std::string name = action ? action->label : field;
    if (!change.done) {
      setStatus(name + ": " + change.refused + ".");
    } else if (!change.swappedField.empty()) {
      const FighterKeys::Action* other = actionOf(change.swappedField);
      setStatus(name + " is now " + FighterKeys::displayName(k) + ". " +
                (other ? other->label : change.swappedField) + " had it and takes " +
                FighterKeys::displayName(change.swappedTo) + ".");
    } else {
      setStatus(name + " is now " + FighterKeys::displayName(k) + ".");
    }
    return;
  }
}

void UISettings::navigate() {
  if (m_grid.empty()) return;
  const kb::Input& in = kb::Input::instance();
  auto pressed = [&](kb::Key a, kb::Key b) { return in.keyPressed(a) || in.keyPressed(b); };
  if (pressed(kb::Key::Escape, kb::Key::JoystickButton1)) {
    // The back button knows where the menu goes back to; without one the screen just closes.
    if (kb::UiButton* back = btnBack.get())
      back->Click();
    else
      Hide();
    return;
  }
  int row = m_row;
  int column = m_column;
  const int stickY = stickStep(in.axis(kb::kAxisJoypadUpDown), m_stickY);  // the stick's up is +1
  const int stickX = stickStep(in.axis(kb::kAxisJoypadLeftRight), m_stickX);
  // The focus stops at the first and last row instead of wrapping round.
  if (pressed(kb::Key::Up, kb::Key::JoystickButton11) || stickY > 0) row = std::max(0, row - 1);
  if (pressed(kb::Key::Down, kb::Key::JoystickButton12) || stickY < 0)
    row = std::min(int(m_grid.size()) - 1, row + 1);
  const int step = (pressed(kb::Key::Right, kb::Key::JoystickButton14) || stickX > 0)  ? 1
                   : (pressed(kb::Key::Left, kb::Key::JoystickButton13) || stickX < 0) ? -1
                                                                                       : 0;
  // A row change takes precedence over a sideways step in the same frame. The column is cut to the
  // new row's length: going from column 1 of a key row to a slider row, which has one element,
  // lands on column 0.
  if (row != m_row) {
    column = std::min(column, int(m_grid[size_t(row)].size()) - 1);
  } else if (step != 0) {
    kb::SceneObject* o = m_grid[size_t(row)][size_t(column)].object.get();
    // A slider takes the step as a volume change, rounded to a tenth so that stray values fall
    // back onto the scale: 0.34 pushed right makes 0.44, which becomes 0.4. On other elements the
    // step moves the column, held within the row.
    if (kb::UiSlider* s = o ? o->getComponent<kb::UiSlider>() : nullptr)
      s->SetValue(std::round((s->value + step * kVolumeStep) * 10.0f) / 10.0f);
    else
      column = std::clamp(column + step, 0, int(m_grid[size_t(row)].size()) - 1);
  }
  if (row != m_row || column != m_column) {
    m_row = row;
    m_column = column;
    showFocus();
  }
  // This follows the focus move, so an arrow and return pressed in the same frame activate the
  // newly focused element.
  if (pressed(kb::Key::Return, kb::Key::JoystickButton0) || in.keyPressed(kb::Key::KeypadEnter))
    activateFocused();
}

void UISettings::activateFocused() {
  if (m_row < 0 || size_t(m_row) >= m_grid.size() || m_column < 0 ||
      size_t(m_column) >= m_grid[size_t(m_row)].size())
    return;
  kb::SceneObject* o = m_grid[size_t(m_row)][size_t(m_column)].object.get();
  // A focused slider has no button to click, so return leaves it as it is.
  if (kb::UiButton* b = o ? o->getComponent<kb::UiButton>() : nullptr) b->Click();
}

// The order of rows here is the order of navigation: music, voice, one row per action, then reset
// and back together. Missing elements are left out and empty rows are not added, so every row
// holds at least one item; navigate relies on that when it computes the last column. Without a
// music slider, the voice slider becomes row 0.
void UISettings::buildFocusGrid() {
  m_grid.clear();
  auto add = [](std::vector<Item>& row, kb::SceneObject* o, std::string field = {}) {
    if (o) row.push_back({o, std::move(field)});
  };
  for (kb::UiSlider* s : {sliderVolume_Music.get(), sliderVolume_Voice.get()}) {
    std::vector<Item> row;
    add(row, s ? &s->object() : nullptr);
    if (!row.empty()) m_grid.push_back(std::move(row));
  }
  kb::SceneObject* keys = keyButtons.get();
  for (const FighterKeys::Action& a : FighterKeys::actions()) {
    std::vector<Item> row;
    for (const char* field : {a.keyField, a.padField}) {
      // An action may have no field for one of the columns; that is no error, so it is skipped
      // before the missing-button warning.
      if (*field == '\0') continue;
      kb::SceneObject* b = keys ? keys->findChild(field) : nullptr;
      if (!b && keys) kb::logWarning("UISettings: [{}] no key button '{}'", keys->path(), field);
      add(row, b, field);
    }
    if (!row.empty()) m_grid.push_back(std::move(row));
  }
  std::vector<Item> last;
  add(last, btnReset.get() ? &btnReset.get()->object() : nullptr);
  add(last, btnBack.get() ? &btnBack.get()->object() : nullptr);
  if (!last.empty()) m_grid.push_back(std::move(last));
}

// Visits every element, so the old marker goes off without the previous position being remembered.
void UISettings::showFocus() {
  for (size_t r = 0; r < m_grid.size(); ++r)
    for (size_t c = 0; c < m_grid[r].size(); ++c)
      if (kb::SceneObject* o = m_grid[r][c].object.get())
        setActive(o->findChild("Focus"), int(r) == m_row && int(c) == m_column);
}

std::string UISettings::labelOf(const std::string& field) const {
  return FighterKeys::displayName(FighterKeys::key(field));
}

void UISettings::refreshLabels() {
  kb::SceneObject* keys = keyButtons.get();
  if (!keys) return;
  for (const FighterKeys::Action& a : FighterKeys::actions()) {
    for (const char* field : {a.keyField, a.padField}) {
      if (*field == '\0') continue;
      kb::SceneObject* b = keys->findChild(field);
      kb::SceneObject* l = b ? b->findChild("Label") : nullptr;
      if (kb::UiText* t = l ? l->getComponent<kb::UiText>() : nullptr) t->setText(labelOf(field));
    }
  }
}

void UISettings::setStatus(const std::string& text) {
  if (kb::UiText* t = txtStatus.get()) t->setText(text);
}

// The label refresh replaces the dots on the waiting button with its bound key. With no wait under
// way nothing happens, so callers need not check first.
void UISettings::stopListening() {
  if (m_listening.empty()) return;
  m_listening.clear();
  refreshLabels();
}
