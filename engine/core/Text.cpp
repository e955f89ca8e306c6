#include "engine/core/Text.h"

#include <fmt/format.h>

namespace salto {

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

std::optional<std::string> NotARegularFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  switch (status.type()) {
    case fs::file_type::regular: return std::nullopt;
    case fs::file_type::not_found: return "does not exist";
    case fs::file_type::directory: return "is a folder, not a regular file";
    case fs::file_type::block:
    case fs::file_type::character: return "is a device, not a regular file";
    case fs::file_type::fifo: return "is a named pipe, not a regular file";
    case fs::file_type::socket: return "is a socket, not a regular file";
    default: break;
  }
  if (ec) return "cannot be read: " + ec.message();
  return "is not a regular file";
}

}  // namespace salto
