/*
 * Holds a perspective camera's settings, converts points between world space and window pixels,
 * and builds the view and projection matrices for drawing. Cameras enter a shared active list on
 * activation and leave it on deactivation, and Main picks from that list. The point conversions
 * use the object's current Transform, while MakeCameraData uses its drawn pose, so the two can
 * differ while an object is between steps.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ActiveList.h"
#include "engine/render/Screen.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void Camera::Reflect(FieldBuilder<Component>& f) {
  f.Add("_fieldOfView", &Camera::_fieldOfView);
  f.Add("_nearClip", &Camera::_nearClip);
  f.Add("_farClip", &Camera::_farClip);
  f.Add("_isMain", &Camera::_isMain);
  f.Add("_depth", &Camera::_depth);
  f.Add("_clear", &Camera::_clear);
  f.Add("_backgroundColor", &Camera::_backgroundColor);
}

Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : ActiveList<Camera>::All()) {
    // The strict comparison keeps the earlier camera on a tie: depths 0, -1, -1 in activation
    // order pick the second.
    if (c->_isMain && (best == nullptr || c->_depth < best->_depth)) best = c;
  }
  return best;
}

// The limits keep the tangent of half the angle above zero and finite; the viewport conversion
// divides by it.
void Camera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, 1.0f, 170.0f); }

void Camera::SetClipPlanes(float nearClip, float farClip) {
  SALTO_ASSERT(nearClip > 0.0f && farClip > nearClip, "a camera needs 0 < near < far");
  _nearClip = nearClip;
  _farClip = farClip;
}

float Camera::Aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& t = GetTransform();
  // The inverse rotation turns the offset into camera axes, x right, y up, z forward; the object's
  // scale plays no part.
  const Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
  const float tanHalf = std::tan(0.5f * _fieldOfView * math::kDegToRad);
  // Points on or behind the camera plane have no screen position; keep the sign sane.
  const float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
  // With a 90 degree field of view tanHalf is 1, so a point 5 up and 10 ahead lands at y = 0.5 +
  // 0.5 * 5 / 10 = 0.75. A point behind the camera has negative z, which mirrors x and y, so
  // callers must check z before using them.
  return {0.5f + 0.5f * local.x / (z * tanHalf * Aspect()), 0.5f + 0.5f * local.y / (z * tanHalf), local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::Width()), v.y * static_cast<float>(Screen::Height()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const float tanHalf = std::tan(0.5f * _fieldOfView * math::kDegToRad);
  // Maps pixels to -1…1 across the screen: x = 600 of 800 gives 0.5.
  const float vx = screen.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
  const float vy = screen.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f;
  // The offsets grow with the depth, so a depth of 0 yields the camera position for every pixel.
  const Vec3 local(vx * tanHalf * Aspect() * screen.z, vy * tanHalf * screen.z, screen.z);
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  // Two points under the same pixel, one metre apart in depth, give the direction.
  const Vec3 nearPoint = ScreenToWorldPoint(Vec3(screen, _nearClip));
  const Vec3 farPoint = ScreenToWorldPoint(Vec3(screen, _nearClip + 1.0f));
  return {nearPoint, math::SafeNormalize(farPoint - nearPoint)};
}

CameraData Camera::MakeCameraData() const {
  const Transform& t = GetTransform();
  CameraData data;
  // Drawn placement: a camera carried by a stepped object moves with its drawn pose.
  data.position = DrawnPosition(t);
  const Quat rotation = DrawnRotation(t);
  data.forward = math::Forward(rotation);
  data.right = math::Right(rotation);
  data.up = math::Up(rotation);
  data.nearPlane = _nearClip;
  data.farPlane = _farClip;
  data.fieldOfView = _fieldOfView;
  data.aspect = Aspect();
  // Camera space (+z forward) to OpenGL view space (-z forward): mirror z. Scale of
  // the camera's object is ignored.
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), data.position) * glm::mat4_cast(rotation);
  // The mirror is leftmost so that it acts after the move into camera space: a point 5 m ahead
  // goes from z = 5 to z = -5.
  data.view = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
  data.projection = glm::perspective(_fieldOfView * math::kDegToRad, data.aspect, _nearClip, _farClip);
  return data;
}

// The list holds raw pointers, so a camera must be deactivated before it is destroyed.
void Camera::OnActivate() { ActiveList<Camera>::Add(this); }
void Camera::OnDeactivate() { ActiveList<Camera>::Remove(this); }

}  // namespace salto
