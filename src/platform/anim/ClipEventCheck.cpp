/*
 * Matches the clip events of a controller against the operations of the behaviours on the animated
 * object, and logs the ones that find no taker. The set of reported names outlives a call, so it
 * silences repeated lines while the returned count still includes them.
 */
#include "platform/anim/ClipEventCheck.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/content/ContentReader.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"

namespace kb {

namespace {

// Destroyed components are passed over, and a component that is not a Behaviour does not count
// even if its type has the operation.
bool someBehaviourTakes(const SceneObject& o, const std::string& op) {
  for (const auto& c : o.components())
    if (!c->isDestroyed() && dynamic_cast<const Behaviour*>(c.get()) && c->type().findOperation(op))
      return true;
  return false;
}

// An animator alone on its object is being looked at, not played in the game (the clip viewer, a rig
// check): nothing there is meant to take its events.
bool onlyTheAnimator(const SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->isDestroyed() && dynamic_cast<const Behaviour*>(c.get()) &&
        !c->type().isA(Animator::staticType()))
      return false;
  return true;
}

}  // namespace

int ClipEventCheck::check(const AnimatorController& controller, const SceneObject& animated) {
  if (onlyTheAnimator(animated)) return 0;
  int missing = 0;
  std::set<const AnimationClip*> seen;
  for (const StateDef& s : controller.states()) {
    const AnimationClip* clip = s.clip.get();
    // States may share a clip; it is examined once, and the message names the first state that
    // plays it.
    if (!clip || !seen.insert(clip).second) continue;
    for (const ClipEvent& e : clip->events()) {
      if (someBehaviourTakes(animated, e.op)) continue;
      ++missing;
      const std::string file = contentFileName(clip->source());
      // Two events with the same operation in one clip file are counted twice but logged once.
      if (!m_reported.insert(file + "#" + e.op).second) continue;
      // Index 2 gives "/events/2/op"; a negative index leaves the place within the file out.
      const std::string where = e.fileIndex >= 0 ? "/events/" + std::to_string(e.fileIndex) + "/op" : "";
      contentError(file, where,
                   "no behaviour of '" + animated.path() + "' has an operation '" + e.op + "' (state '" +
                       s.name + "' of " + contentFileName(controller.source()) +
                       "); the event calls nothing");
    }
  }
  return missing;
}

}  // namespace kb
