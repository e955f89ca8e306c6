#pragma once
// Whether a point lies inside an element's box volume: a ramp that lands her inside its
// own trigger launches her again, and a slide whose end lies inside its trigger pushes
// her toward a point she never leaves the slide from.

#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"

namespace salto::game {

/// `world` lies inside `box` (its faces included), in the box's own axes.
bool InsideBox(const BoxCollider& box, const Vec3& world);

}  // namespace salto::game
