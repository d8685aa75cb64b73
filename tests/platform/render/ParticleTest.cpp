/*
 * Tests the particle pool from burst to draw list, using one shared set of settings that each test
 * adjusts. A burst fills the pool, update ages and moves the particles, and instances() exposes
 * what is to be drawn. Fixed seeds make each run repeatable, so the limits can be worked out from
 * the settings.
 */
#include <gtest/gtest.h>

#include "platform/render/DrawList.h"
#include "platform/render/ParticleSystem.h"

using namespace kb;

namespace {
ParticleSettings puff() {
  ParticleSettings s;
  s.burstCount = 20;
  s.lifetimeMin = 0.5f;
  s.lifetimeMax = 1.0f;
  s.speedMin = 1;
  s.speedMax = 2;
  s.gravity = 10;
  // Equal bounds take the randomness out of the starting size, so the test can expect exactly 0.4.
  s.sizeMin = s.sizeMax = 0.4f;
  s.sizeOverLife = Curve::linear(0, 1, 1, 0);
  s.colorOverLife = Gradient::between(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
  s.maxParticles = 50;
  return s;
}
}  // namespace

TEST(Particles, BurstsLiveTheirLifetimeAndFallWithGravity) {
  ParticleSystem ps(puff(), 3);
  ps.burst(Vec3(0, 1, 0));
  ASSERT_EQ(ps.aliveCount(), 20u);
  for (const auto& p : ps.instances()) {
    EXPECT_EQ(p.position, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(p.size, 0.4f);
    EXPECT_FLOAT_EQ(p.color.a, 1);
  }
  float meanY0 = 1;
  for (int i = 0; i < 20; ++i) ps.update(0.02f);  // 0.4 s: everyone alive
  ASSERT_EQ(ps.aliveCount(), 20u);
  float meanY = 0;
  for (const auto& p : ps.instances()) {
    meanY += p.position.y / 20;
    // The longest life is 1 s, so at 0.4 s a particle has at most 0.6 of its size and alpha left;
    // 0.65 adds a little slack.
    EXPECT_LT(p.size, 0.4f * 0.65f) << "size over life shrinks";
    EXPECT_LT(p.color.a, 0.65f) << "colour over life fades";
  }
  // Directions are spherical (mean vertical speed about 0), so gravity dominates: ½·10·0.4² = 0.8 m.
  EXPECT_LT(meanY, meanY0 - 0.4f);
  for (int i = 0; i < 40; ++i) ps.update(0.02f);  // 1.2 s: everyone dead
  EXPECT_EQ(ps.aliveCount(), 0u);
  EXPECT_TRUE(ps.instances().empty());
}

TEST(Particles, SameSeedSameParticlesAndThePoolCaps) {
  ParticleSystem a(puff(), 11), b(puff(), 11), c(puff(), 12);
  // Goes through pointers because a braced list of the systems themselves would hold copies.
  for (ParticleSystem* ps : {&a, &b, &c}) {
    ps->burst(Vec3(0));
    ps->update(0.1f);
  }
  ASSERT_EQ(a.instances().size(), b.instances().size());
  for (size_t i = 0; i < a.instances().size(); ++i)
    EXPECT_EQ(a.instances()[i].position, b.instances()[i].position);
  EXPECT_NE(a.instances()[0].position, c.instances()[0].position);
  // 20 are alive, so only 30 of these 100 fit under the cap of 50.
  a.burst(Vec3(0), 100);
  EXPECT_EQ(a.aliveCount(), 50u) << "bursts beyond maxParticles are cut short";
  // A negative or NaN time step must neither age nor kill a particle.
  a.update(-1);
  a.update(std::nanf(""));
  EXPECT_EQ(a.aliveCount(), 50u);
}

TEST(Particles, ConeSpreadKeepsDirectionsInsideTheCone) {
  ParticleSettings s = puff();
  // Without gravity a particle leaves the origin in a straight line, so its position gives its
  // launch direction.
  s.gravity = 0;
  s.direction = Vec3(1, 0, 0);
  s.spreadDegrees = 20;
  s.burstCount = 200;
  s.maxParticles = 200;
  ParticleSystem ps(s, 5);
  ps.burst(Vec3(0));
  ps.update(0.1f);
  for (const auto& p : ps.instances()) {
    Vec3 d = glm::normalize(p.position);
    // For a unit vector, x is the cosine of the angle to the cone's axis. The spread is measured
    // from that axis, with half a degree of slack.
    EXPECT_GT(d.x, std::cos(20.5f * kDegToRad));
  }
}

TEST(Particles, DrawListMergesRangesOfTheSameBlend) {
  ParticleSettings sparks = puff();
  sparks.blend = ParticleBlend::Additive;
  ParticleSystem a(puff(), 1), b(puff(), 2), c(sparks, 3), empty(puff(), 4);
  a.burst(Vec3(0), 3);
  b.burst(Vec3(0), 4);
  c.burst(Vec3(0), 5);
  DrawList list;
  list.addParticles(a);
  // A system with no particles must not split the range: 3 and 4 still merge into 7, and the
  // additive range starts at 7.
  list.addParticles(empty);
  list.addParticles(b);
  list.addParticles(c);
  ASSERT_EQ(list.particleRanges().size(), 2u);
  EXPECT_EQ(list.particleRanges()[0].count, 7u);
  EXPECT_EQ(list.particleRanges()[1].first, 7u);
  EXPECT_EQ(list.particleRanges()[1].blend, ParticleBlend::Additive);
  EXPECT_EQ(list.particles().size(), 12u);
}
