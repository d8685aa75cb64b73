/*
 * Builds a fixed street out of scene objects and render components; all numbers are written in the
 * code, so each build places things identically. A helper makes the mesh objects, first the static
 * scenery and then the movable props and fighters, while the camera, light, blob shadows and dust
 * are set up directly. Nothing is drawn here: the components are configured, enabled and left for
 * the render system to collect.
 */
#include "platform/render/RenderTestScene.h"

#include "platform/core/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"

namespace kb {

namespace {

// The position is local, so with a parent it is an offset from that parent. The renderer is
// returned so that the caller can set further fields or reach its object.
MeshRenderer& shape(World& w, const char* name, MeshKind kind, Vec3 pos, Vec3 size, Color color,
                    bool isStatic, Transform* parent = nullptr) {
  SceneObject& o = w.createObject(name, parent);
  o.transform().setLocalPosition(pos);
  auto* r = o.addComponent<MeshRenderer>();
  // Fields first, then the system sees them when the renderer is enabled again.
  r->setEnabled(false);
  r->mesh = kind;
  r->size = size;
  r->color = color;
  r->isStatic = isStatic;
  r->setEnabled(true);
  return *r;
}

}  // namespace

void buildRenderTestScene(World& w) {
  SceneObject& cam = w.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition(Vec3(0, 3.0f, -8.5f));
  // The view runs towards +z, so details on the house fronts sit at a slightly smaller z than the
  // walls to face the camera.
  cam.transform().lookAt(Vec3(0, 1.2f, 2.0f));
  cam.addComponent<Camera>();

  SceneObject& sun = w.createObject("Sun");
  sun.transform().lookAlong(Vec3(0.45f, -0.8f, 0.4f));
  sun.addComponent<Light>();

  const Color road(0.27f, 0.28f, 0.32f), kerb(0.66f, 0.64f, 0.6f), walk(0.78f, 0.72f, 0.64f);
  // Centred at -0.05 with height 0.1, the road has its top at y = 0, the ground level for the
  // props and fighters. Its edge at z = 3.5 runs slightly under the kerb, which starts at 3.475,
  // so no gap shows.
  shape(w, "Road", MeshKind::Box, {0, -0.05f, 0}, {60, 0.1f, 7}, road, true);
  shape(w, "KerbFar", MeshKind::Box, {0, 0.06f, 3.6f}, {60, 0.16f, 0.25f}, kerb, true);
  shape(w, "WalkFar", MeshKind::Box, {0, 0.05f, 5.2f}, {60, 0.12f, 3}, walk, true);
  shape(w, "KerbNear", MeshKind::Box, {0, 0.06f, -3.6f}, {60, 0.16f, 0.25f}, kerb, true);
  // Thirteen marks, 3 m apart from x = -18 to 18. Their tops reach y = 0.015, just above the road,
  // so the two surfaces do not fight for the same depth.
  for (int i = -6; i <= 6; ++i)
    shape(w, "LaneMark", MeshKind::Box, {i * 3.0f, 0.005f, 0}, {1.4f, 0.02f, 0.16f}, Color(0.95f, 0.9f, 0.7f),
          true);
  const Color fronts[] = {
      {0.86f, 0.52f, 0.38f}, {0.55f, 0.7f, 0.66f}, {0.9f, 0.78f, 0.5f}, {0.62f, 0.58f, 0.76f}};
  for (int i = 0; i < 5; ++i) {
    // Heights follow a repeatable pattern instead of random numbers: 3.6, 4.4, 5.2, 3.6, 4.4.
    // Placing the centre at half of h puts the base at y = 0 whatever the height.
    float x = -12.0f + i * 6.0f, h = 3.6f + float((i * 7) % 3) * 0.8f;
    shape(w, "Front", MeshKind::Box, {x, h * 0.5f, 8.0f}, {5.8f, h, 2.0f}, fronts[i % 4], true);
    shape(w, "Roof", MeshKind::Box, {x, h + 0.15f, 7.9f}, {6.0f, 0.3f, 2.3f}, Color(0.35f, 0.3f, 0.3f), true);
    // The wall face is at z = 7.0 and a pane spans 6.955 to 7.005, so it stands out a little and
    // is not hidden in the wall.
    for (int col = 0; col < 3; ++col)
      shape(w, "Window", MeshKind::Box, {x - 1.8f + col * 1.8f, 2.5f, 6.98f}, {1.0f, 0.9f, 0.05f},
            Color(0.25f, 0.33f, 0.45f), true)
          .emissive = Color(0.05f, 0.08f, 0.12f);
  }
  // A door reaches up to 1.8 m and the panes start at 2.05 m, so the two do not overlap.
  for (int i = 0; i < 5; ++i)
    shape(w, "Door", MeshKind::Box, {-12.0f + i * 6.0f + 1.5f, 0.9f, 6.98f}, {1.0f, 1.8f, 0.05f},
          Color(0.3f, 0.2f, 0.16f), true);
  for (float x : {-9.0f, 0.0f, 9.0f}) {
    shape(w, "LampPost", MeshKind::Cylinder, {x, 1.6f, 3.9f}, {0.12f, 3.2f, 0.12f}, Color(0.25f, 0.27f, 0.3f),
          true);
    shape(w, "Lamp", MeshKind::Sphere, {x, 3.3f, 3.9f}, Vec3(0.35f), Color(1, 0.95f, 0.8f), true).emissive =
        Color(0.9f, 0.8f, 0.55f);
  }
  MeshRenderer& sign = shape(w, "Sign", MeshKind::RoundedBox, {-3.0f, 1.75f, 6.9f}, {2.4f, 0.45f, 0.12f},
                             Color(0.2f, 0.1f, 0.3f), true);
  sign.emissive = Color(1.0f, 0.35f, 0.75f);
  // Heights cycle through 8, 11, 14 and 17 m and depths through z = 45, 51 and 57, so neighbouring
  // blocks differ in both.
  for (int i = 0; i < 8; ++i) {
    float h = 8.0f + float((i * 5) % 4) * 3.0f;
    shape(w, "Skyline", MeshKind::Box, {-32.0f + i * 9.0f, h * 0.5f, 45.0f + float(i % 3) * 6.0f},
          {7.5f, h, 6}, Color(0.5f, 0.52f, 0.6f), true);
  }

  MeshRenderer& red = shape(w, "RedCrate", MeshKind::RoundedBox, {-2.2f, 0.5f, 1.0f}, Vec3(1),
                            Color(0.86f, 0.16f, 0.12f), false);
  red.transform().setLocalEulerDegrees(Vec3(0, 20, 0));
  red.object().addComponent<BlobShadow>()->radius = 1.0f;
  MeshRenderer& crate = shape(w, "Crate", MeshKind::RoundedBox, {2.6f, 0.4f, 2.0f}, Vec3(0.8f),
                              Color(0.72f, 0.5f, 0.28f), false);
  crate.object().addComponent<BlobShadow>()->radius = 0.8f;
  MeshRenderer& barrel = shape(w, "Barrel", MeshKind::Cylinder, {4.2f, 0.55f, 2.6f}, {0.8f, 1.1f, 0.8f},
                               Color(0.3f, 0.45f, 0.7f), false);
  barrel.object().addComponent<BlobShadow>()->radius = 0.6f;

  const Color mains[] = {{0.2f, 0.45f, 0.9f}, {0.95f, 0.75f, 0.2f}};
  for (int i = 0; i < 2; ++i) {
    // The root stands on the ground and carries the shadow; body and head are children, so moving
    // the root moves the whole figure. The body spans 0 to 1.2 m and the head starts where it
    // ends.
    SceneObject& fighter = w.createObject(i == 0 ? "Hero" : "Rival");
    fighter.transform().setPosition(Vec3(0.2f + i * 1.6f, 0, 0.2f - i * 0.6f));
    auto* shadow = fighter.addComponent<BlobShadow>();
    shadow->radius = 0.6f;
    shadow->strength = 0.7f;
    shape(w, "Body", MeshKind::Capsule, {0, 0.6f, 0}, {0.55f, 1.2f, 0.45f}, mains[i], false,
          &fighter.transform());
    shape(w, "Head", MeshKind::Sphere, {0, 1.45f, 0}, Vec3(0.5f), Color(0.96f, 0.8f, 0.66f), false,
          &fighter.transform());
  }

  SceneObject& dust = w.createObject("Dust");
  dust.transform().setPosition(Vec3(1.0f, 0.1f, -0.2f));
  auto* e = dust.addComponent<ParticleEmitter>();
  // Disabled while the fields are filled in, for the same reason as in shape.
  e->setEnabled(false);
  e->burstCount = 14;
  e->spread = 70;
  e->speed = Vec2(0.5f, 1.2f);
  e->gravity = -0.3f;
  e->size = Vec2(0.25f, 0.45f);
  e->lifetime = Vec2(0.8f, 1.2f);
  e->colors = {Color(0.85f, 0.8f, 0.72f, 0.7f), Color(0.75f, 0.72f, 0.7f, 0.0f)};
  e->setEnabled(true);
}

}  // namespace kb
