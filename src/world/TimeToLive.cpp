/*
 * Exposes the lifetime as a field and DestroyGO as a named operation, the same method the
 * first-frame timer calls.
 */
#include "world/TimeToLive.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(TimeToLive, "TimeToLive")

void TimeToLive::describe(kb::TypeBuilder<TimeToLive>& t) {
  t.field("LifeTime", &TimeToLive::LifeTime);
  t.op("DestroyGO", &TimeToLive::DestroyGO);
}

void TimeToLive::DestroyGO() { world().destroy(object()); }
