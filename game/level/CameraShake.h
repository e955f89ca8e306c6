#pragma once
// Shakes the level's follow camera with a noise amplitude that falls linearly to zero.

#include "engine/camera/FollowCamera.h"
#include "engine/scene/Component.h"

namespace salto::game {

/// On the follow camera's object. ShakeCamera sets the camera's noise amplitude gain to
/// the intensity; every frame while time is left, the gain is intensity × (time left /
/// shake length), so it reaches exactly 0 in the frame the time runs out. A new shake
/// replaces a running one.
class CameraShake final : public Component {
  SALTO_COMPONENT(CameraShake)

 public:
  /// The shake of the current level; set when one is created.
  inline static Handle<CameraShake> Instance;

  /// Shakes with noise amplitude gain `intensity`, falling to 0 over `time` seconds of
  /// scaled time. A time that is not positive leaves the camera still at once (gain 0).
  void ShakeCamera(float intensity, float time);

  /// Seconds of shaking left.
  float ShakeTimer() const { return shakeTimer; }
  FollowCamera* GetFollowCamera() const { return followCamera.Get(); }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void SetGain(float gain);

  Handle<FollowCamera> followCamera;
  float shakeTimer = 0.0f;
  float shakeTimerTotal = 0.0f;
  float startingIntensity = 0.0f;
};

}  // namespace salto::game
