// The lit shader every mesh is drawn with.
#pragma once

namespace platform::gl_shaders {

inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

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
uniform float uExposure;
uniform float uSaturation;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor * texture(uTexture, vUv);
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient;
  if (uHasSun != 0) light += uSunColor * max(dot(n, -uSunDirection), 0.0);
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
  c *= uExposure;
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(grey), c, uSaturation);
  fragColor = vec4(c, base.a);
}
)";

}  // namespace platform::gl_shaders
