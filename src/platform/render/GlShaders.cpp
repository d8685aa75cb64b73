/*
 * Holds the GLSL sources for the mesh, sky, blob shadow, particle and present programs as plain
 * strings. kCommon declares the camera, sky and fog uniforms and the functions that the mesh, sky,
 * shadow and particle stages call without declaring, so it has to be placed ahead of them. The
 * strings carry no version line. KB_INSTANCED and KB_TEXTURED turn the one mesh pair into its
 * variants. Attribute locations 0 to 4 are per vertex and those from 5 up per instance; they must
 * agree with the pointers set on the C++ side.
 */
#include "platform/render/GlShaders.h"

namespace kb::glsl {

// skyColor expects a unit direction. The square root makes the upper blend leave the horizon
// quickly: a height of 0.25 is already halfway to the top colour, while -0.25 has fully reached
// the bottom one. fogAmount eases out: with start 10 and end 30, depth 20 gives 0.5, then 0.5 *
// 1.5 = 0.75 of the maximum. The 0.001 floor avoids dividing by zero when start and end are equal.
const char* const kCommon = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec4 uFog;  // start, end, max, on

vec3 skyColor(vec3 d) {
  if (d.y >= 0.0) return mix(uSkyHorizon, uSkyTop, sqrt(d.y));
  return mix(uSkyHorizon, uSkyBottom, min(1.0, -d.y * 4.0));
}

// Fog by depth along the view direction: linear across a triangle, so it can be interpolated.
float fogAmount(float depth) {
  float f = clamp((depth - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  return f * (2.0 - f) * uFog.z * uFog.w;
}

float fogDepth(vec3 worldPos) { return dot(worldPos - uCameraPos, uCameraForward); }
)";

// The cofactor matrix flips normals under a mirroring transform, so the sign of the determinant
// turns them back. Diffuse light reaches zero at a cosine of -0.2 rather than 0, and a surface
// edge-on to the light still gets 0.2 / 1.2, about 0.17. With uLit at 0 the light factor is 1 and
// the rim vanishes, leaving the plain base colour plus emissive, still fogged.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aEmissive;
#ifdef KB_INSTANCED
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmissive;
#else
uniform mat4 uModel;
uniform vec4 uColor;
uniform vec4 uEmissive;
#endif
uniform mat4 uViewProjection;
uniform float uLit;
uniform vec3 uLightDir;    // toward the light, unit
uniform vec3 uLightColor;  // colour × intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;

out vec2 vUv;
out vec4 vColor;
out vec3 vLight;  // what multiplies the base colour
out vec3 vAdd;    // emissive and rim, added
out vec4 vFog;    // fog colour, amount

// Lighting and fog per vertex: the street is low-poly and flat-faced, so this looks the same as per
// pixel and costs a fraction on a software rasteriser. Fog follows view depth, which interpolates exactly.
void main() {
#ifdef KB_INSTANCED
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 color = iColor;
  vec3 emissive = iEmissive.rgb;
#else
  mat4 model = uModel;
  vec4 color = uColor;
  vec3 emissive = uEmissive.rgb;
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  // Cofactor matrix: the inverse transpose up to scale, right for non-uniform scales.
  mat3 m = mat3(model);
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cof[0]);
  vec3 n = normalize(cof * aNormal * (det < 0.0 ? -1.0 : 1.0));

  // Wrapped diffuse keeps the shadow side soft and toy-like rather than black.
  float diffuse = clamp((dot(n, uLightDir) + 0.2) / 1.2, 0.0, 1.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 toCamera = uCameraPos - world.xyz;
  float dist = length(toCamera);
  // A faint cool rim where surfaces turn away from the camera: reads shapes against the fog.
  float facing = 1.0 - max(dot(n, toCamera / max(dist, 0.0001)), 0.0);
  float rim = facing * facing * facing * 0.18 * uLit;

  vUv = aUv;
  vColor = aColor * color;
  vLight = mix(vec3(1.0), ambient + uLightColor * diffuse, uLit);
  vAdd = aEmissive + emissive + uAmbientSky * rim;
  vFog = vec4(skyColor(-toCamera / max(dist, 0.0001)), fogAmount(fogDepth(world.xyz)));
  gl_Position = uViewProjection * world;
}
)";

// Fog is mixed in last, so emissive and rim light fade with distance too. Alpha is left out of the
// fog, so a transparent surface keeps its opacity.
const char* const kMeshFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in vec3 vAdd;
in vec4 vFog;

uniform sampler2D uTexture;

layout(location = 0) out vec4 fragColor;

void main() {
#ifdef KB_TEXTURED
  vec4 base = vColor * texture(uTexture, vUv);
#else
  vec4 base = vColor;
#endif
  vec3 color = base.rgb * vLight + vAdd;
  fragColor = vec4(mix(color, vFog.rgb, vFog.a), base.a);
}
)";

// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), which covers the screen without a
// diagonal seam. Setting z equal to w puts the sky at depth 1.0, where it passes only against
// untouched background.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  // One triangle covering the screen. Points on the far plane are linear in screen position, so the
  // view direction can be interpolated and only normalised per pixel.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vDirection = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Uses the same skyColor as the mesh fog, so distant geometry fades toward the sky in its own
// direction.
const char* const kSkyFragment = R"(
in vec3 vDirection;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(skyColor(normalize(vDirection)), 1.0);
}
)";

// Lays the quad flat in the xz plane. At aPosition.x = 0.5 and radius 2 the offset is 0.5 * 4 = 2,
// so vLocal reaches length 1 exactly at the radius. The 0.015 lift helps keep it clear of the
// ground.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 iCenterRadius;
layout(location = 6) in float iStrength;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vStrength;
out vec3 vWorld;
void main() {
  vLocal = aPosition.xy * 2.0;
  vStrength = iStrength;
  vec3 world = iCenterRadius.xyz + vec3(aPosition.x, 0.0, aPosition.y) * (2.0 * iCenterRadius.w) + vec3(0.0, 0.015, 0.0);
  vWorld = world;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Full strength out to 0.3 of the radius, half at 0.65, none from 1.0 on, so the quad's corners
// are invisible. Fog lowers the alpha instead of tinting the dark colour, which would brighten the
// ground.
const char* const kShadowFragment = R"(
in vec2 vLocal;
in float vStrength;
in vec3 vWorld;
layout(location = 0) out vec4 fragColor;
void main() {
  float d = length(vLocal);
  float a = vStrength * (1.0 - smoothstep(0.3, 1.0, d));
  float fog = fogAmount(fogDepth(vWorld));
  fragColor = vec4(0.06, 0.06, 0.12, a * (1.0 - fog));
}
)";

// The size is the full width of the quad: a corner coordinate of 0.5 moves half the size along a
// camera axis.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 iPositionSize;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vLocal;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vLocal = aPosition.xy * 2.0;
  vColor = iColor;
  vec3 world = iPositionSize.xyz + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * iPositionSize.w;
  vWorld = world;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// In full fog an additive particle outputs black and adds nothing, while a blended one takes the
// sky's colour but keeps its alpha. Additive colour is multiplied by alpha here because its blend
// factors are both one.
const char* const kParticleFragment = R"(
in vec2 vLocal;
in vec4 vColor;
in vec3 vWorld;
uniform float uAdditive;
layout(location = 0) out vec4 fragColor;
void main() {
  float d = length(vLocal);
  if (d > 1.0) discard;
  float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, d));
  float fog = fogAmount(fogDepth(vWorld));
  vec3 c = mix(vColor.rgb, skyColor(normalize(vWorld - uCameraPos)), fog * (1.0 - uAdditive));
  // Additive output is premultiplied and fades with fog; blended output carries alpha.
  fragColor = uAdditive > 0.5 ? vec4(c * a * (1.0 - fog), 0.0) : vec4(c, a);
}
)";

// Texture coordinates run from 0 to 2 over the oversized triangle, so the visible part covers
// exactly 0 to 1.
const char* const kPresentVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Blending in the earlier passes also changes the alpha stored in the scene texture, so it is
// replaced by 1 to keep the window opaque.
const char* const kPresentFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uTexture, vUv).rgb, 1.0);
}
)";

}  // namespace kb::glsl
