#pragma once
// Reflection: each component (and plain record) type describes its fields and named operations once.
// That one description serves content loading, cloning, named messages, scheduled calls, animation
// events, UI bindings and traces.
//
// Declaring a component:
//   class Spinner : public kb::Behaviour {
//     KB_COMPONENT(Spinner, kb::Behaviour)
//    public:
//     float speed = 90.0f;
//     void Spin(float degrees);
//   };
// and in Spinner.cpp (which includes "platform/core/Reflect.h"):
//   KB_DEFINE_COMPONENT(Spinner, "Spinner")
//   void Spinner::describe(kb::TypeBuilder<Spinner>& t) { t.field("speed", &Spinner::speed); t.op("Spin",
//   &Spinner::Spin); }

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace kb {

class Component;
class SceneObject;
class TypeInfo;

/// Argument kinds a named operation may take (at most one argument).
enum class ArgKind { None, Int, Float, Text, Object };

/// `v` rounded toward zero into int, saturating at the ends (NaN gives 0): a float out of int's range
/// must never reach a plain cast, which is undefined behaviour.
inline int saturatingInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

/// The optional argument of a named operation call.
struct OpArg {
  ArgKind kind = ArgKind::None;
  int i = 0;
  float f = 0.0f;
  std::string s;
  SceneObject* obj = nullptr;  ///< only valid during the call

  OpArg() = default;
  OpArg(int v) : kind(ArgKind::Int), i(v), f(static_cast<float>(v)) {}
  OpArg(float v) : kind(ArgKind::Float), i(saturatingInt(v)), f(v) {}
  OpArg(std::string v) : kind(ArgKind::Text), s(std::move(v)) {}
  OpArg(const char* v) : kind(ArgKind::Text), s(v) {}
  OpArg(SceneObject* v) : kind(ArgKind::Object), obj(v) {}

  int asInt() const { return kind == ArgKind::Float ? saturatingInt(f) : i; }
  float asFloat() const { return kind == ArgKind::Int ? static_cast<float>(i) : f; }
  const std::string& asText() const { return s; }
};

/// A named operation of a component type.
struct OpInfo {
  std::string name;
  ArgKind param = ArgKind::None;
  std::function<void(Component&, const OpArg&)> invoke;
  /// True when `pointer` points at a member function pointer of type `type` equal to the one described
  /// (how typed calls find their operation; see Operation.h).
  std::function<bool(const std::type_info& type, const void* pointer)> isMethod = nullptr;
};

/// What the content loader offers while reading fields (references, error reporting).
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  /// Logs one line naming the file and the current JSON path.
  virtual void error(std::string_view message) = 0;
  virtual void pushPath(std::string_view key) = 0;
  virtual void popPath() = 0;
  /// An object of the tree being loaded, by path ("" or "." is the root, "Body/Hand_R"). nullptr: logged.
  virtual SceneObject* resolveObject(std::string_view path) = 0;
  /// A template by name ("HitEffect", "Player/Hero"): its prototype object. nullptr: logged.
  virtual SceneObject* resolveTemplate(std::string_view name) = 0;
  /// An asset path relative to the content folder, checked for existence. Empty: logged.
  virtual std::string resolveAssetPath(std::string_view path) = 0;
};

/// Maps objects of a cloned tree to their copies (identity for objects outside the tree).
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  virtual SceneObject* map(SceneObject* original) const = 0;
  virtual Component* map(Component* original) const = 0;
};

/// The values a numeric field may take (each component, for vectors and lists of numbers). Content
/// outside it is a content error naming the file and path, and the field keeps its value.
struct NumberRange {
  double lo = -1e300;
  double hi = 1e300;
  bool loOpen = false;  ///< lo itself is outside (a size "above 0")
  bool contains(double v) const { return (loOpen ? v > lo : v >= lo) && v <= hi; }
  /// "above 0", "at least 0", "in [0, 100]"
  std::string text() const;
};

/// Type-erased access to one described field. `owner` is the owning record, or for components the
/// `Component*` of the object (converted to the declaring type inside).
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;
  virtual bool read(void* owner, const nlohmann::json& value, ReadContext& ctx) const = 0;
  virtual void write(const void* owner, nlohmann::json& out) const = 0;
  virtual void copy(void* dst, const void* src, const CloneContext& ctx) const = 0;
  /// Limits the values read from content; false when the field is not numeric.
  virtual bool setRange(const NumberRange& range) { return false; }
};

struct FieldInfo {
  std::string name;
  std::unique_ptr<FieldAccess> access;
};

/// Which lifecycle hooks a behaviour type overrides, so the frame loop visits only those.
struct HookFlags {
  bool frame = false;
  bool physicsStep = false;
  bool lateFrame = false;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const TypeInfo* base, bool isComponent);
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& name() const { return m_name; }
  const TypeInfo* base() const { return m_base; }
  bool isComponent() const { return m_isComponent; }
  /// True when this type is `other` or derives from it.
  bool isA(const TypeInfo& other) const;

  /// Field by name, searching base types too. nullptr when absent.
  const FieldInfo* findField(std::string_view name) const;
  /// Operation by name, searching base types too (the most derived wins). nullptr when absent.
  const OpInfo* findOperation(std::string_view name) const;
  /// Every field, base types' first, in declaration order.
  void forEachField(const std::function<void(const FieldInfo&)>& fn) const;
  const std::vector<FieldInfo>& ownFields() const { return m_fields; }
  const std::vector<OpInfo>& ownOperations() const { return m_ops; }

  /// Makes a default instance; nullptr for records and abstract types.
  Component* create() const { return m_factory ? m_factory() : nullptr; }
  const HookFlags& hooks() const { return m_hooks; }

  // Filled by TypeBuilder.
  std::vector<FieldInfo> m_fields;
  std::vector<OpInfo> m_ops;
  std::function<Component*()> m_factory;
  HookFlags m_hooks;

 private:
  std::string m_name;
  const TypeInfo* m_base;
  bool m_isComponent;
};

/// All component types by name (for content loading).
class TypeRegistry {
 public:
  static void add(const TypeInfo& type);
  /// nullptr when no component type has that name.
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

/// Registers a type at static initialisation.
struct TypeRegistrar {
  explicit TypeRegistrar(const TypeInfo& (*get)()) { TypeRegistry::add(get()); }
};

/// Builder handed to `T::describe`. Its member templates live in Reflect.h.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : m_info(info) {}
  template <class M>
  TypeBuilder& field(std::string name, M T::*member);
  template <class R, class... P>
  TypeBuilder& op(std::string name, R (T::*method)(P...));
  /// Limit the field added last: above 0 (sizes, radii, health maxima), at least 0 (durations,
  /// damage), or inside [lo, hi]. Only numeric fields take a limit.
  TypeBuilder& positive() { return limit({0.0, 1e300, true}); }
  TypeBuilder& nonNegative() { return limit({0.0, 1e300, false}); }
  TypeBuilder& range(double lo, double hi) { return limit({lo, hi, false}); }
  TypeInfo& info() { return m_info; }

 private:
  TypeBuilder& limit(const NumberRange& range);
  TypeInfo& m_info;
};

}  // namespace kb

/// Inside a component class: declares its reflection. `Base` is its direct base component type.
#define KB_COMPONENT(T, Base)                                          \
 public:                                                               \
  using BaseType = Base;                                               \
  static const ::kb::TypeInfo& staticType();                           \
  const ::kb::TypeInfo& type() const override { return staticType(); } \
  static void describe(::kb::TypeBuilder<T>& t);                       \
                                                                       \
 private:

/// Inside a plain record (a struct of authored fields): declares its reflection. A record with a member
/// `bool checkRead(ReadContext&)` has it called once its fields are read from content (its JSON path is
/// current): for what only the whole record can say; false refuses it like a bad field.
#define KB_RECORD(T)                         \
  static const ::kb::TypeInfo& staticType(); \
  static void describe(::kb::TypeBuilder<T>& t);
