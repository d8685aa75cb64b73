// A rig built from its file is drawn by the renderer: each part is a mesh at the part's offset.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigPart.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class RigRender : public test::HeadlessWorld {};

TEST_F(RigRender, EveryPartGetsAMatchingMeshAndTheTorsoShowsTheMainColour) {
  SceneObject* rig = buildRig(w(), "anim/rigs/Fighter_Red.json");
  ASSERT_NE(rig, nullptr);
  auto parts = rig->getComponentsInChildren<RigPart>();
  ASSERT_GE(parts.size(), 12u);
  // The mesh must copy size, offset and colour exactly; these checks need no GL context, so they
  // have run even where the test is skipped further down.
  for (RigPart* p : parts) {
    auto* m = p->object().getComponent<MeshRenderer>();
    ASSERT_NE(m, nullptr) << p->object().name();
    EXPECT_EQ(m->size, p->size);
    EXPECT_EQ(m->offset, p->offset);
    EXPECT_EQ(m->color, p->color);
  }
  SceneObject& cam = spawn("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 1.0f, -3.0f});
  cam.transform().lookAt({0, 1.0f, 0});
  cam.addComponent<Camera>();
  spawn("Sun").addComponent<Light>();
  auto& rs = w().requireSystem<RenderSystem>();
  std::filesystem::create_directories("build/screenshots");
  const std::string path = "build/screenshots/rig_Fighter_Red.png";
  // An image left by an earlier run would satisfy the exists check even if nothing were drawn this
  // time.
  std::filesystem::remove(path);
  rs.requestScreenshot(path, 2);
  step(2);
  if (logs.contains("no offscreen GL context")) GTEST_SKIP() << "no GL context on this machine";
  ASSERT_TRUE(std::filesystem::exists(path)) << logs.text();
  Image img = Image::loadFile(path);
  SceneObject* torso =
      rig->transform().findDeep("Torso") ? &rig->transform().findDeep("Torso")->object() : nullptr;
  ASSERT_NE(torso, nullptr);
  // Column 3 of the matrix is its translation, so this projects the origin of the torso's shape,
  // offset included, to pixels.
  Vec3 p = rs.lastView().worldToScreen(torso->getComponent<MeshRenderer>()->shapeToWorld()[3]);
  // Averages an 8 by 8 block around that point: for (320, 240) it covers 316 to 323 across and 236
  // to 243 down.
  Color c = img.average(int(p.x) - 4, int(p.y) - 4, 8, 8);
  // A ratio tolerates changes in brightness, but near black could pass it, as 0.02 against 0.01
  // does; the floor of 0.3 rules that out.
  EXPECT_GT(c.r, 1.8f * c.g) << "the red fighter's jacket";
  EXPECT_GT(c.r, 0.3f);
}

}  // namespace
