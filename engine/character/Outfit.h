#pragma once
// One of the girl's outfits as described in assets/characters/outfits/<name>.json: the
// shaped parts of her skinned body (BodyPart.h), the skeleton they are bound to, the
// colour of her outfit-change effects and the ring icon's file.
//
//   {"shape": "skinnedBody", "skeleton": "characters/girl_skeleton.json",
//    "effectColor": "#FF6FA3", "icon": "characters/outfits/sporty_icon.png",
//    "parts": [{"ellipsoid": "head", ...}, {"tube": "torso", ...}, ...]}
//
// The same file is a mesh asset: with the "skinnedBody" shape registered (RegisterMeshShape,
// done by RegisterCharacterComponents), loading it as a Mesh by its path builds the body,
// so a skin table names an outfit's mesh by path and every outfit is skinned to the same
// skeleton (bone i = joint i), ready for SkinnedMeshRenderer::SetSharedMesh.

#include <string>
#include <vector>

#include "engine/character/BodyPart.h"
#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/render/Mesh.h"

namespace salto {

struct Outfit {
  std::string skeleton;  ///< the skeleton prefab's asset path
  Color effectColor = Color::White();
  std::string icon;  ///< the ring icon's asset path (a PNG drawn by OutfitIcon)
  std::vector<BodyPart> parts;

  /// Reads an outfit description; errors name `file` and the place.
  static Result<Outfit> FromJson(const Json& json, const std::string& file);
  /// Loads and reads assets/<path>.
  static Result<Outfit> Load(const std::string& path);
  /// The body mesh: the parts on the bind pose of the skeleton prefab (loaded through the
  /// asset cache). `file` names the description in errors.
  Result<Mesh> BuildMesh(const std::string& file) const;

  /// Makes "skinnedBody" a mesh shape (see the top of this file). Safe to call again.
  static void RegisterMeshShape();
};

}  // namespace salto
