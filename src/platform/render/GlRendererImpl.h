#pragma once
// Private to src/platform/render: GlRenderer's GL objects and per-frame state, shared by GlRenderer.cpp
// (programs, buffers, uploads) and GlRenderer_Passes.cpp (the passes of a frame and the render scale).
// Includes epoxy, so only GL-side .cpp files include it.

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "platform/render/GlRenderer.h"
#include "platform/render/Renderer.h"

namespace kb {

namespace gl_detail {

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

inline void vec3Uniform(GLint loc, Color c, float scale = 1.0f) {
  if (loc >= 0) glUniform3f(loc, c.r * scale, c.g * scale, c.b * scale);
}

inline constexpr GLsizei kInstanceStride = sizeof(FramePlan::Instance);
static_assert(sizeof(FramePlan::Instance) == 24 * sizeof(float));
static_assert(sizeof(BatchVertex) == 15 * sizeof(float));
static_assert(sizeof(MeshVertex) == 8 * sizeof(float));

// Per-instance attributes 5..10 read from the bound instance buffer starting at `offset` bytes.
inline void instanceAttributes(size_t offset) {
  for (GLuint i = 0; i < 6; ++i) {
    glVertexAttribPointer(5 + i, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          (void*)(offset + i * 4 * sizeof(float)));
  }
}

/// Grows a stream buffer to hold `bytes` (never shrinks), then orphans and refills it.
void streamUpload(GLuint buffer, size_t& capacity, const void* data, size_t bytes);

}  // namespace gl_detail

struct GlRenderer::Impl {
  using Program = gl_detail::Program;
  using GlMesh = gl_detail::GlMesh;
  using GlBatchGroup = gl_detail::GlBatchGroup;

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

}  // namespace kb
