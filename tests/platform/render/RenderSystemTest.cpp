/*
 * Runs scenes in a headless world and checks what the render system gathers from them: loose
 * items, merged static batches, blob shadows, particles, camera view and environment. A scene
 * change made through components shows up at the next collect(), which returns the draw list and
 * refreshes lastView() and lastEnvironment(), so the tests change something, collect again and
 * compare. Field reading is tested apart from that, through a small reader that stands in for the
 * content loader. The last test goes as far as pixels: it draws one offscreen frame and samples
 * areas of the saved picture, or skips where no GL context is available.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/Reflect.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTestScene.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

// Reads fields as the content loader would, collecting the error lines.
class FieldReader : public ReadContext {
 public:
  std::vector<std::string> errors;
  // Where the reader currently is, as "/key" pieces. pushPath appends a piece and popPath cuts
  // from the last slash, so pushing "size" onto an empty path gives "/size" and popping gives the
  // empty path again. Pushes and pops must pair up, and a key must not contain a slash, or popPath
  // would remove only part of it.
  std::string path;
  void error(std::string_view m) override { errors.push_back(path + ": " + std::string(m)); }
  void pushPath(std::string_view k) override { path.append("/").append(k); }
  void popPath() override { path.erase(path.rfind('/')); }
  SceneObject* resolveObject(std::string_view) override { return nullptr; }
  SceneObject* resolveTemplate(std::string_view) override { return nullptr; }
  // An asset path comes back unchanged when that file exists under KB_CONTENT_DIR. The check runs
  // against the real content folder, so a test that names an asset depends on what is there.
  std::string resolveAssetPath(std::string_view p) override {
    return std::filesystem::exists(std::string(KB_CONTENT_DIR) + "/" + std::string(p)) ? std::string(p) : "";
  }
};

// GoogleTest builds a new fixture for each test, so no renderer, camera or logged message carries
// over from one test to the next.
class RenderSystemTest : public test::HeadlessWorld {
 protected:
  RenderSystem& rs() { return w().requireSystem<RenderSystem>(); }
  // The component is disabled while isStatic is set and enabled afterwards, so the enabling that
  // counts already sees whether it belongs to the loose items or to a static batch.
  MeshRenderer& renderer(const char* name, Vec3 pos, bool isStatic = false) {
    SceneObject& o = spawn(name);
    o.transform().setPosition(pos);
    auto* r = o.addComponent<MeshRenderer>();
    r->setEnabled(false);
    r->isStatic = isStatic;
    r->setEnabled(true);
    return *r;
  }
  // The position is set before lookAt because the direction to the origin depends on it. For the
  // same reason `pos` must not be the origin itself. The object is named "Cam" whatever the tag,
  // so cameras differ by tag only.
  SceneObject& camera(const char* tag, Vec3 pos) {
    SceneObject& o = spawn("Cam");
    o.setTag(tag);
    o.transform().setPosition(pos);
    o.transform().lookAt(Vec3(0, 0, 0));
    o.addComponent<Camera>();
    return o;
  }
};

}  // namespace

TEST_F(RenderSystemTest, ComponentsReadTheirFieldsFromContent) {
  struct Case {
    const TypeInfo& type;
    const char* json;
  };
  auto* mr = spawn("M").addComponent<MeshRenderer>();
  auto* cam = spawn("C").addComponent<Camera>();
  auto* light = spawn("L").addComponent<Light>();
  auto* shadow = spawn("S").addComponent<BlobShadow>();
  auto* emitter = spawn("E").addComponent<ParticleEmitter>();
  // One reader serves all five components, so the check for an empty error list at the end covers
  // every one of them.
  FieldReader ctx;
  EXPECT_TRUE(readFields(MeshRenderer::staticType(), static_cast<Component*>(mr), nlohmann::json::parse(R"({
      "mesh": "roundedBox", "size": [2, 1, 0.5], "bevel": 0.1, "color": "#ff8000", "emissive": [0.1, 0.2, 0.3],
      "lit": false, "static": true, "enabled": true})"),
                         ctx))
      << testing::PrintToString(ctx.errors);
  EXPECT_EQ(mr->mesh, MeshKind::RoundedBox);
  EXPECT_EQ(mr->size, Vec3(2, 1, 0.5f));
  // The middle pair of "#ff8000" is hex 80, which is 128, so green reads back as 128 / 255, about
  // 0.502.
  EXPECT_FLOAT_EQ(mr->color.g, 128 / 255.0f);
  EXPECT_FALSE(mr->lit);
  EXPECT_TRUE(mr->isStatic);
  EXPECT_TRUE(readFields(Camera::staticType(), static_cast<Component*>(cam), nlohmann::json::parse(R"({
      "fov": 55, "near": 0.3, "far": 120, "skyTop": "#3060c0", "fog": false, "fogStart": 5, "fogEnd": 50})"),
                         ctx));
  EXPECT_FLOAT_EQ(cam->fov, 55);
  EXPECT_FLOAT_EQ(cam->farClip, 120);
  EXPECT_FALSE(cam->fog);
  EXPECT_TRUE(readFields(
      Light::staticType(), static_cast<Component*>(light),
      nlohmann::json::parse(R"({"color": [1, 0.8, 0.6], "intensity": 1.2, "ambient": "#203040"})"), ctx));
  EXPECT_FLOAT_EQ(light->intensity, 1.2f);
  EXPECT_TRUE(readFields(BlobShadow::staticType(), static_cast<Component*>(shadow),
                         nlohmann::json::parse(R"({"radius": 0.7, "strength": 0.4, "fadeHeight": 2})"), ctx));
  EXPECT_FLOAT_EQ(shadow->radius, 0.7f);
  // The second colour has eight hex digits and the first has six; both forms must be accepted in
  // the same list.
  EXPECT_TRUE(readFields(ParticleEmitter::staticType(), static_cast<Component*>(emitter),
                         nlohmann::json::parse(R"({
      "burstCount": 5, "lifetime": [0.2, 0.4], "speed": [1, 2], "size": [0.1, 0.1], "spread": 30, "gravity": 0,
      "colors": ["#ffffff", "#ffcc0000"], "sizeOverLife": [1, 0.5, 0], "additive": true, "burstOnEnable": false})"),
                         ctx))
      << testing::PrintToString(ctx.errors);
  EXPECT_EQ(emitter->colors.size(), 2u);
  EXPECT_TRUE(emitter->additive);
  EXPECT_TRUE(ctx.errors.empty()) << testing::PrintToString(ctx.errors);

  // Bad content: one error naming the field each, and the value is left as it was.
  FieldReader bad;
  // The mesh name is unknown, the size has two numbers instead of three, and "colour" is not the
  // field's spelling, "color". The texture that does not exist adds no line to this reader, hence
  // three errors for four entries.
  EXPECT_FALSE(readFields(MeshRenderer::staticType(), static_cast<Component*>(mr),
                          nlohmann::json::parse(R"({"mesh": "teapot", "size": [1, 2], "colour": [1, 0, 0],
                                                    "texture": "textures/none_such.png"})"),
                          bad));
  EXPECT_EQ(mr->mesh, MeshKind::RoundedBox);
  EXPECT_EQ(mr->size, Vec3(2, 1, 0.5f));
  ASSERT_EQ(bad.errors.size(), 3u) << testing::PrintToString(bad.errors);
  for (const char* field : {"/mesh", "/size", "/colour"}) {
    bool named = false;
    // The order of the errors is left open: each field is searched for in all the lines.
    for (const auto& e : bad.errors) named |= e.find(field) != std::string::npos;
    EXPECT_TRUE(named) << field << " in " << testing::PrintToString(bad.errors);
  }
}

TEST_F(RenderSystemTest, CollectsEnabledRenderersOfActiveObjectsOnly) {
  camera("MainCamera", Vec3(0, 2, -10));
  MeshRenderer& a = renderer("A", {0, 0, 0});
  MeshRenderer& b = renderer("B", {1, 0, 0});
  MeshRenderer& c = renderer("C", {2, 0, 0});
  renderer("Ground", {0, -1, 0}, true);
  renderer("Wall", {0, 0, 5}, true);
  // The three loose renderers become one item each, while Ground and Wall are left out of the
  // items and share one batch with a single group.
  EXPECT_EQ(rs().collect(w()).items().size(), 3u);
  ASSERT_EQ(rs().collect(w()).staticBatches().size(), 1u);
  EXPECT_EQ(rs().renderer().staticBatchGroups(rs().collect(w()).staticBatches()[0]).size(), 1u);

  b.setEnabled(false);
  c.object().setActive(false);
  EXPECT_EQ(rs().collect(w()).items().size(), 1u);
  c.object().setActive(true);
  w().destroy(a.object());
  // The step lets the destruction take effect before the count.
  step();
  const DrawList& list = rs().collect(w());
  ASSERT_EQ(list.items().size(), 1u) << "b disabled, a destroyed";
  // The world matrix of the object is what is drawn.
  EXPECT_FLOAT_EQ(list.items()[0].model[3][0], 2.0f);
  // A loose renderer's matrix is read again at each collect, so moving the object is enough;
  // nothing has to be disabled and enabled again.
  c.transform().setPosition(Vec3(7, 0, 0));
  EXPECT_FLOAT_EQ(rs().collect(w()).items()[0].model[3][0], 7.0f);
}

TEST_F(RenderSystemTest, StaticBatchIsRebuiltWhenItsRenderersChange) {
  MeshRenderer& g1 = renderer("G1", {0, 0, 0}, true);
  renderer("G2", {3, 0, 0}, true);
  // Collects anew on each call, so a pending rebuild of the batch is included in the count. Three
  // indices make one triangle.
  auto triangles = [&] {
    size_t n = 0;
    for (StaticBatchHandle h : rs().collect(w()).staticBatches())
      for (const auto& g : rs().renderer().staticBatchGroups(h)) n += g.indices.size() / 3;
    return n;
  };
  // Each default box has 12 triangles (6 faces of 2), so two boxes give 24 and one gives 12.
  EXPECT_EQ(triangles(), 24u);
  g1.setEnabled(false);
  EXPECT_EQ(triangles(), 12u);
  g1.setEnabled(true);
  g1.color = Color(0, 1, 0);  // static: baked when merged, so a colour change shows after a rebuild
  EXPECT_EQ(triangles(), 24u);
}

TEST_F(RenderSystemTest, MainCameraIsTheTaggedOneAndLightShapesTheEnvironment) {
  LogCapture quiet;
  rs().collect(w());
  EXPECT_EQ(quiet.count("no camera"), 0) << "nothing to draw (an interface-only scene): nothing to say";
  // From here on there is something to draw, so the missing camera is worth a message.
  renderer("Crate", {0, 0, 0}, false);
  rs().collect(w());
  EXPECT_EQ(quiet.count("no camera"), 1);
  rs().collect(w());
  EXPECT_EQ(quiet.count("no camera"), 1) << "said once";
  // The untagged camera is created first, so the main one must win by its tag and not by order of
  // creation.
  camera("Untagged", Vec3(5, 5, 5));
  SceneObject& main = camera("MainCamera", Vec3(0, 2, -10));
  main.getComponent<Camera>()->fov = 33;
  main.getComponent<Camera>()->skyTop = Color(1, 0, 0);
  rs().collect(w());
  EXPECT_FLOAT_EQ(rs().lastView().fovY, 33);
  EXPECT_EQ(rs().lastView().position, Vec3(0, 2, -10));
  EXPECT_EQ(rs().lastEnvironment().skyTop, Color(1, 0, 0));
  main.setActive(false);
  rs().collect(w());
  EXPECT_EQ(rs().lastView().position, Vec3(5, 5, 5)) << "falls back to another enabled camera";

  SceneObject& sun = spawn("Sun");
  // The light shines along the object's forward direction. (1, -1, 0) has length √2, so its
  // normalised parts are √0.5 and -√0.5, about 0.707 each way.
  sun.transform().lookAlong(Vec3(1, -1, 0));
  sun.addComponent<Light>()->intensity = 2;
  rs().collect(w());
  EXPECT_FLOAT_EQ(rs().lastEnvironment().light.intensity, 2);
  Vec3 d = glm::normalize(rs().lastEnvironment().light.direction);
  EXPECT_NEAR(d.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(d.y, -std::sqrt(0.5f), 1e-4f);
}

TEST_F(RenderSystemTest, BlobShadowsFadeWithHeightAndEmittersBurstOnEnable) {
  SceneObject& unit = spawn("Unit");
  auto* shadow = unit.addComponent<BlobShadow>();
  shadow->radius = 0.5f;
  shadow->strength = 0.6f;
  shadow->fadeHeight = 2;
  unit.transform().setPosition(Vec3(1, 0, 2));
  ASSERT_EQ(rs().collect(w()).blobShadows().size(), 1u);
  EXPECT_EQ(rs().collect(w()).blobShadows()[0].position, Vec3(1, 0, 2));
  EXPECT_FLOAT_EQ(rs().collect(w()).blobShadows()[0].strength, 0.6f);
  unit.transform().setPosition(Vec3(1, 1, 2));
  // At height 1 of a fadeHeight of 2 half the strength is left: 0.6 × 0.5 = 0.3. At height 3,
  // above the fade, no shadow is listed at all.
  EXPECT_NEAR(rs().collect(w()).blobShadows()[0].strength, 0.3f, 1e-5f);
  EXPECT_EQ(rs().collect(w()).blobShadows()[0].position.y, 0.0f) << "stays on the ground";
  unit.transform().setPosition(Vec3(1, 3, 2));
  EXPECT_TRUE(rs().collect(w()).blobShadows().empty());

  SceneObject& fx = spawn("Fx");
  auto* e = fx.addComponent<ParticleEmitter>();  // bursts on enable with the default fields
  ASSERT_NE(e->particles(), nullptr);
  EXPECT_EQ(e->particles()->aliveCount(), 12u);
  EXPECT_EQ(rs().collect(w()).particles().size(), 12u);
  // No time passes between the two bursts, so the 12 particles of the first are still alive and 5
  // more make 17.
  fx.getComponent<ParticleEmitter>()->invoke("Burst", OpArg(5));
  EXPECT_EQ(e->particles()->aliveCount(), 17u);
  simulate(1.0);  // default lifetimes are at most 0.6 s; the animation phase advances them
  EXPECT_EQ(e->particles()->aliveCount(), 0u);
  fx.setActive(false);
  EXPECT_TRUE(rs().collect(w()).particles().empty());
}

TEST_F(RenderSystemTest, HeadlessFramesDrawNothingAndSteadyCollectionKeepsItsStorage) {
  buildRenderTestScene(w());
  step(3);
  EXPECT_TRUE(rs().headless());
  EXPECT_EQ(rs().framesDrawn(), 0);
  const DrawList& list = rs().collect(w());
  EXPECT_GT(list.items().size(), 5u);
  EXPECT_EQ(list.staticBatches().size(), 1u);
  // The address of the item array is kept to show that repeated collects of an unchanged scene
  // refill the same storage instead of allocating a new one.
  const void* items = list.items().data();
  for (int i = 0; i < 5; ++i) rs().collect(w());
  EXPECT_EQ(rs().collect(w()).items().data(), items);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(RenderSystemTest, ScreenshotOfTheRenderTestSceneFromAHeadlessRun) {
  buildRenderTestScene(w());
  std::filesystem::create_directories("build/screenshots");
  const std::string path = "build/screenshots/RenderTest.png";
  // A picture left by an earlier run would make the check for "not before its frame" fail, so it
  // is deleted first.
  std::filesystem::remove(path);
  // The 3 counts steps: after two there must be no file yet, and the third draws and writes it.
  rs().requestScreenshot(path, 3);
  step(2);
  EXPECT_FALSE(std::filesystem::exists(path)) << "not before its frame";
  step(1);
  if (logs.contains("no offscreen GL context"))
    GTEST_SKIP() << "no GL context on this machine: " << logs.text();
  ASSERT_TRUE(std::filesystem::exists(path)) << logs.text();
  EXPECT_EQ(rs().framesDrawn(), 1) << "headless: only the screenshot's frame is drawn";
  // The request is used up by its one frame, so further steps leave the count at 1.
  step(2);
  EXPECT_EQ(rs().framesDrawn(), 1);

  Image img = Image::loadFile(path);
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  // The samples are x, y, width and height from the top left. Sky and road are both 80 wide from x
  // = 600, centred on the middle of the 1280 picture, one near the top and one near the bottom.
  Color sky = img.average(600, 4, 80, 10);
  EXPECT_GT(sky.b, sky.r);
  Color road = img.average(600, 690, 80, 20);
  // The weighted sum is the usual luma, so the road must be dark whatever its tint.
  EXPECT_LT(0.3f * road.r + 0.59f * road.g + 0.11f * road.b, 0.45f);
  SceneObject* crate = w().findObject("RedCrate");
  ASSERT_NE(crate, nullptr);
  Vec3 p = rs().lastView().worldToScreen(crate->transform().position());
  // A 10 × 10 square centred on the crate's projected centre, using the view the picture was drawn
  // with.
  Color red = img.average(int(p.x) - 5, int(p.y) - 5, 10, 10);
  EXPECT_GT(red.r, 2 * red.g);
  EXPECT_GT(red.r, 0.45f);
  // Drawn again now: only the dust has moved since, so the crate and the sky read the same.
  EXPECT_TRUE(rs().saveScreenshot(w(), "build/screenshots/RenderTest_again.png"));
  Image again = Image::loadFile("build/screenshots/RenderTest_again.png");
  // The averages are compared exactly, with no tolerance, so nothing that moves, such as the dust,
  // may cross these two areas.
  EXPECT_EQ(again.average(int(p.x) - 5, int(p.y) - 5, 10, 10), red);
  EXPECT_EQ(again.average(600, 4, 80, 10), sky);
}
