/*
 * Holds the GLSL text of the device's drawing passes without a version line, so kGlslVersion has
 * to precede a body before it is compiled. The two stages of a pass meet through outputs and
 * inputs of the same name and type, so a rename has to be made in both. Scene passes work in
 * linear colour; the composite then applies the tone curve and sRGB encoding, and the screen pass
 * works on encoded values. kSkyVertex feeds both the sky and the composites through vNdc.
 */
#include "engine/render/gl/GlShaders.h"

#include <string>

#include "engine/render/gl/GlApi.h"

namespace salto::gl {

// GLSL ES 3.00 has no default float precision in fragment shaders and a low one for
// samplers: every stage states them, the bodies below then read the same on both.
const char* const kGlslVersion = kEs ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
                                     : "#version 330 core\n";

// With uSkinned set, the blended bones replace uModel entirely, so a uBones matrix has to take a
// mesh vertex all the way to world space. The weights must add up to 1: with affine bones their
// sum becomes world.w, and a sum of 0.75 would pull vWorldPosition towards the origin.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aBoneIndex;
layout(location = 5) in vec4 aBoneWeight;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform int uSkinned;
uniform mat4 uBones[48];

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightSpace;

void main() {
  mat4 model = uModel;
  if (uSkinned != 0) {
    model = uBones[int(aBoneIndex.x)] * aBoneWeight.x + uBones[int(aBoneIndex.y)] * aBoneWeight.y +
            uBones[int(aBoneIndex.z)] * aBoneWeight.z + uBones[int(aBoneIndex.w)] * aBoneWeight.w;
  }
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  // The inverse transpose is skipped: scales in the scene are near uniform.
  vNormal = mat3(model) * aNormal;
  vUv = aUv;
  vColor = aColor;
  vLightSpace = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// ShadowLight returns 1 outside the map, so surfaces beyond it stay lit. Its bias grows from
// 0.0015 facing the light to 0.0055 at grazing angles, to keep a surface from shadowing itself.
// The wrapped diffuse gives (0 + 0.25) / 1.25 = 0.2 at ndl = 0 and reaches 0 at ndl = -0.25.
// uLightDirection is used as given, so it must have unit length. Testing the fog range first also
// avoids dividing by zero.
const char* const kMeshFragment = R"(
precision highp float;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightSpace;

uniform vec4 uColor;          // linear
uniform vec3 uEmission;       // linear
uniform float uGloss;
uniform int uUnlit;
uniform sampler2D uMainTex;
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;     // linear, times intensity
uniform int uShadows;         // 1: sample the shadow map
uniform float uShadowStrength;
uniform sampler2D uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;       // start, end; end <= start: no fog

layout(location = 0) out vec4 fragColor;

float ShadowLight(vec3 normal, vec3 toLight) {
  if (uShadows == 0) return 1.0;
  vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - max(dot(normal, toLight), 0.0);
  float bias = 0.0015 + 0.004 * slope;
  float lit = 0.0;
  // 4x4 percentage-closer filter: soft edges.
  for (int y = -2; y < 2; ++y) {
    for (int x = -2; x < 2; ++x) {
      vec2 offset = (vec2(float(x), float(y)) + 0.5) * uShadowTexel * 1.5;
      float stored = texture(uShadowMap, p.xy + offset).r;
      lit += (p.z - bias > stored) ? 0.0 : 1.0;
    }
  }
  return lit / 16.0;
}

void main() {
  vec4 base = uColor * texture(uMainTex, vUv) * vColor;
  vec3 color;
  if (uUnlit != 0) {
    color = base.rgb + uEmission;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float ndl = dot(n, toLight);
    // Wrapped diffuse keeps the unlit side soft and friendly.
    float diffuse = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    float shadow = ShadowLight(n, toLight);
    float lightAmount = diffuse * mix(1.0, shadow, uShadowStrength);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPosition - vWorldPosition);
    vec3 h = normalize(toLight + toEye);
    float highlight = pow(max(dot(n, h), 0.0), 48.0) * uGloss * step(0.0, ndl) * shadow;
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.15;
    color = base.rgb * (ambient + uLightColor * lightAmount) + uLightColor * highlight + ambient * rim + uEmission;
  }
  if (uFogRange.y > uFogRange.x) {
    float d = length(vWorldPosition - uCameraPosition);
    float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    color = mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
  }
  fragColor = vec4(color, base.a);
}
)";

// Has to build the same model matrix as kMeshVertex, or shadows would part from their meshes.
// Attributes keep locations 0, 4 and 5, so one vertex layout can serve both shaders.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aBoneIndex;
layout(location = 5) in vec4 aBoneWeight;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
uniform int uSkinned;
uniform mat4 uBones[48];
void main() {
  mat4 model = uModel;
  if (uSkinned != 0) {
    model = uBones[int(aBoneIndex.x)] * aBoneWeight.x + uBones[int(aBoneIndex.y)] * aBoneWeight.y +
            uBones[int(aBoneIndex.z)] * aBoneWeight.z + uBones[int(aBoneIndex.w)] * aBoneWeight.w;
  }
  gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

const char* const kShadowFragment = R"(
precision highp float;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Needs no vertex attributes: ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), and
// clipping leaves exactly the screen, where vNdc runs from -1 to 1.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Unprojects the pixel onto the near and far planes; the difference of the two points is the view
// direction, free of the camera's position. Both branches start from uSkyHorizon, so no seam shows
// at dir.y = 0, and the sign split keeps the base of pow from going negative, where GLSL leaves it
// undefined.
const char* const kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  vec3 color;
  if (dir.y >= 0.0) {
    color = mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.55));
  } else {
    color = mix(uSkyHorizon, uSkyBottom, pow(-dir.y, 0.45));
  }
  float sun = max(dot(dir, uSunDirection), 0.0);
  color += uSunColor * (pow(sun, 64.0) * 0.35 + pow(sun, 8.0) * 0.08);
  fragColor = vec4(color, 1.0);
}
)";

const char* const kBillboardVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPosition;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorldPosition = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The two modes expect different blending. Additive output has alpha already multiplied into its
// colour and writes 1, while the other branch leaves colour unmultiplied, so the blend has to
// apply c.a. Fog is linear here, without the smoothing of kMeshFragment.
const char* const kBillboardFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPosition;
uniform sampler2D uMainTex;
uniform vec4 uColor;   // linear
uniform int uAdditive;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = uColor * vColor * texture(uMainTex, vUv);
  float fog = 0.0;
  if (uFogRange.y > uFogRange.x) {
    fog = clamp((length(vWorldPosition - uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  }
  if (uAdditive != 0) {
    // Additive light fades out in fog instead of turning fog-coloured.
    fragColor = vec4(c.rgb * c.a * (1.0 - fog), 1.0);
  } else {
    fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
  }
}
)";

const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kLineFragment = R"(
precision highp float;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

namespace {
// The composite's tone curve and sRGB encoding, shared by both ways of reading the scene.
const char* const kCompositeFinish = R"(
precision highp float;
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
vec3 LinearToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 low = c * 12.92;
  vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
  return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}
vec4 Finish(vec3 c) {
  // Soft shoulder: colours up to 0.8 pass unchanged, brighter ones roll off to 1.
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, 0.8) + 0.2 * (over / (over + 0.2));
  return vec4(LinearToSrgb(c), 1.0);
}
)";

// Reads a single-sampled scene, mapping vNdc from -1…1 to texture coordinates 0…1. In Finish a
// channel of 1.0 becomes 0.8 + 0.2 * 0.5 = 0.9 before encoding.
const std::string kCompositeText = std::string(kCompositeFinish) + R"(
uniform sampler2D uScene;
void main() { fragColor = Finish(texture(uScene, vNdc * 0.5 + 0.5).rgb); }
)";

// Samples are averaged before Finish because its curve is not linear. texelFetch takes the window
// pixel directly, so scene and target must line up pixel for pixel, and uSamples must be at least
// 1.
const std::string kCompositeSamplesText = std::string(kCompositeFinish) + R"(
uniform sampler2DMS uScene;
uniform int uSamples;
void main() {
  // The mean of the pixel's samples: what resolving the samples first would give.
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uSamples; ++i) sum += texelFetch(uScene, p, i).rgb;
  fragColor = Finish(sum / float(uSamples));
}
)";
}  // namespace

// Points into the string above, which must therefore stay defined earlier in this file: both are
// initialised at run time, in order of definition. Static initialisers elsewhere must not rely on
// this pointer being set yet.
const char* const kCompositeFragment = kCompositeText.c_str();
const char* const kCompositeSamplesFragment = kCompositeSamplesText.c_str();

// Maps pixel 0 to -1 and uScreenSize to 1: on a screen 800 wide, x = 200 gives -0.5.
const char* const kScreenVertex = R"(
layout(location = 0) in vec2 aPosition;  // window pixels, origin bottom-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vColor multiplies the texel after encoding, so it has to hold display values rather than linear
// ones. Alpha is never encoded.
const char* const kScreenFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextureIsSrgb;  // sampled sRGB textures come back linear: encode again
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  if (uTextureIsSrgb != 0) t.rgb = pow(t.rgb, vec3(1.0 / 2.2));
  fragColor = vColor * t;
}
)";

}  // namespace salto::gl
