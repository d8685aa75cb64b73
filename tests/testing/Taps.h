#pragma once
// Taps for scenario tests: a finger (or the mouse) pressed and released on a UI object, through the
// input module's scripted pointers, so the tap takes the path a player's does (hit test, topmost
// graphic, pointer events, button bindings).

#include <gtest/gtest.h>

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace kb::test {

/// True when `o` is `ancestor` or lies under it.
inline bool isUnder(const SceneObject* o, const SceneObject* ancestor) {
  for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (&t->object() == ancestor) return true;
  return false;
}

/// Queues a press and a release of pointer `id` at the centre of `target` for the next frame. Fails
/// the test (and queues nothing) when the target is hidden, has no laid-out rectangle, or something
/// else lies on top of its centre — the tap a player makes there would not reach it.
inline ::testing::AssertionResult queueTap(World& world, SceneObject* target, int id = 1) {
  if (!target) return ::testing::AssertionFailure() << "nothing to tap";
  const auto* rect = target->getComponent<UiRect>();
  if (!target->activeInHierarchy() || !rect || rect->screenRect().empty())
    return ::testing::AssertionFailure() << "'" << target->name() << "' is not on screen";
  const Vec2 at = rect->screenRect().center();
  UiGraphic* hit = world.requireSystem<UiSystem>().hitTest(at);
  if (!hit || !isUnder(&hit->object(), target))
    return ::testing::AssertionFailure() << "a tap at the centre of '" << target->name() << "' reaches '"
                                         << (hit ? hit->object().name() : std::string("nothing")) << "'";
  const std::string where = std::to_string(id) + " " + std::to_string(at.x) + " " + std::to_string(at.y);
  std::string error;
  if (!queueScriptCommand("pointer down " + where, &error) ||
      !queueScriptCommand("pointer up " + where, &error))
    return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

/// The object at `path` from a root object of the scene ("Menu/Title/Buttons/Play"); nullptr when none.
inline SceneObject* findPath(World& world, const std::string& path) {
  const auto slash = path.find('/');
  SceneObject* o = world.findObject(path.substr(0, slash));
  if (!o || slash == std::string::npos) return o;
  return o->findChild(path.substr(slash + 1));
}

}  // namespace kb::test
