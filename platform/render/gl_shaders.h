// The lit shader every mesh is drawn with.
#pragma once

namespace platform::gl_shaders {

// Passes on the world position for lighting, fog and shadows. Normals have their own matrix,
// because the model matrix would tilt them under uneven scaling, and the fragment shader
// normalises them after interpolation. The offset slides the texture without touching the mesh.
// Vertex arrays must supply position, normal, uv and colour at locations 0 to 3.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uUvOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv + uUvOffset;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Sums ambient, sun and point lights, multiplies by the base colour, then adds emission and fog.
// SunVisibility maps clip space from -1..1 to 0..1 and takes 0.002 off the depth, so that a
// surface does not shadow itself; points beyond the map's depth stay lit. Soft mode averages nine
// lookups 1.5 texels apart. A point light fades by the square of the distance left: halfway
// through its range it gives 0.5 * 0.5 = 0.25. uPointCount must not exceed 4, the size of the
// arrays.
inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform int uHasSun;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec3 uPointPosition[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uShadowMode;  // 0 none, 1 hard, 2 soft
uniform int uReceiveShadows;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
float SunVisibility() {
  if (uShadowMode == 0 || uReceiveShadows == 0) return 1.0;
  vec4 p = uShadowMatrix * vec4(vWorld, 1.0);
  vec3 s = p.xyz / p.w * 0.5 + 0.5;
  if (s.z >= 1.0) return 1.0;
  s.z -= 0.002;
  if (uShadowMode == 1) return texture(uShadowMap, s);
  vec2 texel = 1.5 / vec2(textureSize(uShadowMap, 0));
  float sum = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y) sum += texture(uShadowMap, vec3(s.xy + vec2(x, y) * texel, s.z));
  return sum / 9.0;
}
void main() {
  vec4 base = uColor * vColor * texture(uTexture, vUv);
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient;
  if (uHasSun != 0) light += uSunColor * max(dot(n, -uSunDirection), 0.0) * SunVisibility();
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPointPosition[i] - vWorld;
    float d = length(toLight);
    float fall = clamp(1.0 - d / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, toLight / max(d, 1e-4)), 0.0) * fall * fall;
  }
  vec3 c = base.rgb * light + uEmission;
  if (uFog != 0) {
    float f = uFogDensity * length(vWorld - uCamera);
    c = mix(uFogColor, c, exp(-f * f));
  }
  fragColor = vec4(c, base.a);
}
)";

// Depth from the sun, for the shadow map.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightMatrix;
void main() { gl_Position = uLightMatrix * uModel * vec4(aPosition, 1.0); }
)";
// Writes no colour; the rasteriser's own depth is all that the shadow map stores.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The finished scene to the screen: anti-aliasing, bloom and colour adjustments, on a triangle
// that covers the screen (made from the vertex index, so it needs no buffer).
inline constexpr const char* kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// The order is edge blending, bloom, exposure, then saturation, where 0 is grey and 1 leaves
// colours alone. EdgeBlend returns early on low contrast: with a brightest luma of 0.8, a spread
// under 0.1 is no edge. It falls back to the narrower blend when the wider one leaves the range of
// lumas found nearby. Bloom takes 12 directions 30 degrees apart at 4, 8 and 12 texels, 36 samples
// in all, from the scene before blending. uTexel has to be one over the scene's size.
inline constexpr const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform int uAntiAliasing;  // 0 none, 1 FXAA, 2 the wider SMAA-like edge search
uniform int uBloom;
uniform float uBloomIntensity;
uniform float uBloomThreshold;
uniform int uAdjust;
uniform float uExposure;
uniform float uSaturation;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 Fetch(vec2 uv) { return texture(uScene, uv).rgb; }
// Blends along the edge that runs through the pixel, found from the luma of its corners.
vec3 EdgeBlend(vec2 uv, float span) {
  float nw = Luma(Fetch(uv + vec2(-1.0, -1.0) * uTexel));
  float ne = Luma(Fetch(uv + vec2(1.0, -1.0) * uTexel));
  float sw = Luma(Fetch(uv + vec2(-1.0, 1.0) * uTexel));
  float se = Luma(Fetch(uv + vec2(1.0, 1.0) * uTexel));
  vec3 centre = Fetch(uv);
  float m = Luma(centre);
  float lo = min(m, min(min(nw, ne), min(sw, se)));
  float hi = max(m, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.0312, hi * 0.125)) return centre;
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -span, span) * uTexel;
  vec3 a = 0.5 * (Fetch(uv - dir / 6.0) + Fetch(uv + dir / 6.0));
  vec3 b = 0.5 * a + 0.25 * (Fetch(uv - dir * 0.5) + Fetch(uv + dir * 0.5));
  float lb = Luma(b);
  return (lb < lo || lb > hi) ? a : b;
}
vec3 Bloom(vec2 uv) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 12; ++i) {
    float angle = float(i) * 0.5236;
    for (int r = 1; r <= 3; ++r) {
      vec3 c = Fetch(uv + vec2(cos(angle), sin(angle)) * float(r * 4) * uTexel);
      sum += max(c - vec3(uBloomThreshold), vec3(0.0));
    }
  }
  return sum / 36.0 * 2.0 * uBloomIntensity;
}
void main() {
  vec3 c = uAntiAliasing == 0 ? Fetch(vUv) : EdgeBlend(vUv, uAntiAliasing == 1 ? 8.0 : 16.0);
  if (uBloom != 0) c += Bloom(vUv);
  if (uAdjust != 0) {
    c *= uExposure;
    c = mix(vec3(Luma(c)), c, uSaturation);
  }
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace platform::gl_shaders
