/*
 * Turns a scene request into a built scene, using a build list read from a JSON file. A key by
 * index, name or file is first resolved to a path, a display name and a build index; the text is
 * then read, parsed into a definition and built. Each stage returns its error at once, so later
 * stages work on good input. Scenes given directly as text skip the lookup and join at the parsing
 * stage.
 */
#include "engine/io/FileSceneSource.h"

#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/io/JsonText.h"
#include "engine/io/SceneBuilder.h"
#include "engine/io/SceneParser.h"
#include "engine/scene/Engine.h"
#include "engine/core/Text.h"

namespace salto {

Result<std::unique_ptr<FileSceneSource>> FileSceneSource::Open(const std::filesystem::path& buildListFile) {
  const std::string display = buildListFile.filename().string();
  Result<Json> json = ReadJsonFile(buildListFile, buildListFile.string());
  if (!json) return json.GetError();
  const Json& root = json.Value();
  // The tests run left to right: "scenes" is looked up once root is known to be an object that
  // holds it.
  if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) {
    return Error{buildListFile.string(), "", "expected {\"scenes\": [\"scenes/boot.json\", ...]}"};
  }
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < root["scenes"].size(); ++i) {
    const Json& entry = root["scenes"][i];
    if (!entry.is_string()) {
      // The place is a JSON path counted from 0, so a bad third entry is reported as /scenes/2.
      return Error{buildListFile.string(), "/scenes/" + std::to_string(i), "expected a scene file path"};
    }
    paths.push_back(entry.get<std::string>());
  }
  if (paths.empty()) return Error{buildListFile.string(), "/scenes", "the build list holds no scene"};
  return std::make_unique<FileSceneSource>(std::move(paths));
}

FileSceneSource::FileSceneSource(std::vector<std::string> scenePaths) : _paths(std::move(scenePaths)) {}

std::string FileSceneSource::SceneName(int buildIndex) const {
  // An index outside the build gives an empty name, not an error. Otherwise the name is the file
  // name without folder or extension: "scenes/boot.json" gives "boot".
  if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
  return std::filesystem::path(_paths[static_cast<std::size_t>(buildIndex)]).stem().string();
}

namespace {

/// A scene file named by path: as given when it is absolute or exists from the working
/// folder, else under the assets folder, else under its scenes folder (so
/// "examples/panels.json" finds assets/scenes/examples/panels.json from anywhere). A
/// file found nowhere is returned as given, for the error to name it.
std::filesystem::path FindSceneFile(const std::string& text) {
  const std::filesystem::path given(text);
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as not found and the
  // search goes on.
  if (given.is_absolute() || std::filesystem::is_regular_file(given, ec)) return given;
  for (const std::filesystem::path& base : {Application::AssetsFolder(), Application::AssetsFolder() / "scenes"}) {
    if (std::filesystem::is_regular_file(base / given, ec)) return base / given;
  }
  return given;
}

}  // namespace

// Index and name keys leave the switch with a valid buildIndex and share the code after it. A file
// key returns from inside, since it may have no place in the build list.
Result<FileSceneSource::Located> FileSceneSource::Locate(const SceneKey& key) const {
  Located located;
  switch (key.kind) {
    case SceneKey::Kind::Index:
      if (key.index < 0 || key.index >= SceneCount()) {
        return Error{"build.json", "", fmt::format("no scene has build index {} (the build holds {})", key.index, SceneCount())};
      }
      located.buildIndex = key.index;
      break;
    case SceneKey::Kind::Name:
      for (int i = 0; i < SceneCount(); ++i) {
        // The loop does not stop at a match, so if two listed files share a name, the later index
        // is used.
        if (SceneName(i) == key.text) located.buildIndex = i;
      }
      if (located.buildIndex < 0) return Error{"build.json", "", "no scene in the build is named \"" + Excerpt(key.text) + "\""};
      break;
    case SceneKey::Kind::File: {
      located.file = FindSceneFile(key.text);
      located.displayName = key.text;
      located.sceneName = located.file.stem().string();
      // A file that is also in the build list keeps its build index.
      std::error_code ec;
      for (int i = 0; i < SceneCount(); ++i) {
        const auto listed = Application::AssetsFolder() / _paths[static_cast<std::size_t>(i)];
        // Compares the files themselves, so different spellings of one path still match. On an
        // error, such as a listed file that is missing, it returns false and the loop goes on.
        if (std::filesystem::equivalent(listed, located.file, ec)) located.buildIndex = i;
      }
      return located;
    }
  }
  const std::string& path = _paths[static_cast<std::size_t>(located.buildIndex)];
  located.file = Application::AssetsFolder() / path;
  located.displayName = path;
  located.sceneName = SceneName(located.buildIndex);
  return located;
}

Result<SceneDefinition> FileSceneSource::LoadDefinition(const SceneKey& key, int* buildIndex) const {
  Result<Located> located = Locate(key);
  if (!located) return located.GetError();
  // Set as soon as the key is resolved, so the caller gets the index even if reading or parsing
  // then fails.
  if (buildIndex != nullptr) *buildIndex = located.Value().buildIndex;
  Result<std::string> text = ReadTextFile(located.Value().file, located.Value().displayName);
  if (!text) return text.GetError();
  return SceneParser::ParseScene(text.Value(), located.Value().displayName, located.Value().sceneName);
}

Result<std::unique_ptr<Scene>> FileSceneSource::BuildScene(const SceneKey& key) {
  // Stays -1 if the key cannot be resolved, but then the error below returns before it is used.
  int buildIndex = -1;
  Result<SceneDefinition> definition = LoadDefinition(key, &buildIndex);
  if (!definition) return definition.GetError();
  return SceneBuilder::BuildScene(definition.Value(), buildIndex);
}

Result<Scene*> LoadSceneFromText(std::string_view text, const std::string& name, LoadMode mode) {
  Result<SceneDefinition> definition = SceneParser::ParseScene(text, "<text>", name);
  if (!definition) return definition.GetError();
  // Text has no entry in the build list, hence the index -1.
  Result<std::unique_ptr<Scene>> scene = SceneBuilder::BuildScene(definition.Value(), -1);
  if (!scene) return scene.GetError();
  // Reached after parsing and building have both succeeded, so bad text returns its error before
  // the engine is asked for. The scene is moved out of the result and handed over to the engine.
  return Engine::Get().AttachScene(std::move(scene).Value(), mode);
}

}  // namespace salto
