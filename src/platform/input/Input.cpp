/*
 * Merges keyboard, pad, mouse and touch input, scripted commands and replayed frames into one
 * state that the queries read. pollFrame() sets the order: beginFrame() clears the per-frame
 * flags, the queued items are applied as they arrived, and updateAxes() then ramps the key axes
 * from the keys as they now stand. The driving calls change keys through setHolder(), which
 * derives the pressed and released edges from a set of holder bits. capture() copies the result
 * after the poll, and restore() overwrites it, so a restore made before the poll would be partly
 * undone by it.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/InputFrame.h"
#include "platform/input/InputScript.h"

namespace kb {

namespace {

float clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

}  // namespace

Input::Input() : m_axisSettings(AxisSettings::defaults()) {
  m_rampValues.assign(m_axisSettings.axes().size(), 0.0f);
}

Input::~Input() { detachDevices(); }

Input& Input::instance() {
  static Input input;
  return input;
}

// A pad with an open controller keeps its slot, id and handle and loses just its axis values;
// other slots are freed. The axis overrides and ramp values are cleared through setAxisSettings().
// The window size and the attached state stay as they are.
void Input::reset() {
  m_keys = {};
  for (auto& pad : m_pads) {
    if (pad.controller == nullptr) {
      pad = Pad{};
    } else {
      pad.axes = {};
    }
  }
  m_pointers.clear();
  m_fingers.clear();
  m_mouseSeen = false;
  m_sawTouch = false;
  m_touchOverride.reset();
  m_keyboardOverride.reset();
  m_focusLost = m_focusLossPending = false;
  m_keysTaken = false;
  setAxisSettings(AxisSettings::defaults());
  m_queue.clear();
  m_lastError.clear();
  m_warnedNames.clear();
}

// [SECTION] frame

void Input::beginFrame() {
  // Moving the pending flag over makes a focus loss visible for one whole frame, even when it
  // arrived halfway through the previous one.
  m_focusLost = m_focusLossPending;
  m_focusLossPending = false;
  for (auto& k : m_keys) k.pressed = k.released = false;
  // A touch pointer that is not held here went up last frame and has been reported. The mouse
  // stays, since it can hover.
  std::erase_if(m_pointers, [](const Pointer& p) { return !p.isMouse() && !p.held; });
  for (auto& p : m_pointers) {
    p.pressed = p.released = p.moved = false;
    p.delta = Vec2(0.0f, 0.0f);
  }
}

void Input::updateAxes(double frameSeconds) {
  // A negative, zero or non-finite frame time becomes 0, so ramps hold still instead of running
  // backwards or turning into NaN.
  const float dt = std::isfinite(frameSeconds) && frameSeconds > 0 ? static_cast<float>(frameSeconds) : 0.0f;
  const auto& defs = m_axisSettings.axes();
  for (size_t i = 0; i < defs.size(); ++i) {
    const AxisDefinition& d = defs[i];
    if (d.source != AxisSource::Keys) continue;
    const float target = keyTarget(d);
    // m_rampValues runs parallel to the axis definitions, one entry per index, which is why it is
    // resized whenever the settings are replaced.
    float& v = m_rampValues[i];
    if (target != 0.0f) {
      // With snap, reversing direction starts from rest: at -0.5 with target 1 the product is
      // negative, so the value goes to 0 before the step of sensitivity * dt. Without snap it has
      // to travel back through -0.5 first.
      if (d.snap && v * target < 0.0f) v = 0.0f;
      v = d.sensitivity > 0.0f ? moveTowards(v, target, d.sensitivity * dt) : target;
    } else {
      v = d.gravity > 0.0f ? moveTowards(v, 0.0f, d.gravity * dt) : 0.0f;
    }
  }
}

void Input::pollFrame(double frameSeconds) {
  beginFrame();
  // Take the list first: nothing applied may append to the queue being walked.
  std::vector<Queued> queue;
  queue.swap(m_queue);
  for (const Queued& q : queue) {
    if (q.isScript) {
      std::string error;
      if (!applyInputCommand(*this, q.command, &error))
        logWarning("input: scripted command refused: {}", error);
    } else {
      applySdlEvent(q.event.data());
    }
  }
  updateAxes(frameSeconds);
}

// [SECTION] queries

bool Input::keyHeld(Key key) const {
  const auto i = static_cast<size_t>(key);
  return !m_keysTaken && key != Key::None && i < m_keys.size() && m_keys[i].holders != 0 &&
         !m_keys[i].swallowed;
}

bool Input::keyPressed(Key key) const {
  const auto i = static_cast<size_t>(key);
  return !m_keysTaken && key != Key::None && i < m_keys.size() && m_keys[i].pressed && !m_keys[i].swallowed;
}

bool Input::keyReleased(Key key) const {
  const auto i = static_cast<size_t>(key);
  // No swallowed test is needed: setHolder() and releaseAllKeys() leave released false when a
  // swallowed key goes up.
  return !m_keysTaken && key != Key::None && i < m_keys.size() && m_keys[i].released;
}

// [SECTION] taken keys

void Input::takeKeys(bool taken) {
  // Repeating the current state must do nothing; a second takeKeys(false) would otherwise swallow
  // keys the game is already using.
  if (m_keysTaken == taken) return;
  m_keysTaken = taken;
  if (taken) return;
  for (KeyState& k : m_keys) {
    k.pressed = k.released = false;
    k.swallowed = k.holders != 0;
  }
  // Ramped axes restart from rest rather than from a value built up under the overlay.
  std::fill(m_rampValues.begin(), m_rampValues.end(), 0.0f);
}

bool Input::keyPressedUnderTake(Key key) const {
  const auto i = static_cast<size_t>(key);
  return key != Key::None && i < m_keys.size() && m_keys[i].pressed;
}

// The query still runs with Key::None, which reads as false. Remembering the name keeps a query
// made every frame from flooding the log.
Key Input::resolveKey(std::string_view name) const {
  const Key k = keyFromName(name);
  if (k == Key::None && m_warnedNames.find(name) == m_warnedNames.end()) {
    m_warnedNames.emplace(name);
    logWarning("input: unknown key name '{}', reading it as never held", name);
  }
  return k;
}

bool Input::keyHeld(std::string_view name) const { return keyHeld(resolveKey(name)); }
bool Input::keyPressed(std::string_view name) const { return keyPressed(resolveKey(name)); }
bool Input::keyReleased(std::string_view name) const { return keyReleased(resolveKey(name)); }

// Opposite keys held together cancel to 0, so the axis then falls back by its gravity. Going
// through keyHeld() means that taken and swallowed keys give no target either.
float Input::keyTarget(const AxisDefinition& d) const {
  float t = (keyHeld(d.positive) ? 1.0f : 0.0f) - (keyHeld(d.negative) ? 1.0f : 0.0f);
  return d.invert ? -t : t;
}

float Input::evaluate(size_t i) const {
  const AxisDefinition& d = m_axisSettings.axes()[i];
  if (d.source == AxisSource::Keys) {
    const float target = keyTarget(d);
    // The instant half of a half-ramped axis must not wait for updateAxes.
    if (target != 0.0f && d.sensitivity <= 0.0f) return target;
    if (target == 0.0f && d.gravity <= 0.0f) return 0.0f;
    return m_rampValues[i];
  }
  float raw = 0.0f;
  for (const Pad& pad : m_pads) {
    if (!pad.used) continue;
    const float v = pad.axes[static_cast<size_t>(d.gamepadAxis)];
    // The pad pushed furthest wins, so an idle pad cannot pull down one in use.
    if (std::fabs(v) > std::fabs(raw)) raw = v;
  }
  const float magnitude = std::fabs(raw);
  if (magnitude < d.deadZone || magnitude == 0.0f) return 0.0f;
  // Rescales what lies beyond the dead zone so the value grows from 0 at its edge instead of
  // jumping. With a dead zone of 0.2 and scale 1, a raw -0.6 gives 0.4 / 0.8 = 0.5, and copysign
  // makes it -0.5.
  const float stretched = (magnitude - d.deadZone) / (1.0f - d.deadZone);
  const float v = clamp1(std::copysign(stretched * d.scale, raw));
  return d.invert ? -v : v;
}

float Input::axis(std::string_view name) const {
  // Tested before the overrides, so a scripted value reads as 0 too while the keys are taken.
  if (m_keysTaken) return 0.0f;
  for (const auto& [n, v] : m_axisOverrides)
    if (n == name) return v;
  const auto& defs = m_axisSettings.axes();
  bool found = false;
  float best = 0.0f;
  // Several definitions may share a name, such as one for keys and one for a stick. The strongest
  // counts, and on equal magnitudes the earlier one.
  for (size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].name != name) continue;
    found = true;
    const float v = evaluate(i);
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  if (!found && m_warnedNames.find(name) == m_warnedNames.end()) {
    m_warnedNames.emplace(name);
    logWarning("input: unknown axis '{}', reading it as 0", name);
  }
  return best;
}

std::optional<Pointer> Input::pointer(int id) const {
  for (const Pointer& p : m_pointers)
    if (p.id == id) return p;
  return std::nullopt;
}

std::optional<Pointer> Input::primaryPointer() const {
  if (m_keysTaken) return std::nullopt;
  // The list is sorted by id, so the first match is the lowest. A pointer released this frame
  // still counts, which lets the caller see where it went up.
  for (const Pointer& p : m_pointers)
    if (p.held || p.released) return p;
  return pointer(kMousePointerId);
}

bool Input::hasTouchScreen() const {
  if (m_touchOverride) return *m_touchOverride;
  return m_sawTouch || (m_devicesAttached && systemHasTouch());
}

// [SECTION] driving

bool Input::fail(std::string message) {
  m_lastError = std::move(message);
  return false;
}

// Each source owns one bit, and edges are set just when the whole set becomes empty or stops being
// empty. If the keyboard (1) and the pad in slot 0 (2) both hold a key, holders is 3; letting go
// of the keyboard leaves 2, so the key stays held and no release is reported.
void Input::setHolder(Key key, std::uint32_t bit, bool down) {
  KeyState& k = m_keys[static_cast<size_t>(key)];
  const bool before = k.holders != 0;
  k.holders = down ? (k.holders | bit) : (k.holders & ~bit);
  const bool after = k.holders != 0;
  if (!before && after) k.pressed = true;
  if (before && !after) {
    // A key swallowed when the keys were given back ends unseen: its press was never reported.
    k.released = !k.swallowed;
    k.swallowed = false;
  }
}

void Input::loseFocus() {
  releaseAllKeys();
  m_focusLossPending = true;
}

// Clears every holder at once, pads included, so an up event that comes later finds nothing held
// and adds no second release. The mouse pointer goes up along with its button; touch pointers are
// left alone.
void Input::releaseAllKeys() {
  for (int i = 1; i < kKeyCount; ++i) {
    KeyState& k = m_keys[static_cast<size_t>(i)];
    if (k.holders == 0) continue;
    k.holders = 0;
    k.released = !k.swallowed;
    k.swallowed = false;
  }
  for (Pointer& p : m_pointers) {
    if (p.isMouse() && p.held) {
      p.held = false;
      p.released = true;
    }
  }
}

bool Input::keyDown(Key key) {
  if (key == Key::None || static_cast<int>(key) >= kKeyCount) return fail("no such key");
  setHolder(key, kDirectHolder, true);
  return true;
}

bool Input::keyUp(Key key) {
  if (key == Key::None || static_cast<int>(key) >= kKeyCount) return fail("no such key");
  setHolder(key, kDirectHolder, false);
  return true;
}

bool Input::keyDown(std::string_view name) {
  const Key k = keyFromName(name);
  if (k == Key::None) return fail(fmt::format("unknown key name '{}'", name));
  return keyDown(k);
}

bool Input::keyUp(std::string_view name) {
  const Key k = keyFromName(name);
  if (k == Key::None) return fail(fmt::format("unknown key name '{}'", name));
  return keyUp(k);
}

bool Input::setAxis(std::string_view name, float value) {
  if (!m_axisSettings.has(name)) return fail(fmt::format("unknown axis '{}'", name));
  if (!std::isfinite(value)) return fail("axis value is not a finite number");
  for (auto& [n, v] : m_axisOverrides) {
    if (n == name) {
      v = clamp1(value);
      return true;
    }
  }
  m_axisOverrides.emplace_back(std::string(name), clamp1(value));
  return true;
}

bool Input::clearAxis(std::string_view name) {
  if (!m_axisSettings.has(name)) return fail(fmt::format("unknown axis '{}'", name));
  // Clearing an axis that has no override still succeeds, as long as the axis exists.
  std::erase_if(m_axisOverrides, [&](const auto& o) { return o.first == name; });
  return true;
}

// The result points into m_pointers, so inserting or erasing an entry invalidates it.
Pointer* Input::findPointer(int id) {
  for (Pointer& p : m_pointers)
    if (p.id == id) return &p;
  return nullptr;
}

namespace {

void moveTo(Pointer& p, float x, float y) {
  const Vec2 to(x, y);
  if (to != p.position) {
    // Movement adds up over the frame: going from x 0 to 3 and then to 5 leaves a delta of 5,
    // while position holds the last place.
    p.delta += to - p.position;
    p.moved = true;
    p.position = to;
  }
}

}  // namespace

bool Input::pointerDown(int id, float x, float y) {
  if (id < 0) return fail(fmt::format("pointer id {} is negative", id));
  if (!std::isfinite(x) || !std::isfinite(y)) return fail("pointer position is not finite");
  Pointer* p = findPointer(id);
  if (p != nullptr && p->held) return fail(fmt::format("pointer {} is already down", id));
  if (p == nullptr) {
    Pointer fresh;
    fresh.id = id;
    fresh.position = Vec2(x, y);
    // Inserting at the lower bound keeps m_pointers sorted by id, which primaryPointer() relies
    // on. The pointer is taken from the insert result because the vector may have moved its
    // storage.
    auto at = std::lower_bound(m_pointers.begin(), m_pointers.end(), id,
                               [](const Pointer& q, int v) { return q.id < v; });
    p = &*m_pointers.insert(at, fresh);
  } else {
    moveTo(*p, x, y);
  }
  p->held = true;
  p->pressed = true;
  if (id == kMousePointerId) {
    m_mouseSeen = true;
    setHolder(Key::Mouse0, kDirectHolder, true);
  }
  return true;
}

bool Input::pointerMove(int id, float x, float y) {
  if (id < 0) return fail(fmt::format("pointer id {} is negative", id));
  if (!std::isfinite(x) || !std::isfinite(y)) return fail("pointer position is not finite");
  Pointer* p = findPointer(id);
  // The first mouse motion creates the pointer where it is, with no delta, as there is no earlier
  // position to measure from. It goes to the front because its id, 0, is the lowest allowed.
  if (p == nullptr && id == kMousePointerId) {
    Pointer fresh;
    fresh.position = Vec2(x, y);
    m_pointers.insert(m_pointers.begin(), fresh);
    m_mouseSeen = true;
    return true;
  }
  if (p == nullptr || (!p->held && !p->isMouse())) return fail(fmt::format("pointer {} is not down", id));
  moveTo(*p, x, y);
  return true;
}

bool Input::pointerUp(int id, float x, float y) {
  if (id < 0) return fail(fmt::format("pointer id {} is negative", id));
  if (!std::isfinite(x) || !std::isfinite(y)) return fail("pointer position is not finite");
  Pointer* p = findPointer(id);
  if (p == nullptr || !p->held) return fail(fmt::format("pointer {} is not down", id));
  // Moving before the release records the final stretch of the gesture in delta and position.
  moveTo(*p, x, y);
  p->held = false;
  p->released = true;
  if (id == kMousePointerId) setHolder(Key::Mouse0, kDirectHolder, false);
  return true;
}

void Input::fingerDown(std::int64_t device, std::int64_t finger, float nx, float ny) {
  m_sawTouch = true;
  for (const Finger& f : m_fingers)
    if (f.device == device && f.finger == finger) return;  // a repeated down: keep the first
  // Lowest free id; a pointer released this frame still holds its id until the next frame.
  int id = 1;
  while (findPointer(id) != nullptr) ++id;
  m_fingers.push_back(Finger{device, finger, id});
  pointerDown(id, nx * m_windowSize.x, ny * m_windowSize.y);
}

void Input::fingerMove(std::int64_t device, std::int64_t finger, float nx, float ny) {
  for (const Finger& f : m_fingers) {
    if (f.device == device && f.finger == finger) {
      pointerMove(f.pointerId, nx * m_windowSize.x, ny * m_windowSize.y);
      return;
    }
  }
}

void Input::fingerUp(std::int64_t device, std::int64_t finger, float nx, float ny) {
  for (auto it = m_fingers.begin(); it != m_fingers.end(); ++it) {
    if (it->device == device && it->finger == finger) {
      pointerUp(it->pointerId, nx * m_windowSize.x, ny * m_windowSize.y);
      // Drops just the link between finger and pointer; the released pointer remains until
      // beginFrame() removes it. Erasing invalidates the iterator, hence the immediate return.
      m_fingers.erase(it);
      return;
    }
  }
}

// [SECTION] gamepads

int Input::padSlot(int pad, bool create) {
  // The scan does not stop at the first free slot, because the pad may already sit in a later one
  // and would then be entered twice.
  int freeSlot = -1;
  for (int i = 0; i < kMaxPads; ++i) {
    const Pad& p = m_pads[static_cast<size_t>(i)];
    if (p.used && p.id == pad) return i;
    if (!p.used && freeSlot < 0) freeSlot = i;
  }
  if (!create) return -1;
  if (freeSlot < 0) {
    logWarning("input: more than {} gamepads, ignoring gamepad {}", kMaxPads, pad);
    return -1;
  }
  Pad& p = m_pads[static_cast<size_t>(freeSlot)];
  p = Pad{};
  p.used = true;
  p.id = pad;
  return freeSlot;
}

bool Input::gamepadButton(int pad, int button, bool down) {
  const Key key = joystickButton(button);
  if (key == Key::None) return fail(fmt::format("gamepad button {} is outside 0..15", button));
  const int slot = padSlot(pad, true);
  if (slot < 0) return fail("too many gamepads");
  // Slot 0 uses bit 1 and slot 30 uses bit 31, the last one in holders. This is what limits
  // kMaxPads to 31, and it lets two pads hold the same button independently.
  setHolder(key, kDirectHolder << (1 + slot), down);
  return true;
}

bool Input::gamepadAxis(int pad, GamepadAxis axis, float value) {
  if (static_cast<int>(axis) >= kGamepadAxisCount) return fail("no such gamepad axis");
  if (!std::isfinite(value)) return fail("gamepad axis value is not finite");
  const int slot = padSlot(pad, true);
  if (slot < 0) return fail("too many gamepads");
  m_pads[static_cast<size_t>(slot)].axes[static_cast<size_t>(axis)] = clamp1(value);
  return true;
}

void Input::gamepadRemoved(int pad) {
  // Looked up without creating, so removing an unknown pad does not use up a slot.
  const int slot = padSlot(pad, false);
  if (slot < 0) return;
  const std::uint32_t bit = kDirectHolder << (1 + slot);
  // The bits must be cleared before the slot is given to another pad, or its buttons would stay
  // held with nobody to release them.
  for (int b = 0; b < kJoystickButtonCount; ++b) setHolder(joystickButton(b), bit, false);
  m_pads[static_cast<size_t>(slot)] = Pad{};
}

// [SECTION] settings

void Input::setAxisSettings(AxisSettings settings) {
  m_axisSettings = std::move(settings);
  // Old ramp values belong to the old definitions by index, so they cannot be carried over.
  m_rampValues.assign(m_axisSettings.axes().size(), 0.0f);
  m_axisOverrides.clear();
}

void Input::setWindowSize(int width, int height) {
  m_windowSize = Vec2(static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0)));
}

void Input::queueCommand(InputCommand command) {
  if (command.kind == InputCommand::Kind::Nothing) return;
  Queued q;
  q.isScript = true;
  q.command = std::move(command);
  m_queue.push_back(std::move(q));
}

// [SECTION] replays

void Input::capture(InputFrame& out) const {
  out.held.clear();
  out.pressed.clear();
  out.released.clear();
  for (std::size_t i = 1; i < m_keys.size(); ++i) {
    const auto key = static_cast<std::uint16_t>(i);
    if (m_keys[i].holders != 0) out.held.push_back(key);
    if (m_keys[i].pressed) out.pressed.push_back(key);
    if (m_keys[i].released) out.released.push_back(key);
  }
  out.ramps = m_rampValues;
  out.padAxes = {};
  for (const Pad& pad : m_pads) {
    if (!pad.used) continue;
    // Folds all pads into one set by keeping the strongest value per axis, the same choice
    // evaluate() makes, so a single slot is enough to replay them.
    for (std::size_t a = 0; a < pad.axes.size(); ++a)
      if (std::fabs(pad.axes[a]) > std::fabs(out.padAxes[a])) out.padAxes[a] = pad.axes[a];
  }
  out.axisOverrides = m_axisOverrides;
  out.pointers = m_pointers;
  out.mouseSeen = m_mouseSeen;
  out.touchScreen = hasTouchScreen();
  out.keyboard = hasKeyboard();
  out.focusLost = m_focusLost;
  out.windowSize = m_windowSize;
}

void Input::restore(const InputFrame& frame) {
  for (KeyState& k : m_keys) k = KeyState{};
  const auto mark = [this](const std::vector<std::uint16_t>& keys, auto apply) {
    for (std::uint16_t i : keys)
      if (i > 0 && i < m_keys.size()) apply(m_keys[i]);
  };
  mark(frame.held, [](KeyState& k) { k.holders = kDirectHolder; });
  mark(frame.pressed, [](KeyState& k) { k.pressed = true; });
  mark(frame.released, [](KeyState& k) { k.released = true; });
  // A ramp list of another length came from other axis settings: the ramps then start from rest.
  if (frame.ramps.size() == m_rampValues.size()) {
    m_rampValues = frame.ramps;
  } else {
    std::fill(m_rampValues.begin(), m_rampValues.end(), 0.0f);
  }
  // The recorded sticks stand in the first slot; a pad plugged in now keeps its slot but reads nothing.
  for (Pad& pad : m_pads) pad.axes = {};
  Pad& first = m_pads[0];
  // evaluate() skips unused slots, so an empty first slot is marked used, with id -1, to make the
  // recorded sticks count.
  if (!first.used) {
    first.used = true;
    first.id = -1;
  }
  first.axes = frame.padAxes;
  m_axisOverrides = frame.axisOverrides;
  m_pointers = frame.pointers;
  // The live fingers refer to pointers that were just replaced. Without their entries, later moves
  // and lifts of those fingers are ignored instead of steering recorded pointers.
  m_fingers.clear();
  m_mouseSeen = frame.mouseSeen;
  // The recorded answers become overrides, which stay in force after this frame until reset() or
  // the matching setter changes them.
  m_touchOverride = frame.touchScreen;
  m_keyboardOverride = frame.keyboard;
  m_focusLost = frame.focusLost;
  m_focusLossPending = false;
  m_windowSize = frame.windowSize;
}

}  // namespace kb
