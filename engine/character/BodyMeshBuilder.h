#pragma once
// Builds a skinned body mesh from shaped parts (BodyPart.h) on a skeleton's bind pose.
//
// The mesh is in the space of the skeleton's object in the bind pose, with vertex colours
// (one material, white, draws every outfit), up to four joint weights per vertex (bone i
// is joint i of the skeleton) and the bind poses (inverse bind placements), ready for a
// SkinnedMeshRenderer whose bones are the skeleton's joints in joint order. Normals are
// the shapes' own (smooth), winding as Mesh.h requires.

#include <string>
#include <vector>

#include "engine/character/BodyPart.h"
#include "engine/character/BodySkeleton.h"
#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

namespace salto {

class BodyMeshBuilder {
 public:
  /// The mesh of `parts` on `skeleton`. A part that names a joint the skeleton lacks, or a
  /// tube whose points coincide, is an error naming `file` and the part.
  static Result<Mesh> Build(const BodySkeleton& skeleton, const std::vector<BodyPart>& parts, const std::string& file);
};

}  // namespace salto
