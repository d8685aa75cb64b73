// A character's look: head and back pieces on their points, the body colour and shape, by index or drawn.

#include <gtest/gtest.h>

#include "game/Player_Change_Mess.h"
#include "game/Player_DollEx_Equip.h"
#include "platform/render/MeshRenderer.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

// Each test object gets three caps but a single back piece, so a missing cap can only come from
// the index, while one back piece is expected in every case.
class Looks : public test::HeadlessWorld {
 protected:
  Player_DollEx_Equip& doll(int cap) {
    SceneObject& body = spawn("Doll");
    SceneObject& head = spawn("Head", &body.transform());
    // The raised head lets the test tell a cap placed on this point from one left at the origin.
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
    // Entry 1 is green, so a green channel of 1 proves the index was used; entry 0 has none.
    d->Color_Chosen = 1;
    return *d;
  }
};

TEST_F(Looks, AnAuthoredHeadPieceIsAttachedEveryTimeADrawnOneStaysAndABadOneIsOneLine) {
  struct Case {
    int cap;
    const char* want;  // nullptr: any of the three, kept in the field
  };
  for (Case c : {Case{2, "Cap2"}, Case{-1, nullptr}, Case{7, ""}}) {
    SCOPED_TRACE(c.cap);
    logs.clear();
    Player_DollEx_Equip& d = doll(c.cap);
    step();
    SceneObject* head = d.trsCap_Pos.get();
    const auto& kids = head->transform().children();
    // Index 7 lies past the three caps: no piece is attached and one error is logged, yet the
    // colour and the back piece below are still expected.
    if (c.want && std::string(c.want).empty()) {
      EXPECT_TRUE(kids.empty());
      EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
    } else {
      ASSERT_EQ(kids.size(), 1u);
      if (c.want) {
        EXPECT_EQ(kids[0]->object().name(), c.want);
      }
      ASSERT_GE(d.Cap_Chosen, 0);
      EXPECT_EQ(kids[0]->object().name(), "Cap" + std::to_string(d.Cap_Chosen)) << "the drawn index is kept";
      EXPECT_NEAR(glm::length(kids[0]->position() - Vec3(0, 1.8f, 0)), 0.0f, 1e-4f);
    }
    EXPECT_EQ(d.bodyRender->color.g, 1.0f) << "the authored body colour";
    EXPECT_EQ(d.trsBack_Pos->transform().children().size(), 1u);
    // Otherwise this doll would still be in the world while the next case steps and counts its
    // errors.
    w().destroyNow(d.object());
  }
}

TEST_F(Looks, TheBodyShapeIsDrawnFromTheList) {
  SceneObject& o = spawn("Body");
  auto* m = o.addComponent<Player_Change_Mess>();
  m->myMesh = o.addComponent<MeshRenderer>();
  m->Mesh_Change = {MeshKind::Sphere, MeshKind::Capsule};
  step();
  ASSERT_TRUE(m->index == 0 || m->index == 1);
  // Either draw is legal, so the mesh is checked against the index the component reports.
  EXPECT_EQ(m->myMesh->mesh, m->Mesh_Change[static_cast<std::size_t>(m->index)]);
}

}  // namespace
