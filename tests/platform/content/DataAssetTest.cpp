/*
 * Checks that a data asset is read from data/<name>.json into one shared instance, and that a
 * missing file or a wrong type gives no asset and logs a line. Tuning's onEnable leaves traces in
 * its own fields, from which the test reads when the hook ran and how often.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"

using namespace kb;
using namespace kb::test;

namespace {

struct Tuning {
  KB_RECORD(Tuning)
  int lives = 3;
  std::vector<std::string> labels;
  Ref<SceneObject> hero;
  int enables = 0;
  // Replaces `labels`, so a value from the file that is still there afterwards would mean the hook
  // did not run after the fields were read.
  void onEnable() {
    labels = {"A", "B"};
    ++enables;
  }
};
KB_DEFINE_RECORD(Tuning, "Tuning")
void Tuning::describe(TypeBuilder<Tuning>& t) {
  t.field("lives", &Tuning::lives).field("labels", &Tuning::labels).field("hero", &Tuning::hero);
}

struct Other {
  KB_RECORD(Other)
  int x = 0;
};
KB_DEFINE_RECORD(Other, "Other")
void Other::describe(TypeBuilder<Other>& t) { t.field("x", &Other::x); }

class DataAssets : public ContentFixture {};

TEST_F(DataAssets, OneSharedInstanceWithItsOnEnableRunOnce) {
  put("templates/Player/Hero.json", "{}");
  put("data/Tuning.json",
      R"({"type": "Tuning", "fields": {"lives": 5, "labels": ["overwritten"], "hero": {"template": "Player/Hero"}}})");
  auto a = content().loadData<Tuning>("Tuning");
  auto b = content().loadData<Tuning>("Tuning");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->lives, 5);
  EXPECT_EQ(a->labels, (std::vector<std::string>{"A", "B"}));
  // Two loads but one call: the second load returns the cached instance without enabling it again.
  EXPECT_EQ(a->enables, 1);
  EXPECT_EQ(a->hero.get(), content().loadTemplate("Player/Hero"));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(DataAssets, NothingOrAnotherTypeGivesNoAsset) {
  put("data/Tuning.json", R"({"type": "Tuning", "fields": {}})");
  put("data/Misc.json", R"({"type": "Other", "fields": {"x": 1}})");
  EXPECT_FALSE(content().loadData<Tuning>("Missing"));
  EXPECT_EQ(logs.count("data/Missing.json: no such file"), 1) << logs.text();
  EXPECT_FALSE(content().loadData<Tuning>("Misc"));
  EXPECT_EQ(logs.count("data/Misc.json at /type: holds a Other, not a Tuning; no asset"), 1) << logs.text();
  // This load succeeds and fills the cache, so the next request for an Other meets a cached Tuning
  // and logs a different line than a mismatch found in a file.
  ASSERT_TRUE(content().loadData<Tuning>("Tuning"));
  EXPECT_FALSE(content().loadData<Other>("Tuning")) << "a cached asset of another type is no asset either";
  EXPECT_EQ(logs.count("data asset 'Tuning' is a Tuning, not a Other"), 1) << logs.text();
}

}  // namespace
