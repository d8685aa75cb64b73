/*
 * Turns the quads of a UiDrawList into textured triangles. The constructor builds the program and
 * buffers once; draw then refills the vertex and index arrays, uploads them and walks the quads in
 * list order, with one GL call per run that shares a texture and a clip. GL textures are kept by
 * the address of their UiTexture. A failed shader build leaves program at 0, which ok() reports
 * and draw checks.
 */
#include "platform/ui/UiGlPass.h"

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/GlProgram.h"
#include "platform/ui/UiDrawList.h"

namespace kb {
namespace {

// Maps screen pixels, y down, to clip space, y up: on an 800 by 600 screen (0,0) becomes (-1,1)
// and (800,600) becomes (1,-1). The constructor puts the #version line in front, as it must come
// first.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

// Uploaded as raw bytes: the attribute offsets 0, 8 and 16 in the constructor depend on this order
// of floats.
struct Vertex {
  float x, y, u, v;
  float r, g, b, a;
};

}  // namespace

struct UiGlPass::Impl {
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
  GLint uScreen = -1, uTex = -1;
  struct Tex {
    GLuint id = 0;
    std::uint32_t version = 0;
  };
  std::unordered_map<const UiTexture*, Tex> textures;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  int drawCalls = 0;

  // Binds the texture to the active unit and sends its pixels when the version differs from the
  // one last sent. A new entry starts at 0, so the first upload needs a nonzero version.
  GLuint texture(const UiTexture* t) {
    Tex& e = textures[t];
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (e.version != t->version) {
      e.version = t->version;
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t->pixels.data());
      // GL's default minifying filter expects mipmaps; with none uploaded the texture would be
      // incomplete and not sample properly.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return e.id;
  }
};

UiGlPass::UiGlPass() : m_impl(std::make_unique<Impl>()) {
  const std::string header =
      epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
  GLuint p = buildGlProgram(header + kVertex, header + kFragment, "UI", "2D");
  if (!p) return;
  Impl& m = *m_impl;
  m.program = p;
  m.uScreen = glGetUniformLocation(p, "uScreen");
  m.uTex = glGetUniformLocation(p, "uTex");
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  // The vertex array object records this binding, so it has to be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);
}

UiGlPass::~UiGlPass() {
  Impl& m = *m_impl;
  for (auto& [t, e] : m.textures) glDeleteTextures(1, &e.id);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.program) glDeleteProgram(m.program);
}

bool UiGlPass::ok() const { return m_impl->program != 0; }
int UiGlPass::lastDrawCalls() const { return m_impl->drawCalls; }

void UiGlPass::draw(const UiDrawList& list, Vec2 framebuffer) {
  Impl& m = *m_impl;
  m.drawCalls = 0;
  if (!m.program || list.quads.empty() || framebuffer.x <= 0 || framebuffer.y <= 0) return;
  const Vec2 screen = (list.screenSize.x > 0 && list.screenSize.y > 0) ? list.screenSize : framebuffer;
  // Clips are in screen units but glScissor takes framebuffer pixels: 1280 pixels over a 640 wide
  // screen gives a factor of 2.
  const Vec2 toFb = framebuffer / screen;

  m.vertices.clear();
  m.indices.clear();
  for (const UiQuad& q : list.quads) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const Color& c = q.color;
    m.vertices.push_back({q.box.min.x, q.box.min.y, q.uvMin.x, q.uvMin.y, c.r, c.g, c.b, c.a});
    m.vertices.push_back({q.box.max.x, q.box.min.y, q.uvMax.x, q.uvMin.y, c.r, c.g, c.b, c.a});
    m.vertices.push_back({q.box.max.x, q.box.max.y, q.uvMax.x, q.uvMax.y, c.r, c.g, c.b, c.a});
    m.vertices.push_back({q.box.min.x, q.box.max.y, q.uvMin.x, q.uvMax.y, c.r, c.g, c.b, c.a});
    // Two triangles per quad; the third quad has base 8 and gets 8, 9, 10, 8, 10, 11. Quads that
    // are skipped later still take their six indices, which keeps the offsets below right.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
  }

  glViewport(0, 0, static_cast<GLsizei>(framebuffer.x), static_cast<GLsizei>(framebuffer.y));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);  // y-down quads wind the other way
  glEnable(GL_BLEND);
  // Alpha takes the source at full weight so an opaque target stays opaque: a half transparent
  // quad gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m.program);
  glUniform2f(m.uScreen, screen.x, screen.y);
  glUniform1i(m.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)),
               m.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STREAM_DRAW);

  // Runs of quads sharing a texture and a clip go in one call.
  std::size_t start = 0;
  const std::size_t n = list.quads.size();
  while (start < n) {
    const UiQuad& first = list.quads[start];
    std::size_t end = start + 1;
    while (end < n && list.quads[end].texture == first.texture && list.quads[end].clip == first.clip) ++end;
    const bool texOk = first.texture >= 0 && static_cast<std::size_t>(first.texture) < list.textures.size() &&
                       list.textures[static_cast<std::size_t>(first.texture)];
    if (texOk) {
      m.texture(list.textures[static_cast<std::size_t>(first.texture)]);
      if (first.clip >= 0 && static_cast<std::size_t>(first.clip) < list.clips.size()) {
        const UiBox& c = list.clips[static_cast<std::size_t>(first.clip)];
        glEnable(GL_SCISSOR_TEST);
        // Scissor boxes start at the bottom left, so y is flipped: with a framebuffer 1080 high
        // and a factor of 2, a clip from y 100 to 200 starts at 1080 - 400 = 680 and is 200 high.
        glScissor(static_cast<GLint>(c.min.x * toFb.x), static_cast<GLint>(framebuffer.y - c.max.y * toFb.y),
                  static_cast<GLsizei>(c.size().x * toFb.x), static_cast<GLsizei>(c.size().y * toFb.y));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      // The last argument is a byte offset: a run starting at quad 10 begins at 10 * 6 * 4 = 240.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(start * 6 * sizeof(std::uint32_t)));
      ++m.drawCalls;
    }
    start = end;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // A later depth clear obeys this mask, so writes must be on again. Depth testing and culling
  // stay off for the next pass to set.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace kb
