#pragma once
// Animation controllers: named parameters, states playing clips, and transitions between them.
//
// File format (content/anim/controllers/NAME.json; comments allowed):
//   {
//     "parameters": [ { "name": "JumpUp", "type": "trigger" },
//                     { "name": "isGrounded", "type": "bool", "default": true },
//                     { "name": "MovementSpeed", "type": "float" }, { "name": "Combo", "type": "int" } ],
//     "default": "Idle",                       // optional; the first state otherwise
//     "states": [ { "name": "Idle", "clip": "anim/clips/Idle.json" },
//                 { "name": "Punch1", "clip": "anim/clips/Punch1.json", "speed": 1.2, "loop": false,
//                   "notifyOnExit": true } ],
//     "transitions": [
//       { "from": "Idle", "to": "Walk", "conditions": [ { "param": "MovementSpeed", "greater": 0.1 } ],
//         "duration": 0.1 },
//       { "from": "any", "to": "Hit1", "conditions": [ { "param": "Hit1" } ], "duration": 0.05 },
//       { "from": "Punch1", "to": "Idle", "exitTime": 1.0, "duration": 0.15 } ]
//   }
// Conditions: { "param": P } for a trigger (set), { "param": P, "equals": true|false } for a bool,
// "greater" / "less" / "equals" / "notEquals" with a number for floats and ints. All must hold.
// "exitTime" is in normalized time of the source state (1 = its clip's end); a transition needs
// conditions, an exit time, or both. "duration" is the cross-fade in game seconds (default 0),
// "offset" the destination's start in normalized time. Transitions from "any" are tested first and, by
// default, may restart the current state ("toSelf": false forbids it). A state's "loop" defaults to its
// clip's; "notifyOnExit" marks the state for the Animator's stateLeft event.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class AnimationClip;
class AnimationLibrary;

enum class ParamType { Trigger, Bool, Float, Int };

struct ParamDef {
  std::string name;
  ParamType type = ParamType::Float;
  float defaultValue = 0.0f;  ///< bools and triggers: 0 or 1
};

enum class CondOp { TriggerSet, BoolEquals, Greater, Less, Equals, NotEquals };

struct TransitionCondition {
  int param = -1;
  CondOp op = CondOp::TriggerSet;
  float value = 0.0f;
};

struct StateDef {
  std::string name;
  std::string clipPath;
  std::shared_ptr<const AnimationClip> clip;  ///< nullptr: the state holds the rest pose
  float speed = 1.0f;
  bool loop = false;
  bool notifyOnExit = false;
};

struct TransitionDef {
  int from = -1;  ///< -1: from any state
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  ///< normalized
  float duration = 0.0f;  ///< seconds of cross-fade
  float offset = 0.0f;    ///< normalized start of the destination
  bool toSelf = true;     ///< any-state transitions only
};

class AnimatorController {
 public:
  /// Reads a controller file; its clips come from `library` (shared, loaded once). nullptr after one
  /// log line naming the file and the JSON path at fault. A clip that fails to load is logged by the
  /// clip loader and its state holds the rest pose.
  [[nodiscard]] static std::shared_ptr<AnimatorController> load(const std::string& fullPath,
                                                                AnimationLibrary& library);
  [[nodiscard]] static std::shared_ptr<AnimatorController> parse(const std::string& text,
                                                                 const std::string& source,
                                                                 AnimationLibrary& library);

  const std::string& source() const { return m_source; }
  const std::vector<ParamDef>& parameters() const { return m_params; }
  const std::vector<StateDef>& states() const { return m_states; }
  const std::vector<TransitionDef>& transitions() const { return m_transitions; }
  int defaultState() const { return m_default; }
  /// -1 when absent.
  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;

  // Built by the loader, or by code (tests, tools).
  AnimatorController() = default;
  int addParameter(ParamDef p);
  int addState(StateDef s);
  void addTransition(TransitionDef t) { m_transitions.push_back(std::move(t)); }
  void setDefaultState(int index) { m_default = index; }
  void setSource(std::string s) { m_source = std::move(s); }

 private:
  std::string m_source;
  std::vector<ParamDef> m_params;
  std::vector<StateDef> m_states;
  std::vector<TransitionDef> m_transitions;
  int m_default = 0;
};

}  // namespace kb
