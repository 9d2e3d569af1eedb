/*
 * Holds the GLSL text that is compiled at run time, as vertex and fragment stages that link by
 * matching names such as vUv, vColor and vWorld, so renaming a varying means editing both sides.
 * The mesh pair also changes shape with preprocessor defines, and SHADOWED must be set for both of
 * its stages because one writes vShadow and the other reads it. GLSL wants #version before any
 * other directive, so a variant's defines have to land after that line. Attribute slots differ
 * between the vertex stages: mesh and sky take the UV at location 2, sprites and UI at location 1.
 */
#pragma once

// GLSL 3.30 core sources of the GL backend's programs.
namespace tv::glsl {

// Each variant works out the world position w first, and the shadow coordinate and clip position
// both follow from it. INSTANCED wins if NODES is defined too. The node index arrives as a float,
// so 0.5 is added before truncation (2.0 gives 2), then it is clamped to uNodeCount - 1;
// uNodeCount itself must stay within the 32 array entries, and 0 falls back to uModel. Instance
// and node normals use the matrix's upper 3x3, which keeps them perpendicular only under rotation
// and uniform scale, while the plain path has uNormalMat for the rest.
inline constexpr const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Variants (defined ahead of the source): NODES, a mesh whose vertices follow several rigid
// nodes (an aircraft's parts), each vertex taking its node's matrix; INSTANCED, copies of one
// mesh with each instance's placement columns and tint. Plain meshes pay for neither.
#ifdef NODES
layout(location = 4) in float aNode;
uniform int uNodeCount;
uniform mat4 uNodes[32];
#endif
#ifdef INSTANCED
layout(location = 5) in vec4 aPlace0;
layout(location = 6) in vec4 aPlace1;
layout(location = 7) in vec4 aPlace2;
layout(location = 8) in vec4 aPlace3;
layout(location = 9) in vec4 aTint;
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#ifdef SHADOWED
// The sun's map is an orthographic view, so where a point falls in it interpolates exactly.
uniform mat4 uShadowMat;
out vec3 vShadow;
#endif
void main() {
  vec4 w;
  vColor = aColor;
#if defined(INSTANCED)
  mat4 place = mat4(aPlace0, aPlace1, aPlace2, aPlace3);
  w = place * vec4(aPos, 1.0);
  vNormal = mat3(place) * aNormal;
  vColor *= aTint;
#elif defined(NODES)
  if (uNodeCount > 0) {
    mat4 node = uNodes[clamp(int(aNode + 0.5), 0, uNodeCount - 1)];
    w = node * vec4(aPos, 1.0);
    vNormal = mat3(node) * aNormal;
  } else {
    w = uModel * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
  }
#else
  w = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMat * aNormal;
#endif
  vWorld = w.xyz;
  vUv = aUv;
#ifdef SHADOWED
  vShadow = (uShadowMat * w).xyz * 0.5 + 0.5;
#endif
  gl_Position = uViewProj * w;
}
)";

// Modes: 0 lit, 1 unlit fake-lit, 2 road, 3 terrain.
inline constexpr const char* MeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uColor;
uniform float uLighting;
uniform sampler2D uReflTex;
uniform vec4 uReflST;
uniform float uReflAmount;
uniform sampler2D uOverlayTex;
uniform vec4 uOverlayST;
uniform int uHasOverlay;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform int uTwoSided;
out vec4 fragColor;
// Variants: SHADOWED receives the sun's shadow of the casters; SHINY is painted metal and glass
// (the casters themselves, which do not shadow themselves).
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowTex;
// How much of the sun reaches this point past the shadow casters: one tap, which the map's
// linear comparison filters over its four nearest texels.
float sunVisible() {
  vec3 s = vShadow;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  return mix(0.25, 1.0, texture(uShadowTex, vec3(s.xy, s.z - 0.002)));
}
#else
float sunVisible() { return 1.0; }
#endif
float fogFactor(float d) {
  if (uFogMode == 0) return 0.0;
  if (uFogMode == 1) return clamp((d - uFogParams.y) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
  if (uFogMode == 2) return 1.0 - exp(-uFogParams.x * d);
  float k = uFogParams.x * d;
  return 1.0 - exp(-k * k);
}
#ifdef SHINY
uniform float uGloss;
uniform int uGlass;
// Sky above, warm ground below: the ambient light as the sky tints it (the fog's colour is the
// sky's at the horizon).
vec3 hemisphere(vec3 n) {
  vec3 tint = uFogMode > 0 ? uFogColor / max(max(uFogColor.r, max(uFogColor.g, uFogColor.b)), 1e-3) : vec3(0.75, 0.85, 1.0);
  vec3 sky = uAmbient * mix(vec3(1.0), tint, 0.45) * 1.15;
  vec3 ground = uAmbient * vec3(0.78, 0.74, 0.68);
  return mix(ground, sky, 0.5 + 0.5 * n.y);
}
// Painted metal: hemisphere ambient and a sun highlight; glass: dark, mirroring the sky at
// grazing angles, with a sharp glint.
vec3 shine(vec3 albedo, vec3 n, float ndl) {
  vec3 toEye = normalize(uCamPos - vWorld);
  vec3 h = normalize(toEye - uSunDir);
  float gloss = uGlass == 1 ? 1.0 : uGloss;
  float spec = pow(max(dot(n, h), 0.0), mix(12.0, 160.0, gloss)) * gloss * step(0.0, -dot(n, uSunDir));
  vec3 amb = hemisphere(n);
  vec3 c = albedo * (amb + uSunColor * ndl);
  if (uGlass == 1) {
    float fres = 0.15 + 0.85 * pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    vec3 sky = hemisphere(reflect(-toEye, n)) * 1.6;
    c = mix(c, sky, fres * 0.7);
    spec *= 2.5;
  }
  return c + uSunColor * spec * (uGlass == 1 ? 1.0 : 0.55);
}
#endif
void main() {
  vec4 albedo = texture(uMainTex, vUv * uMainST.xy + uMainST.zw) * uColor * vColor;
  if (uMode == 3 && uHasOverlay == 1) {
    vec4 o = texture(uOverlayTex, vUv * uOverlayST.xy + uOverlayST.zw);
    albedo.rgb = mix(albedo.rgb, o.rgb, o.a);
  }
  vec3 color;
  if (uMode == 1) {
    color = albedo.rgb * uLighting;
  } else {
    vec3 n = normalize(vNormal);
    if (uTwoSided == 1 && !gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uSunDir), 0.0) * sunVisible();
    color = albedo.rgb * (uAmbient + uSunColor * ndl);
#ifdef SHINY
    if (uMode == 0) color = shine(albedo.rgb, n, ndl);
#endif
    if (uMode == 2) {
      vec3 view = normalize(vWorld - uCamPos);
      vec3 r = reflect(view, n);
      vec4 refl = texture(uReflTex, vUv * uReflST.xy + uReflST.zw + r.xz * 0.05);
      float fres = 0.35 + 0.65 * pow(1.0 - max(dot(-view, n), 0.0), 3.0);
      color = mix(color, refl.rgb * (uAmbient + uSunColor), clamp(uReflAmount * fres * 2.0, 0.0, 1.0));
      float glint = pow(max(dot(r, -uSunDir), 0.0), 40.0) * uReflAmount * 3.0;
      color += uSunColor * glint;
    }
  }
  float d = length(vWorld - uCamPos);
  color = mix(color, uFogColor, fogFactor(d));
  fragColor = vec4(color, albedo.a);
}
)";

// The shadow map: depth only.
inline constexpr const char* ShadowFragment = R"(#version 330 core
void main() {}
)";

// Only rotations are applied, never the camera's position, so the sky stays centred on the viewer
// however far it travels. Writing w into z makes the depth exactly 1 after the perspective divide,
// the same value as a depth buffer cleared to 1, so a depth test used here has to accept equal
// values or the sky vanishes.
inline constexpr const char* SkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
uniform mat3 uModelRot;
uniform mat3 uViewRot;
uniform mat4 uProj;
out vec2 vUv;
void main() {
  vUv = aUv;
  vec4 p = uProj * vec4(uViewRot * (uModelRot * aPos), 1.0);
  gl_Position = p.xyww;  // on the far plane: everything else draws in front
}
)";

// Crossfades two sky textures, each with its own UV scale (xy) and offset (zw). A uBlending of
// 0.25 shows three quarters of the main texture and one quarter of the next; the clamp stops mix
// from extrapolating outside 0 to 1. Tint and brightness apply after the mix, and the output is
// opaque whatever alpha the textures or uColor carry.
inline constexpr const char* SkyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uMainTex;
uniform sampler2D uNextTex;
uniform vec4 uMainST;
uniform vec4 uNextST;
uniform float uBlending;
uniform float uLighting;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec4 a = texture(uMainTex, vUv * uMainST.xy + uMainST.zw);
  vec4 b = texture(uNextTex, vUv * uNextST.xy + uNextST.zw);
  vec4 c = mix(a, b, clamp(uBlending, 0.0, 1.0)) * uColor;
  fragColor = vec4(c.rgb * uLighting, 1.0);
}
)";

// Particles, trails and flares: world-space vertices built on the CPU.
inline constexpr const char* SpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shapes: 0 texture, 1 soft round particle, 2 lens flare glow.
inline constexpr const char* SpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec2 p = vUv * 2.0 - 1.0;
  float r2 = dot(p, p);
  if (uShape == 1) {
    fragColor = vec4(vColor.rgb, vColor.a * clamp(1.0 - r2, 0.0, 1.0));
  } else if (uShape == 2) {
    float core = exp(-r2 * 18.0);
    float halo = exp(-r2 * 4.0) * 0.45;
    float streak = exp(-abs(p.y) * 60.0) * exp(-abs(p.x) * 2.5) * 0.6;
    float a = (core + halo + streak) * clamp(1.0 - r2, 0.0, 1.0);
    fragColor = vec4(vColor.rgb * a, a * vColor.a);
  } else {
    fragColor = texture(uTex, vUv) * vColor;
  }
}
)";

// Positions are in pixels from the top left corner, and y is flipped because clip space points up.
// On an 800 by 600 uScreen, (0, 0) becomes (-1, 1) and (400, 150) becomes (0, 0.5). Neither side
// of uScreen may be zero, as both are divisors. Every vertex gets depth 0, so overlap has to be
// settled by draw order.
inline constexpr const char* UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = vec2(aUv.x, 1.0 - aUv.y);  // textures are stored bottom row first
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The texture is multiplied by the vertex colour, alpha included, so a plain coloured shape needs
// a white texel to sample. The colour is not multiplied by alpha here, which leaves transparency
// to the blend state.
inline constexpr const char* UiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Builds one triangle that covers the whole screen from gl_VertexID alone, with no vertex
// attributes. Ids 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), hence corners (-1, -1), (3, -1)
// and (-1, 3); the excess is clipped and the visible part gets UVs from 0 to 1. It must be drawn
// as three vertices starting at 0, and a core profile still wants a vertex array object bound.
inline constexpr const char* PostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With both switches off this copies the frame with alpha 1. Grayscale runs before the noise, and
// its weights sum to 1, so white stays white. The noise has a per-pixel part and a part shared by
// 2 by 2 pixel blocks that changes 24 times per unit of uTime. Both are centred on zero: at
// uIntensity 0.2 they add at most 0.1 and 0.05 either way, equally to all channels. The scan line
// factor swings between 0.84 and 1 and darkens the picture even at zero intensity. uSize is the
// pixel size that sets the scale of both patterns.
inline constexpr const char* PostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform int uGrayscale;
uniform int uNoise;
uniform float uIntensity;
uniform float uTime;
uniform vec2 uSize;
out vec4 fragColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  vec3 c = texture(uTex, vUv).rgb;
  if (uGrayscale == 1) c = vec3(dot(c, vec3(0.299, 0.587, 0.114)));
  if (uNoise == 1) {
    vec2 px = floor(vUv * uSize);
    float n = hash(px + fract(uTime * 7.31) * 311.0) - 0.5;
    float grain = hash(floor(px / 2.0) + floor(uTime * 24.0)) - 0.5;
    float scan = 0.92 + 0.08 * sin(vUv.y * uSize.y * 1.5 + uTime * 10.0);
    c = (c + vec3(n * uIntensity + grain * uIntensity * 0.5)) * scan;
  }
  fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

}  // namespace tv::glsl
