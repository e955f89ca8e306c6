#include "game/track/SeeThrough.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/FollowCamera.h"
#include "engine/render/ActiveList.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::game {
namespace {

/// A box on screen in viewport units (0…1 from the left and the bottom) and the depth of
/// its nearest corner; `behind` when part of it lies behind the camera's near plane.
struct ScreenBox {
  Vec2 min{1e9f};
  Vec2 max{-1e9f};
  float nearest = 1e9f;
  bool behind = false;
};

ScreenBox Project(const Camera& camera, const Bounds& bounds) {
  ScreenBox box;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p((corner & 1) != 0 ? bounds.max.x : bounds.min.x, (corner & 2) != 0 ? bounds.max.y : bounds.min.y,
                 (corner & 4) != 0 ? bounds.max.z : bounds.min.z);
    const Vec3 v = camera.WorldToViewportPoint(p);
    if (v.z <= camera.NearClip()) box.behind = true;
    box.min = glm::min(box.min, Vec2(v));
    box.max = glm::max(box.max, Vec2(v));
    box.nearest = std::min(box.nearest, v.z);
  }
  return box;
}

/// Whether a box in front of the camera reaches into the rectangle `min` … `max`.
bool ReachesInto(const ScreenBox& box, const Vec2& min, const Vec2& max) {
  return !box.behind && box.max.x > min.x && box.min.x < max.x && box.max.y > min.y && box.min.y < max.y;
}

}  // namespace

void ViewTarget::Reflect(FieldBuilder<Component>& f) {
  f.Add("_center", &ViewTarget::_center);
  f.Add("_radius", &ViewTarget::_radius);
}

Vec3 ViewTarget::Center() const {
  const Transform& t = GetTransform();
  return DrawnPosition(t) + DrawnRotation(t) * _center;
}

void ViewTarget::OnActivate() { ActiveList<ViewTarget>::Add(this); }
void ViewTarget::OnDeactivate() { ActiveList<ViewTarget>::Remove(this); }
const std::vector<ViewTarget*>& ViewTarget::All() { return ActiveList<ViewTarget>::All(); }

void SeeThrough::Reflect(FieldBuilder<Component>& f) {
  f.Add("_hideDistance", &SeeThrough::_hideDistance);
  f.Add("_fadeDistance", &SeeThrough::_fadeDistance);
  f.Add("_coverAlpha", &SeeThrough::_coverAlpha);
  f.Add("_hudMin", &SeeThrough::_hudMin);
  f.Add("_hudMax", &SeeThrough::_hudMax);
  f.Add("_fadeSeconds", &SeeThrough::_fadeSeconds);
}

void SeeThrough::OnStart() {
  _parts.clear();
  for (MeshRenderer* renderer : GetSceneObject().GetComponentsInChildren<MeshRenderer>(true)) {
    const std::shared_ptr<Material>& shared = renderer->GetSharedMaterial();
    _parts.push_back({renderer, shared != nullptr ? shared->Blend() : BlendMode::Opaque, 1.0f});
  }
  _eased = false;
}

float SeeThrough::GroupGoal(const Camera& camera, bool& hud) const {
  hud = false;
  Bounds bounds;
  for (const Bounds& part : _bounds) {
    if (!part.IsEmpty()) bounds.Encapsulate(part);
  }
  if (bounds.IsEmpty()) return 1.0f;

  // Near the camera: by the distance from the camera to the nearest point of the box.
  const Vec3 eye = camera.GetTransform().Position();
  const float distance = glm::length(glm::clamp(eye, bounds.min, bounds.max) - eye);
  float goal = 1.0f;
  if (_fadeDistance > _hideDistance) {
    goal = std::clamp((distance - _hideDistance) / (_fadeDistance - _hideDistance), 0.0f, 1.0f);
  } else if (distance < _hideDistance) {
    goal = 0.0f;
  }
  if (goal <= 0.0f) return 0.0f;

  // In front of something the player must see.
  const ScreenBox box = Project(camera, bounds);
  hud = box.behind || ReachesInto(box, _hudMin, _hudMax);  // a part of a group partly behind may still reach it
  const float tanHalf = std::tan(0.5f * camera.FieldOfView() * math::kDegToRad);
  for (const ViewTarget* target : ViewTarget::All()) {
    const Vec3 v = camera.WorldToViewportPoint(target->Center());
    if (v.z <= camera.NearClip()) continue;
    if (!box.behind && box.nearest >= v.z) continue;  // the group lies behind the target
    const float ry = 0.5f * target->Radius() / (v.z * tanHalf);
    const float rx = ry / camera.Aspect();
    const bool overlaps =
        box.behind || (box.min.x < v.x + rx && box.max.x > v.x - rx && box.min.y < v.y + ry && box.max.y > v.y - ry);
    if (overlaps) goal = std::min(goal, _coverAlpha);
  }
  return goal;
}

void SeeThrough::OnLateUpdate() {
  // Only the picture reads the fade: a frame that nobody draws leaves it as it is.
  if (!RenderSystem::DrawsPicture()) return;
  const Camera* camera = Camera::Main();
  _bounds.resize(_parts.size());
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    const MeshRenderer* renderer = _parts[i].renderer.Get();
    const bool drawn = renderer != nullptr && renderer->IsEnabled() && renderer->GetSceneObject().ActiveInHierarchy();
    _bounds[i] = drawn ? renderer->WorldBounds() : Bounds{};
  }
  bool hud = false;
  const float group = camera != nullptr ? GroupGoal(*camera, hud) : 1.0f;
  // The first frame takes the goal at once: a part that starts in the way never flashes.
  const float keep = _eased ? DampingResidual(Time::DeltaTime(), _fadeSeconds) : 0.0f;
  _eased = true;
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    Part& part = _parts[i];
    MeshRenderer* renderer = part.renderer.Get();
    if (renderer == nullptr) continue;
    float goal = group;
    // Under the HUD's pill and bar: this part alone goes (only a group that reaches
    // there can have such a part).
    if (hud && goal > 0.0f && !_bounds[i].IsEmpty() && ReachesInto(Project(*camera, _bounds[i]), _hudMin, _hudMax)) {
      goal = 0.0f;
    }
    part.alpha = goal + (part.alpha - goal) * keep;
    Apply(*renderer, part);
  }
}

void SeeThrough::Apply(MeshRenderer& renderer, const Part& part) {
  const bool faded = part.alpha < 0.999f;
  if (!faded && !renderer.HasMaterialInstance()) return;  // untouched: nothing to restore
  const std::shared_ptr<Material>& shared = renderer.GetSharedMaterial();
  const float own = shared != nullptr ? shared->GetMainColor().a : 1.0f;
  Material* material = renderer.GetMaterial();
  Color color = material->GetMainColor();
  color.a = own * (faded ? part.alpha : 1.0f);
  material->SetMainColor(color);
  material->SetBlend(faded && part.blend == BlendMode::Opaque ? BlendMode::Alpha : part.blend);
}

}  // namespace salto::game
