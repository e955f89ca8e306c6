#pragma once
// Registration of the character area's component types with the component registry.

namespace salto {

/// Makes Skeleton and Animator nameable in scene files. Safe to call more than once.
void RegisterCharacterComponents();

}  // namespace salto
