#pragma once
// A perspective camera: the scene is drawn from the active camera that is marked main
// (the lowest depth wins). Screen points are in window pixels, origin bottom-left, y
// up (like pointer positions); their z is the distance in metres in front of the camera
// along its forward axis.

#include "engine/math/Color.h"
#include "engine/render/FrameList.h"
#include "engine/scene/Component.h"

namespace salto {

/// A half-line in world space; `direction` has unit length.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear : std::uint8_t { Sky, SolidColor };

class Camera final : public Component {
  SALTO_COMPONENT(Camera)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The camera the scene is drawn from: the active main camera with the lowest depth
  /// (the first activated among equals), or nullptr.
  static Camera* Main();

  float FieldOfView() const { return _fieldOfView; }
  /// Vertical field of view in degrees (clamped to 1…170).
  void SetFieldOfView(float degrees);
  float NearClip() const { return _nearClip; }
  float FarClip() const { return _farClip; }
  /// Near and far planes in metres (0 < near < far).
  void SetClipPlanes(float nearClip, float farClip);
  bool IsMain() const { return _isMain; }
  void SetMain(bool isMain) { _isMain = isMain; }
  int Depth() const { return _depth; }
  CameraClear Clear() const { return _clear; }
  Color BackgroundColor() const { return _backgroundColor; }
  void SetClear(CameraClear clear, Color background = Color::Black()) {
    _clear = clear;
    _backgroundColor = background;
  }

  /// Width / height of the screen.
  float Aspect() const;
  /// World → screen (window pixels; z = metres in front of the camera).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// Screen (window pixels, z = metres in front of the camera) → world.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// The ray from the near plane through a screen point (window pixels).
  Ray ScreenPointToRay(const Vec2& screen) const;
  /// World → screen in 0…1 across and up the screen (z as above).
  Vec3 WorldToViewportPoint(const Vec3& world) const;

  /// The view for drawing, with OpenGL's clip conventions.
  CameraData MakeCameraData() const;

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  float _fieldOfView = 60.0f;
  float _nearClip = 0.1f;
  float _farClip = 500.0f;
  bool _isMain = true;
  int _depth = 0;
  CameraClear _clear = CameraClear::Sky;
  Color _backgroundColor = Color::Black();
};

template <>
struct EnumNames<CameraClear> {
  static constexpr std::array<EnumEntry<CameraClear>, 2> Get() {
    return {{{CameraClear::Sky, "Sky"}, {CameraClear::SolidColor, "SolidColor"}}};
  }
};

}  // namespace salto
