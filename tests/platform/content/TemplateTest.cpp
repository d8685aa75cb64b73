/*
 * Checks how templates turn JSON files into prototypes: each field kind, nested templates with
 * overrides, references, caching, clones and self-inclusion, and ends with plain text assets. Each
 * test writes its files to the scratch folder before the first load, then compares the objects
 * with the text and the log with the expected lines. A prototype is cached by name and hidden from
 * searches, while clones are live objects whose references into the tree are pointed at the copy.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "platform/core/World.h"

using namespace kb;
using namespace kb::test;

namespace {

class Templates : public ContentFixture {};

// Sets every field that Probe describes. References are paths from the template's root:
// "Body/Hand" names a grandchild, "." the root itself, and "Body" given to a Ref<Probe> means the
// Probe on that object. They name children that come later in the text, so they can be resolved
// only after the whole tree is built.
const char* kThug = R"({
  // a comment: the loader reads JSON with comments
  "tag": "Enemy",
  "layer": "Enemy",
  "position": [1, 2, 3],
  "components": [
    {"type": "Probe", "fields": {
      "count": 7, "ratio": 0.25, "flag": true, "label": "thug",
      "offset": [0, 1, 0], "turn": [0, 90, 0], "tint": "#ff000080", "mode": "Angry",
      "sound": "sounds/Punch.ogg", "numbers": [3, 1, 2],
      "stats": {"hp": 35, "names": ["Vic", "Rod"]},
      "table": [{"hp": 1}, {"speed": 4}],
      "target": "Body/Hand",
      "partner": "Body",
      "prefab": {"template": "HitEffect"}
    }}
  ],
  "children": [
    {"name": "Body", "components": [{"type": "Probe", "fields": {"label": "body", "target": "."}}],
     "children": [{"name": "Hand", "active": false, "scale": 2}]}
  ]
})";

const char* kHitEffect = R"({"components": [{"type": "Probe", "fields": {"label": "spark", "count": 1}}]})";

// Goes through the type's described fields, so two components can be compared as JSON without
// naming each member here.
Json fieldsOf(const Component& c) { return writeFields(c.type(), static_cast<const void*>(&c)); }

TEST_F(Templates, EveryFieldKindLoadsAndSurvivesAWriteAndReread) {
  put("templates/Enemies/Thug.json", kThug);
  put("templates/HitEffect.json", kHitEffect);
  put("sounds/Punch.ogg", "x");
  SceneObject* thug = content().loadTemplate("Enemies/Thug");
  ASSERT_NE(thug, nullptr) << logs.text();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  EXPECT_TRUE(thug->isPrototype());
  // The file gives no "name", so the root takes the last segment of "Enemies/Thug".
  EXPECT_EQ(thug->name(), "Thug");
  EXPECT_EQ(thug->tag(), "Enemy");
  // The file names the layer as text, and the object stores its number, 8 for "Enemy".
  EXPECT_EQ(thug->layer(), 8);
  EXPECT_EQ(thug->transform().localPosition(), Vec3(1, 2, 3));

  auto* p = thug->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->ratio, 0.25f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "thug");
  // The file gives the turn as degrees around three axes and the field holds a quaternion, so the
  // two are compared by the angle between them, with room for rounding.
  EXPECT_LT(angleBetween(p->turn, eulerDegrees(Vec3(0, 90, 0))), 0.01f);
  // The last pair of hex digits is the alpha: 80 is 128, and 128/255 is about 0.502.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->mode, ProbeMode::Angry);
  EXPECT_EQ(p->sound.path, "sounds/Punch.ogg");
  EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(p->stats.hp, 35);
  EXPECT_FLOAT_EQ(p->stats.speed, 1.5f) << "unnamed record fields keep their defaults";
  EXPECT_EQ(p->stats.names, (std::vector<std::string>{"Vic", "Rod"}));
  ASSERT_EQ(p->table.size(), 2u);
  // Each row names just one field: the first sets hp to 1 and the second sets speed to 4.
  EXPECT_EQ(p->table[0].hp, 1);
  EXPECT_FLOAT_EQ(p->table[1].speed, 4.0f);

  SceneObject* body = thug->findChild("Body");
  SceneObject* hand = thug->findChild("Body/Hand");
  ASSERT_TRUE(body && hand);
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_EQ(hand->transform().localScale(), Vec3(2.0f));
  EXPECT_EQ(p->target.get(), hand);
  EXPECT_EQ(p->partner.get(), body->getComponent<Probe>());
  EXPECT_EQ(body->getComponent<Probe>()->target.get(), thug) << "'.' is the template's root";
  EXPECT_EQ(p->prefab.get(), content().loadTemplate("HitEffect"));

  // Written back out and read into a fresh template, the value fields come back the same.
  Json written = fieldsOf(*p);
  // The three references are taken out because the fresh template has no children, so a path such
  // as "Body/Hand" would find nothing there.
  for (const char* ref : {"target", "partner", "prefab"}) written.erase(ref);
  Json again = {{"components", Json::array({{{"type", "Probe"}, {"fields", written}}})}};
  SceneObject* copy = content().loadTemplateFromText("again.json", again.dump());
  ASSERT_NE(copy, nullptr) << logs.text();
  Json reread = fieldsOf(*copy->getComponent<Probe>());
  for (const char* ref : {"target", "partner", "prefab"}) reread.erase(ref);
  // Compares text form with text form, so a kind that is written in one way and read in another
  // shows up as a difference.
  EXPECT_EQ(reread, written);
}

TEST_F(Templates, LoadedOnceCachedByNameAndNamedAfterTheLastSegment) {
  put("templates/Player/Hero.json", R"({"tag": "Player"})");
  SceneObject* a = content().loadTemplate("Player/Hero");
  SceneObject* b = content().loadTemplate("Player/Hero");
  ASSERT_NE(a, nullptr);
  // The same pointer twice means the second call came from the cache and built nothing new.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name(), "Hero") << "the fighter's identity in the purchase keys";
  EXPECT_EQ(w().findWithTag("Player"), nullptr) << "a prototype is never found by searches";
  step(3);
  // A prototype belongs to no scene object's lifetime here: frames pass and the cached pointer
  // stays good.
  EXPECT_FALSE(a->isDestroyed());
}

TEST_F(Templates, NestedTemplatesTakeOverridesAndExtraParts) {
  put("templates/HitEffect.json",
      R"({"components": [{"type": "Probe", "fields": {"label": "spark", "count": 1}}],
      "children": [{"name": "Glow", "components": [{"type": "Probe", "fields": {"label": "glow"}}]}]})");
  // Two kinds of path meet here. References such as "Spark/Glow" start at Fist's root, even inside
  // the nested part, while an override's "path" starts at the nested template's root, so Glow is
  // just "Glow". An override without a path applies to the nested root. "components" adds a new
  // Watcher, while "overrides" changes the Probe that is already there.
  put("templates/Fist.json", R"({
    "children": [
      {"template": "HitEffect", "name": "Spark", "position": [0, 1, 0],
       "components": [{"type": "Watcher", "fields": {"label": "extra", "seen": "Spark/Glow"}}],
       "overrides": [
         {"components": [{"type": "Probe", "fields": {"count": 5, "target": "Spark/Glow"}}]},
         {"path": "Glow", "active": false, "tag": "Fx",
          "components": [{"type": "Probe", "fields": {"label": "dim"}}]}
       ]},
      {"template": "HitEffect"}
    ]})");
  SceneObject* fist = content().loadTemplate("Fist");
  ASSERT_NE(fist, nullptr) << logs.text();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  SceneObject* spark = fist->findChild("Spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->transform().localPosition(), Vec3(0, 1, 0));
  auto* probe = spark->getComponent<Probe>();
  EXPECT_EQ(probe->label, "spark") << "fields not overridden keep the template's values";
  // The template says 1 and the override says 5; label is not overridden and stays "spark".
  EXPECT_EQ(probe->count, 5);
  SceneObject* glow = spark->findChild("Glow");
  EXPECT_EQ(probe->target.get(), glow);
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_EQ(glow->tag(), "Fx");
  EXPECT_EQ(glow->getComponent<Probe>()->label, "dim");
  EXPECT_EQ(spark->getComponent<Watcher>()->seen.get(), glow);

  // The second copy keeps the template's own values; the template itself is untouched.
  SceneObject* plain = fist->findChild("HitEffect");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getComponent<Probe>()->count, 1);
  EXPECT_TRUE(plain->findChild("Glow")->activeSelf());
  SceneObject* original = content().loadTemplate("HitEffect");
  // Overrides must land on the nested copy only. If they reached the cached prototype, later users
  // of HitEffect would get count 5 and the label "dim".
  EXPECT_EQ(original->getComponent<Probe>()->count, 1);
  EXPECT_EQ(original->findChild("Glow")->getComponent<Probe>()->label, "glow");
}

TEST_F(Templates, ClonesAreIndependentAndTheirInnerReferencesPointIntoTheCopy) {
  put("templates/HitEffect.json", kHitEffect);
  put("templates/Enemies/Thug.json", kThug);
  put("sounds/Punch.ogg", "x");
  SceneObject* proto = content().loadTemplate("Enemies/Thug");
  ASSERT_NE(proto, nullptr);
  // Makes one copy by name and one from the prototype pointer, and the loop below expects the same
  // from both.
  SceneObject* a = content().instantiate("Enemies/Thug");
  SceneObject* b = w().clone(*proto, Vec3(5, 0, 0), identityQuat());
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->isPrototype());
  // The prototype and b carry the tag too: the prototype is skipped by searches, and of the two
  // copies the one made first is found.
  EXPECT_EQ(w().findWithTag("Enemy"), a);

  for (SceneObject* copy : {a, b}) {
    auto* p = copy->getComponent<Probe>();
    EXPECT_EQ(p->target.get(), copy->findChild("Body/Hand"));
    EXPECT_EQ(p->partner.get(), copy->findChild("Body")->getComponent<Probe>());
    EXPECT_EQ(copy->findChild("Body")->getComponent<Probe>()->target.get(), copy);
    // HitEffect lies outside the cloned tree, so both copies share the one prototype, unlike
    // target and partner, which move to the copy.
    EXPECT_EQ(p->prefab.get(), content().loadTemplate("HitEffect")) << "references out of the tree are kept";
  }
  a->getComponent<Probe>()->count = 99;
  // Growing a vector in one copy shows that its storage is not shared: the prototype still has the
  // two rows from the file.
  a->getComponent<Probe>()->table.push_back({});
  EXPECT_EQ(b->getComponent<Probe>()->count, 7);
  EXPECT_EQ(proto->getComponent<Probe>()->count, 7);
  EXPECT_EQ(proto->getComponent<Probe>()->table.size(), 2u);

  w().destroy(*a);
  step();
  EXPECT_TRUE(b->findChild("Body/Hand") != nullptr);
  // With a gone, a reference in b that still pointed into a would now be empty or differ from b's
  // own Hand.
  EXPECT_EQ(b->getComponent<Probe>()->target.get(), b->findChild("Body/Hand"));
  EXPECT_FALSE(proto->isDestroyed());
}

TEST_F(Templates, ASelfReferenceIsAllowedButNestingATemplateInItselfIsRefused) {
  // Bullet only refers to itself, and the reference is met while Bullet is still loading; it ends
  // up at the same prototype. Loop asks for a copy of itself as a child, which would never end, so
  // that child is left out and the rest loads.
  put("templates/Bullet.json",
      R"({"components": [{"type": "Probe", "fields": {"prefab": {"template": "Bullet"}}}]})");
  put("templates/Loop.json", R"({"children": [{"template": "Loop"}]})");
  SceneObject* bullet = content().loadTemplate("Bullet");
  ASSERT_NE(bullet, nullptr) << logs.text();
  EXPECT_EQ(bullet->getComponent<Probe>()->prefab.get(), bullet);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();

  SceneObject* loop = content().loadTemplate("Loop");
  ASSERT_NE(loop, nullptr) << "the template loads without the piece that nests itself";
  EXPECT_EQ(loop->transform().childCount(), 0u);
  // The message gives the file and the place in it: /children/0/template is the "template" entry
  // of the first child.
  EXPECT_EQ(logs.count("templates/Loop.json at /children/0/template: template 'Loop' includes itself"), 1)
      << logs.text();
}

TEST_F(Templates, TextAssetsLoadByNameAndByPath) {
  put("text/EnemyNames/Thug.txt", "Vic\nRod\n");
  // loadText adds the text/ folder and the .txt ending to the name, while loadTextFile takes the
  // path as it is, so both read the same file.
  EXPECT_EQ(content().loadText("EnemyNames/Thug").value_or(""), "Vic\nRod\n");
  EXPECT_EQ(content().loadTextFile("text/EnemyNames/Thug.txt").value_or(""), "Vic\nRod\n");
  EXPECT_FALSE(content().loadText("EnemyNames/Nobody").has_value());
  EXPECT_FALSE(content().loadText("EnemyNames/Nobody").has_value());
  EXPECT_EQ(logs.count("text/EnemyNames/Nobody.txt: no such text file"), 1)
      << "a missing file is logged once";
  EXPECT_FALSE(content().loadText("../secret").has_value());
}

}  // namespace
