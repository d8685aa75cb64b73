/*
 * Builds a controller from JSON text, turning the names that link its parts into indexes. The
 * reading order follows from that: parameters and states come first, then the default state and
 * the transitions, whose names are looked up among those already added. Helpers throw LoadError
 * with the JSON path at fault, and parse catches it, logs it and returns nullptr, so callers do
 * not receive a half-filled controller. Clips are fetched through the shared library once the rest
 * has passed.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>

#include "platform/anim/AnimJson.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/core/Log.h"

namespace kb {

using anim::Json;
using anim::LoadError;

// Exact, case-sensitive search that gives -1 when nothing matches. With duplicate names the first
// one wins; parse refuses duplicates, but addState does not check for them.
int AnimatorController::findState(std::string_view name) const {
  for (std::size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < m_params.size(); ++i)
    if (m_params[i].name == name) return static_cast<int>(i);
  return -1;
}

// Returns the index that conditions store to refer to this parameter. It only appends, so indexes
// handed out earlier stay valid.
int AnimatorController::addParameter(ParamDef p) {
  m_params.push_back(std::move(p));
  return static_cast<int>(m_params.size()) - 1;
}

// Returns the index that transitions use as their from and to. The caller has to keep names unique
// if findState is to reach each state.
int AnimatorController::addState(StateDef s) {
  m_states.push_back(std::move(s));
  return static_cast<int>(m_states.size()) - 1;
}

namespace {

// Refuses fields outside the allowed list, so a misspelt optional field is an error and not
// silently ignored. A field "sped" in the first state is reported at /states/0/sped.
void checkKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& where) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) throw LoadError{where + "/" + it.key(), "unknown field"};
  }
}

ParamType readParamType(const Json& v, const std::string& where) {
  const std::string& s = anim::text(v, where);
  if (s == "trigger") return ParamType::Trigger;
  if (s == "bool") return ParamType::Bool;
  if (s == "float") return ParamType::Float;
  if (s == "int") return ParamType::Int;
  throw LoadError{where, "unknown parameter type '" + s + "' (trigger, bool, float, int)"};
}

// Reads one condition against the parameters already in c, so those must be complete before any
// transition is read. The parameter's type decides which tests are allowed.
TransitionCondition readCondition(const AnimatorController& c, const Json& j, const std::string& where) {
  checkKeys(j, {"param", "equals", "notEquals", "greater", "less"}, where);
  TransitionCondition cond;
  const std::string& name = anim::text(anim::member(j, "param", where), where + "/param");
  cond.param = c.findParameter(name);
  if (cond.param < 0) throw LoadError{where + "/param", "no parameter named '" + name + "'"};
  const ParamType type = c.parameters()[static_cast<std::size_t>(cond.param)].type;
  // Counts the tests present so that exactly one can be demanded. {"greater": 1, "less": 5} counts
  // 2 and is refused; a range is written as two conditions on the same parameter.
  const int tests = static_cast<int>(j.contains("equals")) + static_cast<int>(j.contains("notEquals")) +
                    static_cast<int>(j.contains("greater")) + static_cast<int>(j.contains("less"));
  if (type == ParamType::Trigger) {
    if (tests != 0) throw LoadError{where, "a trigger condition has no test"};
    cond.op = CondOp::TriggerSet;
    return cond;
  }
  if (tests != 1) throw LoadError{where, "expected one of equals, notEquals, greater, less"};
  if (type == ParamType::Bool) {
    if (j.contains("equals")) {
      cond.op = CondOp::BoolEquals;
      cond.value = anim::boolean(j["equals"], where + "/equals") ? 1.0f : 0.0f;
    } else if (j.contains("notEquals")) {
      // A bool has only two values, so notEquals is stored as equality with the opposite one:
      // "notEquals": true becomes BoolEquals with 0.
      cond.op = CondOp::BoolEquals;
      cond.value = anim::boolean(j["notEquals"], where + "/notEquals") ? 0.0f : 1.0f;
    } else {
      throw LoadError{where, "a bool condition uses equals or notEquals"};
    }
    return cond;
  }
  // Only float and int parameters get here. This chain and the one for cond.op must test the
  // fields in the same order, or the value would be read from a different field than the operator.
  const char* key = j.contains("equals")      ? "equals"
                    : j.contains("notEquals") ? "notEquals"
                    : j.contains("greater")   ? "greater"
                                              : "less";
  cond.op = j.contains("equals")      ? CondOp::Equals
            : j.contains("notEquals") ? CondOp::NotEquals
            : j.contains("greater")   ? CondOp::Greater
                                      : CondOp::Less;
  cond.value = anim::number(j[key], where + "/" + key);
  return cond;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& fullPath,
                                                             AnimationLibrary& library) {
  std::string text;
  if (std::string why; !anim::readTextFile(fullPath, text, &why)) {
    // The JSON path is empty because the fault concerns the whole file.
    anim::reportLoadError(fullPath, {"", "cannot be read (" + why + ")"}, "the controller is not loaded");
    return nullptr;
  }
  return parse(text, fullPath, library);
}

// A fault anywhere in the text gives nullptr after one log line. A clip that cannot be loaded is
// different: its state keeps a null clip and the controller is still returned.
std::shared_ptr<AnimatorController> AnimatorController::parse(const std::string& text,
                                                              const std::string& source,
                                                              AnimationLibrary& library) {
  auto c = std::make_shared<AnimatorController>();
  c->m_source = source;
  // Clips are loaded after the whole file checked out, so a bad controller logs only its own line.
  std::vector<int> loopSet;  // per state: -1 follow the clip, 0 / 1 as authored
  try {
    Json j = anim::parseJson(text);
    if (!j.is_object()) throw LoadError{"", "expected an object"};
    // "comment" is accepted at the top level and not read.
    checkKeys(j, {"parameters", "states", "transitions", "default", "comment"}, "");
    if (j.contains("parameters")) {
      const Json& ps = j["parameters"];
      if (!ps.is_array()) throw LoadError{"/parameters", "expected an array"};
      for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::string w = "/parameters/" + std::to_string(i);
        checkKeys(ps[i], {"name", "type", "default"}, w);
        ParamDef p;
        p.name = anim::text(anim::member(ps[i], "name", w), w + "/name");
        p.type = readParamType(anim::member(ps[i], "type", w), w + "/type");
        // Checked before the parameter is added, since afterwards it would find itself.
        if (c->findParameter(p.name) >= 0)
          throw LoadError{w + "/name", "duplicate parameter '" + p.name + "'"};
        if (ps[i].contains("default")) {
          const Json& d = ps[i]["default"];
          // A trigger may default to true, in which case its starting value is 1, the same value
          // setTrigger stores.
          if (p.type == ParamType::Bool || p.type == ParamType::Trigger)
            p.defaultValue = anim::boolean(d, w + "/default") ? 1.0f : 0.0f;
          else
            p.defaultValue = anim::number(d, w + "/default");
          // Keeps int parameters whole from the start: a default of 2.5 becomes 3.
          if (p.type == ParamType::Int) p.defaultValue = std::round(p.defaultValue);
        }
        c->addParameter(std::move(p));
      }
    }
    const Json& ss = anim::member(j, "states", "");
    // At least one state is required, so that there is something to start in.
    if (!ss.is_array() || ss.empty()) throw LoadError{"/states", "expected a non-empty array"};
    for (std::size_t i = 0; i < ss.size(); ++i) {
      const std::string w = "/states/" + std::to_string(i);
      checkKeys(ss[i], {"name", "clip", "speed", "loop", "notifyOnExit"}, w);
      StateDef s;
      s.name = anim::text(anim::member(ss[i], "name", w), w + "/name");
      if (c->findState(s.name) >= 0) throw LoadError{w + "/name", "duplicate state '" + s.name + "'"};
      // A state without a clip is allowed; its path stays empty and no clip is requested for it.
      if (ss[i].contains("clip")) s.clipPath = anim::text(ss[i]["clip"], w + "/clip");
      if (ss[i].contains("speed")) s.speed = anim::number(ss[i]["speed"], w + "/speed");
      // Zero is accepted and holds the state at its current time.
      if (s.speed < 0.0f) throw LoadError{w + "/speed", "must not be negative"};
      // Three values are needed because an authored false must win over a looping clip, which a
      // plain bool could not tell from a field left out.
      loopSet.push_back(ss[i].contains("loop") ? (anim::boolean(ss[i]["loop"], w + "/loop") ? 1 : 0) : -1);
      if (ss[i].contains("notifyOnExit"))
        s.notifyOnExit = anim::boolean(ss[i]["notifyOnExit"], w + "/notifyOnExit");
      c->addState(std::move(s));
    }
    if (j.contains("default")) {
      const std::string& d = anim::text(j["default"], "/default");
      c->m_default = c->findState(d);
      if (c->m_default < 0) throw LoadError{"/default", "no state named '" + d + "'"};
    }
    if (j.contains("transitions")) {
      const Json& ts = j["transitions"];
      if (!ts.is_array()) throw LoadError{"/transitions", "expected an array"};
      for (std::size_t i = 0; i < ts.size(); ++i) {
        const std::string w = "/transitions/" + std::to_string(i);
        const Json& tj = ts[i];
        checkKeys(tj, {"from", "to", "conditions", "exitTime", "duration", "offset", "toSelf"}, w);
        TransitionDef t;
        const std::string& from = anim::text(anim::member(tj, "from", w), w + "/from");
        // For "any" the from index keeps its initial value and no state is looked up. The word is
        // therefore taken: a state with that name cannot be given as the source of a transition.
        if (from != "any") {
          t.from = c->findState(from);
          if (t.from < 0) throw LoadError{w + "/from", "no state named '" + from + "'"};
        }
        const std::string& to = anim::text(anim::member(tj, "to", w), w + "/to");
        // All states have been added by now, so a transition may lead to one listed before or
        // after its source.
        t.to = c->findState(to);
        if (t.to < 0) throw LoadError{w + "/to", "no state named '" + to + "'"};
        if (tj.contains("conditions")) {
          const Json& cs = tj["conditions"];
          if (!cs.is_array()) throw LoadError{w + "/conditions", "expected an array"};
          for (std::size_t k = 0; k < cs.size(); ++k)
            t.conditions.push_back(readCondition(*c, cs[k], w + "/conditions/" + std::to_string(k)));
        }
        if (tj.contains("exitTime")) {
          // A separate flag, because an exit time of 0 is valid and differs from having none.
          t.hasExitTime = true;
          t.exitTime = anim::number(tj["exitTime"], w + "/exitTime");
          if (t.exitTime < 0.0f) throw LoadError{w + "/exitTime", "must not be negative"};
        }
        // With neither, nothing would hold the transition back and it would be taken as soon as
        // its source state was current.
        if (!t.hasExitTime && t.conditions.empty())
          throw LoadError{w, "a transition needs conditions or an exit time"};
        if (tj.contains("duration")) t.duration = anim::number(tj["duration"], w + "/duration");
        if (t.duration < 0.0f) throw LoadError{w + "/duration", "must not be negative"};
        if (tj.contains("offset")) t.offset = anim::number(tj["offset"], w + "/offset");
        if (tj.contains("toSelf")) t.toSelf = anim::boolean(tj["toSelf"], w + "/toSelf");
        c->addTransition(std::move(t));
      }
    }
  } catch (const LoadError& e) {
    anim::reportLoadError(source, e, "the controller is not loaded");
    return nullptr;
  } catch (const std::exception& e) {
    // Covers exceptions other than LoadError, which carry no JSON path, so only their message is
    // logged.
    anim::reportLoadError(source, {"", e.what()}, "the controller is not loaded");
    return nullptr;
  }
  // loopSet got one entry for each state added, in the same order, so the same index fits both.
  for (std::size_t i = 0; i < c->m_states.size(); ++i) {
    StateDef& s = c->m_states[i];
    if (!s.clipPath.empty()) s.clip = library.clip(s.clipPath);
    // An authored value wins. With -1 the clip's own flag is used, and a state whose clip is
    // absent or failed to load does not loop.
    s.loop = loopSet[i] >= 0 ? loopSet[i] == 1 : (s.clip && s.clip->loop());
  }
  return c;
}

}  // namespace kb
