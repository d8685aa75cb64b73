/*
 * Builds the scene the enemy tests share and keeps one test's static state out of the next. The
 * constructor clears that state and records played sounds by name, and the destructor undoes both.
 * A test places the ground, then the fighter, then enemies, and steps the world so that their
 * first-frame set-up runs. Enemies come fully wired, so tests can call their actions directly.
 */
#include "EnemyFixture.h"

#include "combat/UnitAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"

using namespace kb;

void resetEnemyStatics() {
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
}

EnemyFixture::EnemyFixture() {
  resetEnemyStatics();
  GameLinks::setSoundPlayer([this](std::string_view name, const Vec3*) { sounds.emplace_back(name); });
}

EnemyFixture::~EnemyFixture() {
  // The installed player captures `this`, so it must be gone before the fixture is.
  GameLinks::setSoundPlayer({});
  resetEnemyStatics();
}

std::uint32_t EnemyFixture::envMask() { return PhysicsLayers::bit(w().layers().indexOf("Environment")); }

SceneObject& EnemyFixture::ground() {
  SceneObject& g = spawn("Ground");
  g.setLayer(w().layers().indexOf("Environment"));
  // The slab is 1 thick, so a centre at -0.5 puts its top at 0.
  g.transform().setPosition({0, -0.5f, 0});
  g.addComponent<BoxCollider>()->size = Vec3(60, 1, 20);
  return g;
}

SceneObject& EnemyFixture::fighter(Vec3 at) {
  SceneObject& f = spawn("Hero");
  f.setTag("Player");
  f.setLayer(w().layers().indexOf("Player"));
  f.transform().setPosition(at);
  auto* c = f.addComponent<CapsuleCollider>();
  c->radius = 0.3f;
  c->height = 1.8f;
  // Half the height of 1.8, so the capsule's bottom is at the object's origin and a position with
  // y 0 stands on the slab.
  c->centre = Vec3(0, 0.9f, 0);
  auto* rb = f.addComponent<RigidBody>();
  rb->freezeRotation = rb->noSleep = true;
  f.addComponent<HealthSystem>();
  fighterState = f.addComponent<UnitState>();
  fighterState->currentState = UNITSTATE::PUNCH;
  hero = &f;
  return f;
}

EnemyAI& EnemyFixture::enemy(Vec3 at, bool withGfx, const std::string& name) {
  SceneObject& o = spawn(name);
  o.setTag("Enemy");
  o.setLayer(w().layers().indexOf("Enemy"));
  o.transform().setPosition(at);
  auto* c = o.addComponent<CapsuleCollider>();
  c->radius = 0.3f;
  c->height = 1.8f;
  c->centre = Vec3(0, 0.9f, 0);
  auto* rb = o.addComponent<RigidBody>();
  rb->freezeRotation = rb->noSleep = true;
  o.addComponent<HealthSystem>();
  if (withGfx) {
    SceneObject& gfx = spawn("GFX", &o.transform());
    auto* a = gfx.addComponent<Animator>();
    a->controller = "anim/controllers/Enemy.json";
    gfx.addComponent<UnitAnimator>();
  }
  auto* ai = o.addComponent<EnemyAI>();
  ai->enableAI = true;
  ai->randomizeValues = false;
  ai->rb = rb;
  ai->capsule = c;
  ai->CollisionLayer = envMask();
  // Relies on the graphics object being the enemy's first child.
  if (withGfx) ai->animator = o.transform().child(0)->object().getComponent<UnitAnimator>();
  DamageObject a;
  a.animTrigger = "Attack1";
  a.damage = 1;
  a.duration = 0.5f;
  a.CollSize = 1.0f;
  a.collDistance = 0.7f;
  a.collHeight = 1.0f;
  ai->AttackList = {a};
  return *ai;
}

Animator* EnemyFixture::animatorOf(EnemyAI& e) {
  return e.animator ? e.animator->object().getComponent<Animator>() : nullptr;
}

DamageObject EnemyFixture::blow(SceneObject* inflictor, int damage) {
  return DamageObject(damage, inflictor);
}
