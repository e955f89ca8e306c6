#pragma once
// The build list (assets/build.json) and the scene source that builds its scenes from
// their files. Index 0 is the boot scene; a scene's name is its file's stem.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/SceneDefinition.h"
#include "engine/scene/SceneLoading.h"

namespace salto {

class FileSceneSource final : public SceneSource {
 public:
  /// Reads the build list file (e.g. <assets>/build.json).
  static Result<std::unique_ptr<FileSceneSource>> Open(const std::filesystem::path& buildListFile);
  /// A source with the given scene files (paths relative to the assets folder).
  explicit FileSceneSource(std::vector<std::string> scenePaths);

  int SceneCount() const override { return static_cast<int>(_paths.size()); }
  std::string SceneName(int buildIndex) const override;
  Result<std::unique_ptr<Scene>> BuildScene(const SceneKey& key) override;

  /// Parses the scene a key names, without building it (for tools).
  Result<SceneDefinition> LoadDefinition(const SceneKey& key, int* buildIndex = nullptr) const;
  /// The scene file paths in build order, relative to the assets folder.
  const std::vector<std::string>& Paths() const { return _paths; }

 private:
  struct Located {
    std::filesystem::path file;
    std::string displayName;
    std::string sceneName;
    int buildIndex = -1;
  };
  Result<Located> Locate(const SceneKey& key) const;

  std::vector<std::string> _paths;
};

/// Parses scene text and attaches it to the running engine (tests, tools).
Result<Scene*> LoadSceneFromText(std::string_view text, const std::string& name, LoadMode mode);

}  // namespace salto
