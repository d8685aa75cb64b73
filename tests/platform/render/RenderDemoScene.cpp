/*
 * Builds a fixed street scene and fills a draw list for one camera view. Scenery that does not
 * move is gathered as parts and merged into one static batch, while crates, fighters, blob shadows
 * and particles enter the list one by one. The two helpers turn positions, sizes and colours into
 * the matrices and materials both routes use. Constant layout numbers and particle seeds give the
 * same scene on each build.
 */
#include "RenderDemoScene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace kb::test {

namespace {

// The matrix scales first, then turns about y, then moves, so scale runs along the mesh's own axes
// and p is where its origin lands.
Mat4 at(Vec3 p, Vec3 scale = Vec3(1), float yawDegrees = 0) {
  Mat4 m = glm::translate(Mat4(1), p);
  m = glm::rotate(m, yawDegrees * kDegToRad, Vec3(0, 1, 0));
  return glm::scale(m, scale);
}

Material mat(Color c, Color emissive = Color(0, 0, 0)) {
  Material m;
  m.color = c;
  m.emissive = emissive;
  return m;
}

}  // namespace

void RenderDemoScene::build(Renderer& r, int width, int height) {
  // Projecting a world point to a pixel depends on this, so it must match the size of the frame
  // drawn.
  camera.viewport = Vec2(float(width), float(height));
  camera.fovY = 40;
  camera.position = Vec3(0, 3.0f, -8.5f);
  // Comes after the position is set, since the view direction runs from there to the target.
  camera.lookAt(Vec3(0, 1.2f, 2.0f));

  MeshHandle box = r.builtInMesh(MeshKind::Box);
  MeshHandle rounded = r.createMesh(Mesh::roundedBox(Vec3(1), 0.12f, 2));
  MeshHandle capsule = r.builtInMesh(MeshKind::Capsule);
  MeshHandle cylinder = r.builtInMesh(MeshKind::Cylinder);
  MeshHandle sphere = r.builtInMesh(MeshKind::Sphere);

  // The street: road, kerbs, sidewalk, lane marks, building fronts with windows, a sign, lamp posts.
  std::vector<StaticPart> parts;
  auto add = [&](MeshHandle m, Material material, Mat4 model) {
    parts.push_back(StaticPart{m, material, model});
  };
  const Color road(0.27f, 0.28f, 0.32f), kerb(0.66f, 0.64f, 0.6f), walk(0.78f, 0.72f, 0.64f);
  // Centre -0.05 with height 0.1 puts the road's top at y = 0, the level that props and shadows
  // stand on.
  add(box, mat(road), at({0, -0.05f, 0}, {60, 0.1f, 7}));
  add(box, mat(kerb), at({0, 0.06f, 3.6f}, {60, 0.16f, 0.25f}));
  add(box, mat(walk), at({0, 0.05f, 5.2f}, {60, 0.12f, 3}));
  add(box, mat(kerb), at({0, 0.06f, -3.6f}, {60, 0.16f, 0.25f}));
  add(box, mat(walk), at({0, 0.05f, -5.0f}, {60, 0.12f, 2.6f}));
  // The marks reach y = 0.015, just above the road; level with it, the two surfaces would flicker.
  for (int i = -8; i <= 8; ++i)
    add(box, mat(Color(0.95f, 0.9f, 0.7f)), at({i * 3.0f, 0.005f, 0}, {1.4f, 0.02f, 0.16f}));
  const Color fronts[] = {
      {0.86f, 0.52f, 0.38f}, {0.55f, 0.7f, 0.66f}, {0.9f, 0.78f, 0.5f}, {0.62f, 0.58f, 0.76f}};
  for (int i = 0; i < 6; ++i) {
    float x = -15.0f + i * 6.0f;
    // Since (i * 7) % 3 runs 0, 1, 2, the heights repeat as 3.6, 4.4 and 5.2.
    float h = 3.6f + float((i * 7) % 3) * 0.8f;
    add(box, mat(fronts[i % 4]), at({x, h * 0.5f, 8.0f}, {5.8f, h, 2.0f}));
    add(box, mat(Color(0.35f, 0.3f, 0.3f)), at({x, h + 0.15f, 7.9f}, {6.0f, 0.3f, 2.3f}));
    // Only the 5.2 buildings get a second row: its windows end at 4.0 + 0.45 = 4.45, above a 4.4
    // wall. Windows sit at z = 6.98 so they stand out from the wall face at z = 7.
    for (int row = 0; row < 1 + int(h > 4.5f); ++row)
      for (int col = 0; col < 3; ++col)
        add(box, mat(Color(0.25f, 0.33f, 0.45f), Color(0.05f, 0.08f, 0.12f)),
            at({x - 1.8f + col * 1.8f, 2.5f + row * 1.5f, 6.98f}, {1.0f, 0.9f, 0.05f}));
    // Reaches up to 1.8, below the lowest window edge at 2.5 - 0.45 = 2.05.
    add(box, mat(Color(0.3f, 0.2f, 0.16f)), at({x + 1.5f, 0.9f, 6.98f}, {1.0f, 1.8f, 0.05f}));
  }
  // A far skyline that fades into the fog.
  for (int i = 0; i < 10; ++i) {
    float h = 8.0f + float((i * 5) % 4) * 3.0f;
    add(box, mat(Color(0.5f, 0.52f, 0.6f)),
        at({-40.0f + i * 9.0f, h * 0.5f, 45.0f + float(i % 3) * 6.0f}, {7.5f, h, 6}));
  }
  add(rounded, mat(Color(0.2f, 0.1f, 0.3f), Color(1.0f, 0.35f, 0.75f)),
      at({-3.0f, 1.75f, 6.9f}, {2.4f, 0.45f, 0.12f}));
  for (float x : {-9.0f, 0.0f, 9.0f}) {
    add(cylinder, mat(Color(0.25f, 0.27f, 0.3f)), at({x, 1.6f, 3.9f}, {0.12f, 3.2f, 0.12f}));
    add(sphere, mat(Color(1, 0.95f, 0.8f), Color(0.9f, 0.8f, 0.55f)),
        at({x, 3.3f, 3.9f}, {0.35f, 0.35f, 0.35f}));
  }
  // Merges the parts gathered so far; one added after this call would not be in the batch.
  street = r.createStaticBatch(parts);

  // Drops entries from an earlier build, so building twice does not draw the props twice.
  list.clear();
  list.addStaticBatch(street);
  // Props and units drawn as instances.
  redBoxCenter = Vec3(-2.2f, 0.5f, 1.0f);
  // Drawn at redBoxCenter, which a test projects to find the crate's pixels; move the crate
  // through that field.
  list.addMesh(rounded, mat(Color(0.86f, 0.16f, 0.12f)), at(redBoxCenter, {1, 1, 1}, 20));
  list.addMesh(rounded, mat(Color(0.72f, 0.5f, 0.28f)), at({2.6f, 0.4f, 2.0f}, {0.8f, 0.8f, 0.8f}, -10));
  // Rests on the crate before it: that one's top is at 0.8, and half of 0.7 more gives 1.15.
  list.addMesh(rounded, mat(Color(0.72f, 0.5f, 0.28f)), at({2.7f, 1.15f, 2.0f}, {0.7f, 0.7f, 0.7f}, 15));
  list.addMesh(cylinder, mat(Color(0.3f, 0.45f, 0.7f)), at({4.2f, 0.55f, 2.6f}, {0.8f, 1.1f, 0.8f}));
  list.addBlobShadow({-2.2f, 0, 1.0f}, 1.0f, 0.6f);
  list.addBlobShadow({2.6f, 0, 2.0f}, 0.8f, 0.55f);
  list.addBlobShadow({4.2f, 0, 2.6f}, 0.6f, 0.55f);
  // Two fighters: capsule bodies with a head.
  const Color mains[] = {{0.2f, 0.45f, 0.9f}, {0.95f, 0.75f, 0.2f}};
  for (int i = 0; i < 2; ++i) {
    Vec3 p(0.2f + i * 1.6f, 0, 0.2f - i * 0.6f);
    list.addMesh(capsule, mat(mains[i]), at(p + Vec3(0, 0.6f, 0), {0.55f, 0.6f, 0.45f}));
    list.addMesh(sphere, mat(Color(0.96f, 0.8f, 0.66f)), at(p + Vec3(0, 1.45f, 0), Vec3(0.5f)));
    list.addBlobShadow(p, 0.6f, 0.7f);
  }

  ParticleSettings dustSettings;
  dustSettings.burstCount = 14;
  dustSettings.spreadDegrees = 70;
  dustSettings.speedMin = 0.5f;
  dustSettings.speedMax = 1.2f;
  // Negative gravity makes the dust drift upwards.
  dustSettings.gravity = -0.3f;
  dustSettings.sizeMin = 0.25f;
  dustSettings.sizeMax = 0.45f;
  dustSettings.colorOverLife =
      Gradient({{0, Color(0.85f, 0.8f, 0.72f)}, {1, Color(0.75f, 0.72f, 0.7f)}}, {{0, 0.7f}, {1, 0}});
  dust = ParticleSystem(dustSettings, 7);
  dust.burst({1.0f, 0.1f, -0.2f});
  // A fresh burst sits entirely at its starting point, so it is aged a little to spread out for a
  // still frame.
  dust.update(0.25f);
  ParticleSettings sparkSettings;
  sparkSettings.burstCount = 12;
  sparkSettings.speedMin = 2;
  sparkSettings.speedMax = 4;
  sparkSettings.sizeMin = 0.06f;
  sparkSettings.sizeMax = 0.12f;
  sparkSettings.blend = ParticleBlend::Additive;
  sparkSettings.colorOverLife =
      Gradient({{0, Color(1, 1, 0.85f)}, {1, Color(1, 0.6f, 0.2f)}}, {{0, 1}, {1, 0}});
  sparks = ParticleSystem(sparkSettings, 9);
  sparks.burst({1.0f, 1.5f, -0.4f});
  // A shorter time than the dust gets, as the sparks leave at 2 to 4 units per second.
  sparks.update(0.08f);
  // The two systems blend differently, so they stay separate ranges in this order.
  list.addParticles(dust);
  list.addParticles(sparks);
}

}  // namespace kb::test
