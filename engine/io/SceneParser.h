#pragma once
// Scene and prefab files → plain definitions. Prefab instances are expanded here, with
// their overrides applied, so a definition tree is complete and ready to build.
//
// The file format is described in docs/scene-format.md.

#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/io/SceneDefinition.h"

namespace salto {

class SceneParser {
 public:
  /// Parses a scene file's text. `file` names it in errors; `defaultName` is used when
  /// the file gives no "scene" name.
  static Result<SceneDefinition> ParseScene(std::string_view text, const std::string& file,
                                            const std::string& defaultName);
  /// Parses a prefab file's text: one object entry.
  static Result<ObjectDefinition> ParsePrefab(std::string_view text, const std::string& file);
  /// Parses one object entry (a plain object or a prefab instance) from JSON.
  static Result<ObjectDefinition> ParseObject(const Json& entry, const std::string& file, const std::string& place);
};

}  // namespace salto
