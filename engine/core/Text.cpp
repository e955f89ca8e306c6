/*
 * Cuts quoted input to length, words the reason a path cannot be read, and parses doubles. The
 * first two return text for the caller to put in its message; the number reader reports through a
 * from_chars result instead.
 */
#include "engine/core/Text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <version>

namespace salto {

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // text[cut] exists because the text is longer than maxBytes. With a limit of 60 and a three-byte
  // character at bytes 58 to 60, cut steps back from 60 to 58, so the character is left out whole.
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
  // Looked at after the type, so a missing path gets its own wording even if ec is set.
  if (ec) return "cannot be read: " + ec.message();
  return "is not a regular file";
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  // strtod needs an ended string, and must not read a leading space or a sign from_chars
  // would refuse.
  const std::string text(first, last);
  if (text.empty() || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r') || text[0] == '+') {
    return {first, std::errc::invalid_argument};
  }
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  const std::size_t used = static_cast<std::size_t>(end - text.c_str());
  if (used == 0) return {first, std::errc::invalid_argument};
  // ERANGE alone does not refuse a number: a tiny nonzero result may set it and is kept. 1e999
  // gives infinity, so value stays as it was.
  if (errno == ERANGE && (parsed == 0.0 || std::isinf(parsed))) return {first + used, std::errc::result_out_of_range};
  value = parsed;
  return {first + used, std::errc()};
#endif
}

}  // namespace salto
