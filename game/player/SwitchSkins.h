#pragma once
// The outfit table: one row per outfit (body mesh, effect colour, ring icon), and a
// preview that dresses a model when its index is changed from outside (the editor or the
// developer console).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace salto::game {

/// The skin table. An outfit is identified by its index in `skins`; the player starts in
/// outfit 0 and rings hand out the others. The table must hold at least one outfit: an
/// empty one is logged (once) with the object's path and the preview does nothing.
///
/// The preview, every frame: `n` is clamped into the table and written back; when it
/// differs from the outfit last applied, `smr` gets that outfit's mesh, every renderer
/// of `psRends` its colour under "_Color", and the first renderer's object is switched
/// off and on (which restarts its effect).
class SwitchSkins final : public Component {
  SALTO_COMPONENT(SwitchSkins)

 public:
  /// One row of the table: a plain record of editor data.
  struct Skin {
    std::shared_ptr<Mesh> mesh;     ///< the outfit's body mesh
    Color col;                      ///< tints the player's effects (and the rings in pickup mode)
    std::shared_ptr<Texture> texture;  ///< the outfit's icon, shown on the rings

    static void Reflect(FieldBuilder<Skin>& f);
  };

  static void Reflect(FieldBuilder<Component>& f);

  void OnUpdate() override;

  /// The table (read by the player and, through her, by the rings); the mutable one is
  /// for tools and tests that dress outfits in code.
  const std::vector<Skin>& Skins() const { return skins; }
  std::vector<Skin>& Skins() { return skins; }
  /// Colour of a ring's first renderer in obstacle mode.
  const Color& DefaultColor() const { return _defaultColor; }
  /// Colour of a ring's other renderers in obstacle mode.
  const Color& DefaultColorDisc() const { return _defaultColorDisc; }

  /// The outfit the preview shows; the editor sets it.
  std::int32_t n = 0;

 private:
  std::int32_t nOld = 0;
  Handle<SkinnedMeshRenderer> smr;
  std::vector<Handle<Renderer>> psRends;
  std::vector<Skin> skins;
  Color _defaultColor = Color::White();
  Color _defaultColorDisc = Color::White();
  bool _reportedEmpty = false;
};

}  // namespace salto::game
