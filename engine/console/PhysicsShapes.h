#pragma once
// The physics world as debug lines: every collider's shape where the world places it
// (solids cyan, triggers green, disabled ones grey; mesh colliders as their triangles)
// and the contact points of the last step (orange crosses with their normals). Lines
// last one drawn frame; the console emits them each frame while its switch is on.

namespace salto {
class PhysicsWorld;
}

namespace salto::console {

/// Adds this frame's debug lines for `world`; returns the number of shapes drawn.
int DrawPhysicsShapes(PhysicsWorld& world);

}  // namespace salto::console
