/*
 * Applies a JSON object to an owner through its type's field descriptions, and writes such an
 * owner back out. The field's access object does the conversion; the code here matches names,
 * keeps the error path and combines the results.
 */
#include "platform/core/Reflect.h"

namespace kb {

std::string NumberRange::text() const {
  // An upper bound of 1e300 or more counts as no upper bound. A range open at 0 with hi 1 reads
  // "in (0, 1]"; without the upper bound it reads "above 0".
  if (hi >= 1e300) return fmt::format("{} {}", loOpen ? "above" : "at least", lo);
  return fmt::format("in {}{}, {}]", loOpen ? "(" : "[", lo, hi);
}

const char* jsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

bool readFields(const TypeInfo& type, void* owner, const Json& fields, ReadContext& ctx) {
  if (!fields.is_object()) {
    ctx.error(std::string("expected an object of fields, found ") + jsonTypeName(fields));
    return false;
  }
  // One bad field does not stop the loop: the remaining fields are still read, and those that
  // succeed stay applied even though the result is false.
  bool ok = true;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    // Each push needs its pop on every route through the loop body, or later errors would carry
    // the wrong path.
    ctx.pushPath(it.key());
    const FieldInfo* f = type.findField(it.key());
    if (!f) {
      ctx.error("unknown field of " + type.name());
      ok = false;
    } else if (!f->access->read(owner, it.value(), ctx)) {
      ok = false;
    }
    ctx.popPath();
  }
  return ok;
}

Json writeFields(const TypeInfo& type, const void* owner) {
  Json out = Json::object();
  type.forEachField([&](const FieldInfo& f) { f.access->write(owner, out[f.name]); });
  return out;
}

}  // namespace kb
