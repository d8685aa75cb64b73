// Frame cost of a 1280×720 street of 200 objects (~20k triangles) under llvmpipe, drawn two ways in
// the same run: naive (one draw call per object) and batched (static geometry merged once, repeated
// meshes instanced). BM_NaiveVsBatched reports both medians and their ratio, for the street and for a
// dense field of 2000 small props.
//
// LP_NUM_THREADS defaults to 2 here (set it before running to change that).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Window.h"

using namespace kb;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

Mat4 at(Vec3 p, Vec3 s, float yaw = 0) {
  return glm::scale(glm::rotate(glm::translate(Mat4(1), p), yaw * kDegToRad, Vec3(0, 1, 0)), s);
}

// The scene in both forms: every object as a draw item (naive), or the static ones merged (batched).
struct BenchScene {
  CameraView camera;
  Environment env;
  DrawList naive, batched;
  StaticBatchHandle batch;
  size_t objects = 0;

  void build(Renderer& r) {
    camera.viewport = Vec2(kWidth, kHeight);
    camera.fovY = 40;
    camera.position = Vec3(0, 3.0f, -9);
    camera.lookAt(Vec3(0, 1.2f, 2));
    MeshHandle box = r.builtInMesh(MeshKind::Box);
    MeshHandle rounded = r.createMesh(Mesh::roundedBox(Vec3(1), 0.1f, 1));  // 108 triangles
    MeshHandle capsule = r.createMesh(Mesh::capsule(0.5f, 2.0f, 12, 4));    // 192 triangles
    std::vector<StaticPart> parts;
    auto addStatic = [&](MeshHandle m, Color c, Mat4 model) {
      Material mat;
      mat.color = c;
      parts.push_back({m, mat, model});
      naive.addMesh(m, mat, model);
    };
    addStatic(box, Color(0.27f, 0.28f, 0.32f), at({0, -0.05f, 2}, {40, 0.1f, 14}));
    // 80 boxes: building fronts, windows, kerbs, lane marks.
    for (int i = 0; i < 79; ++i) {
      float x = -12.0f + float(i % 20) * 1.25f;
      int row = i / 20;
      addStatic(box, Color(0.5f + 0.1f * float(row), 0.55f, 0.6f),
                at({x, 0.6f + row * 1.4f, 7.5f}, {1.1f, 1.2f, 1.0f}));
    }
    // 60 crates and barrels of rounded boxes.
    for (int i = 0; i < 60; ++i) {
      float x = -11.0f + float(i % 15) * 1.6f;
      const int row = i / 15;
      float z = 3.5f + float(row) * 0.9f;
      addStatic(rounded, Color(0.72f, 0.5f, 0.28f), at({x, 0.4f, z}, Vec3(0.8f), float(i * 17 % 40)));
    }
    batch = r.createStaticBatch(parts);
    batched.addStaticBatch(batch);
    // 60 fighters: capsules, drawn as instances, each its own colour.
    for (int i = 0; i < 60; ++i) {
      Material mat;
      mat.color = Color(0.2f + 0.01f * float(i), 0.4f, 0.9f - 0.01f * float(i));
      const int row = i / 12;
      Mat4 model = at({-9.0f + float(i % 12) * 1.6f, 0.6f, -1.5f + float(row) * 0.9f}, {0.5f, 0.6f, 0.45f});
      naive.addMesh(capsule, mat, model);
      batched.addMesh(capsule, mat, model);
      Vec3 p(model[3]);
      naive.addBlobShadow({p.x, 0, p.z}, 0.5f);
      batched.addBlobShadow({p.x, 0, p.z}, 0.5f);
    }
    objects = naive.items().size();
  }

  // Many small props (2000 boxes of 12 triangles): where per-call overhead, not triangles, sets the cost.
  void buildDense(Renderer& r) {
    camera.viewport = Vec2(kWidth, kHeight);
    camera.fovY = 40;
    camera.position = Vec3(0, 3.0f, -9);
    camera.lookAt(Vec3(0, 1.2f, 2));
    MeshHandle box = r.builtInMesh(MeshKind::Box);
    std::vector<StaticPart> parts;
    for (int i = 0; i < 2000; ++i) {
      Material mat;
      mat.color = Color(0.4f + 0.0003f * float(i), 0.5f, 0.6f);
      const int layer = i / 500;  // 50 x 10 boxes a layer
      Mat4 model =
          at({-10.0f + float(i % 50) * 0.4f, 0.2f + float(i / 50 % 10) * 0.4f, 3.0f + float(layer) * 0.5f},
             Vec3(0.3f));
      parts.push_back({box, mat, model});
      naive.addMesh(box, mat, model);
    }
    batch = r.createStaticBatch(parts);
    batched.addStaticBatch(batch);
    objects = naive.items().size();
  }
};

struct GlContext {
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  BenchScene scene, dense;
};

GlContext* context() {
  static GlContext* ctx = [] {
    setenv("LP_NUM_THREADS", "2", 0);
    setLogEcho(false);
    auto* c = new GlContext;
    WindowSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.hidden = true;
    s.vsync = false;
    s.msaaSamples = 0;
    if (!std::getenv("SDL_VIDEODRIVER")) s.videoDriver = "offscreen";
    c->window = Window::create(s);
    if (c->window) c->renderer = GlRenderer::create(*c->window);
    if (c->renderer) {
      c->scene.build(*c->renderer);
      c->dense.buildDense(*c->renderer);
    }
    return c;
  }();
  return ctx->renderer ? ctx : nullptr;
}

// Whole frame in ms (until the GPU is done); `submitMs` gets the part spent issuing GL calls.
double frame(GlContext& c, bool batched, double* submitMs = nullptr, bool dense = false) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  auto t0 = Clock::now();
  c.renderer->setInstancing(batched);
  BenchScene& scene = dense ? c.dense : c.scene;
  c.renderer->render(scene.camera, scene.env, batched ? scene.batched : scene.naive);
  auto t1 = Clock::now();
  c.renderer->finish();
  if (submitMs) *submitMs = ms(t1 - t0);
  return ms(Clock::now() - t0);
}

void report(benchmark::State& state, GlContext& c) {
  state.counters["objects"] = double(c.scene.objects);
  state.counters["triangles"] = c.renderer->stats().triangles;
  state.counters["drawCalls"] = c.renderer->stats().drawCalls;
}

void BM_FrameNaive(benchmark::State& state) {
  GlContext* c = context();
  if (!c) return state.SkipWithError("no GL context");
  frame(*c, false);  // shader compiles and first uploads stay out of the timing
  for (auto _ : state) frame(*c, false);
  report(state, *c);
}

void BM_FrameBatched(benchmark::State& state) {
  GlContext* c = context();
  if (!c) return state.SkipWithError("no GL context");
  frame(*c, true);
  for (auto _ : state) frame(*c, true);
  report(state, *c);
}

// Alternates the two paths so both see the same machine load; medians and their ratio as counters.
void BM_NaiveVsBatched(benchmark::State& state) {
  const bool dense = state.range(0) == 1;
  GlContext* c = context();
  if (!c) return state.SkipWithError("no GL context");
  std::vector<double> naive, batched, naiveSubmit, batchedSubmit;
  frame(*c, false, nullptr, dense);
  frame(*c, true, nullptr, dense);
  for (auto _ : state) {
    double sn = 0, sb = 0;
    naive.push_back(frame(*c, false, &sn, dense));
    batched.push_back(frame(*c, true, &sb, dense));
    naiveSubmit.push_back(sn);
    batchedSubmit.push_back(sb);
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  double n = median(naive), b = median(batched);
  state.counters["naive_ms"] = n;
  state.counters["batched_ms"] = b;
  state.counters["ratio"] = b > 0 ? n / b : 0;
  double ns = median(naiveSubmit), bs = median(batchedSubmit);
  state.counters["naive_submit_ms"] = ns;
  state.counters["batched_submit_ms"] = bs;
  state.counters["submit_ratio"] = bs > 0 ? ns / bs : 0;
  frame(*c, false, nullptr, dense);
  state.counters["naiveCalls"] = c->renderer->stats().drawCalls;
  frame(*c, true, nullptr, dense);
  state.counters["batchedCalls"] = c->renderer->stats().drawCalls;
  state.counters["triangles"] = c->renderer->stats().triangles;
}

// The floor: clear, sky and swap-free finish with nothing in the list.
void BM_FrameSkyOnly(benchmark::State& state) {
  GlContext* c = context();
  if (!c) return state.SkipWithError("no GL context");
  DrawList empty;
  for (auto _ : state) {
    c->renderer->render(c->scene.camera, c->scene.env, empty);
    c->renderer->finish();
  }
}

// The CPU side alone (culling, sorting, grouping) as the headless renderer does it.
void BM_PlanHeadless(benchmark::State& state) {
  setLogEcho(false);
  NullRenderer r;
  BenchScene scene;
  scene.build(r);
  for (auto _ : state) {
    r.render(scene.camera, scene.env, scene.batched);
    benchmark::DoNotOptimize(r.stats().triangles);
  }
  state.counters["groups"] = r.stats().instanceGroups;
}

}  // namespace

BENCHMARK(BM_FrameNaive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FrameBatched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Arg 0: the 200-object street; arg 1: 2000 small props.
BENCHMARK(BM_NaiveVsBatched)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_FrameSkyOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanHeadless)->Unit(benchmark::kMicrosecond);
