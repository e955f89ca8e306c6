/*
 * Registers the render component types with the ComponentRegistry in a single call. Each line
 * passes only the concrete class as a template argument, with no name or settings, so a component
 * added to the list needs both its header and its own Register line here.
 */
#include "engine/render/RenderComponents.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/WorldText.h"

namespace salto {

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<Light>();
  ComponentRegistry::Register<Environment>();
  ComponentRegistry::Register<MeshFilter>();
  ComponentRegistry::Register<MeshRenderer>();
  ComponentRegistry::Register<SkinnedMeshRenderer>();
  ComponentRegistry::Register<ParticleSystem>();
  ComponentRegistry::Register<ParticleSystemRenderer>();
  ComponentRegistry::Register<WorldText>();
}

}  // namespace salto
