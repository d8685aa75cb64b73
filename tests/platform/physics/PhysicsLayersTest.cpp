/*
 * Checks how a PhysicsLayers table is filled from JSON and what its lookups answer afterwards. A
 * table starts with defaults, takes a file or text through loadFile or loadText, and then serves
 * names, indices and collision masks. LogCapture objects count the messages written while they are
 * alive, so where one is declared decides which calls a count covers. Refused content must leave
 * the table as it was, while a bad entry in otherwise good content is skipped with a logged error.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace kb;

TEST(PhysicsLayers, GameTableNamesTheLayersAtTheirIndices) {
  // Declared before the table is loaded, so the zero-warnings check below covers the load as well
  // as the lookups.
  LogCapture log;
  const PhysicsLayers layers = test::gameLayers();
  const struct {
    const char* name;
    int index;
  } cases[] = {{"Default", 0},      {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
               {"UI", 5},           {"Enemy", 8},         {"Player", 9},         {"DestroyableObject", 10},
               {"Environment", 11}, {"Item", 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(layers.indexOf(c.name), c.index) << c.name;
    EXPECT_EQ(layers.name(c.index), c.name);
  }
  EXPECT_EQ(log.countAtLeast(LogLevel::Warning), 0) << log.text();
  // An index without a name and an index outside 0..31 both read as an empty string.
  EXPECT_EQ(layers.name(3), "");
  EXPECT_EQ(layers.name(-1), "");
  EXPECT_EQ(layers.name(32), "");
  // The shipped matrix lets every pair collide, except that dropped items only rest on the street: they
  // never push units, props or each other.
  const std::uint32_t notItems =
      PhysicsLayers::bit(8) | PhysicsLayers::bit(9) | PhysicsLayers::bit(10) | PhysicsLayers::bit(12);
  for (int a = 0; a < PhysicsLayers::kCount; ++a) {
    std::uint32_t expected = kAllLayers;
    // Bit 12 is part of notItems, so row 12 also loses itself; rows 8, 9 and 10 each lose just bit
    // 12, which keeps the matrix symmetric.
    if (a == 12) expected &= ~notItems;
    if (a == 8 || a == 9 || a == 10) expected &= ~PhysicsLayers::bit(12);
    EXPECT_EQ(layers.collisionMask(a), expected) << a;
  }
}

TEST(PhysicsLayers, UnknownNameIsMinusOneWithOneLogLine) {
  const PhysicsLayers layers = test::gameLayers();
  LogCapture log;
  EXPECT_EQ(layers.indexOf("Enemies"), -1);
  EXPECT_EQ(layers.indexOf(""), -1);
  // The empty name is logged like any other unknown one: two lookups, two lines.
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.count("Enemies"), 1);
  log.clear();
  // An unknown name adds no bit, so the mask is still built from the names that were found.
  EXPECT_EQ(layers.maskOf({"Enemy", "Player", "Nope"}), (1u << 8) | (1u << 9));
  EXPECT_EQ(log.count("Nope"), 1);
}

TEST(PhysicsLayers, MatrixFromIgnoredPairsIsSymmetric) {
  PhysicsLayers layers;
  ASSERT_TRUE(layers.loadText(R"({
      "layers": [ {"index": 0, "name": "Default"}, {"index": 8, "name": "Enemy"},
                  {"index": 9, "name": "Player"}, {"index": 31, "name": "Last"} ],
      // comments are allowed
      "ignoredPairs": [ ["Enemy", "Enemy"], ["Last", "Player"] ] })",
                              "test"));
  // Layer 3 has no name here yet still collides by default; an index outside the table, -1 or 32,
  // collides with nothing.
  const struct {
    int a, b;
    bool collide;
  } cases[] = {{8, 8, false},  {9, 31, false}, {31, 9, false}, {8, 9, true},   {0, 8, true},
               {31, 31, true}, {9, 9, true},   {3, 8, true},   {-1, 0, false}, {0, 32, false}};
  for (const auto& c : cases) EXPECT_EQ(layers.collides(c.a, c.b), c.collide) << c.a << "," << c.b;
  EXPECT_EQ(layers.collisionMask(8), ~(1u << 8));
  EXPECT_EQ(layers.collisionMask(31), ~(1u << 9));

  layers.setCollides(8, 8, true);
  EXPECT_TRUE(layers.collides(8, 8));
  LogCapture log;
  layers.setCollides(8, 40, false);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PhysicsLayers, BadContentIsRefusedOrSkippedWithOneLineEach) {
  const struct {
    const char* text;
    bool loads;
    int errors;
    const char* mentions;
  } cases[] = {
      {"{ not json", false, 1, "not valid JSON"},
      {R"({"layers": {"0": "Default"}})", false, 1, "/layers"},
      {R"({"layers": [], "ignoredPairs": 3})", false, 1, "/ignoredPairs"},
      {R"({"layers": [{"index": 40, "name": "Far"}, {"index": 1, "name": "One"}]})", true, 1,
       "/layers/0/index"},
      {R"({"layers": [{"index": 1, "name": "A"}, {"index": 2, "name": "A"}]})", true, 1, "/layers/1/name"},
      {R"({"layers": [{"index": 1, "name": "A"}, {"index": 1, "name": "B"}]})", true, 1, "/layers/1"},
      {R"({"layers": [{"index": "1", "name": "A"}, {"name": "B"}]})", true, 2, "/layers/"},
      {R"({"layers": [{"index": 1, "name": "A"}], "ignoredPairs": [["A", "Zed"], ["A"]]})", true, 2,
       "/ignoredPairs/"},
  };
  for (const auto& c : cases) {
    PhysicsLayers layers;
    LogCapture log;
    EXPECT_EQ(layers.loadText(c.text, "bad.json"), c.loads) << c.text;
    EXPECT_EQ(log.countAtLeast(LogLevel::Error), c.errors) << c.text << "\n" << log.text();
    EXPECT_EQ(log.count("CONTENT: bad.json"), c.errors) << "read like every content file\n" << log.text();
    EXPECT_TRUE(log.contains(c.mentions)) << c.text << "\n" << log.text();
    if (!c.loads) {
      EXPECT_EQ(layers.name(0), "Default") << "a refused load keeps the table";
    }
  }
  // Index 40 is skipped but the load succeeds, so the new table replaces the default one and index
  // 0 has no name any more.
  PhysicsLayers kept;
  ASSERT_TRUE(
      kept.loadText(R"({"layers": [{"index": 40, "name": "Far"}, {"index": 1, "name": "One"}]})", "t"));
  EXPECT_EQ(kept.name(1), "One");
  EXPECT_EQ(kept.name(0), "");

  LogCapture log;
  PhysicsLayers missing;
  EXPECT_FALSE(missing.loadFile("content/physics/no-such-file.json"));
  EXPECT_EQ(log.count("no-such-file.json"), 1);
}
