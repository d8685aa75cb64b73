/*
 * Feeds hand-built draw lists to a NullRenderer and reads back what it planned, so grouping,
 * culling, draw order, static batches and handle lifetime are checked as data instead of pixels. A
 * typical test fills a DrawList, calls render() with a camera and then compares lastPlan() and
 * stats(), which describe the latest frame. Tests that render twice therefore read both again
 * after the second call. Handles belong to the renderer a test creates for itself, so none are
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/NullRenderer.h"

using namespace kb;

namespace {

// glm multiplies on the right, so a point is scaled first and moved second: s never stretches the
// offset p.
Mat4 at(Vec3 p, Vec3 s = Vec3(1)) { return glm::scale(glm::translate(Mat4(1), p), s); }

Material colour(Color c, bool lit = true) {
  Material m;
  m.color = c;
  m.lit = lit;
  return m;
}

// A camera at the origin looking down +z, 16:9.
CameraView lookingAhead() {
  CameraView c;
  c.viewport = Vec2(1280, 720);
  c.farClip = 100;
  return c;
}

}  // namespace

TEST(Renderer, InstancingGroupsItemsByMeshTextureAndLitFlag) {
  NullRenderer r;
  MeshHandle box = r.builtInMesh(MeshKind::Box), sphere = r.builtInMesh(MeshKind::Sphere);
  TextureHandle tex = r.createTexture(Image::filled(2, 2, Color(1, 1, 1)));
  DrawList list;
  // Interleaved on purpose: grouping must not depend on submission order.
  for (int i = 0; i < 10; ++i) {
    // Red encodes the index, so each box has its own colour and the one with i = 3 can be found
    // again below as 0.3.
    list.addMesh(box, colour(Color(i * 0.1f, 0, 0)), at({float(i), 0, 10}));
    list.addMesh(sphere, colour(Color(0, 1, 0)), at({float(i), 1, 10}));
  }
  list.addMesh(box, colour(Color(1, 1, 1), false), at({0, 2, 10}));
  Material textured = colour(Color(1, 1, 1));
  textured.texture = tex;
  list.addMesh(box, textured, at({1, 2, 10}));

  r.render(lookingAhead(), Environment{}, list);
  const FramePlan& plan = r.lastPlan();
  // Colour is no part of the grouping: the ten reds share one group, while the unlit flag and the
  // texture each split off a single box.
  ASSERT_EQ(plan.groups.size(), 4u) << "box lit, box unlit, box textured, sphere";
  size_t total = 0;
  for (const auto& g : plan.groups) total += g.count;
  EXPECT_EQ(total, 22u);
  EXPECT_EQ(r.stats().drawCalls, 1 + 4) << "sky + one call per group";
  // Twelve boxes of 12 triangles make 144, plus ten spheres; the sky is a draw call but adds
  // nothing to this total.
  EXPECT_EQ(size_t(r.stats().triangles), size_t{12} * 12 + 10 * r.meshTriangles(sphere));
  // Per-instance colour survives grouping.
  bool sawDarkRed = false;
  for (const auto& inst : plan.instances)
    sawDarkRed |= std::fabs(inst.color.x - 0.3f) < 1e-5f && inst.color.y == 0;
  EXPECT_TRUE(sawDarkRed);

  r.setInstancing(false);
  r.render(lookingAhead(), Environment{}, list);
  EXPECT_EQ(r.lastPlan().groups.size(), 22u) << "the naive path draws one item per call";
  EXPECT_EQ(r.stats().drawCalls, 1 + 22);
}

TEST(Renderer, CullsWhatTheCameraCannotSee) {
  NullRenderer r;
  MeshHandle box = r.builtInMesh(MeshKind::Box);
  DrawList list;
  list.addMesh(box, {}, at({0, 0, 10}));                    // ahead
  list.addMesh(box, {}, at({0, 0, -10}));                   // behind
  list.addMesh(box, {}, at({0, 0, 500}));                   // beyond far
  list.addMesh(box, {}, at({60, 0, 10}));                   // far to the side
  // A unit box stretched by 120 spans z = 90 to 210. Its centre lies past the far clip of 100 but
  // its near end does not, so culling by centre alone would lose it.
  list.addMesh(box, {}, at({0, 0, 150}, Vec3(1, 1, 120)));  // long, reaching into view
  list.addBlobShadow({0, -1, 10}, 0.5f);
  list.addBlobShadow({0, -1, -10}, 0.5f);
  r.render(lookingAhead(), Environment{}, list);
  // The three are meshes. The shadow behind the camera is dropped as well, but that shows only in
  // blobShadows being 1 instead of 2.
  EXPECT_EQ(r.stats().culledItems, 3);
  EXPECT_EQ(r.lastPlan().instances.size(), 2u);
  EXPECT_EQ(r.stats().blobShadows, 1);
  r.setCulling(false);
  r.render(lookingAhead(), Environment{}, list);
  EXPECT_EQ(r.stats().culledItems, 0);
  EXPECT_EQ(r.lastPlan().instances.size(), 5u);
}

TEST(Renderer, TransparentItemsDrawAfterOpaqueOnesFarthestFirst) {
  NullRenderer r;
  MeshHandle box = r.builtInMesh(MeshKind::Box);
  DrawList list;
  // The nearer transparent box goes in first and the opaque one last, so the expected order cannot
  // come from submission order.
  list.addMesh(box, colour(Color(1, 0, 0, 0.5f)), at({0, 0, 5}));
  list.addMesh(box, colour(Color(0, 1, 0, 0.5f)), at({0, 0, 20}));
  list.addMesh(box, colour(Color(0, 0, 1)), at({0, 0, 10}));
  r.render(lookingAhead(), Environment{}, list);
  const FramePlan& p = r.lastPlan();
  ASSERT_EQ(p.groups.size(), 3u);
  EXPECT_FALSE(p.groups[0].transparent);
  ASSERT_TRUE(p.groups[1].transparent && p.groups[2].transparent);
  // A group's first is an index into plan.instances. Green marks the box at z = 20 and red the one
  // at z = 5, so the nearer one blends over the farther.
  EXPECT_EQ(p.instances[p.groups[1].first].color.y, 1.0f) << "the far one first";
  EXPECT_EQ(p.instances[p.groups[2].first].color.x, 1.0f);
}

TEST(Renderer, StaticBatchMergesPartsPerMaterialKindAndCell) {
  NullRenderer r;
  MeshHandle box = r.builtInMesh(MeshKind::Box);
  MeshHandle cyl = r.builtInMesh(MeshKind::Cylinder);
  std::vector<StaticPart> parts;
  // Boxes and cylinders alternate, twenty of each. Only blue varies with i, so red can be compared
  // with 0.5 on every lit vertex later.
  for (int i = 0; i < 40; ++i)
    parts.push_back(
        {i % 2 ? box : cyl, colour(Color(0.5f, 0.5f, float(i) / 40)), at({float(i), 0, 10}, Vec3(1, 2, 1))});
  parts.push_back({box, colour(Color(1, 1, 1), false), at({0, 3, 10})});        // unlit sign
  parts.push_back({MeshHandle{12345}, colour(Color(1, 1, 1)), at({0, 0, 0})});  // names no mesh
  LogCapture logs;
  StaticBatchHandle batch = r.createStaticBatch(parts, 20.0f);
  EXPECT_EQ(logs.count("skipped 1 part"), 1) << logs.text();
  auto groups = r.staticBatchGroups(batch);
  // Cells along x of 20 m: [0, 20) and [20, 40) for the lit parts, one for the sign.
  ASSERT_EQ(groups.size(), 3u);
  size_t triangles = 0;
  for (const auto& g : groups) {
    triangles += g.indices.size() / 3;
    for (uint32_t i : g.indices) ASSERT_LT(i, g.vertices.size());
  }
  // The boxes give 240 triangles and the sign 12; the skipped part adds none.
  EXPECT_EQ(triangles, size_t{20} * 12 + 20 * r.meshTriangles(cyl) + 12);
  // Positions are baked in world space, material colour into the vertices.
  int litCells = 0;
  for (const auto& g : groups) {
    if (!g.lit) {
      EXPECT_NEAR(g.bounds.min.y, 2.5f, 1e-4f);
      EXPECT_EQ(g.indices.size(), 36u);
      continue;
    }
    ++litCells;
    EXPECT_NEAR(g.bounds.max.y, 1.0f, 1e-4f) << "scaled to 2 m high, centred at 0";
    // The box at x = 19 ends at 19.5, while the part centred on 20 counts to the second cell
    // although it begins before the edge; hence the slack of half a metre.
    EXPECT_TRUE(g.bounds.max.x <= 20.5f || g.bounds.min.x >= 19.5f) << "each cell holds its own 20 m";
    for (const BatchVertex& v : g.vertices) EXPECT_EQ(v.color.x, 0.5f);
  }
  EXPECT_EQ(litCells, 2);

  DrawList list;
  list.addStaticBatch(batch);
  CameraView cam = lookingAhead();
  cam.position = Vec3(5, 0, -5);
  r.render(cam, Environment{}, list);
  // Groups of one batch are culled one by one, so a single list entry yields two drawn groups and
  // one culled.
  EXPECT_EQ(r.lastPlan().batchGroups.size(), 2u) << "the far cell is culled";
  EXPECT_EQ(r.stats().culledItems, 1);

  r.destroyStaticBatch(batch);
  EXPECT_TRUE(r.staticBatchGroups(batch).empty());
  // The list still holds the destroyed handle, which render() counts as invalid and passes over.
  r.render(cam, Environment{}, list);
  EXPECT_EQ(r.stats().invalidItems, 1);
}

TEST(Renderer, DestroyedHandlesReadAsAbsentEvenWhenTheSlotIsReused) {
  NullRenderer r;
  MeshHandle a = r.createMesh(Mesh::box());
  ASSERT_TRUE(a);
  r.destroyMesh(a);
  MeshHandle b = r.createMesh(Mesh::sphere());
  ASSERT_TRUE(b);
  // Were a handle only a slot number, a reused slot would make both equal and the stale one would
  // draw the sphere.
  EXPECT_NE(a, b);
  EXPECT_EQ(r.meshTriangles(a), 0u);
  EXPECT_GT(r.meshTriangles(b), 0u);
  DrawList list;
  list.addMesh(a, {}, at({0, 0, 10}));
  list.addMesh(MeshHandle{}, {}, at({0, 0, 10}));
  list.addMesh(b, {}, at({0, 0, 10}));
  Mat4 bad(1);
  bad[3][0] = std::nanf("");
  list.addMesh(b, {}, bad);
  r.render(lookingAhead(), Environment{}, list);
  // The destroyed handle, the null handle and the transform with a NaN x translation are counted;
  // only the intact sphere is drawn.
  EXPECT_EQ(r.stats().invalidItems, 3);
  EXPECT_EQ(r.lastPlan().instances.size(), 1u);
  r.destroyMesh(a);  // twice: harmless
  TextureHandle t = r.createTexture(Image::filled(4, 2, Color(1, 0, 0)));
  EXPECT_EQ(r.textureSize(t), Vec2(4, 2));
  r.destroyTexture(t);
  EXPECT_EQ(r.textureSize(t), Vec2(0));
}

TEST(Renderer, RefusesBrokenResourcesWithOneLine) {
  NullRenderer r;
  LogCapture logs;
  Mesh broken = Mesh::box();
  broken.indices[4] = 999;
  EXPECT_FALSE(r.createMesh(broken));
  Mesh partial = Mesh::box();
  // 35 indices no longer divide into whole triangles.
  partial.indices.pop_back();
  EXPECT_FALSE(r.createMesh(partial));
  EXPECT_FALSE(r.createMesh(Mesh{}));
  EXPECT_FALSE(r.createTexture(Image{}));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 4) << logs.text();
  Image none;
  EXPECT_FALSE(r.readPixels(none));
  EXPECT_FALSE(r.screenshot("build/never.png"));
}

TEST(Renderer, SteadyFramesReuseTheirStorage) {
  NullRenderer r;
  MeshHandle box = r.builtInMesh(MeshKind::Box);
  DrawList list;
  auto fill = [&] {
    list.clear();
    for (int i = 0; i < 300; ++i) {
      const int row = i / 20;
      list.addMesh(box, colour(Color(1, 0, 0)), at({float(i % 20), 0, 10.0f + float(row)}));
    }
    for (int i = 0; i < 50; ++i) list.addBlobShadow({float(i % 10), 0, 12}, 0.5f);
  };
  fill();
  r.render(lookingAhead(), Environment{}, list);
  // A vector that has to grow moves its data, so unchanged addresses after five more refills mean
  // the first frame's capacity was enough.
  const void* items = list.items().data();
  const void* instances = r.lastPlan().instances.data();
  for (int frame = 0; frame < 5; ++frame) {
    fill();
    r.render(lookingAhead(), Environment{}, list);
  }
  EXPECT_EQ(list.items().data(), items);
  EXPECT_EQ(r.lastPlan().instances.data(), instances);
}
