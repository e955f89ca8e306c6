/*
 * Turns an outfit's JSON into checked settings and those into a skinned mesh. Loading from a path
 * and loading as a mesh asset both pass through the same parser, which stops at the first error.
 * Building the mesh then fetches the skeleton prefab, takes its bind pose and hands it to the mesh
 * builder together with the parts.
 */
#include "engine/character/Outfit.h"

#include "engine/character/BodyMeshBuilder.h"
#include "engine/character/BodySkeleton.h"
#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/JsonText.h"
#include "engine/io/Prefab.h"
#include "engine/render/MeshBuilder.h"

namespace salto {
namespace {

// The colour codec wants a read context, but a colour refers to nothing: deferred references are
// dropped and a request for an asset is an error.
struct PlainContext final : ReadContext {
  void DeferReference(const std::string&, ReferenceAssign) override {}
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType&, const std::string&) override {
    return Error{file, place, "an outfit holds no assets"};
  }
};

}  // namespace

Result<Outfit> Outfit::FromJson(const Json& json, const std::string& file) {
  if (!json.is_object()) return Error{file, "", "expected an outfit {\"shape\": \"skinnedBody\", ...}"};
  Outfit outfit;
  bool hasParts = false;
  // Keys may come in any order, so the required ones are checked after the loop. An unknown key is
  // an error, which reports a misspelt name instead of ignoring it.
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    const std::string place = "/" + key;
    if (key == "shape") {
      if (*it != "skinnedBody") return Error{file, place, "an outfit's shape is \"skinnedBody\""};
    } else if (key == "skeleton" || key == "icon") {
      if (!it->is_string() || it->get<std::string>().empty()) return Error{file, place, "expected an asset path"};
      (key == "skeleton" ? outfit.skeleton : outfit.icon) = it->get<std::string>();
    } else if (key == "effectColor") {
      PlainContext ctx;
      ctx.file = file;
      ctx.place = place;
      if (Status s = FieldCodec<Color>::Read(*it, outfit.effectColor, ctx); !s) return s.GetError();
    } else if (key == "parts") {
      Result<std::vector<BodyPart>> parts = ParseBodyParts(*it, file, place);
      if (!parts) return parts.GetError();
      outfit.parts = std::move(parts.Value());
      hasParts = true;
    } else {
      return Error{file, place, "an outfit has shape, skeleton, effectColor, icon and parts, not \"" + key + "\""};
    }
  }
  // An empty string was refused in the loop, so empty here means the key is missing. Parts need
  // their own flag to tell a missing key from an empty list.
  if (outfit.skeleton.empty()) return Error{file, "/skeleton", "is required: the skeleton prefab the body is bound to"};
  if (!hasParts) return Error{file, "/parts", "is required"};
  return outfit;
}

Result<Outfit> Outfit::Load(const std::string& path) {
  Result<Json> json = ReadJsonFile(Application::AssetsFolder() / path, path);
  if (!json) return json.GetError();
  return FromJson(json.Value(), path);
}

Result<Mesh> Outfit::BuildMesh(const std::string& file) const {
  Result<std::shared_ptr<Prefab>> prefab = AssetCache::Load<Prefab>(skeleton);
  if (!prefab) return Error{file, "/skeleton", "cannot load the skeleton: " + prefab.GetError().ToString()};
  // Errors inside the prefab name the skeleton's file, while a failed load above is reported at
  // the outfit's own skeleton entry.
  Result<BodySkeleton> bones = BodySkeleton::FromPrefab(prefab.Value()->Definition(), skeleton);
  if (!bones) return bones.GetError();
  return BodyMeshBuilder::Build(bones.Value(), parts, file);
}

void Outfit::RegisterMeshShape() {
  MeshBuilder::RegisterShape("skinnedBody", [](const Json& description, const std::string& file) -> Result<Mesh> {
    Result<Outfit> outfit = FromJson(description, file);
    if (!outfit) return outfit.GetError();
    return outfit.Value().BuildMesh(file);
  });
}

}  // namespace salto
