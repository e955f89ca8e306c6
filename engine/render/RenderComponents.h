#pragma once

namespace salto {

/// Makes the render components nameable in scene files: Camera, Light, Environment,
/// MeshFilter, MeshRenderer, SkinnedMeshRenderer, ParticleSystem,
/// ParticleSystemRenderer, WorldText.
void RegisterRenderComponents();

}  // namespace salto
