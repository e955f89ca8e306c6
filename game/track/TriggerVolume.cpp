/*
 * Takes the point into the box's local space, where a size of 2 accepts offsets from -1 to 1 per
 * axis.
 */
#include "game/track/TriggerVolume.h"

#include <cmath>

#include "engine/scene/SceneObject.h"

namespace salto::game {

bool InsideBox(const BoxCollider& box, const Vec3& world) {
  const Vec3 local = box.GetTransform().InverseTransformPoint(world) - box.Center();
  const Vec3 half = 0.5f * box.Size();
  return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

}  // namespace salto::game
