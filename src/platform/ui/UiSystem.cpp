/*
 * Lays out the canvases, draws them and routes pointers to handlers. Layout flattens the hierarchy
 * into one list in drawing order; drawing walks it forwards and hit testing backwards, so the
 * topmost graphic wins. beforeFrame refreshes the layout before it feeds real and then injected
 * pointers through process, and buildDrawList lays out again. A track per pointer id remembers
 * position, hover and press target between frames. Handlers may change the world or the tracks, so
 * tracks are looked up again after they run.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFontLibrary.h"
#include "platform/ui/UiGlPass.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiLayoutGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSpriteAtlas.h"

namespace kb {

UiSystem::UiSystem(World& world) : m_world(world), m_self(std::make_shared<UiSystem*>(this)) {
  installOverlay();
}
UiSystem::~UiSystem() = default;

// Called by the constructor and again before each frame, so a RenderSystem added after this system
// still gets the overlay. The flag is set only once one is found.
void UiSystem::installOverlay() {
  if (m_overlayInstalled) return;
  auto* rs = m_world.system<RenderSystem>();
  if (!rs) return;
  m_overlayInstalled = true;
  struct Pass {
    std::unique_ptr<UiGlPass> gl;
    const Window* target = nullptr;
  };
  auto pass = std::make_shared<Pass>();
  // The overlay holds just a weak handle: once this system is gone the lock fails and the call
  // returns without touching it.
  std::weak_ptr<UiSystem*> self = m_self;
  rs->setOverlay([self, pass](Window& target) {
    auto alive = self.lock();
    if (!alive) return;
    UiSystem& ui = **alive;
    // A drawer takes over the drawing, so the overlay steps aside rather than draw the UI twice.
    if (ui.m_drawer) return;
    // A new target is a new GL context (the offscreen one of a headless screenshot).
    if (pass->target != &target) {
      pass->gl = std::make_unique<UiGlPass>();
      pass->target = &target;
    }
    // Without an explicit screen size, layout borrows the target's for this one draw. The old
    // value is put back, as a size left behind would stop screenSize() from following the window.
    const Vec2 keep = ui.m_screenSize;
    if (!(keep.x > 0.0f && keep.y > 0.0f)) ui.m_screenSize = target.size();
    const UiDrawList& list = ui.buildDrawList();
    ui.m_screenSize = keep;
    pass->gl->draw(list, target.drawableSize());
  });
}

// The first usable size wins: the explicit one, the render window's, the input module's (not when
// headless), then the configured one. A size with a zero or negative side counts as absent.
Vec2 UiSystem::screenSize() const {
  if (m_screenSize.x > 0.0f && m_screenSize.y > 0.0f) return m_screenSize;
  if (auto* rs = m_world.system<RenderSystem>(); rs && rs->window()) {
    const Vec2 w = rs->window()->size();
    if (w.x > 0.0f && w.y > 0.0f) return w;
  }
  if (!m_world.config().headless) {
    const Vec2 w = Input::instance().windowSize();
    if (w.x > 0.0f && w.y > 0.0f) return w;
  }
  // Headless: the size a headless screenshot is drawn at, so a scripted pointer lands where the
  // screenshot shows a control.
  const WindowSettings& s = RenderSystem::windowSettings();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

UiSpriteAtlas& UiSystem::sprites() {
  if (!m_sprites) m_sprites = std::make_unique<UiSpriteAtlas>();
  return *m_sprites;
}

UiFontLibrary& UiSystem::fonts() {
  if (!m_fonts) m_fonts = std::make_unique<UiFontLibrary>();
  return *m_fonts;
}

// [SECTION] Layout

void UiSystem::updateLayout() {
  // Clearing ends the life of each Element pointer from elementAt and each clip index, so neither
  // may be kept across a layout.
  m_elements.clear();
  m_clips.clear();
  std::vector<Canvas*>& canvases = m_canvases;  // reused: no allocation a frame
  canvases.clear();
  m_world.forEachComponent<Canvas>([&](Canvas& c) {
    if (!c.isActiveAndEnabled()) return;
    // A canvas inside another canvas is laid out as part of the outer one.
    const Transform* p = c.transform().parent();
    while (p && !p->object().getComponent<Canvas>()) p = p->parent();
    if (!p) canvases.push_back(&c);
  });
  // By sort order, ties in creation order: an insertion sort (a handful of canvases) is stable without the
  // buffer std::stable_sort allocates.
  for (std::size_t i = 1; i < canvases.size(); ++i)
    for (std::size_t j = i; j > 0 && canvases[j]->sortOrder < canvases[j - 1]->sortOrder; --j)
      std::swap(canvases[j], canvases[j - 1]);
  const Vec2 screen = screenSize();
  for (Canvas* c : canvases) {
    const float scale = c->scaleFor(screen);
    // A root canvas starts with no clip (-1), and isRoot makes it use the canvas's own box instead
    // of its anchors.
    layoutObject(c->object(), c->rectFor(screen), -1, *c, scale, screen.y, true);
  }
}

// Visits an object before its children, so children come later in the list and are drawn on top.
// Boxes stay in canvas units with y up, while the scaled screen box is kept for hit tests and
// clips.
void UiSystem::layoutObject(SceneObject& object, const UiBox& parent, int clip, const Canvas& canvas,
                            float scale, float screenHeight, bool isRoot) {
  UiRect* rect = object.getComponent<UiRect>();
  UiBox box = parent;
  if (rect && !isRoot) {
    const Vec3 s = object.transform().localScale();
    box = UiRect::place(parent, rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition,
                        rect->size, Vec2(s.x, s.y));
  }
  if (rect) rect->setLayout(box, scale, screenHeight);
  // Flips y, so the box's top becomes the smaller screen y. With scale 2 and height 1080, a box
  // from y = 100 to 150 becomes 780 to 880.
  const UiBox screen{{box.min.x * scale, screenHeight - box.max.y * scale},
                     {box.max.x * scale, screenHeight - box.min.y * scale}};

  for (const auto& comp : object.components()) {
    auto* g = dynamic_cast<UiGraphic*>(comp.get());
    if (g && g->isActiveAndEnabled())
      m_elements.push_back({Ref<UiGraphic>(g), box, screen, clip, scale, &canvas});
  }

  const auto& children = object.transform().children();
  if (UiLayoutGroup* group = object.getComponent<UiLayoutGroup>()) {
    // One scratch list serves all levels. The group has to finish with it before the recursion
    // below, where a nested group clears it, and it has to run before the children are placed.
    m_placed.clear();
    for (Transform* t : children)
      if (t->object().activeSelf())
        if (UiRect* r = t->object().getComponent<UiRect>()) m_placed.push_back(r);
    group->arrange(box, m_placed);
  }
  int childClip = clip;
  if (rect && rect->clipChildren) {
    // Intersecting with the enclosing clip makes one index enough for nested clips. The clip
    // applies to children only, as this object's own graphics were added above with the outer one.
    const UiBox c = clip >= 0 ? screen.intersect(m_clips[static_cast<std::size_t>(clip)]) : screen;
    m_clips.push_back(c);
    childClip = static_cast<int>(m_clips.size() - 1);
  }
  // A layout pass runs no game code, so the hierarchy holds still while it walks it.
  for (Transform* t : children)
    if (t->object().activeInHierarchy() && !t->object().isDestroyed())
      layoutObject(t->object(), box, childClip, canvas, scale, screenHeight, false);
}

const UiDrawList& UiSystem::buildDrawList() {
  // Lays out anew because game code may have moved or removed things since beforeFrame.
  updateLayout();
  m_drawList.clear();
  m_drawList.screenSize = screenSize();
  m_drawList.clips = m_clips;
  m_drawList.textures.push_back(&sprites().texture());
  UiDrawContext ctx(m_drawList, sprites(), fonts());
  ctx.screenHeight = m_drawList.screenSize.y;
  for (const Element& e : m_elements) {
    UiGraphic* g = e.graphic.get();
    // Checked again here, as an element may have been destroyed or disabled after the layout
    // listed it.
    if (!g || !g->isActiveAndEnabled()) continue;
    ctx.clip = e.clip;
    ctx.scale = e.scale;
    ctx.source = g;
    g->draw(ctx, e.rect);
  }
  return m_drawList;
}

void UiSystem::render(World&) {
  // Headless runs install no drawer: building a list nobody draws would only cost time.
  if (m_drawer) m_drawer(buildDrawList());
}

// [SECTION] Hit testing

const UiSystem::Element* UiSystem::elementAt(Vec2 p) const {
  // Backwards, because later elements are drawn over earlier ones. Graphics that aren't raycast
  // targets let the pointer through to what lies beneath.
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    UiGraphic* g = it->graphic.get();
    if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
    if (!it->screen.contains(p)) continue;
    // The screen box ignores clipping, so without this test a scrolled-out part could still be
    // hit.
    if (it->clip >= 0 && !m_clips[static_cast<std::size_t>(it->clip)].contains(p)) continue;
    return &*it;
  }
  return nullptr;
}

UiGraphic* UiSystem::hitTest(Vec2 screen) const {
  const Element* e = elementAt(screen);
  return e ? e->graphic.get() : nullptr;
}

namespace {
bool hasHandler(const SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->isDestroyed() && dynamic_cast<PointerHandler*>(c.get())) return true;
  return false;
}
}  // namespace

// Climbs from the graphic to the nearest object with a handler, so a label inside a button presses
// the button. The canvas's own object is still asked before the climb stops.
SceneObject* UiSystem::handlerFor(UiGraphic* hit) {
  if (!hit) return nullptr;
  for (Transform* t = &hit->transform(); t; t = t->parent()) {
    if (hasHandler(t->object())) return &t->object();
    // Pointer events never leave the canvas the graphic is drawn by.
    if (t->object().getComponent<Canvas>()) break;
  }
  return nullptr;
}

bool UiSystem::pointerOverUi(int id) const {
  for (const Track& t : m_tracks)
    if (t.id == id) return t.overUi;
  return false;
}

// Tells where the press began, so it stays true while the pointer is dragged off the UI, until
// release.
bool UiSystem::pointerPressedOnUi(int id) const {
  for (const Track& t : m_tracks)
    if (t.id == id) return t.down && t.pressedOnUi;
  return false;
}

// [SECTION] Pointer events

void UiSystem::injectPointer(int id, float x, float y, bool down) {
  if (id < 0 || !std::isfinite(x) || !std::isfinite(y)) return;
  m_injected.push_back({id, {x, y}, down});
}

void UiSystem::beforeFrame(World& world) {
  installOverlay();
  // Positions must be current before any pointer is tested against them.
  updateLayout();
  // 1 reads input in any case, -1 only when the world has an InputSystem; other values leave it
  // off.
  if (m_readInput == 1 || (m_readInput == -1 && world.system<InputSystem>())) readInput();
  // Handlers may inject more; those wait for the next frame.
  std::vector<Injected> queued;
  queued.swap(m_injected);
  for (const Injected& in : queued) process(in.id, in.position, in.down, false);
}

void UiSystem::readInput() {
  const auto& pointers = Input::instance().pointers();
  for (const Pointer& p : pointers) {
    // Requires fromInput, so an injected pointer that shares the id doesn't count as a held one.
    auto it = std::find_if(m_tracks.begin(), m_tracks.end(),
                           [&](const Track& t) { return t.id == p.id && t.fromInput; });
    const bool wasDown = it != m_tracks.end() && it->down;
    if (p.pressed) {
      // A release missed between frames, then the new press.
      if (wasDown) process(p.id, p.position, false, true);
      process(p.id, p.position, true, true);
      // Pressed and let go within one frame: the release is sent at once, so a quick tap still
      // clicks.
      if (!p.held) process(p.id, p.position, false, true);
    } else if (wasDown || p.held || p.isMouse()) {
      // The mouse is processed even when idle, because hover can change as the UI moves beneath
      // it.
      process(p.id, p.position, p.held, true);
    }
  }
  // Pointers the input module no longer has: release them and forget them.
  std::vector<int> gone;
  // Ids are collected first, since process runs handlers and may change the track list during a
  // walk.
  for (const Track& t : m_tracks)
    if (t.fromInput &&
        std::none_of(pointers.begin(), pointers.end(), [&](const Pointer& p) { return p.id == t.id; }))
      gone.push_back(t.id);
  for (int id : gone) {
    auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const Track& t) { return t.id == id; });
    if (it == m_tracks.end()) continue;
    if (it->down) process(id, it->position, false, true);
    it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const Track& t) { return t.id == id; });
    if (it != m_tracks.end()) m_tracks.erase(it);
  }
}

// The reference lasts only until the list grows or shrinks. A new track starts at the given
// position, which makes its first delta zero.
UiSystem::Track& UiSystem::track(int id, Vec2 position, bool fromInput) {
  for (Track& t : m_tracks)
    if (t.id == id) return t;
  Track t;
  t.id = id;
  t.fromInput = fromInput;
  t.position = position;
  t.pressPosition = position;
  m_tracks.push_back(t);
  return m_tracks.back();
}

void UiSystem::deliver(SceneObject* target, void (PointerHandler::*fn)(const PointerEvent&),
                       const PointerEvent& e) {
  if (!target || target->isDestroyed() || !target->activeInHierarchy()) return;
  // Gathered first: a handler may add, remove or destroy components.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : target->components())
    if (!c->isDestroyed() && dynamic_cast<PointerHandler*>(c.get())) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    Component* c = r.get();
    // An earlier receiver may have destroyed this one, and its Ref is then empty.
    if (!c) continue;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && !b->isActiveAndEnabled()) continue;
    (dynamic_cast<PointerHandler*>(c)->*fn)(e);
  }
}

void UiSystem::setHover(Track& t, SceneObject* handler, const PointerEvent& e) {
  SceneObject* old = t.hover.get();
  if (old == handler) return;
  // Stored before any handler runs, so a nested call already sees the new hover and doesn't repeat
  // the events.
  t.hover = Ref<SceneObject>(handler);
  // `t` may be invalid once handlers ran: nothing of it is touched after.
  deliver(old, &PointerHandler::onPointerExit, e);
  deliver(handler, &PointerHandler::onPointerEnter, e);
}

// Compares the new state with the track's to pick press, drag, release or hover. Drag and up go to
// the object pressed, wherever the pointer is now, while enter and exit follow what lies beneath
// it.
void UiSystem::process(int id, Vec2 position, bool down, bool fromInput) {
  Track* t = &track(id, position, fromInput);
  const Element* hit = elementAt(position);
  UiGraphic* graphic = hit ? hit->graphic.get() : nullptr;
  SceneObject* handler = handlerFor(graphic);

  PointerEvent e;
  e.pointerId = id;
  e.position = position;
  // Taken before the track's position is overwritten below; the other way round it would always be
  // zero.
  e.delta = position - t->position;
  e.hit = graphic ? Ref<SceneObject>(&graphic->object()) : Ref<SceneObject>();
  t->position = position;
  t->overUi = graphic != nullptr;

  // Handlers run user code; refetch the track by id after each call.
  auto again = [&]() -> Track* {
    for (Track& tr : m_tracks)
      if (tr.id == id) return &tr;
    return nullptr;
  };

  if (down && !t->down) {
    // The press is recorded in full before any handler runs, so a handler that asks
    // pointerPressedOnUi gets the right answer.
    t->down = true;
    t->pressPosition = position;
    t->pressTarget = Ref<SceneObject>(handler);
    t->pressCamera = hit ? hit->canvas->camera : Ref<SceneObject>();
    t->pressedOnUi = graphic != nullptr;
    e.pressPosition = position;
    e.pressCamera = t->pressCamera;
    e.delta = Vec2(0.0f);
    setHover(*t, handler, e);
    // Reads the target from the track again, as an enter or exit handler may have destroyed it.
    if ((t = again())) deliver(t->pressTarget.get(), &PointerHandler::onPointerDown, e);
    return;
  }

  e.pressPosition = t->down ? t->pressPosition : position;
  e.pressCamera = t->down ? t->pressCamera : Ref<SceneObject>();
  if (down) {
    setHover(*t, handler, e);
    if ((t = again()) && e.delta != Vec2(0.0f))
      deliver(t->pressTarget.get(), &PointerHandler::onPointerDrag, e);
    return;
  }
  if (t->down) {
    SceneObject* pressed = t->pressTarget.get();
    // A move that arrives together with the release is sent as a last drag, so a slider ends where
    // the finger lifted.
    if (e.delta != Vec2(0.0f)) deliver(pressed, &PointerHandler::onPointerDrag, e);
    if (!(t = again())) return;
    setHover(*t, handler, e);
    deliver(pressed, &PointerHandler::onPointerUp, e);
    // A click needs the release over the same handler that took the press; sliding off first
    // cancels it.
    if (pressed && pressed == handler && !pressed->isDestroyed())
      deliver(pressed, &PointerHandler::onPointerClick, e);
    if (!(t = again())) return;
    // Cleared only after the up and click handlers, which therefore still see the pointer as
    // pressed.
    t->down = false;
    t->pressedOnUi = false;
    t->pressTarget.reset();
    t->pressCamera.reset();
    if (id != kMousePointerId) {
      // A finger that lifts leaves whatever it was over.
      setHover(*t, nullptr, e);
      if ((t = again())) t->overUi = false;
      // An injected pointer ends with its release. Those from input are dropped in readInput once
      // the module no longer lists them.
      if (!fromInput) std::erase_if(m_tracks, [&](const Track& tr) { return tr.id == id; });
    }
    return;
  }
  // A pointer hovering (the mouse, or a finger state that is not held).
  if (id != kMousePointerId) {
    t->overUi = false;
    if (!fromInput) std::erase_if(m_tracks, [&](const Track& tr) { return tr.id == id; });
    return;
  }
  setHover(*t, handler, e);
}

}  // namespace kb
