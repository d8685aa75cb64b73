/*
 * Registers the fields and operations of the two test behaviours under string names, through which
 * tests reach Ping, Add and Say with sendMessage, invoke and schedule.
 */
#include "Recorder.h"

#include "platform/core/Reflect.h"

namespace kb::test {

KB_DEFINE_COMPONENT(Recorder, "Recorder")
void Recorder::describe(TypeBuilder<Recorder>& t) {
  t.field("label", &Recorder::label)
      .field("counter", &Recorder::counter)
      .field("target", &Recorder::target)
      .field("numbers", &Recorder::numbers);
  t.op("Ping", &Recorder::Ping).op("Add", &Recorder::Add).op("Say", &Recorder::Say);
}

KB_DEFINE_COMPONENT(Quiet, "Quiet")
void Quiet::describe(TypeBuilder<Quiet>& t) { t.field("frames", &Quiet::frames).op("Ping", &Quiet::Ping); }

}  // namespace kb::test
