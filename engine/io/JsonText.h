#pragma once
// Reading JSON text and files with errors that name the file and the line.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/Fields.h"

namespace salto {

/// Largest data file the loaders accept, in bytes.
inline constexpr std::size_t kMaxDataFileBytes = 16u * 1024u * 1024u;
/// Deepest nesting of arrays and objects the loaders accept.
inline constexpr std::size_t kMaxJsonDepth = 64;

/// Parses JSON text. `file` names the source in errors ("<text>" for text given directly).
/// Besides malformed text, a key given twice in one object, nesting deeper than
/// kMaxJsonDepth and text over kMaxDataFileBytes are errors.
Result<Json> ParseJson(std::string_view text, const std::string& file);
/// Reads and parses a JSON file.
Result<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& displayName);
/// Reads a whole file as bytes.
Result<std::string> ReadTextFile(const std::filesystem::path& path, const std::string& displayName);

}  // namespace salto
