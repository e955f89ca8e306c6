/*
 * Turns the world's debug shapes, then its debug contacts, into DebugDraw calls. Each shape's
 * colour is chosen once, before the switch on its kind, so every kind follows the same scheme.
 * Contacts are drawn but stay out of the returned count.
 */
#include "engine/console/PhysicsShapes.h"

#include <algorithm>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace salto::console {

int DrawPhysicsShapes(PhysicsWorld& world) {
  const Color solid{0.2f, 0.9f, 1.0f, 1.0f};
  const Color trigger{0.3f, 1.0f, 0.4f, 1.0f};
  const Color disabled{0.5f, 0.5f, 0.5f, 0.6f};
  int drawn = 0;
  for (const DebugShape& shape : world.DebugShapes()) {
    // Disabled is tested first, so a disabled trigger is grey, not green.
    const Color color = !shape.enabled ? disabled : (shape.isTrigger ? trigger : solid);
    switch (shape.kind) {
      case ShapeKind::Box:
        DebugDraw::WireBox(shape.position, shape.size * 0.5f, shape.rotation, color);
        break;
      case ShapeKind::Sphere:
        DebugDraw::WireSphere(shape.position, shape.radius, color);
        break;
      case ShapeKind::Capsule: {
        Vec3 axis(0.0f);
        axis[std::clamp(shape.axis, 0, 2)] = 1.0f;
        // Half the straight part, from the centre to each cap's centre: height 2 and radius 0.5
        // give 1 - 0.5 = 0.5. When the height is below twice the radius, the clamp gives 0 and
        // both ends meet at the position.
        const Vec3 along = shape.rotation * axis * std::max(shape.height * 0.5f - shape.radius, 0.0f);
        DebugDraw::WireCapsule(shape.position - along, shape.position + along, shape.radius, color);
        break;
      }
      case ShapeKind::Mesh: {
        const auto* mesh = dynamic_cast<const MeshCollider*>(shape.collider.Get());
        if (mesh == nullptr) break;
        const Transform& t = mesh->GetTransform();
        const auto& v = mesh->Vertices();
        const auto& idx = mesh->Indices();
        // Testing i + 2 skips an incomplete last triple: 7 indices give two triangles.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
          const Vec3 tri[3] = {t.TransformPoint(v[idx[i]]), t.TransformPoint(v[idx[i + 1]]), t.TransformPoint(v[idx[i + 2]])};
          DebugDraw::Polyline(tri, color, true);
        }
        break;
      }
    }
    ++drawn;
  }
  const Color contact{1.0f, 0.6f, 0.1f, 1.0f};
  for (const DebugContact& c : world.DebugContacts()) {
    DebugDraw::Cross(c.point, 0.15f, contact);
    DebugDraw::Ray(c.point, c.normal * 0.5f, contact);
  }
  return drawn;
}

}  // namespace salto::console
