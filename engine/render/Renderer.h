#pragma once
// Base of every component that draws something (mesh, skinned mesh, particles, text):
// "any renderer" for game code, which keeps arrays of them and tints each one through
// its own material instance.

#include <memory>

#include "engine/render/Bounds.h"
#include "engine/render/FrameList.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace salto {

class Renderer : public Component {
  SALTO_COMPONENT(Renderer)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// This renderer's own material: made on first access as a copy of the shared one
  /// (or of the default material), and used for drawing from then on. Owned by the
  /// renderer; changing it affects no other renderer.
  Material* GetMaterial();
  /// The material as set in the scene or by SetSharedMaterial (shared with others).
  const std::shared_ptr<Material>& GetSharedMaterial() const { return _material; }
  /// Replaces the shared material and drops this renderer's own instance.
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// True once GetMaterial made this renderer's own instance.
  bool HasMaterialInstance() const { return _instance != nullptr; }
  /// What drawing uses: the instance, else the shared material, else the default.
  const Material& DrawMaterial() const;

  bool CastShadows() const { return _castShadows; }
  void SetCastShadows(bool cast) { _castShadows = cast; }
  bool ReceiveShadows() const { return _receiveShadows; }
  void SetReceiveShadows(bool receive) { _receiveShadows = receive; }

  /// Adds this renderer's draws to the frame (called for active renderers only).
  virtual void CollectDraws(FrameList& frame) = 0;
  /// World-space box around what this renderer draws (empty when nothing).
  virtual Bounds WorldBounds() const { return {}; }

  void OnActivate() override;
  void OnDeactivate() override;

  /// The active renderers, in activation order.
  static const std::vector<Renderer*>& ActiveRenderers();

 protected:
  /// The material the factory default of this kind of renderer uses.
  virtual const std::shared_ptr<Material>& FallbackMaterial() const { return Material::Default(); }

 private:
  std::shared_ptr<Material> _material;
  std::shared_ptr<Material> _instance;
  bool _castShadows = true;
  bool _receiveShadows = true;
};

}  // namespace salto
