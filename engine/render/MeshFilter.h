#pragma once
// Holds the mesh that a MeshRenderer on the same object draws; the game swaps it.

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace salto {

class MeshFilter final : public Component {
  SALTO_COMPONENT(MeshFilter)

 public:
  static void Reflect(FieldBuilder<Component>& f) { f.Add("_mesh", &MeshFilter::_mesh); }

  /// The mesh (shared; may be null: nothing is drawn).
  const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

 private:
  std::shared_ptr<Mesh> _mesh;
};

}  // namespace salto
