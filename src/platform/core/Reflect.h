#pragma once
// The definitions behind TypeInfo.h: value codecs for described fields, the builder's member templates,
// and the macros that define a type's description. Include this only in .cpp files (it pulls in the
// whole JSON library).

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldTypes.h"
#include "platform/core/Math.h"
#include "platform/core/Operation.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeInfo.h"

namespace kb {

using Json = nlohmann::json;

// A type with its own description that is not a component. Components are left out because they
// are referred to through Ref and not stored as nested values.
template <class T>
concept DescribedRecord = requires {
  T::staticType();
}
&&!std::is_base_of_v<Component, T>;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Target gives the codec the referenced type, which decides between resolving to a scene object
// and looking up a component on it.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

const char* jsonTypeName(const Json& v);

/// Reads, writes and copies one value type. Errors go to the context and leave the value unchanged.
template <class M>
struct ValueCodec {
  static bool read(M& out, const Json& v, ReadContext& ctx) {
    // The bool test has to come before the integral one, since bool is an integral type too and
    // would otherwise be read as a number.
    if constexpr (std::is_same_v<M, bool>) {
      if (!v.is_boolean()) return fail(ctx, "a boolean", v);
      out = v.get<bool>();
    } else if constexpr (std::is_integral_v<M>) {
      return readInteger(out, v, ctx);
    } else if constexpr (std::is_floating_point_v<M>) {
      return readReal(out, v, ctx);
    } else if constexpr (std::is_same_v<M, std::string>) {
      if (!v.is_string()) return fail(ctx, "a text", v);
      out = v.get<std::string>();
    } else if constexpr (std::is_enum_v<M>) {
      if (v.is_number_integer() || v.is_number_unsigned()) {
        // Reading through the underlying type applies that type's range check before the number is
        // cast to the enumeration.
        std::underlying_type_t<M> raw{};
        if (!readInteger(raw, v, ctx)) return false;
        if constexpr (NamedEnum<M>) {
          // A value no name stands for would index past the tables built on the enumeration.
          bool known = false;
          for (auto& [name, value] : EnumTable<M>::entries()) known = known || value == static_cast<int>(raw);
          if (!known) {
            ctx.error("enumeration value " + v.dump() + " has no name");
            return false;
          }
        }
        out = static_cast<M>(raw);
        return true;
      }
      if constexpr (NamedEnum<M>) {
        if (v.is_string()) {
          for (auto& [name, value] : EnumTable<M>::entries())
            if (v.get<std::string>() == name) {
              out = static_cast<M>(value);
              return true;
            }
          ctx.error("unknown enumeration name '" + v.get<std::string>() + "'");
          return false;
        }
      }
      return fail(ctx, "an enumeration value", v);
    } else if constexpr (std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> || std::is_same_v<M, Vec4>) {
      constexpr int n = M::length();
      if (!v.is_array() || static_cast<int>(v.size()) != n)
        return fail(ctx, "an array of " + std::to_string(n) + " numbers", v);
      // Components are gathered in a temporary, so a bad third number does not leave the first two
      // already changed.
      M tmp;
      for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) return fail(ctx, "numbers", v[i]);
        if (!readReal(tmp[i], v[i], ctx)) return false;
      }
      out = tmp;
    } else if constexpr (std::is_same_v<M, Quat>) {
      // The number of elements picks the meaning: three are Euler degrees, four are a quaternion.
      const bool numbers = v.is_array() && (v.size() == 3 || v.size() == 4) &&
                           std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); });
      if (!numbers) return fail(ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]", v);
      float c[4] = {0, 0, 0, 0};
      for (std::size_t i = 0; i < v.size(); ++i)
        if (!readReal(c[i], v[i], ctx)) return false;
      if (v.size() == 3) {
        out = eulerDegrees(Vec3(c[0], c[1], c[2]));
      } else {
        // The constructor takes w first while the JSON keeps it last. For example [0, 0, 0, 2]
        // becomes w = 2 with length 2, and normalises to the identity.
        const Quat q(c[3], c[0], c[1], c[2]);
        // Normalising a zero (or vanishing) quaternion gives NaN everywhere.
        if (!(glm::length(q) > 1e-6f)) {
          ctx.error("a quaternion needs a length above 0, found " + v.dump());
          return false;
        }
        out = glm::normalize(q);
      }
    } else if constexpr (std::is_same_v<M, Color>) {
      return readColor(out, v, ctx);
    } else if constexpr (std::is_same_v<M, AssetPath>) {
      if (!v.is_string()) return fail(ctx, "an asset path", v);
      // The path is resolved only to see whether that succeeds. The field keeps the text as it was
      // authored, so writing it back gives the same text. An empty result fails without a further
      // error being added here.
      std::string p = ctx.resolveAssetPath(v.get<std::string>());
      if (p.empty()) return false;
      out.path = v.get<std::string>();
    } else if constexpr (IsVector<M>::value) {
      if (!v.is_array()) return fail(ctx, "an array", v);
      M tmp;
      tmp.reserve(v.size());
      // Elements are read one by one under their index as path. A bad element is left out and the
      // rest move up: with [1, "x", 3] for integers, the vector becomes {1, 3} and the result is
      // false. Each bad element is reported, not just the first.
      bool ok = true;
      for (std::size_t i = 0; i < v.size(); ++i) {
        ctx.pushPath(std::to_string(i));
        typename M::value_type e{};
        if (ValueCodec<typename M::value_type>::read(e, v[i], ctx))
          tmp.push_back(std::move(e));
        else
          ok = false;
        ctx.popPath();
      }
      out = std::move(tmp);
      return ok;
    } else if constexpr (IsRef<M>::value) {
      return readRef(out, v, ctx);
    } else if constexpr (DescribedRecord<M>) {
      return readRecord(out, v, ctx);
    } else {
      static_assert(sizeof(M) == 0, "no codec for this field type");
    }
    return true;
  }

  static void write(const M& in, Json& out) {
    if constexpr (std::is_arithmetic_v<M> || std::is_same_v<M, std::string>) {
      out = in;
    } else if constexpr (std::is_enum_v<M>) {
      // The number is written first and replaced by the name if the table has one, so a value
      // without a name still comes out as a number. Where two names share a value, the later table
      // entry wins.
      out = static_cast<std::underlying_type_t<M>>(in);
      if constexpr (NamedEnum<M>) {
        for (auto& [name, value] : EnumTable<M>::entries())
          if (value == static_cast<int>(in)) out = name;
      }
    } else if constexpr (std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> || std::is_same_v<M, Vec4>) {
      out = Json::array();
      for (int i = 0; i < M::length(); ++i) out.push_back(in[i]);
    } else if constexpr (std::is_same_v<M, Quat>) {
      // Written as four numbers in x, y, z, w order, which the reader takes as a quaternion, so a
      // round trip does not pass through Euler angles.
      out = Json::array({in.x, in.y, in.z, in.w});
    } else if constexpr (std::is_same_v<M, Color>) {
      // Written as floats and not as a hex text, which would round each component to 8 bits.
      out = Json::array({in.r, in.g, in.b, in.a});
    } else if constexpr (std::is_same_v<M, AssetPath>) {
      out = in.path;
    } else if constexpr (IsVector<M>::value) {
      out = Json::array();
      for (const auto& e : in) {
        Json j;
        ValueCodec<typename M::value_type>::write(e, j);
        out.push_back(std::move(j));
      }
    } else if constexpr (IsRef<M>::value) {
      writeRef(in, out);
    } else if constexpr (DescribedRecord<M>) {
      out = Json::object();
      M::staticType().forEachField([&](const FieldInfo& f) { f.access->write(&in, out[f.name]); });
    }
  }

  // Copies a value for a clone. Plain values are assigned; references go through the clone
  // context's mapping, and containers recurse so that references nested inside them are mapped as
  // well.
  static void copy(M& dst, const M& src, const CloneContext& ctx) {
    if constexpr (IsRef<M>::value) {
      using T = typename IsRef<M>::Target;
      // A reference whose target is unset or destroyed reads as null here, and the copy becomes an
      // empty reference.
      T* p = src.get();
      if constexpr (std::is_same_v<T, SceneObject>) {
        dst = Ref<SceneObject>(p ? ctx.map(p) : nullptr);
      } else {
        // The context maps components by their base pointer, so the pointer is converted to
        // Component for the lookup and cast back to the field's type afterwards.
        dst = Ref<T>(p ? static_cast<T*>(ctx.map(static_cast<Component*>(p))) : nullptr);
      }
    } else if constexpr (IsVector<M>::value) {
      dst.clear();
      dst.resize(src.size());
      for (std::size_t i = 0; i < src.size(); ++i)
        ValueCodec<typename M::value_type>::copy(dst[i], src[i], ctx);
    } else if constexpr (DescribedRecord<M>) {
      // The whole assignment carries over members that are not described. The described fields are
      // then copied again, because the assignment alone would leave their references pointing at
      // the source's targets.
      dst = src;
      M::staticType().forEachField([&](const FieldInfo& f) { f.access->copy(&dst, &src, ctx); });
    } else {
      dst = src;
    }
  }

 private:
  // Returns false so that a caller can report and leave in one statement.
  static bool fail(ReadContext& ctx, const std::string& wanted, const Json& got) {
    ctx.error("expected " + wanted + ", found " + jsonTypeName(got));
    return false;
  }

  // A JSON integer, or a float with no fraction, that fits the field's type exactly.
  template <class I>
  static bool readInteger(I& out, const Json& v, ReadContext& ctx) {
    using L = std::numeric_limits<I>;
    // The unsigned test must come first: the library's is_number_integer is also true for unsigned
    // numbers, and reading one above the signed 64-bit maximum as signed would change its value.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(L::max())) return outOfRange<I>(ctx, v);
      out = static_cast<I>(u);
    } else if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<I>) {
        // The sign is checked before the cast to unsigned, which would turn -1 into the largest
        // 64-bit value.
        if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max()))
          return outOfRange<I>(ctx, v);
      } else {
        if (i < static_cast<std::int64_t>(L::min()) || i > static_cast<std::int64_t>(L::max()))
          return outOfRange<I>(ctx, v);
      }
      out = static_cast<I>(i);
    } else if (v.is_number_float()) {
      const double d = v.get<double>();
      // A whole number written as a float is accepted, so 3.0 reads as 3 while 3.5 fails. For an
      // unsigned 8-bit field the bound below is 255 + 1 = 256, so 255.0 fits and 256.0 is out of
      // range.
      if (!std::isfinite(d) || d != std::trunc(d)) return fail(ctx, "an integer", v);
      // Compared as doubles before any cast: the cast of an out-of-range double is undefined.
      // (double)max + 1 is the exact exclusive bound: a power of two for every integer type.
      if (d < static_cast<double>(L::min()) || d >= static_cast<double>(L::max()) + 1.0)
        return outOfRange<I>(ctx, v);
      out = static_cast<I>(d);
    } else {
      return fail(ctx, "an integer", v);
    }
    return true;
  }

  template <class I>
  static bool outOfRange(ReadContext& ctx, const Json& v) {
    ctx.error("integer " + v.dump() + " is outside " + std::to_string(+std::numeric_limits<I>::min()) +
              " to " + std::to_string(+std::numeric_limits<I>::max()));
    return false;
  }

  // A finite JSON number that the field's float type holds without becoming infinite.
  template <class F>
  static bool readReal(F& out, const Json& v, ReadContext& ctx) {
    if (!v.is_number()) return fail(ctx, "a number", v);
    const double d = v.get<double>();
    // The size is checked on the double, before it is narrowed. For a float field 1e39 is refused,
    // as the largest float is about 3.4e38; digits beyond the float's precision are simply rounded
    // away.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<F>::max())) {
      ctx.error("number " + v.dump() + " is not finite or too large for the field");
      return false;
    }
    out = static_cast<F>(d);
    return true;
  }

  static bool readColor(Color& out, const Json& v, ReadContext& ctx) {
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      // Alpha starts at 255, so the six-digit form is opaque. The parsing happens inside the
      // conditions below, which is why their bodies are empty. "#ff8000" gives 255, 128, 0 and
      // 255, stored as 1, about 0.502, 0 and 1.
      unsigned r = 0, g = 0, b = 0, a = 255;
      if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
      } else if (s.size() == 9 && s[0] == '#' &&
                 std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4) {
      } else {
        ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found '" + s + "'");
        return false;
      }
      out = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
      return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      // Three components leave alpha at its preset 1. Array components are stored as given and are
      // not clamped to 0..1.
      float c[4] = {1, 1, 1, 1};
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return fail(ctx, "colour components", v[i]);
        if (!readReal(c[i], v[i], ctx)) return false;
      }
      out = Color(c[0], c[1], c[2], c[3]);
      return true;
    }
    return fail(ctx, "a colour", v);
  }

  static bool readRef(M& out, const Json& v, ReadContext& ctx) {
    using T = typename IsRef<M>::Target;
    // An explicit null clears the reference and counts as a successful read.
    if (v.is_null()) {
      out = M{};
      return true;
    }
    SceneObject* o = nullptr;
    if (v.is_string()) {
      o = ctx.resolveObject(v.get<std::string>());
    } else if (v.is_object() && v.contains("template") && v["template"].is_string()) {
      o = ctx.resolveTemplate(v["template"].get<std::string>());
    } else {
      return fail(ctx, "a path in the tree, {\"template\": name} or null", v);
    }
    // An object that was not resolved fails the read and leaves the reference as it was; no
    // further error is added here.
    if (!o) return false;
    if constexpr (std::is_same_v<T, SceneObject>) {
      out = Ref<SceneObject>(o);
    } else {
      // The JSON names only an object, so the field's own type decides which component on it is
      // meant.
      T* c = o->getComponent<T>();
      if (!c) {
        ctx.error("object '" + o->name() + "' has no " + T::staticType().name());
        return false;
      }
      out = Ref<T>(c);
    }
    return true;
  }

  static void writeRef(const M& in, Json& out) {
    using T = typename IsRef<M>::Target;
    // A destroyed target reads as null, so it is written the same way as an unset reference.
    auto* p = in.get();
    if (!p) {
      out = nullptr;
    } else if constexpr (std::is_same_v<T, SceneObject>) {
      out = p->path();
    } else {
      // Only the object's path is written for a component; readRef finds the component again from
      // the field's type.
      out = p->object().path();
    }
  }

  // Reads straight into the record, so fields absent from the JSON keep their values and good
  // fields stay applied when another one fails. The optional checkRead runs only after every given
  // field was read, since it may depend on several of them together.
  static bool readRecord(M& out, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) return fail(ctx, "an object of " + M::staticType().name(), v);
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const FieldInfo* f = M::staticType().findField(it.key());
      ctx.pushPath(it.key());
      if (!f) {
        ctx.error("unknown field of " + M::staticType().name());
        ok = false;
      } else if (!f->access->read(&out, it.value(), ctx)) {
        ok = false;
      }
      ctx.popPath();
    }
    // A record may check what only the whole of it can say (a binding's target and operation together).
    if constexpr (requires(M & m, ReadContext & c) {
                    { m.checkRead(c) } -> std::same_as<bool>;
                  })
      if (ok) ok = out.checkRead(ctx);
    return ok;
  }
};

namespace detail {

// Recovers the owner from an untyped pointer. For a component that pointer was made from a
// Component pointer, so it must become one again before the downcast: if Component is not at the
// start of Owner, a direct cast from void would give a wrong address.
template <class Owner>
Owner* ownerCast(void* p) {
  if constexpr (std::is_base_of_v<Component, Owner>)
    return static_cast<Owner*>(static_cast<Component*>(p));
  else
    return static_cast<Owner*>(p);
}
template <class Owner>
const Owner* ownerCast(const void* p) {
  if constexpr (std::is_base_of_v<Component, Owner>)
    return static_cast<const Owner*>(static_cast<const Component*>(p));
  else
    return static_cast<const Owner*>(p);
}

// The numbers of a value a range applies to (none for other types).
template <class M>
constexpr bool kRangeable = std::is_arithmetic_v<M> && !std::is_same_v<M, bool>;
template <class M>
requires(std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> ||
         std::is_same_v<M, Vec4>) constexpr bool kRangeable<M> = true;
// A vector takes a range when its elements do, at any depth of nesting, and the range then applies
// to every number inside it.
template <class E, class A>
constexpr bool kRangeable<std::vector<E, A>> = kRangeable<E>;

// Stops at the first number outside the range and leaves it in bad for the error message. An empty
// vector passes.
template <class M>
bool allInRange(const M& value, const NumberRange& range, double& bad) {
  if constexpr (std::is_arithmetic_v<M>) {
    bad = static_cast<double>(value);
    return range.contains(bad);
  } else if constexpr (IsVector<M>::value) {
    for (const auto& e : value)
      if (!allInRange(e, range, bad)) return false;
    return true;
  } else {
    for (int i = 0; i < M::length(); ++i)
      if (!allInRange(value[i], range, bad)) return false;
    return true;
  }
}

// Ties one member pointer to the untyped FieldAccess interface. The owner passed in must really be
// an Owner, since the casts are unchecked.
template <class Owner, class M>
class MemberField final : public FieldAccess {
 public:
  explicit MemberField(M Owner::*m) : m_member(m) {}
  bool read(void* owner, const Json& v, ReadContext& ctx) const override {
    M& field = ownerCast<Owner>(owner)->*m_member;
    if constexpr (kRangeable<M>) {
      if (m_hasRange) {
        // With a range, the value is read into a copy and stored only once all its numbers pass.
        // Under a range of 0 to 1, reading 1.5 reports 1.5 and the field stays as it was. For a
        // vector this also means that one bad element keeps the whole old value.
        M value = field;
        if (!ValueCodec<M>::read(value, v, ctx)) return false;
        double bad = 0;
        if (!allInRange(value, m_range, bad)) {
          ctx.error(fmt::format("must be {}, found {}; the field keeps its value", m_range.text(), bad));
          return false;
        }
        field = std::move(value);
        return true;
      }
    }
    return ValueCodec<M>::read(field, v, ctx);
  }
  // Returns false for a member without numbers, which makes TypeBuilder::limit abort the program.
  // A second call replaces the earlier range.
  bool setRange(const NumberRange& range) override {
    if constexpr (!kRangeable<M>) return false;
    m_range = range;
    m_hasRange = true;
    return true;
  }
  void write(const void* owner, Json& out) const override {
    ValueCodec<M>::write(ownerCast<Owner>(owner)->*m_member, out);
  }
  void copy(void* dst, const void* src, const CloneContext& ctx) const override {
    ValueCodec<M>::copy(ownerCast<Owner>(dst)->*m_member, ownerCast<Owner>(src)->*m_member, ctx);
  }

 private:
  M Owner::*m_member;
  NumberRange m_range;
  bool m_hasRange = false;
};

// Unpacks an argument for a parameter of type P, as the counterpart of toOpArg: bools,
// enumerations and integers all travel as an int, so a bool parameter is true for any nonzero
// number.
template <class P>
decltype(auto) argAs(const OpArg& a) {
  using D = std::decay_t<P>;
  if constexpr (std::is_same_v<D, bool>)
    return a.asInt() != 0;
  else if constexpr (std::is_enum_v<D>)
    return static_cast<D>(a.asInt());
  else if constexpr (std::is_integral_v<D>)
    return static_cast<D>(a.asInt());
  else if constexpr (std::is_floating_point_v<D>)
    return static_cast<D>(a.asFloat());
  else if constexpr (std::is_same_v<D, std::string>)
    return a.asText();
  else if constexpr (std::is_same_v<D, std::string_view>)
    return std::string_view(a.asText());
  else
    return a.obj;
}

template <class T>
TypeInfo& makeComponentType(const char* name) {
  // Asking for the base's description here builds it first if needed, so the base link is ready
  // before T describes itself.
  auto* info = new TypeInfo(name, &T::BaseType::staticType(), true);  // lives for the whole run
  // An abstract type, or one without a default constructor, gets no factory but can still be
  // described and serve as a base.
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info->m_factory = [] { return static_cast<Component*>(new T()); };
  }
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    // Naming an inherited member through T yields a pointer typed on the class that declares it.
    // The types are therefore equal when nothing below Behaviour overrides the hook, and differ
    // when T or a class between them does.
    info->m_hooks.frame = !std::is_same_v<decltype(&T::onFrame), decltype(&Behaviour::onFrame)>;
    info->m_hooks.physicsStep =
        !std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Behaviour::onPhysicsStep)>;
    info->m_hooks.lateFrame = !std::is_same_v<decltype(&T::onLateFrame), decltype(&Behaviour::onLateFrame)>;
  }
  TypeBuilder<T> b(*info);
  T::describe(b);
  return *info;
}

template <class T>
TypeInfo& makeRecordType(const char* name) {
  // Records get neither a base nor a factory, so a record's describe() has to list every field
  // that should be read or written.
  auto* info = new TypeInfo(name, nullptr, false);
  TypeBuilder<T> b(*info);
  T::describe(b);
  return *info;
}

}  // namespace detail

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::field(std::string name, M T::*member) {
  // The new field goes to the end of the list, which is where a following limit() looks for it.
  m_info.m_fields.push_back({std::move(name), std::make_unique<detail::MemberField<T, M>>(member)});
  return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::limit(const NumberRange& range) {
  // The range applies to the field added last, so limit() must directly follow the field() it
  // belongs to.
  if (m_info.m_fields.empty() || !m_info.m_fields.back().access->setRange(range)) {
    // A limit on no field or on a text is a mistake in the type's description, found at start-up.
    std::fprintf(stderr, "REFLECT: %s: a range needs a numeric field before it\n", m_info.name().c_str());
    std::abort();
  }
  return *this;
}

template <class T>
template <class R, class... P>
TypeBuilder<T>& TypeBuilder<T>::op(std::string name, R (T::*method)(P...)) {
  static_assert(sizeof...(P) <= 1, "named operations take at most one argument");
  OpInfo info;
  info.name = std::move(name);
  // There is at most one parameter, so the fold just yields its kind. Without a parameter the
  // default of OpInfo stays.
  if constexpr (sizeof...(P) == 1) info.param = (detail::argKindOf<P>(), ...);
  // The type is compared before the untyped pointer is read, because reading it as another member
  // pointer type would be invalid. This order lets a lookup try every operation of a type,
  // whatever its signature.
  info.isMethod = [method](const std::type_info& type, const void* pointer) {
    using Pointer = R (T::*)(P...);
    return type == typeid(Pointer) && *static_cast<const Pointer*>(pointer) == method;
  };
  // The cast is unchecked, so the caller must pass a component that is a T. A value returned by
  // the method is dropped.
  info.invoke = [method](Component& c, const OpArg& a) {
    T& t = static_cast<T&>(c);
    if constexpr (sizeof...(P) == 0)
      (t.*method)();
    else
      (t.*method)(detail::argAs<P>(a)...);
  };
  m_info.m_ops.push_back(std::move(info));
  return *this;
}

/// Reads described fields of `type` from a JSON object into `owner` (components: pass the Component*).
/// Unknown fields and bad values are reported through `ctx`; returns false if any was.
bool readFields(const TypeInfo& type, void* owner, const Json& fields, ReadContext& ctx);
/// Writes every described field of `owner` into a JSON object.
Json writeFields(const TypeInfo& type, const void* owner);

}  // namespace kb

#define KB_CONCAT_INNER(a, b) a##b
#define KB_CONCAT(a, b) KB_CONCAT_INNER(a, b)

/// In the component's .cpp: defines its type description and registers it under `Name`.
#define KB_DEFINE_COMPONENT(T, Name)                                               \
  const ::kb::TypeInfo& T::staticType() {                                          \
    static const ::kb::TypeInfo& info = ::kb::detail::makeComponentType<T>(Name);  \
    return info;                                                                   \
  }                                                                                \
  namespace {                                                                      \
  const ::kb::TypeRegistrar KB_CONCAT(kb_registrar_, __COUNTER__)(&T::staticType); \
  }

/// In the record's .cpp: defines its type description.
#define KB_DEFINE_RECORD(T, Name)                                              \
  const ::kb::TypeInfo& T::staticType() {                                      \
    static const ::kb::TypeInfo& info = ::kb::detail::makeRecordType<T>(Name); \
    return info;                                                               \
  }
