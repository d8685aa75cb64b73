/*
 * Plays a controller's states on the tree below a scene object. Parameter setters, play and
 * crossFade change the shared Runtime, and evaluate turns that state into a pose: it advances
 * times, collects events, moves the root, takes a transition, samples, writes, and only then calls
 * listeners. The public path field is compared with the path last loaded, so a changed field takes
 * effect at the next call that goes through ensureController. Listeners come last because one of
 * them may destroy this component.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorRuntime.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

KB_DEFINE_COMPONENT(Animator, "Animator")

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller);
  t.field("applyRootMotion", &Animator::applyRootMotion);
  t.field("speed", &Animator::speed);
  // Called by name, Play passes on no start time, so the state starts at 0, and the bool that play
  // returns is dropped.
  t.op("Play", &Animator::Play);
  t.op("SetTrigger", &Animator::SetTrigger);
  t.op("ResetTrigger", &Animator::ResetTrigger);
}

namespace {

// Writes property values through the reflected field; errors disable the channel.
class PropertyContext final : public ReadContext {
 public:
  std::string firstError;
  void error(std::string_view message) override {
    // Keeps the first message only, copied into a string because the view need not outlive this
    // call.
    if (firstError.empty()) firstError = message;
  }
  void pushPath(std::string_view) override {}
  void popPath() override {}
  SceneObject* resolveObject(std::string_view) override { return nullptr; }
  SceneObject* resolveTemplate(std::string_view) override { return nullptr; }
  std::string resolveAssetPath(std::string_view) override { return {}; }
};

}  // namespace

// [SECTION] Component

Animator::Animator() : m_rt(std::make_unique<Runtime>()) {}
// Defined here and not in the header because unique_ptr needs the complete Runtime type to delete
// it.
Animator::~Animator() = default;

// Prototypes are not registered, so the system does not pose them.
void Animator::onEnable() {
  if (!object().isPrototype()) world().requireSystem<AnimationSystem>().add(*this);
}

void Animator::onDisable() {
  if (auto* s = world().system<AnimationSystem>()) s->remove(*this);
}

// Storing the path in both places keeps ensureController from seeing a change and loading a second
// time. A failed load still calls start, with null, so the previous controller does not go on
// playing under the new path.
bool Animator::setController(const std::string& path) {
  controller = path;
  m_rt->loadedPath = path;
  auto c = world().requireSystem<AnimationSystem>().library().controller(path);
  m_rt->loadFailed = !c;
  m_rt->start(std::move(c));
  return !m_rt->loadFailed;
}

// Marks the authored path as already loaded. Otherwise the next ensureController would see a
// difference and replace this controller with the one from the file.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
  m_rt->loadedPath = controller;
  m_rt->loadFailed = false;
  m_rt->start(std::move(c));
}

const AnimatorController* Animator::controllerAsset() const {
  ensureController();
  return m_rt->controller.get();
}

// Loads when the path field differs from the path last tried. The path is recorded before the
// outcome is known, so a failed file is not requested again on each call, only after the field
// changes. An empty path starts a null controller. It can be const because the changes are made
// behind the m_rt pointer.
bool Animator::ensureController() const {
  Runtime& rt = *m_rt;
  if (controller != rt.loadedPath) {
    rt.loadedPath = controller;
    auto c = controller.empty() ? nullptr
                                : world().requireSystem<AnimationSystem>().library().controller(controller);
    rt.loadFailed = !c;
    rt.start(std::move(c));
  }
  return rt.controller != nullptr;
}

// Turns a name into an index into the parameter values, or -1 when the call is to be ignored.
// Names that resolved before are found in paramLookups without asking the controller. Entries
// match on name and requested type together, so reading a name with the wrong accessor still
// reaches the type check.
int Animator::param(std::string_view name, int type, const char* what) const {
  if (!ensureController()) {
    m_rt->warnOnce("nocontroller", fmt::format("ANIM: [{}] no controller loaded; parameter '{}' ignored",
                                               object().path(), name));
    return -1;
  }
  for (const Runtime::ParamLookup& l : m_rt->paramLookups)
    if (l.type == type && l.name == name) return l.index;
  const int i = m_rt->controller->findParameter(name);
  if (i < 0) {
    m_rt->warnOnce(std::string(name), fmt::format("ANIM: [{}] no parameter '{}' in '{}'; ignored",
                                                  object().path(), name, m_rt->controller->source()));
    return -1;
  }
  const ParamType t = m_rt->controller->parameters()[static_cast<std::size_t>(i)].type;
  // Float and int accessors work on both numeric types, since values are stored as floats. setInt
  // on a float parameter is accepted, while setBool on an int one is refused.
  const bool numeric = t == ParamType::Float || t == ParamType::Int;
  const bool fits =
      static_cast<int>(t) == type ||
      (numeric && (type == static_cast<int>(ParamType::Float) || type == static_cast<int>(ParamType::Int)));
  if (!fits) {
    m_rt->warnOnce(std::string(name), fmt::format("ANIM: [{}] parameter '{}' of '{}' is not a {}; ignored",
                                                  object().path(), name, m_rt->controller->source(), what));
    return -1;
  }
  // Names that resolved are kept (a controller has a handful); the rest keep their one warning.
  if (m_rt->paramLookups.size() < Runtime::kMaxParamLookups)
    m_rt->paramLookups.push_back({std::string(name), type, i});
  return i;
}

void Animator::setTrigger(std::string_view name) {
  if (int i = param(name, static_cast<int>(ParamType::Trigger), "trigger"); i >= 0) m_rt->setParam(i, 1.0f);
}
void Animator::resetTrigger(std::string_view name) {
  if (int i = param(name, static_cast<int>(ParamType::Trigger), "trigger"); i >= 0) m_rt->setParam(i, 0.0f);
}
void Animator::setBool(std::string_view name, bool value) {
  if (int i = param(name, static_cast<int>(ParamType::Bool), "bool"); i >= 0)
    m_rt->setParam(i, value ? 1.0f : 0.0f);
}
void Animator::setFloat(std::string_view name, float value) {
  if (int i = param(name, static_cast<int>(ParamType::Float), "float"); i >= 0) {
    // An int parameter must hold whole numbers even when set through the float accessor: 2.5 is
    // stored as 3.
    const bool isInt = m_rt->controller->parameters()[static_cast<std::size_t>(i)].type == ParamType::Int;
    m_rt->setParam(i, isInt ? std::round(value) : value);
  }
}
void Animator::setInt(std::string_view name, int value) {
  if (int i = param(name, static_cast<int>(ParamType::Int), "int"); i >= 0)
    m_rt->setParam(i, static_cast<float>(value));
}
bool Animator::getBool(std::string_view name) const {
  int i = param(name, static_cast<int>(ParamType::Bool), "bool");
  return i >= 0 && m_rt->params[static_cast<std::size_t>(i)] != 0.0f;
}
float Animator::getFloat(std::string_view name) const {
  int i = param(name, static_cast<int>(ParamType::Float), "float");
  return i >= 0 ? m_rt->params[static_cast<std::size_t>(i)] : 0.0f;
}
int Animator::getInt(std::string_view name) const {
  int i = param(name, static_cast<int>(ParamType::Int), "int");
  // The cast drops the fraction, so a float parameter at 2.7 reads as 2.
  return i >= 0 ? static_cast<int>(m_rt->params[static_cast<std::size_t>(i)]) : 0;
}
bool Animator::isTriggerSet(std::string_view name) const {
  int i = param(name, static_cast<int>(ParamType::Trigger), "trigger");
  return i >= 0 && m_rt->params[static_cast<std::size_t>(i)] != 0.0f;
}
bool Animator::hasParameter(std::string_view name) const {
  return ensureController() && m_rt->controller->findParameter(name) >= 0;
}

bool Animator::play(std::string_view state, float normalizedTime) {
  if (!ensureController()) {
    logWarning("ANIM: [{}] play('{}') without a controller; ignored", object().path(), state);
    return false;
  }
  const int s = m_rt->controller->findState(state);
  if (s < 0) {
    logWarning("ANIM: [{}] no state '{}' in '{}'; play ignored", object().path(), state,
               m_rt->controller->source());
    return false;
  }
  // A fade duration of 0 makes this a cut, with no cross-fade.
  m_rt->enter(s, 0.0f, normalizedTime);
  return true;
}

bool Animator::crossFade(std::string_view state, float duration) {
  if (!ensureController()) {
    logWarning("ANIM: [{}] crossFade('{}') without a controller; ignored", object().path(), state);
    return false;
  }
  const int s = m_rt->controller->findState(state);
  if (s < 0) {
    logWarning("ANIM: [{}] no state '{}' in '{}'; cross-fade ignored", object().path(), state,
               m_rt->controller->source());
    return false;
  }
  // A negative duration counts as 0, which gives the same call as play from the start.
  m_rt->enter(s, std::max(duration, 0.0f), 0.0f);
  return true;
}

std::string_view Animator::currentStateName() const {
  ensureController();
  const StateDef* s = m_rt->state(m_rt->cur.state);
  return s ? std::string_view(s->name) : std::string_view();
}

float Animator::normalizedTime() const {
  const StateDef* s = m_rt->state(m_rt->cur.state);
  // The time is not wrapped at the clip's end: 0.75 s in a 0.5 s clip gives 1.5, halfway through
  // the second pass.
  return s ? static_cast<float>(m_rt->cur.time / Runtime::lengthOf(s)) : 0.0f;
}

bool Animator::isInTransition() const { return m_rt->fading; }

float Animator::transitionWeight() const {
  // The duration test also keeps the division below away from zero.
  if (!m_rt->fading || m_rt->fadeDuration <= 0.0f) return 1.0f;
  return std::clamp(m_rt->fadeElapsed / m_rt->fadeDuration, 0.0f, 1.0f);
}

void Animator::rebind() {
  if (ensureController()) m_rt->bind(object());
}

// The order of steps matters: events and root motion need the times just advanced, the transition
// needs both done, and the pose needs the state that results.
void Animator::evaluate(float dt) {
  Runtime& rt = *m_rt;
  if (!ensureController() || rt.cur.state < 0) return;
  if (!rt.bound) {
    rt.bind(object());
    world().requireSystem<AnimationSystem>().eventCheck().check(*rt.controller, object());
  }
  dt = std::max(dt, 0.0f);
  // Negative dt or speed counts as 0, so time does not run backwards here. With dt 0.02, speed 2
  // and a state speed of 0.5 the state advances by 0.02 s.
  const double step = static_cast<double>(dt) * static_cast<double>(std::max(speed, 0.0f));

  if (rt.fading) {
    // The fade runs on dt and not on step, so a faster playback rate does not shorten it.
    rt.fadeElapsed += dt;
    if (rt.fadeElapsed >= rt.fadeDuration - 1e-5f) rt.fading = false;  // frame times are rounded to ns
  }
  auto advance = [&](Runtime::Playback& pb) {
    const StateDef* s = rt.state(pb.state);
    // The previous time is kept because events and root displacement are worked out over the span
    // from prevTime to time.
    pb.prevTime = pb.time;
    pb.time += step * (s ? s->speed : 1.0f);
  };
  advance(rt.cur);
  if (rt.fading && !rt.prevFrozen) advance(rt.prev);
  rt.events.clear();
  rt.collectEvents(rt.cur);

  if (applyRootMotion) {
    Vec3 d = rt.rootDelta(rt.cur);
    if (rt.fading) {
      const float w = transitionWeight();
      // At weight 0.25, a current displacement of 0.4 and a previous one of 0.2 give 0.1 + 0.15 =
      // 0.25. A frozen previous state no longer advances, so it adds no movement.
      d = w * d + (1.0f - w) * (rt.prevFrozen ? Vec3(0.0f) : rt.rootDelta(rt.prev));
    }
    if (d != Vec3(0.0f)) transform().setLocalPosition(transform().localPosition() + d);
  }

  // Must follow collectEvents and rootDelta, which read the current playback. Taken earlier, it
  // would lose the events and movement of the state being left.
  rt.takeTransition();

  if (rt.fading) {
    // A frozen state is not sampled again; the blend starts from what poseA already holds.
    if (!rt.prevFrozen) rt.sample(rt.prev, rt.poseA);
    rt.sample(rt.cur, rt.poseB);
    // Worked out afresh, since the transition step may have started another fade after root motion
    // used its weight.
    const float w = transitionWeight();
    for (std::size_t i = 0; i < rt.channels.size(); ++i) {
      rt.out.pos[i] = glm::mix(rt.poseA.pos[i], rt.poseB.pos[i], w);
      rt.out.rot[i] = glm::slerp(rt.poseA.rot[i], rt.poseB.rot[i], w);
      rt.out.scale[i] = glm::mix(rt.poseA.scale[i], rt.poseB.scale[i], w);
    }
    for (std::size_t i = 0; i < rt.props.size(); ++i)
      rt.out.prop[i] = glm::mix(rt.poseA.prop[i], rt.poseB.prop[i], w);
    rt.out.sampledState = -1;  // a blend, not one state's pose
  } else {
    rt.sample(rt.cur, rt.out);
  }

  rt.writeChannels(applyRootMotion);
  for (std::size_t i = 0; i < rt.props.size(); ++i) {
    Runtime::Property& p = rt.props[i];
    Component* c = p.target.get();
    // A target that is gone is passed over without a log line and without marking the track
    // broken.
    if (!c || p.broken) continue;
    if (p.width == 1) {
      // The reflected reader takes a plain number for one value and an array for several, so the
      // two widths are filled differently.
      p.scratch = static_cast<double>(rt.out.prop[i].x);
    } else {
      for (int k = 0; k < p.width; ++k)
        p.scratch[static_cast<std::size_t>(k)] = static_cast<double>(rt.out.prop[i][k]);
    }
    PropertyContext ctx;
    if (!p.info->access->read(c, p.scratch, ctx)) {
      // Set on the first failure so that a bad track logs once and not in every frame.
      p.broken = true;
      logWarning("ANIM: [{}] cannot write {}.{} at '{}': {}; the track is skipped", object().path(),
                 p.component, p.field, p.path, ctx.firstError);
    }
  }

  // Most frames raise nothing: no references taken then.
  if (rt.leftStates.empty() && rt.events.empty()) return;
  // Receivers may disable or destroy this animator or its object: stop as soon as that happens.
  const Ref<Animator> self(this);
  const auto keep = rt.controller;  // clips stay alive even if a receiver swaps the controller
  if (!rt.leftStates.empty()) {
    for (std::size_t i = 0; i < rt.leftStates.size() && self; ++i) {
      const StateDef* s = rt.state(rt.leftStates[i]);
      if (s) stateLeft.raise(StateLeftInfo{s->name, s->notifyOnExit});
    }
    // Emptied after raising, so that the next evaluation does not report the same states again.
    if (self) m_rt->leftStates.clear();
  }
  // self is tested ahead of m_rt because the previous message may have destroyed this component
  // and its Runtime with it.
  for (std::size_t i = 0; self && i < m_rt->events.size(); ++i) {
    const ClipEvent* e = m_rt->events[i];
    object().sendMessage(e->op, e->arg);
  }
}

}  // namespace kb
