#include "engine/io/JsonText.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace salto {
namespace {

std::string LineAndColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("line {}, column {}", line, column);
}

}  // namespace

Result<Json> ParseJson(std::string_view text, const std::string& file) {
  if (text.size() > kMaxDataFileBytes) {
    return Error{file, "", fmt::format("the file is larger than {} bytes", kMaxDataFileBytes)};
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // e.byte is 1-based and points just past the offending character.
    const std::size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at ...: ".
    if (const auto colon = what.find("syntax error"); colon != std::string::npos) what = what.substr(colon);
    return Error{file, LineAndColumn(text, byte), "not valid JSON: " + what};
  }
}

Result<std::string> ReadTextFile(const std::filesystem::path& path, const std::string& displayName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Error{displayName, "", "the file does not exist"};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Error{displayName, "", "cannot read the file: " + ec.message()};
  if (size > kMaxDataFileBytes) return Error{displayName, "", fmt::format("the file is larger than {} bytes", kMaxDataFileBytes)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{displayName, "", "cannot open the file"};
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

Result<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& displayName) {
  Result<std::string> text = ReadTextFile(path, displayName);
  if (!text) return text.GetError();
  return ParseJson(text.Value(), displayName);
}

}  // namespace salto
