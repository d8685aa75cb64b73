/*
 * Builds the scene, files and event receivers that the animation tests run on. rig() spawns a
 * Model with its child parts, adds a probe and an Animator, then writes the controller text and
 * sets it. write() expands {DIR}, so a controller can point at clips in the same scratch folder,
 * which the fixture creates and removes. Animation events reach the probe through its described
 * operations, and these append to `calls` in arrival order for count() and frames() to filter.
 */
#include "AnimTestSupport.h"

#include <unistd.h>

#include <fstream>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb::test {

KB_DEFINE_COMPONENT(EventProbe, "EventProbe")
void EventProbe::describe(TypeBuilder<EventProbe>& t) {
  t.op("Check4Hit", &EventProbe::Check4Hit);
  t.op("Ready", &EventProbe::Ready);
  t.op("PlaySFX", &EventProbe::PlaySFX);
  t.op("AddForce", &EventProbe::AddForce);
}

void EventProbe::Check4Hit() {
  calls.push_back({"Check4Hit", world().clock().frameCount(), {}, 0.0f});
  // Comes after the call is recorded, because it destroys the object this probe belongs to; no
  // member may be touched afterwards.
  if (destroyOnHit) world().destroyNow(object());
}
void EventProbe::Ready() {
  // Static, so the total outlives a destroyed probe. The fixture does not reset it; a test that
  // reads it must zero it first.
  ++readyTotal;
  calls.push_back({"Ready", world().clock().frameCount(), {}, 0.0f});
}
void EventProbe::PlaySFX(const std::string& name) {
  calls.push_back({"PlaySFX", world().clock().frameCount(), name, 0.0f});
}
void EventProbe::AddForce(float force) {
  calls.push_back({"AddForce", world().clock().frameCount(), {}, force});
}

int EventProbe::count(const std::string& op) const {
  int n = 0;
  for (const auto& c : calls) n += c.op == op;
  return n;
}

// Keeps duplicates: two events in one frame give that frame number twice.
std::vector<std::int64_t> EventProbe::frames(const std::string& op) const {
  std::vector<std::int64_t> out;
  for (const auto& c : calls)
    if (c.op == op) out.push_back(c.frame);
  return out;
}

KB_DEFINE_COMPONENT(Fader, "Fader")
void Fader::describe(TypeBuilder<Fader>& t) {
  t.field("alpha", &Fader::alpha);
  t.field("anchoredPosition", &Fader::anchoredPosition);
  t.field("label", &Fader::label);
}

AnimFixture::AnimFixture() {
  static int counter = 0;
  // The process id separates test processes running side by side, and the counter separates
  // fixtures within one process.
  dir = std::filesystem::temp_directory_path() /
        ("kb_anim_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  std::filesystem::create_directories(dir);
}

AnimFixture::~AnimFixture() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string AnimFixture::expand(std::string text) const {
  const std::string key = "{DIR}";
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
    text.replace(at, key.size(), dir.string());
  return text;
}

std::string AnimFixture::write(const std::string& name, const std::string& text) {
  auto p = dir / name;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // path is returned.
  std::ofstream(p) << expand(text);
  return p.string();
}

Animator& AnimFixture::rig(const std::string& controllerText, const std::vector<std::string>& parts) {
  animated = &spawn("Model");
  for (const std::string& path : parts) {
    Transform* parent = &animated->transform();
    std::string rest = path;
    // Walks down to the parent of the last segment. For "Body/Arm" it finds Body and spawns Arm
    // under it, so Body must come earlier in `parts`.
    for (std::size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
      parent = parent->find(rest.substr(0, slash));
      rest = rest.substr(slash + 1);
    }
    spawn(rest, parent);
  }
  probe = animated->addComponent<EventProbe>();
  auto* a = animated->addComponent<Animator>();
  // Set last, once the parts and the probe exist for tracks and events to find. A component added
  // after this needs rebind().
  a->setController(write("controller.json", controllerText));
  return *a;
}

}  // namespace kb::test
