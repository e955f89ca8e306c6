#pragma once
// The ring icon of an outfit, drawn in code: the outfit's body seen from the front, in
// its own colours with a little shading, on a round badge of the outfit's effect colour.
// Transparent outside the badge. Rings show it on their disc (the skin table's texture).

#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Image.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace salto {

class OutfitIcon {
 public:
  /// A `size`×`size` icon (size ≥ 16) of `body` (a body mesh in its bind pose, as
  /// BodyMeshBuilder makes it) on a badge of `badge`.
  static std::shared_ptr<Texture> Draw(const Mesh& body, const Color& badge, int size = 128);
  /// The texture's pixels as an image (rows from the top), for PNG files.
  static Image ToImage(const Texture& texture);
};

}  // namespace salto
