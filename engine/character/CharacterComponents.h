#pragma once
// Registration of the character area's component types with the component registry.

namespace salto {

/// Makes Skeleton, Animator and ActiveRagdoll (and the physics types a rig is made of)
/// nameable in scene files, and outfit files loadable as meshes. Safe to call more than once.
void RegisterCharacterComponents();

}  // namespace salto
