/*
 * Registers RigPart under its name and describes its fields for reflection, with a table that
 * gives each RigShape a text name.
 */
#include "platform/anim/RigPart.h"

#include "platform/core/Reflect.h"

namespace kb {

template <>
struct EnumTable<RigShape> {
  static const std::vector<std::pair<const char*, int>>& entries() {
    // The numbers are RigShape's enumerator values, so they must follow its order.
    static const std::vector<std::pair<const char*, int>> e = {
        {"box", 0}, {"roundedBox", 1}, {"capsule", 2}, {"sphere", 3}};
    return e;
  }
};

KB_DEFINE_COMPONENT(RigPart, "RigPart")

void RigPart::describe(TypeBuilder<RigPart>& t) {
  t.field("shape", &RigPart::shape);
  t.field("size", &RigPart::size);
  t.field("offset", &RigPart::offset);
  t.field("color", &RigPart::color);
}

}  // namespace kb
