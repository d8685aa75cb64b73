/*
 * Registers a code-built scene of eight walkers whose movement, turns and messages are published
 * to the trace. On its first frame each walker draws its random settings, then starts a repeating
 * turn and a delayed routine that sends itself a message.
 */
#include "platform/app/SmokeScene.h"

#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

KB_DEFINE_COMPONENT(SmokeWalker, "SmokeWalker")

void SmokeWalker::describe(TypeBuilder<SmokeWalker>& t) {
  t.field("speed", &SmokeWalker::speed)
      .field("turnEvery", &SmokeWalker::turnEvery)
      .field("bumps", &SmokeWalker::bumps);
  t.op("Turn", &SmokeWalker::Turn).op("Bump", &SmokeWalker::Bump);
}

void SmokeWalker::onFirstFrame() {
  // The order of these three draws matters: swapping them or adding one between changes which
  // value each setting gets from the same seed.
  speed = world().random().range(0.5f, 2.0f);
  turnEvery = world().random().range(0.5f, 1.5f);
  // The interval is drawn once, so a walker that draws 0.8 keeps turning at that same interval.
  scheduleRepeating<&SmokeWalker::Turn>(turnEvery, turnEvery);
  startRoutine(Delay_Announce(world().random().range(1.0f, 3.0f)));
}

void SmokeWalker::onPhysicsStep() {
  Transform& t = transform();
  t.setLocalPosition(t.localPosition() + Vec3(m_direction * speed * world().clock().frameTime(), 0, 0));
}

void SmokeWalker::onFrame() {
  // Every frame: build the key only when a trace is being written.
  if (Trace& trace = world().trace(); trace.enabled())
    trace.publish(object().name() + ".x", transform().position().x);
}

void SmokeWalker::Turn() {
  m_direction = -m_direction;
  world().trace().publish(object().name() + ".turn", static_cast<int>(m_direction));
}

void SmokeWalker::Bump(int amount) {
  bumps += amount;
  world().trace().publish(object().name() + ".bumps", bumps);
}

Routine SmokeWalker::Delay_Announce(float delay) {
  co_await seconds(delay);
  world().trace().publish(object().name() + ".ready", true);
  object().sendMessage<&SmokeWalker::Bump>(1);
}

void registerSmokeScene() {
  SceneCatalog::addCodeScene("Smoke", [](World& world) {
    for (int i = 0; i < 8; ++i) {
      SceneObject& o = world.createObject("Walker" + std::to_string(i));
      // Walkers stand two metres apart along x, from 0 for Walker0 to 14 for Walker7.
      o.transform().setPosition(Vec3(static_cast<float>(i) * 2.0f, 0, 0));
      o.addComponent<SmokeWalker>();
    }
    logInfo("SMOKE: 8 walkers placed");
  });
}

}  // namespace kb
