/*
 * Loads a prefab file into a shared asset that holds its parsed definition, and builds fresh
 * object trees from that definition on request. Loading attaches nothing to a scene; each
 * instantiation runs the builder again, then attaches the result under a parent or to the active
 * scene.
 */
#include "engine/io/Prefab.h"

#include "engine/core/Log.h"
#include "engine/io/JsonText.h"
#include "engine/io/SceneBuilder.h"
#include "engine/io/SceneParser.h"
#include "engine/scene/Engine.h"

namespace salto {

const AssetType& Prefab::StaticAssetType() {
  static const AssetType type{
      "Prefab", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<std::string> text = ReadTextFile(file, assetPath);
        if (!text) return text.GetError();
        Result<ObjectDefinition> definition = SceneParser::ParsePrefab(text.Value(), assetPath);
        if (!definition) return definition.GetError();
        return std::shared_ptr<Asset>(std::make_shared<Prefab>(std::move(definition).Value()));
      }};
  return type;
}

SceneObject* Prefab::Instantiate(SceneObject* parent) const {
  // With a parent, absolute references resolve in the parent's scene, which need not be the active
  // one.
  Scene* scene = parent != nullptr ? parent->GetScene() : Engine::Get().ActiveScene();
  Result<std::unique_ptr<SceneObject>> built = SceneBuilder::BuildObject(_definition, scene);
  if (!built) {
    LogError("cannot instantiate the prefab {}: {}", AssetPath(), built.GetError().ToString());
    return nullptr;
  }
  if (parent != nullptr) return parent->AdoptChild(std::move(built).Value());
  // This comes after the build, which accepts a null scene, so a build error is logged first; the
  // built tree is dropped here.
  if (scene == nullptr) {
    LogError("cannot instantiate the prefab {}: no scene is loaded", AssetPath());
    return nullptr;
  }
  return scene->AddRoot(std::move(built).Value());
}

}  // namespace salto
