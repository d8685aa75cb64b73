/*
 * Creates, fills and frees the GL objects used for drawing. create() hands out a renderer only
 * after init() has linked the programs and found no GL error. Meshes, textures and batches live in
 * tables indexed by slot: uploads grow a table to fit, and releases empty an entry without moving
 * the others. Instance data goes through shared buffers whose names stay the same when their
 * storage grows, so vertex arrays that refer to them remain valid. These calls need the GL context
 * to be current.
 */
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlRendererImpl.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Window.h"

namespace kb {

// [SECTION] GL objects

using namespace gl_detail;

namespace {

// Puts the prefix first because GLSL requires the version line before any other code. A uniform
// that a program lacks gets location -1, which glUniform calls ignore, so a single lookup list
// serves the different shaders.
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

// Float attribute `index` of `size` components at `offset` bytes into each V of the bound array buffer.
template <class V>
void floatAttribute(GLuint index, GLint size, size_t offset) {
  // The pointer call records whichever array buffer is bound at that moment, so the caller must
  // bind the vertex buffer and the vertex array first.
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

}  // namespace

namespace gl_detail {

// Grows a stream buffer to hold `bytes` (never shrinks), then orphans and refills it.
void streamUpload(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    // At least doubles, so slowly growing data does not reallocate at each step: from 100 bytes, a
    // need for 150 gives 200, and a need for 500 gives 500.
    capacity = std::max(bytes, capacity * 2);
  }
  // Passing null asks for fresh storage of the full capacity. The GPU can go on reading the old
  // contents while the new data is written, which avoids a stall.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace gl_detail

bool GlRenderer::Impl::init(bool es) {
  gles = es;
  const std::string prefix =
      es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  // Builds four mesh programs, indexed by instanced and then textured, so those choices are made
  // at compile time.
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
  // The default minifying filter expects mipmaps; without this setting the single-level texture
  // would be incomplete.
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
  // Builds a vertex array that draws the quad once per instance. Attribute 0 steps per vertex,
  // while 5 and 6 step per instance because their divisor is 1. Attribute 5 takes the first four
  // floats of an instance and attribute 6 starts right after them.
  auto quadVao = [&](GLuint& vao, GLuint instances, int attrib6Size, GLsizei stride) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // The element buffer binding is stored in the vertex array, so it has to be made while that
    // array is bound. Filling the same indices again on the second call is harmless.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIdx, quadIdx, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    // Switches the array buffer only after attribute 0 has captured the quad, so attributes 5 and
    // 6 read from the instance buffer instead.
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
  // A shadow instance is 4 + 1 floats (20 bytes) and a particle is 4 + 4 floats (32 bytes).
  quadVao(shadowVao, shadowBuffer, 1, 5 * sizeof(float));
  quadVao(particleVao, particleBuffer, 4, 8 * sizeof(float));
  // Matches the 64 bytes allocated for each buffer above, so streamUpload knows when to grow them.
  shadowCapacity = particleCapacity = 64;
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    logError("RENDER: GL error 0x{:x} while setting up the renderer", unsigned(err));
    return false;
  }
  return true;
}

// Frees the shared objects but not the meshes, textures or batches in the slot tables. It also
// runs after a failed init, when later objects may not have been made; GL's delete calls ignore
// the name 0.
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
  // Slot resources go first, while the Impl that holds their tables is still in place.
  releaseAll();
  m_impl->destroy();
}

std::unique_ptr<GlRenderer> GlRenderer::create(Window& window) {
  auto impl = std::make_unique<Impl>();
  if (!impl->init(window.gles())) {
    // init can stop halfway, so whatever it did create is freed before giving up.
    impl->destroy();
    logError("RENDER: GL renderer not created");
    return nullptr;
  }
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

// Stores the mesh's vertices and indices once, with two vertex arrays over them: one for single
// draws and one that adds per-instance attributes. The slot must not hold a live mesh, as its
// names are overwritten.
void GlRenderer::uploadMesh(uint32_t slot, const Mesh& mesh) {
  auto& meshes = m_impl->meshes;
  if (slot >= meshes.size()) meshes.resize(slot + 1);
  // Taken after the resize, which may move the entries.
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
    // Both arrays share the index buffer, so its data is uploaded only on the first pass.
    if (vao == &m.vaoSingle)
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    surfaceAttributes<MeshVertex>();
    if (vao == &m.vaoInstanced) {
      glBindBuffer(GL_ARRAY_BUFFER, m_impl->instanceBuffer);
      // The first mesh gives the shared instance buffer its initial storage, room for 256
      // instances; later meshes reuse it.
      if (m_impl->instanceCapacity == 0) {
        m_impl->instanceCapacity = std::size_t{256} * kInstanceStride;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_impl->instanceCapacity), nullptr, GL_STREAM_DRAW);
      }
      for (GLuint i = 5; i <= 10; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
      }
      // Runs with the instance buffer still bound, because attribute pointers capture the current
      // array buffer.
      instanceAttributes(0);
    }
  }
  // Unbinding keeps later element buffer bindings from changing this mesh's vertex array.
  glBindVertexArray(0);
}

void GlRenderer::releaseMesh(uint32_t slot) {
  if (slot >= m_impl->meshes.size()) return;
  GlMesh& m = m_impl->meshes[slot];
  GLuint vaos[] = {m.vaoSingle, m.vaoInstanced};
  glDeleteVertexArrays(2, vaos);
  GLuint buffers[] = {m.vbo, m.ibo};
  glDeleteBuffers(2, buffers);
  // Clears the entry in place rather than erasing it, so other meshes keep their slot numbers.
  m = GlMesh{};
}

void GlRenderer::uploadTexture(uint32_t slot, const Image& image, bool smooth) {
  auto& textures = m_impl->textures;
  if (slot >= textures.size()) textures.resize(slot + 1, 0);
  glGenTextures(1, &textures[slot]);
  glBindTexture(GL_TEXTURE_2D, textures[slot]);
  // Rows are tightly packed, so no padding is expected between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Bottom row first, so v = 0 is the image's bottom edge.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const size_t row = size_t(image.width) * 4;
  // Copies rows in reverse: for a height of 4, texture row 0 comes from image row 3.
  for (int y = 0; y < image.height; ++y)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, image.width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data() + size_t(image.height - 1 - y) * row);
  if (smooth) {
    // Must come after the row uploads, since the smaller levels are computed from the full-size
    // one.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    // Nearest filtering reads only the full-size level, so no mipmaps are needed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void GlRenderer::releaseTexture(uint32_t slot) {
  if (slot >= m_impl->textures.size() || !m_impl->textures[slot]) return;
  glDeleteTextures(1, &m_impl->textures[slot]);
  // A 0 marks the slot as free, which makes a second release return early.
  m_impl->textures[slot] = 0;
}

// Gives each group its own vertex array, vertex buffer and index buffer. An empty group list
// leaves an empty slot.
void GlRenderer::uploadBatch(uint32_t slot, const std::vector<StaticBatchGroup>& groups) {
  auto& batches = m_impl->batches;
  if (slot >= batches.size()) batches.resize(slot + 1);
  auto& out = batches[slot];
  // Only forgets the old handles without deleting their GL objects, so a slot in use needs
  // releaseBatch first.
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
    // Colour and emissive are stored per vertex, at attributes 3 and 4, so merged geometry can
    // vary in both within one draw.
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
  // Emptying the list means a repeated release finds nothing to delete.
  m_impl->batches[slot].clear();
}

// Returns false and leaves the image untouched until a frame exists. Otherwise it reads from the
// currently bound read framebuffer, and GL delivers the bottom row first.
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

// Blocks until the GPU has completed the commands issued so far.
void GlRenderer::finish() { glFinish(); }

}  // namespace kb
