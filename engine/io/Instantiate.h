#pragma once
// Copies of live scene objects at run time.

namespace salto {

class SceneObject;

/// Copies `original` with its children, components and their editor fields (not their
/// run-time state) as the last child of `parent`, keeping the original's local placement
/// and active flags; with a null parent, as a root of the original's scene. References
/// that point inside the original tree point at the copies. The copy is created and
/// activated before this returns.
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent);

}  // namespace salto
