#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

KB_DEFINE_COMPONENT(Animator, "Animator")

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller);
  t.field("applyRootMotion", &Animator::applyRootMotion);
  t.field("speed", &Animator::speed);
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
    if (firstError.empty()) firstError = message;
  }
  void pushPath(std::string_view) override {}
  void popPath() override {}
  SceneObject* resolveObject(std::string_view) override { return nullptr; }
  SceneObject* resolveTemplate(std::string_view) override { return nullptr; }
  std::string resolveAssetPath(std::string_view) override { return {}; }
};

constexpr int kMaxLoopPasses = 8;  // a frame crossing more loops than this raises each event this often

}  // namespace

// [SECTION] Runtime state

struct Animator::Runtime {
  struct Channel {
    std::string path;
    Ref<SceneObject> target;
    Vec3 restPos{0.0f};
    Quat restRot{1, 0, 0, 0};
    Vec3 restScale{1.0f};
    bool pos = false, rot = false, scale = false;
    bool root = false;
  };
  struct Property {
    std::string path, component, field;
    Ref<Component> target;
    const FieldInfo* info = nullptr;
    int width = 1;
    Vec4 rest{0.0f};
    Json scratch;
    bool broken = false;
  };
  struct Pose {
    std::vector<Vec3> pos;
    std::vector<Quat> rot;
    std::vector<Vec3> scale;
    std::vector<Vec4> prop;
  };
  struct Playback {
    int state = -1;
    double time = 0.0;  // clip seconds since the state was entered
    double prevTime = 0.0;
    bool eventsDone = false;
  };

  std::shared_ptr<const AnimatorController> controller;
  std::string loadedPath;  // the `controller` path that was loaded (or failed)
  bool loadFailed = false;
  std::vector<float> params;

  bool bound = false;
  std::vector<Channel> channels;
  std::vector<Property> props;
  std::vector<std::vector<int>>
      trackSlots;  // per state, per clip track: channel or property index, -1 unbound
  Pose rest, poseA, poseB, out;

  Playback cur, prev;
  bool fading = false, prevFrozen = false;
  float fadeDuration = 0.0f, fadeElapsed = 0.0f;

  std::vector<const ClipEvent*> events;
  std::vector<int> leftStates;
  mutable std::vector<std::string> warned;

  const StateDef* state(int i) const {
    if (!controller || i < 0 || i >= static_cast<int>(controller->states().size())) return nullptr;
    return &controller->states()[static_cast<std::size_t>(i)];
  }
  static float lengthOf(const StateDef* s) { return s && s->clip ? s->clip->length() : 1.0f; }

  void warnOnce(const std::string& key, const std::string& line) const {
    if (std::find(warned.begin(), warned.end(), key) != warned.end()) return;
    warned.push_back(key);
    logWarning(line);
  }

  void start(std::shared_ptr<const AnimatorController> c) {
    controller = std::move(c);
    bound = false;
    fading = prevFrozen = false;
    cur = prev = Playback{};
    params.clear();
    leftStates.clear();
    if (!controller) return;
    for (const ParamDef& p : controller->parameters()) params.push_back(p.defaultValue);
    cur.state = controller->states().empty() ? -1
                                             : std::clamp(controller->defaultState(), 0,
                                                          static_cast<int>(controller->states().size()) - 1);
  }

  void bind(SceneObject& self) {
    channels.clear();
    props.clear();
    trackSlots.clear();
    bound = true;
    if (!controller) return;
    auto channelFor = [&](const std::string& path) -> int {
      for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].path == path) return static_cast<int>(i);
      SceneObject* o = path.empty() ? &self : self.findChild(path);
      if (!o) {
        warnOnce("path:" + path,
                 fmt::format("ANIM: [{}] no object at '{}' for the controller '{}'; its tracks are skipped",
                             self.path(), path, controller->source()));
        return -1;
      }
      Channel ch;
      ch.path = path;
      ch.target = Ref<SceneObject>(o);
      ch.restPos = o->transform().localPosition();
      ch.restRot = o->transform().localRotation();
      ch.restScale = o->transform().localScale();
      ch.root = path.empty();
      channels.push_back(std::move(ch));
      return static_cast<int>(channels.size()) - 1;
    };
    auto propertyFor = [&](const ClipTrack& t) -> int {
      for (std::size_t i = 0; i < props.size(); ++i)
        if (props[i].path == t.path && props[i].component == t.component && props[i].field == t.field)
          return props[i].width == t.width ? static_cast<int>(i) : -1;
      SceneObject* o = t.path.empty() ? &self : self.findChild(t.path);
      const TypeInfo* type = TypeRegistry::find(t.component);
      Component* c = (o && type) ? o->getComponent(*type) : nullptr;
      const FieldInfo* f = type ? type->findField(t.field) : nullptr;
      if (!c || !f) {
        warnOnce("prop:" + t.path + ":" + t.component + "." + t.field,
                 fmt::format(
                     "ANIM: [{}] no {} with field '{}' at '{}' for the controller '{}'; the track is skipped",
                     self.path(), t.component, t.field, t.path, controller->source()));
        return -1;
      }
      Property p;
      p.path = t.path;
      p.component = t.component;
      p.field = t.field;
      p.target = Ref<Component>(c);
      p.info = f;
      p.width = t.width;
      Json now;
      f->access->write(c, now);
      if (t.width == 1 && now.is_number()) {
        p.rest.x = now.get<float>();
        p.scratch = 0.0;
      } else if (now.is_array() && static_cast<int>(now.size()) == t.width) {
        for (int i = 0; i < t.width; ++i)
          p.rest[i] = now[static_cast<std::size_t>(i)].is_number()
                          ? now[static_cast<std::size_t>(i)].get<float>()
                          : 0.0f;
        p.scratch = Json::array();
        for (int i = 0; i < t.width; ++i) p.scratch.push_back(0.0);
      } else {
        warnOnce("prop:" + t.path + ":" + t.component + "." + t.field,
                 fmt::format("ANIM: [{}] field {}.{} does not hold {} number(s); the track is skipped",
                             self.path(), t.component, t.field, t.width));
        return -1;
      }
      props.push_back(std::move(p));
      return static_cast<int>(props.size()) - 1;
    };
    for (const StateDef& s : controller->states()) {
      std::vector<int> slots;
      if (s.clip) {
        for (const ClipTrack& t : s.clip->tracks()) {
          int slot = -1;
          if (t.kind == TrackKind::Property) {
            slot = propertyFor(t);
          } else {
            slot = channelFor(t.path);
            if (slot >= 0) {
              Channel& ch = channels[static_cast<std::size_t>(slot)];
              (t.kind == TrackKind::Position   ? ch.pos
               : t.kind == TrackKind::Rotation ? ch.rot
                                               : ch.scale) = true;
            }
          }
          slots.push_back(slot);
        }
      }
      trackSlots.push_back(std::move(slots));
    }
    for (Pose* p : {&rest, &poseA, &poseB, &out}) {
      p->pos.resize(channels.size());
      p->rot.resize(channels.size());
      p->scale.resize(channels.size());
      p->prop.resize(props.size());
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
      rest.pos[i] = channels[i].restPos;
      rest.rot[i] = channels[i].restRot;
      rest.scale[i] = channels[i].restScale;
    }
    for (std::size_t i = 0; i < props.size(); ++i) rest.prop[i] = props[i].rest;
    out = rest;
  }

  float localTime(const StateDef* s, double t) const {
    if (!s || !s->clip) return 0.0f;
    const double len = s->clip->length();
    if (s->loop) return static_cast<float>(std::fmod(t, len));
    return static_cast<float>(std::min(t, len));
  }

  void sample(const Playback& pb, Pose& pose) const {
    pose.pos = rest.pos;  // same sizes: copies without allocating
    pose.rot = rest.rot;
    pose.scale = rest.scale;
    pose.prop = rest.prop;
    const StateDef* s = state(pb.state);
    if (!s || !s->clip) return;
    const float t = localTime(s, pb.time);
    const auto& tracks = s->clip->tracks();
    const auto& slots = trackSlots[static_cast<std::size_t>(pb.state)];
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const int slot = slots[i];
      if (slot < 0) continue;
      const ClipTrack& tr = tracks[i];
      const Vec4 v = tr.sample(t);
      const auto k = static_cast<std::size_t>(slot);
      switch (tr.kind) {
        case TrackKind::Position:
          pose.pos[k] = Vec3(v);
          break;
        case TrackKind::Rotation:
          pose.rot[k] = Quat(v.w, v.x, v.y, v.z);
          break;
        case TrackKind::Scale:
          pose.scale[k] = Vec3(v);
          break;
        case TrackKind::Property:
          pose.prop[k] = v;
          break;
      }
    }
  }

  Vec3 rootDelta(const Playback& pb) const {
    const StateDef* s = state(pb.state);
    if (!s || !s->clip || s->clip->rootTrack() < 0) return Vec3(0.0f);
    const ClipTrack& tr = s->clip->tracks()[static_cast<std::size_t>(s->clip->rootTrack())];
    const double len = s->clip->length();
    auto at = [&](double t) { return Vec3(tr.sample(static_cast<float>(t))); };
    if (!s->loop) return at(std::min(pb.time, len)) - at(std::min(pb.prevTime, len));
    const double kp = std::floor(pb.prevTime / len), kc = std::floor(pb.time / len);
    return at(pb.time - kc * len) - at(pb.prevTime - kp * len) +
           static_cast<float>(kc - kp) * (at(len) - at(0.0));
  }

  void collectEvents(Playback& pb) {
    const StateDef* s = state(pb.state);
    if (!s || !s->clip || pb.time <= pb.prevTime) return;
    const auto& evs = s->clip->events();
    if (evs.empty()) return;
    const double len = s->clip->length();
    const double p = pb.prevTime, c = pb.time;
    if (!s->loop) {
      if (pb.eventsDone) return;
      const bool ended = c >= len;
      for (const ClipEvent& e : evs)
        if (e.time >= p && (e.time < c || ended)) events.push_back(&e);
      pb.eventsDone = ended;
      return;
    }
    const double first = std::floor(p / len);
    const double last = std::min(std::floor(c / len), first + kMaxLoopPasses - 1);
    for (double k = first; k <= last; k += 1.0)
      for (const ClipEvent& e : evs) {
        const double t = k * len + e.time;
        if (t >= p && t < c) events.push_back(&e);
      }
  }

  bool conditionsHold(const TransitionDef& t) const {
    for (const TransitionCondition& c : t.conditions) {
      const float v = params[static_cast<std::size_t>(c.param)];
      bool ok = false;
      switch (c.op) {
        case CondOp::TriggerSet:
          ok = v != 0.0f;
          break;
        case CondOp::BoolEquals:
          ok = (v != 0.0f) == (c.value != 0.0f);
          break;
        case CondOp::Greater:
          ok = v > c.value;
          break;
        case CondOp::Less:
          ok = v < c.value;
          break;
        case CondOp::Equals:
          ok = std::fabs(v - c.value) < 1e-6f;
          break;
        case CondOp::NotEquals:
          ok = std::fabs(v - c.value) >= 1e-6f;
          break;
      }
      if (!ok) return false;
    }
    return true;
  }

  bool exitTimeReached(const TransitionDef& t) const {
    if (!t.hasExitTime) return true;
    const StateDef* s = state(cur.state);
    const double len = lengthOf(s);
    const double pn = cur.prevTime / len, cn = cur.time / len;
    if (s && s->loop && t.exitTime < 1.0f)
      return cn >= t.exitTime && std::floor(cn - t.exitTime) > std::floor(pn - t.exitTime);
    return cn >= t.exitTime;
  }

  void enter(int to, float duration, float offset) {
    if (cur.state >= 0) leftStates.push_back(cur.state);
    if (duration > 0.0f && cur.state >= 0 && bound) {
      if (fading) {
        // Interrupted fade: fade out of what is on screen now.
        poseA = out;
        prevFrozen = true;
      } else {
        prev = cur;
        prevFrozen = false;
      }
      fading = true;
      fadeElapsed = 0.0f;
      fadeDuration = duration;
    } else {
      fading = false;
    }
    cur = Playback{};
    cur.state = to;
    cur.time = cur.prevTime = static_cast<double>(offset) * lengthOf(state(to));
  }

  bool takeTransition() {
    const auto& ts = controller->transitions();
    for (int pass = 0; pass < 2; ++pass) {
      for (const TransitionDef& t : ts) {
        if (pass == 0 ? t.from != -1 : t.from != cur.state) continue;
        if (pass == 0 && t.to == cur.state && !t.toSelf) continue;
        if (!conditionsHold(t) || !exitTimeReached(t)) continue;
        for (const TransitionCondition& c : t.conditions)
          if (c.op == CondOp::TriggerSet) params[static_cast<std::size_t>(c.param)] = 0.0f;
        enter(t.to, t.duration, t.offset);
        return true;
      }
    }
    return false;
  }
};

// [SECTION] Component

Animator::Animator() : m_rt(std::make_unique<Runtime>()) {}
Animator::~Animator() = default;

void Animator::onEnable() {
  if (!object().isPrototype()) world().requireSystem<AnimationSystem>().add(*this);
}

void Animator::onDisable() {
  if (auto* s = world().system<AnimationSystem>()) s->remove(*this);
}

bool Animator::setController(const std::string& path) {
  controller = path;
  m_rt->loadedPath = path;
  auto c = world().requireSystem<AnimationSystem>().library().controller(path);
  m_rt->loadFailed = !c;
  m_rt->start(std::move(c));
  return !m_rt->loadFailed;
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
  m_rt->loadedPath = controller;
  m_rt->loadFailed = false;
  m_rt->start(std::move(c));
}

const AnimatorController* Animator::controllerAsset() const {
  ensureController();
  return m_rt->controller.get();
}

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

int Animator::param(std::string_view name, int type, const char* what) const {
  if (!ensureController()) {
    m_rt->warnOnce("nocontroller", fmt::format("ANIM: [{}] no controller loaded; parameter '{}' ignored",
                                               object().path(), name));
    return -1;
  }
  const int i = m_rt->controller->findParameter(name);
  if (i < 0) {
    m_rt->warnOnce(std::string(name), fmt::format("ANIM: [{}] no parameter '{}' in '{}'; ignored",
                                                  object().path(), name, m_rt->controller->source()));
    return -1;
  }
  const ParamType t = m_rt->controller->parameters()[static_cast<std::size_t>(i)].type;
  const bool numeric = t == ParamType::Float || t == ParamType::Int;
  const bool fits =
      static_cast<int>(t) == type ||
      (numeric && (type == static_cast<int>(ParamType::Float) || type == static_cast<int>(ParamType::Int)));
  if (!fits) {
    m_rt->warnOnce(std::string(name), fmt::format("ANIM: [{}] parameter '{}' of '{}' is not a {}; ignored",
                                                  object().path(), name, m_rt->controller->source(), what));
    return -1;
  }
  return i;
}

void Animator::setTrigger(std::string_view name) {
  if (int i = param(name, static_cast<int>(ParamType::Trigger), "trigger"); i >= 0)
    m_rt->params[static_cast<std::size_t>(i)] = 1.0f;
}
void Animator::resetTrigger(std::string_view name) {
  if (int i = param(name, static_cast<int>(ParamType::Trigger), "trigger"); i >= 0)
    m_rt->params[static_cast<std::size_t>(i)] = 0.0f;
}
void Animator::setBool(std::string_view name, bool value) {
  if (int i = param(name, static_cast<int>(ParamType::Bool), "bool"); i >= 0)
    m_rt->params[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
void Animator::setFloat(std::string_view name, float value) {
  if (int i = param(name, static_cast<int>(ParamType::Float), "float"); i >= 0) {
    const bool isInt = m_rt->controller->parameters()[static_cast<std::size_t>(i)].type == ParamType::Int;
    m_rt->params[static_cast<std::size_t>(i)] = isInt ? std::round(value) : value;
  }
}
void Animator::setInt(std::string_view name, int value) {
  if (int i = param(name, static_cast<int>(ParamType::Int), "int"); i >= 0)
    m_rt->params[static_cast<std::size_t>(i)] = static_cast<float>(value);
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
  return s ? static_cast<float>(m_rt->cur.time / Runtime::lengthOf(s)) : 0.0f;
}

bool Animator::isInTransition() const { return m_rt->fading; }

float Animator::transitionWeight() const {
  if (!m_rt->fading || m_rt->fadeDuration <= 0.0f) return 1.0f;
  return std::clamp(m_rt->fadeElapsed / m_rt->fadeDuration, 0.0f, 1.0f);
}

void Animator::rebind() {
  if (ensureController()) m_rt->bind(object());
}

void Animator::evaluate(float dt) {
  Runtime& rt = *m_rt;
  if (!ensureController() || rt.cur.state < 0) return;
  if (!rt.bound) {
    rt.bind(object());
    world().requireSystem<AnimationSystem>().eventCheck().check(*rt.controller, object());
  }
  dt = std::max(dt, 0.0f);
  const double step = static_cast<double>(dt) * static_cast<double>(std::max(speed, 0.0f));

  if (rt.fading) {
    rt.fadeElapsed += dt;
    if (rt.fadeElapsed >= rt.fadeDuration - 1e-5f) rt.fading = false;  // frame times are rounded to ns
  }
  auto advance = [&](Runtime::Playback& pb) {
    const StateDef* s = rt.state(pb.state);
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
      d = w * d + (1.0f - w) * (rt.prevFrozen ? Vec3(0.0f) : rt.rootDelta(rt.prev));
    }
    if (d != Vec3(0.0f)) transform().setLocalPosition(transform().localPosition() + d);
  }

  rt.takeTransition();

  if (rt.fading) {
    if (!rt.prevFrozen) rt.sample(rt.prev, rt.poseA);
    rt.sample(rt.cur, rt.poseB);
    const float w = transitionWeight();
    for (std::size_t i = 0; i < rt.channels.size(); ++i) {
      rt.out.pos[i] = glm::mix(rt.poseA.pos[i], rt.poseB.pos[i], w);
      rt.out.rot[i] = glm::slerp(rt.poseA.rot[i], rt.poseB.rot[i], w);
      rt.out.scale[i] = glm::mix(rt.poseA.scale[i], rt.poseB.scale[i], w);
    }
    for (std::size_t i = 0; i < rt.props.size(); ++i)
      rt.out.prop[i] = glm::mix(rt.poseA.prop[i], rt.poseB.prop[i], w);
  } else {
    rt.sample(rt.cur, rt.out);
  }

  for (std::size_t i = 0; i < rt.channels.size(); ++i) {
    Runtime::Channel& ch = rt.channels[i];
    SceneObject* o = ch.target.get();
    if (!o) continue;
    Transform& tf = o->transform();
    if (ch.pos && !(ch.root && applyRootMotion)) tf.setLocalPosition(rt.out.pos[i]);
    if (ch.rot) tf.setLocalRotation(rt.out.rot[i]);
    if (ch.scale) tf.setLocalScale(rt.out.scale[i]);
  }
  for (std::size_t i = 0; i < rt.props.size(); ++i) {
    Runtime::Property& p = rt.props[i];
    Component* c = p.target.get();
    if (!c || p.broken) continue;
    if (p.width == 1) {
      p.scratch = static_cast<double>(rt.out.prop[i].x);
    } else {
      for (int k = 0; k < p.width; ++k)
        p.scratch[static_cast<std::size_t>(k)] = static_cast<double>(rt.out.prop[i][k]);
    }
    PropertyContext ctx;
    if (!p.info->access->read(c, p.scratch, ctx)) {
      p.broken = true;
      logWarning("ANIM: [{}] cannot write {}.{} at '{}': {}; the track is skipped", object().path(),
                 p.component, p.field, p.path, ctx.firstError);
    }
  }

  // Receivers may disable or destroy this animator or its object: stop as soon as that happens.
  const Ref<Animator> self(this);
  const auto keep = rt.controller;  // clips stay alive even if a receiver swaps the controller
  if (!rt.leftStates.empty()) {
    for (std::size_t i = 0; i < rt.leftStates.size() && self; ++i) {
      const StateDef* s = rt.state(rt.leftStates[i]);
      if (s) stateLeft.raise(StateLeftInfo{s->name, s->notifyOnExit});
    }
    if (self) m_rt->leftStates.clear();
  }
  for (std::size_t i = 0; self && i < m_rt->events.size(); ++i) {
    const ClipEvent* e = m_rt->events[i];
    object().sendMessage(e->op, e->arg);
  }
}

}  // namespace kb
