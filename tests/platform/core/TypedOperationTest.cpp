/*
 * Checks that an operation named by a member function pointer, as in schedule<&Recorder::Add>,
 * ends up at the same described name that string calls use. Components are spawned in a headless
 * world, called directly or through simulate(), and judged by their counters, the journal and the
 * captured log. A receiver of the wrong type or a function left out of describe() must give a log
 * line and no call. The last test reads the record of typed uses instead of running anything.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Recorder.h"
#include "platform/core/Operation.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

using namespace kb;
using namespace kb::test;

namespace {

// Describes Tick but not Forgotten: the compiler accepts both, the description knows one.
class Ticker : public Behaviour {
  KB_COMPONENT(Ticker, Behaviour)
 public:
  int ticks = 0;
  int forgotten = 0;
  void Tick() { ++ticks; }
  void Forgotten() { ++forgotten; }
};

class Typed : public HeadlessWorld {
 protected:
  // Starts with an empty journal, so an entry found later was written by the test itself.
  Typed() { journal().clear(); }
};

TEST_F(Typed, ScheduledCallGoesThroughTheDescribedNameWithItsArgument) {
  auto& r = spawnWith<Recorder>("R");
  r.schedule<&Recorder::Add>(0.1f, 4);
  r.schedule<&Recorder::Say>(0.1f, "hi");
  EXPECT_TRUE(r.isScheduled<&Recorder::Add>());
  EXPECT_TRUE(r.isScheduled("Add")) << "the typed call is scheduled under its described name";
  simulate(0.2);
  EXPECT_EQ(r.counter, 4);
  EXPECT_NE(std::find(journal().begin(), journal().end(), "r:Say hi"), journal().end());
  EXPECT_FALSE(r.isScheduled<&Recorder::Add>());

  r.schedule<&Recorder::Ping>(0.1f);
  r.cancelScheduled("Ping");
  EXPECT_FALSE(r.isScheduled<&Recorder::Ping>()) << "string and typed forms name the same call";
  r.scheduleRepeating<&Recorder::Ping>(0.0f, 0.1f);
  simulate(0.35);
  // With no initial delay and a 0.1 s interval, about four calls fall due within 0.35 s. Asking
  // for three leaves room for frame rounding.
  EXPECT_GE(r.counter, 4 + 3);
  r.cancelScheduled<&Recorder::Ping>();
  const int after = r.counter;
  simulate(0.3);
  EXPECT_EQ(r.counter, after);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(Typed, MessagesReachEveryBehaviourWithTheNameAndCallsFindTheirType) {
  auto& o = spawn("Unit");
  // Quiet is no Recorder, yet its own Ping raises frames, so the message count below is 2.
  auto* q = o.addComponent<Quiet>();
  auto* r = o.addComponent<Recorder>();
  EXPECT_EQ(o.sendMessage<&Recorder::Ping>(), 2) << "a message is sent by name, as from content";
  EXPECT_EQ(q->frames, 1);
  EXPECT_EQ(r->counter, 1);

  EXPECT_TRUE(o.callOn<&Recorder::Add>(5));
  EXPECT_EQ(r->counter, 6);
  EXPECT_EQ(q->frames, 1) << "a call reaches one component of the function's type";
  EXPECT_FALSE(spawn("Empty").callOn<&Recorder::Ping>()) << "no component of that type";
  // Going through the base pointer leaves the receiver's type to be checked at run time.
  EXPECT_TRUE(static_cast<Component*>(r)->invoke<&Recorder::Add>(1));
  EXPECT_EQ(r->counter, 7);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(Typed, WrongReceiverOrUndescribedFunctionIsOneLogLineAndNoCall) {
  auto& o = spawn("Unit");
  auto* q = o.addComponent<Quiet>();
  auto* t = o.addComponent<Ticker>();

  EXPECT_FALSE(static_cast<Component*>(q)->invoke<&Recorder::Ping>());
  EXPECT_EQ(q->frames, 0);
  EXPECT_TRUE(logs.contains("'Quiet' on 'Unit' is not a 'Recorder'")) << logs.text();

  // The mismatch is refused while scheduling, so nothing stays pending.
  q->schedule<&Recorder::Ping>(0.0f);
  EXPECT_FALSE(q->isScheduled());
  EXPECT_TRUE(logs.contains("SCHEDULE: 'Quiet' on 'Unit' is not a 'Recorder'")) << logs.text();

  logs.clear();
  t->schedule<&Ticker::Forgotten>(0.0f);
  EXPECT_FALSE(o.callOn<&Ticker::Forgotten>());
  simulate(0.1);
  EXPECT_EQ(t->forgotten, 0);
  EXPECT_EQ(logs.count("Ticker::Forgotten is not an operation 'Ticker' describes"), 1)
      << "logged once, on first use\n"
      << logs.text();
  EXPECT_TRUE(o.callOn<&Ticker::Tick>());
  EXPECT_EQ(t->ticks, 1);
}

TEST(TypedOperationUses, EveryTypedUseIsRecordedWithWhetherItResolves) {
  (void)operationOf<&Ticker::Tick>();
  (void)operationOf<&Ticker::Forgotten>();
  bool tick = false, forgotten = false;
  // Both flags start out false, so a use missing from the record fails the test too. Matching the
  // end of the label allows for a qualifier in front of it.
  for (const auto& use : typedOperationUses()) {
    if (use.label.ends_with("Ticker::Tick")) tick = use.resolved && use.resolved->name == "Tick";
    if (use.label.ends_with("Ticker::Forgotten")) forgotten = use.resolved == nullptr;
  }
  EXPECT_TRUE(tick);
  EXPECT_TRUE(forgotten);
}

}  // namespace

// describe() lists ticks and Tick alone, and the refusal tests for Forgotten depend on that.
// Adding it here would break them.
KB_DEFINE_COMPONENT(Ticker, "Ticker")
void Ticker::describe(TypeBuilder<Ticker>& t) { t.field("ticks", &Ticker::ticks).op("Tick", &Ticker::Tick); }
