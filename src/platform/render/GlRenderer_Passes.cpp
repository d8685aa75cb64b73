// GlRenderer: the passes of a frame (opaque, sky, blob shadows, transparent, particles) and the render
// scale's offscreen target.

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/GlRendererImpl.h"

namespace kb {

using namespace gl_detail;

// [SECTION] Frame passes

void GlRenderer::Impl::beginFrame(const FramePlan& plan, const Environment& env) {
  // The size is kept at 1 or more, so an empty viewport still gives bindSceneTarget a target it
  // can allocate.
  width = std::max(1, int(plan.viewport.x));
  height = std::max(1, int(plan.viewport.y));
  // Resetting the frame clears the current program, so the first use() of each program uploads
  // this frame's camera, light and fog even if that program was bound last. The plan and env
  // pointers set next must stay valid until draw() ends.
  frame = Frame{};
  frame.plan = &plan;
  frame.env = &env;
  frame.viewProjection = plan.projection * plan.view;
  frame.inverseViewProjection = glm::inverse(frame.viewProjection);
  // The shaders want a unit vector toward the light, hence the minus sign. A zero-length or
  // non-finite direction falls back to straight up instead of dividing by it.
  Vec3 lightDir = -env.light.direction;
  const float ll = glm::length(lightDir);
  frame.lightDir = ll > 1e-6f && std::isfinite(ll) ? lightDir / ll : Vec3(0, 1, 0);
  // The view matrix's third row is minus the camera's forward.
  frame.cameraForward = Vec3(-plan.view[0][2], -plan.view[1][2], -plan.view[2][2]);

  // This picks the framebuffer and viewport, so it must run before the clear. Scissor and depth
  // mask are reset first too, because glClear obeys both.
  bindSceneTarget();
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // The sky is drawn at depth 1.0, equal to the cleared depth; GL_LESS would reject it everywhere.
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

// Uniform values stay with their program, so the shared ones are uploaded only on a switch. Values
// that differ per draw (model, colour, emissive, lit) are not set here: callers set them after
// use(), even when it returns early. Location -1 means the program lacks that uniform.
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
  if (p.cameraPos >= 0)
    glUniform3f(p.cameraPos, plan.cameraPosition.x, plan.cameraPosition.y, plan.cameraPosition.z);
  const float fogOn = env.fog ? 1.0f : 0.0f;
  // The fourth component switches fog off by multiplying the amount by 0, so the shaders need no
  // branch.
  if (p.fog >= 0) glUniform4f(p.fog, env.fogStart, env.fogEnd, std::clamp(env.fogMax, 0.0f, 1.0f), fogOn);
  if (p.lightDir >= 0) glUniform3f(p.lightDir, frame.lightDir.x, frame.lightDir.y, frame.lightDir.z);
  vec3Uniform(p.lightColor, env.light.color, std::max(0.0f, env.light.intensity));
  vec3Uniform(p.ambientSky, env.ambientSky, std::max(0.0f, env.ambientIntensity));
  vec3Uniform(p.ambientGround, env.ambientGround, std::max(0.0f, env.ambientIntensity));
  if (p.texture >= 0) glUniform1i(p.texture, 0);
  if (p.cameraForward >= 0)
    glUniform3f(p.cameraForward, frame.cameraForward.x, frame.cameraForward.y, frame.cameraForward.z);
}

// Keys are the texture slot plus one: key 3 reads textures[2], and 0 means no texture. A key out
// of range or a slot holding 0 falls back to whiteTexture.
void GlRenderer::Impl::bindTexture(uint32_t key) {
  const GLuint t =
      key > 0 && key - 1 < textures.size() && textures[key - 1] ? textures[key - 1] : whiteTexture;
  glBindTexture(GL_TEXTURE_2D, t);
}

// Runs twice a frame, once for opaque and once for transparent groups. With instancing each group
// is one draw from the buffer that draw() filled beforehand; without it, each instance is its own
// draw with uniforms read from the plan.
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
      // The draw call has no first-instance argument, so the attribute pointers are moved instead:
      // a group starting at instance 10 reads from byte 10 * 96 = 960. The pointers are stored in
      // the bound VAO and capture the bound array buffer, so both binds must come first.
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

// Draws merged scenery, one call per group. The same batch and group numbers index both the GL
// objects and slots, so the two must keep the same shape.
void GlRenderer::Impl::drawBatches(bool transparent, const std::vector<BatchSlot>& slots) {
  const Mat4 identity(1.0f);
  const Vec4 one(1), zero(0);
  for (const FramePlan::BatchGroup& bg : frame.plan->batchGroups) {
    if (bg.batch >= batches.size() || bg.group >= batches[bg.batch].size()) continue;
    const StaticBatchGroup& src = slots[bg.batch].groups[bg.group];
    if (src.transparent != transparent) continue;
    const GlBatchGroup& b = batches[bg.batch][bg.group];
    // Merged geometry is drawn once with an identity model matrix, so it uses the non-instanced
    // programs whether or not instancing is on.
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
  // The sky is tested against depth but leaves it untouched.
  glDepthMask(GL_FALSE);
  use(sky);
  if (sky.inverseViewProjection >= 0)
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, &frame.inverseViewProjection[0][0]);
  glBindVertexArray(emptyVao);
  // The vertex shader builds the triangle from gl_VertexID; the empty VAO is bound because a core
  // profile refuses to draw without one. Its corners run counter-clockwise, which counts as a back
  // face under GL_CW, so culling has to be off here.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frame.calls;
  glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::shadowPass() {
  const FramePlan& plan = *frame.plan;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // The blend and depth-mask state above is set before this return because transparentPass relies
  // on blending being on and does not enable it itself. A frame without shadows needs it just the
  // same.
  if (plan.shadows.empty()) return;
  shadowData.clear();
  for (size_t i = 0; i < plan.shadows.size(); ++i) {
    const Vec4& s = plan.shadows[i];
    // Five floats per shadow: centre, radius and strength, matching locations 5 and 6 of the
    // shadow vertex shader. shadowStrength runs parallel to shadows.
    shadowData.insert(shadowData.end(), {s.x, s.y, s.z, s.w, plan.shadowStrength[i]});
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative offsets pull the quads toward the camera in depth, so they win against the ground
  // they lie on instead of flickering.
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
  // Meshes without per-vertex colour need these neutral constants again: GL may leave an
  // attribute's current value undefined after a draw that read it from an array.
  glVertexAttrib4f(3, 1, 1, 1, 1);
  glVertexAttrib4f(4, 0, 0, 0, 0);
  drawBatches(true, slots);
  drawGroups(true, instanced);
  // Particles are tested against depth but must not write it, or their quads would hide one
  // another.
  glDepthMask(GL_FALSE);
}

// Uploads all particles once, then makes one draw per range, since the blend mode can change
// between ranges.
void GlRenderer::Impl::particlePass(const DrawList& list) {
  const auto& particles = list.particles();
  if (list.particleRanges().empty()) return;
  particleData.clear();
  for (const ParticleInstance& pi : particles)
    particleData.insert(particleData.end(), {pi.position.x, pi.position.y, pi.position.z, pi.size, pi.color.r,
                                             pi.color.g, pi.color.b, pi.color.a});
  glDisable(GL_CULL_FACE);
  use(particle);
  // The first two columns of the inverse view matrix are the camera's right and up axes in world
  // space, which turn each quad to face the view.
  const Mat4 invView = glm::inverse(frame.plan->view);
  const Vec3 right = Vec3(invView[0]), up = Vec3(invView[1]);
  glUniform3f(particle.cameraRight, right.x, right.y, right.z);
  glUniform3f(particle.cameraUp, up.x, up.y, up.z);
  streamUpload(particleBuffer, particleCapacity, particleData.data(), particleData.size() * sizeof(float));
  glBindVertexArray(particleVao);
  // streamUpload left the particle buffer bound: the per-range attribute offsets read from it.
  for (const ParticleRange& r : list.particleRanges()) {
    // Skips empty ranges and those that would read past the uploaded particles.
    if (r.count == 0 || r.first + r.count > particles.size()) continue;
    const bool additive = r.blend == ParticleBlend::Additive;
    glBlendFunc(additive ? GL_ONE : GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(particle.additive, additive ? 1.0f : 0.0f);
    // A particle is 8 floats, 32 bytes. A range starting at particle 100 reads position and size
    // from byte 3200 and colour from 3216.
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(r.first * 8 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          (void*)((r.first * 8 + 4) * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, GLsizei(r.count));
    ++frame.calls;
  }
}

// [SECTION] Render scale

void GlRenderer::Impl::bindSceneTarget() {
  // Stays false on every path that draws straight into the window; presentScene checks it to know
  // whether there is a picture to stretch.
  sceneScaled = false;
  const int w = std::max(1, int(std::lround(width * renderScale)));
  const int h = std::max(1, int(std::lround(height * renderScale)));
  // A tiny window can round back to its own size: 1 pixel at 0.25 rounds to 0 and is raised to 1.
  // The offscreen detour would then gain nothing.
  if ((w >= width && h >= height) || sceneFailed) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    return;
  }
  // Storage is reallocated only when the scaled size changes; the GL names are made once and
  // reused.
  if (!sceneFbo || w != sceneWidth || h != sceneHeight) {
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenTextures(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level and the default minifying filter expects mipmaps, so without this
    // it would be incomplete and could not be sampled.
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
      // Remembered so that later frames go straight to the window rather than failing and logging
      // again.
      sceneFailed = true;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
      return;
    }
    // Recorded only after the completeness check, so the stored size describes a usable target.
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
  // The window's depth buffer was not cleared in a scaled frame, so testing against it could drop
  // parts of the picture.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(present.id);
  // The program was bound without use(), so the record is updated by hand to keep later use()
  // calls from skipping a needed switch.
  frame.current = &present;
  if (present.texture >= 0) glUniform1i(present.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frame.calls;
}

// Takes effect at the next beginFrame. 0.1 becomes 0.25; NaN and infinity become 1, as clamp would
// let NaN through.
void GlRenderer::setRenderScale(float scale) {
  m_impl->renderScale = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

float GlRenderer::renderScale() const { return m_impl->renderScale; }

bool GlRenderer::softwareRasteriser() const {
  // Needs the GL context current. The result can be null, which a std::string must not be built
  // from.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (renderer.find(cpu) != std::string::npos) return true;
  return false;
}

void GlRenderer::draw(const FramePlan& plan, const Environment& env, const DrawList& list,
                      RenderStats& stats) {
  Impl& g = *m_impl;
  g.beginFrame(plan, env);
  const bool instanced = instancing();
  // Holds the instances of opaque and transparent groups alike, so one upload serves both passes
  // and must precede them.
  if (instanced && !plan.instances.empty())
    streamUpload(g.instanceBuffer, g.instanceCapacity, plan.instances.data(),
                 plan.instances.size() * kInstanceStride);
  g.opaquePass(instanced, batchSlots());
  g.skyPass();
  g.shadowPass();
  g.transparentPass(instanced, batchSlots());
  g.particlePass(list);
  g.presentScene();
  // Leaves depth writes on and blending off for whatever draws into this context next, such as the
  // UI.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  stats.drawCalls = g.frame.calls;
  g.hasFrame = true;
}

}  // namespace kb
