#pragma once
// Shader sources of GlRenderer, written once for GLSL 330 core; GlRenderer prefixes the version line.
// Private to platform/render.

namespace kb::glsl {

extern const char* const kCommon;      // sky gradient and fog, shared by every program
extern const char* const kMeshVertex;  // KB_INSTANCED selects per-instance attributes over uniforms
// KB_TEXTURED samples uTexture; without it the texture fetch is left out (most of the street).
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kPresentVertex;  // the scaled-down 3D view stretched over the window
extern const char* const kPresentFragment;

}  // namespace kb::glsl
