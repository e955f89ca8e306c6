/*
 * Picks the material a renderer draws with and keeps active renderers in one shared list, joined
 * on activation and left on deactivation.
 */
#include "engine/render/Renderer.h"

#include "engine/render/ActiveList.h"

namespace salto {

void Renderer::Reflect(FieldBuilder<Component>& f) {
  f.Add("_material", &Renderer::_material);
  f.Add("_castShadows", &Renderer::_castShadows);
  f.Add("_receiveShadows", &Renderer::_receiveShadows);
}

Material* Renderer::GetMaterial() {
  // Later calls return this same copy, so a caller may keep the pointer until SetSharedMaterial
  // drops it.
  if (_instance == nullptr) _instance = (_material ? _material : FallbackMaterial())->Instantiate();
  return _instance.get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  _material = std::move(material);
  _instance.reset();
}

// Makes no instance itself, so drawing a renderer that was never tinted costs no material copy.
const Material& Renderer::DrawMaterial() const {
  if (_instance) return *_instance;
  if (_material) return *_material;
  return *FallbackMaterial();
}

void Renderer::OnActivate() { ActiveList<Renderer>::Add(this); }
void Renderer::OnDeactivate() { ActiveList<Renderer>::Remove(this); }

const std::vector<Renderer*>& Renderer::ActiveRenderers() { return ActiveList<Renderer>::All(); }

}  // namespace salto
