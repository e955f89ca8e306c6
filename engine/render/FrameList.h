#pragma once
// One frame as the renderer hands it to the graphics device: the camera, the light and
// the environment, and every draw gathered from the active renderers. Built on the CPU
// each frame (also headless); the device only consumes it.

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/Bounds.h"

namespace salto {

class Mesh;
class Material;
class Texture;

/// The view the frame is drawn from. Matrices follow OpenGL's clip conventions.
struct CameraData {
  Mat4 view{1.0f};        ///< world → view (right-handed view space, looking down -z)
  Mat4 projection{1.0f};  ///< view → clip
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  float nearPlane = 0.1f;
  float farPlane = 500.0f;
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float aspect = 1.0f;
};

/// The one directional light.
struct LightData {
  bool present = false;
  Vec3 direction{0.0f, -1.0f, 0.0f};  ///< the way the light travels (world, unit)
  Color color = Color::White();       ///< sRGB
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.75f;  ///< 0: no darkening, 1: full shadow
  float shadowDistance = 40.0f;  ///< metres in front of the camera that get shadows
};

/// Sky, ambient light and fog (colours sRGB).
struct EnvironmentData {
  Color skyTop = Color::FromBytes(108, 170, 236);
  Color skyHorizon = Color::FromBytes(204, 232, 252);
  Color skyBottom = Color::FromBytes(238, 226, 240);
  Color ambientSky = Color::FromBytes(190, 214, 245);
  Color ambientGround = Color::FromBytes(200, 180, 170);
  float ambientIntensity = 0.8f;
  bool fog = true;
  Color fogColor = Color::FromBytes(214, 234, 250);
  float fogStart = 40.0f;  ///< metres from the camera where fog begins
  float fogEnd = 160.0f;   ///< metres where it is complete
};

/// One mesh drawn with one material.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};     ///< mesh → world; identity for skinned meshes (bones carry it)
  int skinOffset = -1;  ///< first matrix in FrameList::skinPalette, or -1
  int skinCount = 0;
  bool castShadows = true;
  bool receiveShadows = true;
  float viewDepth = 0.0f;  ///< distance along the camera forward, for sorting
  Bounds worldBounds;      ///< box around the drawn mesh in world space
  bool inView = true;      ///< false: outside the camera's view (may still cast a shadow)
};

/// A vertex of a camera-facing quad (particles, world text).
struct BillboardVertex {
  Vec3 position{0.0f};
  Vec2 uv{0.0f};
  Color color = Color::White();  ///< sRGB, multiplied with the material colour
};

/// Quads of one material and texture; four vertices per quad (bottom-left, bottom-right,
/// top-right, top-left as seen from the camera).
struct BillboardBatch {
  const Material* material = nullptr;
  const Texture* texture = nullptr;  ///< overrides the material's "_MainTex" when set
  std::vector<BillboardVertex> vertices;
  float viewDepth = 0.0f;
  bool depthTest = true;
};

/// A debug line segment in world space.
struct DebugLine {
  Vec3 a{0.0f};
  Vec3 b{0.0f};
  Color color = Color::White();
};

/// True when a world-space box may be seen through `viewProjection` (clip-space test of
/// its eight corners against each side of the view volume). Empty boxes count as seen.
bool MayBeVisible(const Bounds& bounds, const Mat4& viewProjection);

struct FrameList {
  bool hasCamera = false;
  CameraData camera;
  LightData light;
  EnvironmentData environment;
  bool clearWithSky = true;
  Color clearColor = Color::Black();
  int width = 1;  ///< drawable pixels
  int height = 1;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  ///< sorted far to near before drawing
  std::vector<Mat4> skinPalette;
  std::vector<BillboardBatch> billboards;  ///< sorted far to near before drawing
  std::vector<DebugLine> lines;

  void Clear() {
    hasCamera = false;
    opaque.clear();
    transparent.clear();
    skinPalette.clear();
    billboards.clear();
    lines.clear();
  }
  std::size_t DrawCount() const { return opaque.size() + transparent.size() + billboards.size(); }
};

}  // namespace salto
