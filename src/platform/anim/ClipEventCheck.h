#pragma once
// Clip events name operations only content holds, so the compiler cannot check them. The first time an
// animator binds its controller, every event of every clip it can play is looked up in the descriptions
// of the behaviours of the animated object (the receivers SceneObject::sendMessage would reach); an
// event no behaviour there can take is one content line naming the clip file and the event's path.
// Each clip and name is reported once per world. An object whose only behaviour is the Animator is
// not checked: it is being previewed (clip viewer, tools), not played.

#include <set>
#include <string>

namespace kb {

class AnimatorController;
class SceneObject;

class ClipEventCheck {
 public:
  /// Logs each event of `controller`'s clips that no behaviour of `animated` has an operation for.
  /// Returns how many it found (reported now or before).
  int check(const AnimatorController& controller, const SceneObject& animated);

 private:
  std::set<std::string> m_reported;  // "<clip file>#<op>"
};

}  // namespace kb
