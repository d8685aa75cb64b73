// A character's look: head and back pieces on their points, the body colour and shape, by index or drawn.

#include <gtest/gtest.h>

#include <set>

#include "LevelFixture.h"
#include "game/Player_Change_Color.h"
#include "game/Player_Change_Mess.h"
#include "game/Player_DollEx_Equip.h"
#include "platform/content/Content.h"
#include "platform/render/MeshRenderer.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

// Builds its character by hand instead of loading a template, so a test can set any index, even a
// bad one, before the first step.
class Looks : public test::HeadlessWorld {
 protected:
  // `cap` goes into Cap_Chosen unchecked. Every field is filled before the caller steps the world,
  // which is when the test expects the pieces to be on their points.
  Player_DollEx_Equip& doll(int cap) {
    SceneObject& body = spawn("Doll");
    SceneObject& head = spawn("Head", &body.transform());
    head.transform().setPosition({0, 1.8f, 0});
    spawn("Back", &body.transform());
    auto* d = body.addComponent<Player_DollEx_Equip>();
    d->trsCap_Pos = &head;
    d->trsBack_Pos = body.findChild("Back");
    for (const char* n : {"Cap0", "Cap1", "Cap2"}) d->objCaps.emplace_back(&w().createPrototype(n));
    d->objBacks.emplace_back(&w().createPrototype("Wings"));
    d->bodyRender = body.addComponent<MeshRenderer>();
    d->bodyMaterial = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
    d->Cap_Chosen = cap;
    // Picks the second colour, green. The test can then tell it from the first by the green
    // channel alone: 1 against 0.
    d->Color_Chosen = 1;
    return *d;
  }
};

TEST_F(Looks, AnAuthoredHeadPieceIsAttachedEveryTimeADrawnOneStaysAndABadOneIsOneLine) {
  struct Case {
    int cap;
    const char* want;  // nullptr: any of the three, kept in the field
  };
  // The list holds three caps, so 2 is the last valid index, -1 asks for a draw and 7 lies past
  // the end.
  for (Case c : {Case{2, "Cap2"}, Case{-1, nullptr}, Case{7, ""}}) {
    SCOPED_TRACE(c.cap);
    // The error count below is per case, so lines from an earlier doll must not be counted.
    logs.clear();
    Player_DollEx_Equip& d = doll(c.cap);
    step();
    SceneObject* head = d.trsCap_Pos.get();
    const auto& kids = head->transform().children();
    // An empty name marks the bad index. The null test has to come first, because a std::string
    // cannot be built from nullptr.
    if (c.want && std::string(c.want).empty()) {
      EXPECT_TRUE(kids.empty());
      EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
    } else {
      ASSERT_EQ(kids.size(), 1u);
      if (c.want) {
        EXPECT_EQ(kids[0]->object().name(), c.want);
      }
      // For the drawn case the field began at -1, so this holds only if the draw was written back.
      ASSERT_GE(d.Cap_Chosen, 0);
      EXPECT_EQ(kids[0]->object().name(), "Cap" + std::to_string(d.Cap_Chosen)) << "the drawn index is kept";
      EXPECT_NEAR(glm::length(kids[0]->position() - Vec3(0, 1.8f, 0)), 0.0f, 1e-4f);
    }
    // Checked for all three cases: a bad head index must not cost the doll its colour or its back
    // piece.
    EXPECT_EQ(d.bodyRender->color.g, 1.0f) << "the authored body colour";
    EXPECT_EQ(d.trsBack_Pos->transform().children().size(), 1u);
    w().destroyNow(d.object());
  }
}

TEST_F(Looks, TheBodyShapeIsDrawnFromTheList) {
  SceneObject& o = spawn("Body");
  auto* m = o.addComponent<Player_Change_Mess>();
  m->myMesh = o.addComponent<MeshRenderer>();
  m->Mesh_Change = {MeshKind::Sphere, MeshKind::Capsule};
  step();
  // Stops the test before the index is used as a subscript; a negative one would turn into a huge
  // std::size_t.
  ASSERT_TRUE(m->index == 0 || m->index == 1);
  EXPECT_EQ(m->myMesh->mesh, m->Mesh_Change[static_cast<std::size_t>(m->index)]);
}

// The enemies of a level, from their shipped templates: each man's torso cut and, for the kinds whose
// hair is their only hair-coloured part, his hair colour are drawn as he comes in, so a street of
// one kind does not look cloned.
class LevelLooks : public test::LevelFixture {};

TEST_F(LevelLooks, EnemiesOfOneKindComeInWithTheirOwnHairAndCut) {
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(3);
  for (const char* kind : {"Thug", "Runner", "Lug"}) {
    SCOPED_TRACE(kind);
    std::vector<SceneObject*> men;
    for (int i = 0; i < 12; ++i) {
      SceneObject* e = Content::of(w()).instantiate(std::string("Enemies/") + kind);
      ASSERT_NE(e, nullptr);
      e->transform().setPosition(Vec3(-30.0f - 1.5f * float(i), 0, 0));
      men.push_back(e);
    }
    run(1);
    std::set<MeshKind> cuts;
    std::set<std::uint32_t> hairs;
    for (SceneObject* e : men) {
      auto* cut = e->getComponent<Player_Change_Mess>();
      ASSERT_NE(cut, nullptr);
      ASSERT_TRUE(cut->index >= 0 && cut->index < int(cut->Mesh_Change.size()));
      ASSERT_NE(cut->myMesh.get(), nullptr);
      EXPECT_EQ(cut->myMesh->mesh, cut->Mesh_Change[std::size_t(cut->index)]) << "the drawn cut is worn";
      cuts.insert(cut->myMesh->mesh);
      // The component is optional here. A kind without it leaves `hairs` empty, which the check
      // after the loop demands of Lug and refuses for the others.
      if (auto* hair = e->getComponent<Player_Change_Color>()) {
        ASSERT_TRUE(hair->Color_Chosen >= 0 && hair->Color_Chosen < int(hair->bodyMaterial.size()));
        ASSERT_NE(hair->bodyRender.get(), nullptr);
        const Color c = hair->bodyRender->color;
        EXPECT_EQ(c, hair->bodyMaterial[std::size_t(hair->Color_Chosen)]) << "the drawn colour is worn";
        // Packs the colour into one ordered key for the set, so {1, 0, 0} becomes 0xFF0000. Alpha
        // is left out.
        hairs.insert(std::uint32_t(c.r * 255) << 16 | std::uint32_t(c.g * 255) << 8 |
                     std::uint32_t(c.b * 255));
      }
    }
    // If both cuts are equally likely and drawn independently, twelve men all match once in 2048
    // times (2 / 2^12).
    EXPECT_EQ(cuts.size(), 2u) << "twelve men, both cuts";
    if (std::string(kind) == "Lug")
      EXPECT_TRUE(hairs.empty()) << "a beard and no hair: no hair colour drawn";
    else
      EXPECT_GE(hairs.size(), 2u) << "twelve men, more than one hair colour";
    // The next kind is placed on the same spots, so these men go first.
    for (SceneObject* e : men) w().destroy(*e);
    run(1);
  }
  // The log is not cleared between kinds, so an error from any of the three fails here.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

}  // namespace
