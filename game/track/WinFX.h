#pragma once
// The win celebration's effects: two side effects at the middle of the left and right
// edges of a UI rectangle, and a level-complete effect attached to the camera and
// restarted there a moment later.

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace salto::game {

/// Works once, before its first frame (the object is expected to become active when the
/// win is celebrated). The rectangle's corners are window pixels (the canvas's world
/// space); they are taken into the scene through the main camera at `_planeDistance`
/// metres in front of it. The right effect goes to the middle of the bottom-right and
/// top-right corners, the left one to the middle of the bottom-left and top-left
/// corners, each +1 m along world z. The level-complete effect becomes a child of the
/// camera (its local values kept); 0.2 s of scaled time later it sits exactly at the
/// camera, is switched on and its particle system restarts from the beginning.
class WinFX final : public Component {
  SALTO_COMPONENT(WinFX)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void OnStart() override;

 private:
  Handle<ui::RectTransform> rt;
  Handle<Camera> cam;
  Handle<Transform> LevelComplete_FX;
  Handle<Transform> WinScreen_R_FX;
  Handle<Transform> WinScreen_L_FX;
  float _planeDistance = 10.0f;  ///< metres in front of the camera at which the rectangle lies
};

}  // namespace salto::game
