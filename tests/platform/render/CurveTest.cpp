/*
 * Evaluates curves and colour gradients at chosen times and compares them with values worked out
 * by hand. Each table function builds named cases, the suite instantiation turns every case into
 * its own test, and the parameterised body walks through that case's samples. Separate curve tests
 * cover non-finite input, a loop of zero length and inserting a key. A new case needs only a new
 * table row.
 */
#include <gtest/gtest.h>

#include "platform/render/Curve.h"
#include "platform/render/Gradient.h"

using namespace kb;

namespace {

// The samples are independent of one another, so their times may be listed in any order and may
// lie outside the keys.
struct CurveCase {
  const char* name;
  Curve curve;
  std::vector<std::pair<float, float>> samples;  // time, expected value
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CurveCase. It makes failure output show the case name instead of a dump of the object.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

std::vector<CurveCase> curveCases() {
  // Linear keys carry tangents of 0 but still give straight lines: in UnsortedKeys, t = 0.5 is a
  // quarter of the way to 4 and yields 1, where flat tangents would yield 0.625. Step keys switch
  // exactly at their own time, so t = 1 already reads 5. With keys from 0 to 2, Loop maps 4.5 to
  // 0.5 and -1 to 1, while PingPong runs backwards from 2 to 4, so 3.5 maps to 0.5 and gives 1.
  return {
      {"Empty", Curve{}, {{-1, 0}, {0, 0}, {5, 0}}},
      {"Constant", Curve::constant(3), {{-10, 3}, {0, 3}, {10, 3}}},
      {"LinearClampsOutside", Curve::linear(1, 2, 3, 6), {{0, 2}, {1, 2}, {1.5f, 3}, {2, 4}, {3, 6}, {9, 6}}},
      // Ease in/out: Hermite with flat tangents is 3s² - 2s³.
      {"SmoothEases",
       Curve::smooth(0, 0, 2, 10),
       {{0, 0}, {0.5f, 1.5625f}, {1, 5}, {1.5f, 8.4375f}, {2, 10}}},
      {"StepHolds",
       Curve({{0, 1, 0, 0, TangentMode::Step},
              {1, 5, 0, 0, TangentMode::Step},
              {2, 2, 0, 0, TangentMode::Step}}),
       {{0, 1}, {0.99f, 1}, {1, 5}, {1.5f, 5}, {2, 2}, {3, 2}}},
      // Free tangents of slope 1 at both ends of a 0→1 segment over 1 s: the line y = t.
      {"FreeTangents",
       Curve({{0, 0, 1, 1, TangentMode::Free}, {1, 1, 1, 1, TangentMode::Free}}),
       {{0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}}},
      // Free tangents of slope 0 and 3 at the ends: h10·0 + h01·1 + h11·3 at s = 0.5 → 0.5 - 0.375.
      {"FreeTangentsBend",
       Curve({{0, 0, 0, 0, TangentMode::Free}, {1, 1, 3, 3, TangentMode::Free}}),
       {{0.5f, 0.125f}}},
      // Keys given out of order are sorted.
      {"UnsortedKeys",
       Curve({{2, 4, 0, 0, TangentMode::Linear}, {0, 0, 0, 0, TangentMode::Linear}}),
       {{1, 2}, {0.5f, 1}}},
      // Smooth middle key takes the slope between its neighbours, so a straight ramp stays straight.
      {"SmoothThroughARamp",
       Curve({{0, 0, 0, 0, TangentMode::Linear},
              {1, 1, 0, 0, TangentMode::Smooth},
              {2, 2, 0, 0, TangentMode::Linear}}),
       {{0.5f, 0.5f}, {1.5f, 1.5f}}},
      {"Loop",
       Curve({{0, 0, 0, 0, TangentMode::Linear}, {2, 4, 0, 0, TangentMode::Linear}}, CurveWrap::Loop),
       {{1, 2}, {3, 2}, {-1, 2}, {4.5f, 1}}},
      {"PingPong",
       Curve({{0, 0, 0, 0, TangentMode::Linear}, {2, 4, 0, 0, TangentMode::Linear}}, CurveWrap::PingPong),
       {{1, 2}, {3, 2}, {3.5f, 1}, {4, 0}, {-1, 2}}},
      // A jump: two keys at the same time; before it the first value, after it the second.
      {"Jump",
       Curve({{0, 0, 0, 0, TangentMode::Linear},
              {1, 0, 0, 0, TangentMode::Linear},
              {1, 5, 0, 0, TangentMode::Linear},
              {2, 5, 0, 0, TangentMode::Linear}}),
       {{0.5f, 0}, {1.5f, 5}, {2, 5}}},
  };
}

// Adds no state; it only ties the parameter type to the suite name that TEST_P and the
// instantiation below must both use.
class CurveTable : public ::testing::TestWithParam<CurveCase> {};

}  // namespace

TEST_P(CurveTable, EvaluatesAtTimes) {
  const CurveCase& c = GetParam();
  for (auto [t, v] : c.samples) EXPECT_NEAR(c.curve.evaluate(t), v, 1e-4f) << c.name << " at t=" << t;
}

// The case name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Curve, CurveTable, ::testing::ValuesIn(curveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Curve, BadInputNeverYieldsNonFiniteValues) {
  Curve c({{std::nanf(""), 1, 0, 0, TangentMode::Linear},
           {0, 0, 0, 0, TangentMode::Linear},
           {1, INFINITY, 0, 0, TangentMode::Linear},
           {2, 2, 0, 0, TangentMode::Linear}});
  // The key with a NaN time and the one with an infinite value go, leaving those at times 0 and 2.
  EXPECT_EQ(c.keys().size(), 2u) << "non-finite keys are dropped";
  for (float t : {std::nanf(""), INFINITY, -INFINITY, 0.5f, 1e30f})
    EXPECT_TRUE(std::isfinite(c.evaluate(t))) << t;
  // Both keys sit at time 1, so the looped span is 0 and a remainder taken by it would be NaN.
  Curve loop({{1, 1, 0, 0, TangentMode::Linear}, {1, 2, 0, 0, TangentMode::Linear}}, CurveWrap::Loop);
  EXPECT_TRUE(std::isfinite(loop.evaluate(7))) << "zero-length loop must not divide by zero";
}

TEST(Curve, AddKeyKeepsOrderAndRecomputesTangents) {
  Curve c = Curve::linear(0, 0, 2, 2);
  // The new key belongs between the existing two, at index 1. The halves then run from 0 to 5 and
  // from 5 to 2, with midpoints 2.5 and 3.5. If the first key kept its old slope of 1 against a
  // slope of 0 at the new key, a cubic Hermite segment would give 2.625 at t = 0.5.
  c.addKey({1, 5, 0, 0, TangentMode::Linear});
  ASSERT_EQ(c.keys().size(), 3u);
  EXPECT_FLOAT_EQ(c.keys()[1].time, 1);
  EXPECT_NEAR(c.evaluate(0.5f), 2.5f, 1e-4f);
  EXPECT_NEAR(c.evaluate(1.5f), 3.5f, 1e-4f);
}

// [SECTION] Gradient

namespace {

// Expected colours include alpha, which a gradient takes from its own list of keys.
struct GradientCase {
  const char* name;
  Gradient gradient;
  std::vector<std::pair<float, Color>> samples;
};
void PrintTo(const GradientCase& c, std::ostream* os) { *os << c.name; }

std::vector<GradientCase> gradientCases() {
  const Color red(1, 0, 0), blue(0, 0, 1), green(0, 1, 0);
  // Colour and alpha are looked up separately: in SeparateAlphaKeys, t = 0.1 is a fifth of the way
  // from red to green but halfway through the first alpha span, giving (0.8, 0.2, 0, 0.5). Fixed
  // mode holds each key until the next one's time, so at 0.5 the colour is already blue while
  // alpha stays 1 until 0.8. Without alpha keys the result is opaque.
  return {
      {"EmptyIsOpaqueWhite", Gradient{}, {{0, Color(1, 1, 1, 1)}, {0.7f, Color(1, 1, 1, 1)}}},
      {"TwoColours",
       Gradient::between(Color(1, 0, 0, 1), Color(0, 0, 1, 0)),
       {{-1, Color(1, 0, 0, 1)},
        {0, Color(1, 0, 0, 1)},
        {0.25f, Color(0.75f, 0, 0.25f, 0.75f)},
        {1, Color(0, 0, 1, 0)},
        {2, Color(0, 0, 1, 0)}}},
      // Colour and alpha keys at their own times.
      {"SeparateAlphaKeys",
       Gradient({{0, red}, {0.5f, green}, {1, blue}}, {{0, 0}, {0.2f, 1}, {1, 1}}),
       {{0.1f, Color(0.8f, 0.2f, 0, 0.5f)}, {0.5f, Color(0, 1, 0, 1)}, {0.75f, Color(0, 0.5f, 0.5f, 1)}}},
      {"FixedHolds",
       Gradient({{0, red}, {0.5f, blue}}, {{0, 1}, {0.8f, 0.2f}}, GradientMode::Fixed),
       {{0.49f, Color(1, 0, 0, 1)}, {0.5f, Color(0, 0, 1, 1)}, {0.9f, Color(0, 0, 1, 0.2f)}}},
      {"UnsortedKeys", Gradient({{1, blue}, {0, red}}, {}), {{0.5f, Color(0.5f, 0, 0.5f, 1)}}},
      {"OneKey",
       Gradient::solid(Color(0.2f, 0.4f, 0.6f, 0.5f)),
       {{0, Color(0.2f, 0.4f, 0.6f, 0.5f)}, {1, Color(0.2f, 0.4f, 0.6f, 0.5f)}}},
  };
}

class GradientTable : public ::testing::TestWithParam<GradientCase> {};

}  // namespace

TEST_P(GradientTable, EvaluatesAtTimes) {
  const GradientCase& c = GetParam();
  for (auto [t, want] : c.samples) {
    // Channels are compared one by one, so a failure names the channel that differs and rounding
    // within 1e-4 is accepted.
    Color got = c.gradient.evaluate(t);
    EXPECT_NEAR(got.r, want.r, 1e-4f) << c.name << " t=" << t;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << c.name << " t=" << t;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << c.name << " t=" << t;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << c.name << " t=" << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Gradient, GradientTable, ::testing::ValuesIn(gradientCases()),
                         [](const auto& info) { return std::string(info.param.name); });
