#pragma once
// A chute: holds the end point and the two push strengths with which the player's
// contacts push her down it while she is inside its trigger.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/track/IObstacle.h"

namespace salto::game {

class SlideObstacle final : public Component, public IObstacle {
  SALTO_COMPONENT(SlideObstacle)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Marks the slide entered (nothing reads it).
  void ActivationObstacle() override { _isActive = true; }
  void DeactivationObstacle() override {}
  bool IsCriticalObstacle() const override { return false; }

  /// Force (N) pushing the player toward EndSlide.
  float SpeedSlide() const { return _speedSlide; }
  void SetSpeedSlide(float value) { _speedSlide = value; }
  /// The end point of the slide.
  SceneObject* EndSlide() const { return _endSlide.Get(); }
  void SetEndSlide(SceneObject* end) { _endSlide = end; }
  /// Force (N) pushing the player straight down.
  float SpeedSlideDown() const { return _speedSlideDown; }
  void SetSpeedSlideDown(float value) { _speedSlideDown = value; }

  /// Why the slide, as it stands, could never carry her through: a push toward the end
  /// outside kMinPush…kMaxPush (at 0 nothing but the chute's slope moves her, below it she
  /// is pushed back), or an end that lies inside one of its trigger boxes (pushed toward
  /// it, she never leaves the volume). Empty when it can; an unset end is left to the
  /// level check. The level check reports the same text.
  std::string WhyItCannotCarry() const;
  /// The scene loader refuses a file in which a slide cannot carry her.
  std::string LoadProblem() const { return WhyItCannotCarry(); }

  /// The push toward the end a file may give, N.
  static constexpr double kMinPush = 0.1;
  static constexpr double kMaxPush = 10000.0;

  /// The player has entered the slide.
  bool IsEntered() const { return _isActive; }

 private:
  void Restart() {}

  bool _isActive = false;
  Handle<SceneObject> _endSlide;
  float _speedSlide = 0.0f;
  float _speedSlideDown = 0.0f;
};

}  // namespace salto::game
