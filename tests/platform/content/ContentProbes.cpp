/*
 * Ties the probe types' fields to the text names that content JSON uses, so tests can fill and
 * write them by name. Watcher's hooks append "label:hook" entries to the shared journal, and its
 * first frame starts a routine that counts ticks, which shows whether an object is still running.
 */
#include "ContentProbes.h"

namespace kb {
template <>
struct EnumTable<test::ProbeMode> {
  static const std::vector<std::pair<const char*, int>>& entries() {
    static const std::vector<std::pair<const char*, int>> e{{"Calm", 0}, {"Angry", 1}};
    return e;
  }
};
}  // namespace kb

namespace kb::test {

KB_DEFINE_RECORD(ProbeStats, "ProbeStats")
void ProbeStats::describe(TypeBuilder<ProbeStats>& t) {
  t.field("hp", &ProbeStats::hp)
      .positive()
      .field("speed", &ProbeStats::speed)
      .range(0, 50)
      .field("names", &ProbeStats::names);
}

KB_DEFINE_COMPONENT(Probe, "Probe")
void Probe::describe(TypeBuilder<Probe>& t) {
  t.field("count", &Probe::count)
      .field("ratio", &Probe::ratio)
      .field("flag", &Probe::flag)
      .field("label", &Probe::label)
      .field("offset", &Probe::offset)
      .field("turn", &Probe::turn)
      .field("tint", &Probe::tint)
      .field("mode", &Probe::mode)
      .field("sound", &Probe::sound)
      .field("numbers", &Probe::numbers)
      .field("stats", &Probe::stats)
      .field("table", &Probe::table)
      .field("target", &Probe::target)
      .field("partner", &Probe::partner)
      .field("prefab", &Probe::prefab);
}

KB_DEFINE_COMPONENT(Watcher, "Watcher")
void Watcher::describe(TypeBuilder<Watcher>& t) {
  t.field("label", &Watcher::label).field("seen", &Watcher::seen).field("ticks", &Watcher::ticks);
}

void Watcher::onCreate() {
  // Keeps what `seen` held at this moment, because a later look at `seen` could not tell whether
  // it was filled before or after the hook.
  seenAtCreate = static_cast<bool>(seen);
  note("create");
}

void Watcher::onFirstFrame() {
  note("first");
  startRoutine(Tick());
}

Routine Watcher::Tick() {
  for (;;) {
    // The wait comes before the count, so starting the routine adds no tick until it is resumed.
    co_await nextFrame();
    ++ticks;
  }
}

}  // namespace kb::test
