/*
 * Builds the scene the UI tests share and the helpers that fill it. The constructor makes the
 * canvas first because rect() hangs an object on it when no parent is given, and image() goes
 * through rect() so both are placed alike.
 */
#include "UiFixture.h"

#include <algorithm>

#include "platform/core/Reflect.h"

namespace kb::test {

KB_DEFINE_COMPONENT(PointerLog, "PointerLog")
void PointerLog::describe(TypeBuilder<PointerLog>&) {}
int PointerLog::count(const std::string& what) const {
  // The space is part of the match: "down" counts "down 0" and "down 12", but not an event whose
  // word only begins with "down".
  return static_cast<int>(std::count_if(events.begin(), events.end(),
                                        [&](const std::string& e) { return e.rfind(what + " ", 0) == 0; }));
}

KB_DEFINE_COMPONENT(BindingTarget, "BindingTarget")
void BindingTarget::describe(TypeBuilder<BindingTarget>& t) {
  t.field("hits", &BindingTarget::hits);
  t.op("Hit", &BindingTarget::Hit);
  t.op("SetVolume", &BindingTarget::SetVolume);
  t.op("Say", &BindingTarget::Say);
}

UiFixture::UiFixture() {
  m_canvas = spawn("Canvas").addComponent<Canvas>();
  m_ui = w().system<UiSystem>();
  m_ui->setScreenSize({1920, 1080});
}

UiRect& UiFixture::rect(std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size,
                        SceneObject* parent) {
  SceneObject& o = spawn(std::move(name), parent ? &parent->transform() : &m_canvas->transform());
  auto* r = o.addComponent<UiRect>();
  r->pin(anchor, pivot, position, size);
  return *r;
}

UiImage& UiFixture::image(std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size,
                          SceneObject* parent) {
  UiRect& r = rect(std::move(name), anchor, pivot, position, size, parent);
  return *r.object().addComponent<UiImage>();
}

}  // namespace kb::test
