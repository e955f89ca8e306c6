#pragma once
// Helpers for the texts of error messages: input quoted in a message is cut to a
// readable length, and a path that is not a regular file is described as what it is.

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace salto {

/// Longest piece of outside input (a key, a value, a path) quoted in a message, in bytes.
inline constexpr std::size_t kMaxQuotedBytes = 60;

/// `text` if it is at most `maxBytes` long, else its start cut before a UTF-8 character
/// followed by "... (N bytes)", so that a huge key in a file never makes a huge message.
std::string Excerpt(std::string_view text, std::size_t maxBytes = kMaxQuotedBytes);

/// Why `path` cannot be read as a data file: "does not exist", "is a folder, not a
/// regular file", "is a device, not a regular file", ...; nullopt for a regular file
/// (or a link to one). Devices and pipes are refused because reading them may never end.
std::optional<std::string> NotARegularFile(const std::filesystem::path& path);

/// std::from_chars for a double in the "general" form, also where the C++ library lacks
/// the floating-point form (the browser build's): there strtod reads the same text (its C
/// library has only the "C" locale), and a result that overflows or underflows to zero is
/// `result_out_of_range`, as from_chars says.
std::from_chars_result ReadDouble(const char* first, const char* last, double& value);

}  // namespace salto
