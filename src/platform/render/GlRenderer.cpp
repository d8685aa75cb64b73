#include "platform/render/GlRenderer.h"

#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Window.h"

namespace kb {

// [SECTION] GL objects

namespace {

struct Program {
  GLuint id = 0;
  GLint viewProjection = -1, model = -1, color = -1, emissive = -1, texture = -1, lit = -1;
  GLint lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1;
  GLint skyTop = -1, skyHorizon = -1, skyBottom = -1, cameraPos = -1, fog = -1;
  GLint inverseViewProjection = -1, cameraForward = -1, cameraRight = -1, cameraUp = -1, additive = -1;
};

struct GlMesh {
  GLuint vbo = 0, ibo = 0, vaoInstanced = 0, vaoSingle = 0;
  GLsizei indexCount = 0;
};

struct GlBatchGroup {
  GLuint vbo = 0, ibo = 0, vao = 0;
  GLsizei indexCount = 0;
};

bool link(Program& p, const std::string& prefix, const char* vs, const char* fs, const char* name) {
  p.id = buildGlProgram(prefix + glsl::kCommon + vs, prefix + glsl::kCommon + fs, "RENDER", name);
  if (!p.id) return false;
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.viewProjection = u("uViewProjection");
  p.model = u("uModel");
  p.color = u("uColor");
  p.emissive = u("uEmissive");
  p.texture = u("uTexture");
  p.lit = u("uLit");
  p.lightDir = u("uLightDir");
  p.lightColor = u("uLightColor");
  p.ambientSky = u("uAmbientSky");
  p.ambientGround = u("uAmbientGround");
  p.skyTop = u("uSkyTop");
  p.skyHorizon = u("uSkyHorizon");
  p.skyBottom = u("uSkyBottom");
  p.cameraPos = u("uCameraPos");
  p.fog = u("uFog");
  p.inverseViewProjection = u("uInverseViewProjection");
  p.cameraForward = u("uCameraForward");
  p.cameraRight = u("uCameraRight");
  p.cameraUp = u("uCameraUp");
  p.additive = u("uAdditive");
  return true;
}

void vec3Uniform(GLint loc, Color c, float scale = 1.0f) {
  if (loc >= 0) glUniform3f(loc, c.r * scale, c.g * scale, c.b * scale);
}

constexpr GLsizei kInstanceStride = sizeof(FramePlan::Instance);
static_assert(sizeof(FramePlan::Instance) == 24 * sizeof(float));
static_assert(sizeof(BatchVertex) == 15 * sizeof(float));
static_assert(sizeof(MeshVertex) == 8 * sizeof(float));

// Float attribute `index` of `size` components at `offset` bytes into each V of the bound array buffer.
template <class V>
void floatAttribute(GLuint index, GLint size, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offset);
}

// Attributes 0..2 (position, normal, uv) shared by mesh and merged batch vertices.
template <class V>
void surfaceAttributes() {
  floatAttribute<V>(0, 3, offsetof(V, position));
  floatAttribute<V>(1, 3, offsetof(V, normal));
  floatAttribute<V>(2, 2, offsetof(V, uv));
}

// Per-instance attributes 5..10 read from the bound instance buffer starting at `offset` bytes.
void instanceAttributes(size_t offset) {
  for (GLuint i = 0; i < 6; ++i) {
    glVertexAttribPointer(5 + i, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          (void*)(offset + i * 4 * sizeof(float)));
  }
}

// Grows a stream buffer to hold `bytes` (never shrinks), then orphans and refills it.
void streamUpload(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
  }
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace

struct GlRenderer::Impl {
  bool gles = false;
  // Mesh programs by [instanced][textured].
  Program mesh[2][2], sky, shadow, particle;
  std::vector<GlMesh> meshes;
  std::vector<GLuint> textures;
  std::vector<std::vector<GlBatchGroup>> batches;
  GLuint whiteTexture = 0;
  GLuint emptyVao = 0;
  GLuint instanceBuffer = 0;
  size_t instanceCapacity = 0;
  GLuint quadVbo = 0, quadIbo = 0, shadowVao = 0, particleVao = 0;
  GLuint shadowBuffer = 0, particleBuffer = 0;
  size_t shadowCapacity = 0, particleCapacity = 0;
  std::vector<float> shadowData;
  std::vector<float> particleData;
  int width = 0, height = 0;
  bool hasFrame = false;

  // Render scale: below 1 the 3D view is drawn into `sceneFbo` at that fraction of the window's pixels,
  // then stretched over the window (presentScene).
  float renderScale = 1.0f;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0;
  bool sceneScaled = false, sceneFailed = false;
  Program present;

  /// What the passes of one frame share: the plan, the camera-derived values and the current program.
  struct Frame {
    const FramePlan* plan = nullptr;
    const Environment* env = nullptr;
    Mat4 viewProjection{1.0f}, inverseViewProjection{1.0f};
    Vec3 lightDir{0, 1, 0}, cameraForward{0, 0, -1};
    const Program* current = nullptr;
    int calls = 0;
  } frame;

  bool init(bool es);
  void destroy();

  // The passes of draw(), in order: opaque, sky, blob shadows, transparent, particles, then the scaled
  // picture stretched over the window.
  void beginFrame(const FramePlan& plan, const Environment& env);
  /// Switches program (only when it changes) and sets the uniforms every program shares.
  void use(const Program& p);
  void bindTexture(uint32_t key);
  void drawGroups(bool transparent, bool instanced);
  void drawBatches(bool transparent, const std::vector<BatchSlot>& slots);
  void opaquePass(bool instanced, const std::vector<BatchSlot>& slots);
  void skyPass();
  void shadowPass();
  void transparentPass(bool instanced, const std::vector<BatchSlot>& slots);
  void particlePass(const DrawList& list);
  void bindSceneTarget();
  void presentScene();
};

bool GlRenderer::Impl::init(bool es) {
  gles = es;
  const std::string prefix =
      es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  for (int inst = 0; inst < 2; ++inst)
    for (int tex = 0; tex < 2; ++tex) {
      std::string defines =
          std::string(inst ? "#define KB_INSTANCED 1\n" : "") + (tex ? "#define KB_TEXTURED 1\n" : "");
      if (!link(mesh[inst][tex], prefix + defines, glsl::kMeshVertex, glsl::kMeshFragment, "mesh"))
        return false;
    }
  if (!link(sky, prefix, glsl::kSkyVertex, glsl::kSkyFragment, "sky")) return false;
  if (!link(shadow, prefix, glsl::kShadowVertex, glsl::kShadowFragment, "blob shadow")) return false;
  if (!link(particle, prefix, glsl::kParticleVertex, glsl::kParticleFragment, "particles")) return false;
  if (!link(present, prefix, glsl::kPresentVertex, glsl::kPresentFragment, "present")) return false;

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceBuffer);
  glGenBuffers(1, &shadowBuffer);
  glGenBuffers(1, &particleBuffer);

  // A unit quad shared by blob shadows and particles.
  const float quad[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
  const uint16_t quadIdx[] = {0, 1, 2, 0, 2, 3};
  glGenBuffers(1, &quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glGenBuffers(1, &quadIbo);
  auto quadVao = [&](GLuint& vao, GLuint instances, int attrib6Size, GLsizei stride) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIdx, quadIdx, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribDivisor(5, 1);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, attrib6Size, GL_FLOAT, GL_FALSE, stride, (void*)(4 * sizeof(float)));
    glVertexAttribDivisor(6, 1);
    glBindVertexArray(0);
  };
  quadVao(shadowVao, shadowBuffer, 1, 5 * sizeof(float));
  quadVao(particleVao, particleBuffer, 4, 8 * sizeof(float));
  shadowCapacity = particleCapacity = 64;
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    logError("RENDER: GL error 0x{:x} while setting up the renderer", unsigned(err));
    return false;
  }
  return true;
}

void GlRenderer::Impl::destroy() {
  for (Program* p : {&mesh[0][0], &mesh[0][1], &mesh[1][0], &mesh[1][1], &sky, &shadow, &particle, &present})
    if (p->id) glDeleteProgram(p->id);
  if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
  if (sceneColor) glDeleteTextures(1, &sceneColor);
  if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
  GLuint buffers[] = {instanceBuffer, quadVbo, quadIbo, shadowBuffer, particleBuffer};
  glDeleteBuffers(5, buffers);
  GLuint vaos[] = {emptyVao, shadowVao, particleVao};
  glDeleteVertexArrays(3, vaos);
  if (whiteTexture) glDeleteTextures(1, &whiteTexture);
}

// [SECTION] Resources

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GlRenderer::~GlRenderer() {
  releaseAll();
  m_impl->destroy();
}

std::unique_ptr<GlRenderer> GlRenderer::create(Window& window) {
  auto impl = std::make_unique<Impl>();
  if (!impl->init(window.gles())) {
    impl->destroy();
    logError("RENDER: GL renderer not created");
    return nullptr;
  }
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::uploadMesh(uint32_t slot, const Mesh& mesh) {
  auto& meshes = m_impl->meshes;
  if (slot >= meshes.size()) meshes.resize(slot + 1);
  GlMesh& m = meshes[slot];
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  m.indexCount = GLsizei(mesh.indices.size());
  for (GLuint* vao : {&m.vaoSingle, &m.vaoInstanced}) {
    glGenVertexArrays(1, vao);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    if (vao == &m.vaoSingle)
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    surfaceAttributes<MeshVertex>();
    if (vao == &m.vaoInstanced) {
      glBindBuffer(GL_ARRAY_BUFFER, m_impl->instanceBuffer);
      if (m_impl->instanceCapacity == 0) {
        m_impl->instanceCapacity = 256 * kInstanceStride;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_impl->instanceCapacity), nullptr, GL_STREAM_DRAW);
      }
      for (GLuint i = 5; i <= 10; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
      }
      instanceAttributes(0);
    }
  }
  glBindVertexArray(0);
}

void GlRenderer::releaseMesh(uint32_t slot) {
  if (slot >= m_impl->meshes.size()) return;
  GlMesh& m = m_impl->meshes[slot];
  GLuint vaos[] = {m.vaoSingle, m.vaoInstanced};
  glDeleteVertexArrays(2, vaos);
  GLuint buffers[] = {m.vbo, m.ibo};
  glDeleteBuffers(2, buffers);
  m = GlMesh{};
}

void GlRenderer::uploadTexture(uint32_t slot, const Image& image, bool smooth) {
  auto& textures = m_impl->textures;
  if (slot >= textures.size()) textures.resize(slot + 1, 0);
  glGenTextures(1, &textures[slot]);
  glBindTexture(GL_TEXTURE_2D, textures[slot]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Bottom row first, so v = 0 is the image's bottom edge.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const size_t row = size_t(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, image.width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data() + size_t(image.height - 1 - y) * row);
  if (smooth) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void GlRenderer::releaseTexture(uint32_t slot) {
  if (slot >= m_impl->textures.size() || !m_impl->textures[slot]) return;
  glDeleteTextures(1, &m_impl->textures[slot]);
  m_impl->textures[slot] = 0;
}

void GlRenderer::uploadBatch(uint32_t slot, const std::vector<StaticBatchGroup>& groups) {
  auto& batches = m_impl->batches;
  if (slot >= batches.size()) batches.resize(slot + 1);
  auto& out = batches[slot];
  out.clear();
  for (const StaticBatchGroup& g : groups) {
    GlBatchGroup b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(BatchVertex)), g.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(uint32_t)), g.indices.data(),
                 GL_STATIC_DRAW);
    surfaceAttributes<BatchVertex>();
    floatAttribute<BatchVertex>(3, 4, offsetof(BatchVertex, color));
    floatAttribute<BatchVertex>(4, 3, offsetof(BatchVertex, emissive));
    glBindVertexArray(0);
    b.indexCount = GLsizei(g.indices.size());
    out.push_back(b);
  }
}

void GlRenderer::releaseBatch(uint32_t slot) {
  if (slot >= m_impl->batches.size()) return;
  for (GlBatchGroup& b : m_impl->batches[slot]) {
    glDeleteVertexArrays(1, &b.vao);
    GLuint buffers[] = {b.vbo, b.ibo};
    glDeleteBuffers(2, buffers);
  }
  m_impl->batches[slot].clear();
}

// [SECTION] Frame

// [SECTION] Frame passes

void GlRenderer::Impl::beginFrame(const FramePlan& plan, const Environment& env) {
  width = std::max(1, int(plan.viewport.x));
  height = std::max(1, int(plan.viewport.y));
  frame = Frame{};
  frame.plan = &plan;
  frame.env = &env;
  frame.viewProjection = plan.projection * plan.view;
  frame.inverseViewProjection = glm::inverse(frame.viewProjection);
  Vec3 lightDir = -env.light.direction;
  const float ll = glm::length(lightDir);
  frame.lightDir = ll > 1e-6f && std::isfinite(ll) ? lightDir / ll : Vec3(0, 1, 0);
  // The view matrix's third row is minus the camera's forward.
  frame.cameraForward = Vec3(-plan.view[0][2], -plan.view[1][2], -plan.view[2][2]);

  bindSceneTarget();
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view matrix mirrors z (the camera looks down its +z), so outward faces arrive clockwise.
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);
  // Meshes without per-vertex colour read these constants.
  glVertexAttrib4f(3, 1, 1, 1, 1);
  glVertexAttrib4f(4, 0, 0, 0, 0);
}

void GlRenderer::Impl::use(const Program& p) {
  if (frame.current == &p) return;
  frame.current = &p;
  const Environment& env = *frame.env;
  const FramePlan& plan = *frame.plan;
  glUseProgram(p.id);
  if (p.viewProjection >= 0) glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &frame.viewProjection[0][0]);
  vec3Uniform(p.skyTop, env.skyTop);
  vec3Uniform(p.skyHorizon, env.skyHorizon);
  vec3Uniform(p.skyBottom, env.skyBottom);
  if (p.cameraPos >= 0) glUniform3f(p.cameraPos, plan.cameraPosition.x, plan.cameraPosition.y, plan.cameraPosition.z);
  const float fogOn = env.fog ? 1.0f : 0.0f;
  if (p.fog >= 0) glUniform4f(p.fog, env.fogStart, env.fogEnd, std::clamp(env.fogMax, 0.0f, 1.0f), fogOn);
  if (p.lightDir >= 0) glUniform3f(p.lightDir, frame.lightDir.x, frame.lightDir.y, frame.lightDir.z);
  vec3Uniform(p.lightColor, env.light.color, std::max(0.0f, env.light.intensity));
  vec3Uniform(p.ambientSky, env.ambientSky, std::max(0.0f, env.ambientIntensity));
  vec3Uniform(p.ambientGround, env.ambientGround, std::max(0.0f, env.ambientIntensity));
  if (p.texture >= 0) glUniform1i(p.texture, 0);
  if (p.cameraForward >= 0)
    glUniform3f(p.cameraForward, frame.cameraForward.x, frame.cameraForward.y, frame.cameraForward.z);
}

void GlRenderer::Impl::bindTexture(uint32_t key) {
  const GLuint t = key > 0 && key - 1 < textures.size() && textures[key - 1] ? textures[key - 1] : whiteTexture;
  glBindTexture(GL_TEXTURE_2D, t);
}

void GlRenderer::Impl::drawGroups(bool transparent, bool instanced) {
  const FramePlan& plan = *frame.plan;
  for (const FramePlan::Group& grp : plan.groups) {
    if (grp.transparent != transparent || grp.mesh >= meshes.size()) continue;
    const GlMesh& m = meshes[grp.mesh];
    if (!m.vaoSingle) continue;
    const Program& p = mesh[instanced ? 1 : 0][grp.texture != 0 ? 1 : 0];
    use(p);
    if (grp.texture) bindTexture(grp.texture);
    glUniform1f(p.lit, grp.lit ? 1.0f : 0.0f);
    if (instanced) {
      glBindVertexArray(m.vaoInstanced);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      instanceAttributes(size_t(grp.first) * kInstanceStride);
      glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(grp.count));
      ++frame.calls;
      continue;
    }
    glBindVertexArray(m.vaoSingle);
    for (uint32_t i = grp.first; i < grp.first + grp.count; ++i) {
      const FramePlan::Instance& inst = plan.instances[i];
      glUniformMatrix4fv(p.model, 1, GL_FALSE, &inst.model[0][0]);
      glUniform4fv(p.color, 1, &inst.color[0]);
      glUniform4fv(p.emissive, 1, &inst.emissive[0]);
      glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
      ++frame.calls;
    }
  }
}

void GlRenderer::Impl::drawBatches(bool transparent, const std::vector<BatchSlot>& slots) {
  const Mat4 identity(1.0f);
  const Vec4 one(1), zero(0);
  for (const FramePlan::BatchGroup& bg : frame.plan->batchGroups) {
    if (bg.batch >= batches.size() || bg.group >= batches[bg.batch].size()) continue;
    const StaticBatchGroup& src = slots[bg.batch].groups[bg.group];
    if (src.transparent != transparent) continue;
    const GlBatchGroup& b = batches[bg.batch][bg.group];
    const Program& p = mesh[0][bg.texture != 0 ? 1 : 0];
    use(p);
    // Merged vertices carry their material: the per-object uniforms are neutral.
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &identity[0][0]);
    glUniform4fv(p.color, 1, &one[0]);
    glUniform4fv(p.emissive, 1, &zero[0]);
    if (bg.texture) bindTexture(bg.texture);
    glUniform1f(p.lit, src.lit ? 1.0f : 0.0f);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr);
    ++frame.calls;
  }
}

void GlRenderer::Impl::opaquePass(bool instanced, const std::vector<BatchSlot>& slots) {
  // Moving things (the fighters, props) before the merged scenery: in a side view they stand in front
  // of it, so the street and the buildings behind them fail the depth test instead of being shaded twice.
  glDisable(GL_BLEND);
  drawGroups(false, instanced);
  drawBatches(false, slots);
}

void GlRenderer::Impl::skyPass() {
  // Sky after the opaque geometry, at the far plane behind it: only uncovered pixels pay for it.
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  use(sky);
  if (sky.inverseViewProjection >= 0)
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, &frame.inverseViewProjection[0][0]);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frame.calls;
  glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::shadowPass() {
  const FramePlan& plan = *frame.plan;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (plan.shadows.empty()) return;
  shadowData.clear();
  for (size_t i = 0; i < plan.shadows.size(); ++i) {
    const Vec4& s = plan.shadows[i];
    shadowData.insert(shadowData.end(), {s.x, s.y, s.z, s.w, plan.shadowStrength[i]});
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  use(shadow);
  streamUpload(shadowBuffer, shadowCapacity, shadowData.data(), shadowData.size() * sizeof(float));
  glBindVertexArray(shadowVao);
  glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, GLsizei(plan.shadows.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  ++frame.calls;
}

void GlRenderer::Impl::transparentPass(bool instanced, const std::vector<BatchSlot>& slots) {
  // Blended geometry after the shadows that lie on the opaque ground, depth written so it sorts with itself.
  glDepthMask(GL_TRUE);
  glVertexAttrib4f(3, 1, 1, 1, 1);
  glVertexAttrib4f(4, 0, 0, 0, 0);
  drawBatches(true, slots);
  drawGroups(true, instanced);
  glDepthMask(GL_FALSE);
}

void GlRenderer::Impl::particlePass(const DrawList& list) {
  const auto& particles = list.particles();
  if (list.particleRanges().empty()) return;
  particleData.clear();
  for (const ParticleInstance& pi : particles)
    particleData.insert(particleData.end(), {pi.position.x, pi.position.y, pi.position.z, pi.size, pi.color.r,
                                             pi.color.g, pi.color.b, pi.color.a});
  glDisable(GL_CULL_FACE);
  use(particle);
  const Mat4 invView = glm::inverse(frame.plan->view);
  const Vec3 right = Vec3(invView[0]), up = Vec3(invView[1]);
  glUniform3f(particle.cameraRight, right.x, right.y, right.z);
  glUniform3f(particle.cameraUp, up.x, up.y, up.z);
  streamUpload(particleBuffer, particleCapacity, particleData.data(), particleData.size() * sizeof(float));
  glBindVertexArray(particleVao);
  // streamUpload left the particle buffer bound: the per-range attribute offsets read from it.
  for (const ParticleRange& r : list.particleRanges()) {
    if (r.count == 0 || r.first + r.count > particles.size()) continue;
    const bool additive = r.blend == ParticleBlend::Additive;
    glBlendFunc(additive ? GL_ONE : GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(particle.additive, additive ? 1.0f : 0.0f);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(r.first * 8 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)((r.first * 8 + 4) * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, GLsizei(r.count));
    ++frame.calls;
  }
}

// [SECTION] Render scale

void GlRenderer::Impl::bindSceneTarget() {
  sceneScaled = false;
  const int w = std::max(1, int(std::lround(width * renderScale)));
  const int h = std::max(1, int(std::lround(height * renderScale)));
  if ((w >= width && h >= height) || sceneFailed) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    return;
  }
  if (!sceneFbo || w != sceneWidth || h != sceneHeight) {
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenTextures(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      logError("RENDER: no offscreen target for render scale {}; drawing at full size", renderScale);
      sceneFailed = true;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
      return;
    }
    sceneWidth = w;
    sceneHeight = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glViewport(0, 0, w, h);
  sceneScaled = true;
}

void GlRenderer::Impl::presentScene() {
  if (!sceneScaled) return;
  // One triangle over the window samples the smaller picture, filtered: the window's own buffer is
  // written once, whatever its sample count (a blit into a multisampled buffer is not allowed on ES).
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(present.id);
  frame.current = &present;
  if (present.texture >= 0) glUniform1i(present.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frame.calls;
}

void GlRenderer::setRenderScale(float scale) {
  m_impl->renderScale = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

float GlRenderer::renderScale() const { return m_impl->renderScale; }

bool GlRenderer::softwareRasteriser() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (renderer.find(cpu) != std::string::npos) return true;
  return false;
}

void GlRenderer::draw(const FramePlan& plan, const Environment& env, const DrawList& list, RenderStats& stats) {
  Impl& g = *m_impl;
  g.beginFrame(plan, env);
  const bool instanced = instancing();
  if (instanced && !plan.instances.empty())
    streamUpload(g.instanceBuffer, g.instanceCapacity, plan.instances.data(), plan.instances.size() * kInstanceStride);
  g.opaquePass(instanced, batchSlots());
  g.skyPass();
  g.shadowPass();
  g.transparentPass(instanced, batchSlots());
  g.particlePass(list);
  g.presentScene();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  stats.drawCalls = g.frame.calls;
  g.hasFrame = true;
}

bool GlRenderer::readRawPixels(Image& out) {
  Impl& g = *m_impl;
  if (!g.hasFrame) return false;
  out.width = g.width;
  out.height = g.height;
  out.pixels.resize(size_t(g.width) * size_t(g.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // The window's alpha channel means nothing in a picture.
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return true;
}

void GlRenderer::finish() { glFinish(); }

}  // namespace kb
