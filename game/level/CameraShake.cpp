/*
 * ShakeCamera arms a countdown and writes the first gain; OnUpdate then counts it down and writes
 * a smaller gain per frame until the timer reaches zero. Both go through SetGain, which looks the
 * camera up anew for every write.
 */
#include "game/level/CameraShake.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::game {

void CameraShake::OnCreate() {
  Instance = this;
  followCamera = GetComponent<FollowCamera>();
}

void CameraShake::ShakeCamera(float intensity, float time) {
  // A NaN time would slip past the test below, and an infinite one would never run out.
  if (!std::isfinite(intensity) || !std::isfinite(time)) {
    LogError("CameraShake on {}: refused the shake ({}, {}): not a finite intensity and time",
             GetSceneObject().Path(), intensity, time);
    return;
  }
  if (time <= 0.0f) {
    // Nothing would ever count such a shake down, so the camera would shake for good.
    SetGain(0.0f);
    startingIntensity = intensity;
    shakeTimerTotal = 0.0f;
    shakeTimer = 0.0f;
    return;
  }
  SetGain(intensity);
  startingIntensity = intensity;
  shakeTimerTotal = time;
  shakeTimer = time;
}

void CameraShake::OnUpdate() {
  if (shakeTimer <= 0.0f) return;
  shakeTimer -= Time::DeltaTime();
  // The last step can take the timer below zero, so the clamp makes that frame's gain exactly 0.
  // Intensity 2 over 0.5 s with 0.125 s left gives f = 0.75 and gain 0.5.
  const float f = math::Clamp01(1.0f - shakeTimer / shakeTimerTotal);
  SetGain(startingIntensity * (1.0f - f));
}

void CameraShake::SetGain(float gain) {
  FollowCamera* camera = followCamera.Get();
  if (camera == nullptr) {
    LogError("CameraShake on {}: no FollowCamera on the object; the shake has nothing to move",
             GetSceneObject().Path());
    return;
  }
  camera->Noise().amplitudeGain = gain;
}

}  // namespace salto::game
