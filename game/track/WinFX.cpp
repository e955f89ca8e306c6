/*
 * Places the win effects in one pass at start, then finishes the level-complete effect in a
 * deferred call. A missing camera or rectangle stops everything; a missing side effect is skipped
 * silently.
 */
#include "game/track/WinFX.h"

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

void WinFX::Reflect(FieldBuilder<Component>& f) {
  f.Add("rt", &WinFX::rt);
  f.Add("LevelComplete_FX", &WinFX::LevelComplete_FX);
  f.Add("WinScreen_R_FX", &WinFX::WinScreen_R_FX);
  f.Add("WinScreen_L_FX", &WinFX::WinScreen_L_FX);
  f.Add("_planeDistance", &WinFX::_planeDistance);
}

void WinFX::OnStart() {
  cam = Camera::Main();
  Camera* camera = cam.Get();
  const ui::RectTransform* rect = rt.Get();
  if (camera == nullptr || rect == nullptr) {
    LogError("WinFX on {}: {}; the win effects stay where they are", GetSceneObject().Path(),
             camera == nullptr ? "there is no main camera" : "rt is not set");
    return;
  }
  const std::array<Vec3, 4> corners = rect->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
  // The corner's x and y are used as pixels and its z is replaced by the plane distance, which
  // sets the depth.
  auto scene = [&](const Vec3& corner) { return camera->ScreenToWorldPoint(Vec3(corner.x, corner.y, _planeDistance)); };
  const Vec3 right = (scene(corners[3]) + scene(corners[2])) * 0.5f + math::kForward;
  const Vec3 left = (scene(corners[0]) + scene(corners[1])) * 0.5f + math::kForward;
  if (Transform* r = WinScreen_R_FX.Get()) r->SetPosition(right);
  if (Transform* l = WinScreen_L_FX.Get()) l->SetPosition(left);

  Transform* complete = LevelComplete_FX.Get();
  // Checked after the side effects are placed, so they keep their positions even when this one is
  // unset.
  if (complete == nullptr) {
    LogError("WinFX on {}: LevelComplete_FX is not set", GetSceneObject().Path());
    return;
  }
  complete->GetSceneObject().SetParent(&camera->GetSceneObject(), false);
  // The lambda copies a handle instead of a raw pointer, so an effect destroyed during the 0.2 s
  // wait reads as null and is left alone.
  const Handle<Transform> effect = LevelComplete_FX;
  DeferredCall::After(0.2f, *this, [effect] {
    Transform* t = effect.Get();
    if (t == nullptr) return;
    // Parenting kept the old local values, so they are cleared here to bring the effect onto the
    // camera.
    t->SetLocalPosition(Vec3(0.0f));
    t->SetLocalRotation(math::Identity());
    t->GetSceneObject().SetActive(true);
    if (ParticleSystem* particles = t->GetSceneObject().GetComponent<ParticleSystem>()) {
      particles->Stop();
      particles->Play();
    } else {
      LogError("WinFX: the level-complete effect {} carries no ParticleSystem", t->GetSceneObject().Path());
    }
  });
}

}  // namespace salto::game
