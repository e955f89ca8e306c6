#pragma once
// Result type for data errors (files, saves): a value or an error that names the file,
// the place in it and what was expected.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/Assert.h"
#include "engine/core/Text.h"

namespace salto {

/// A data error. `file` and `place` may be empty when they are not known.
struct Error {
  std::string file;     ///< The file (or "<text>" for text given directly).
  std::string place;    ///< Where in the file: a JSON path such as /objects/2/name.
  std::string message;  ///< What was expected, or what went wrong.

  /// "file: at place: message", leaving out the empty parts.
  std::string ToString() const;
};

/// Either a value of T or an Error. Reading the value of an error is a checked error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : _data(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error error) : _data(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool Ok() const { return std::holds_alternative<T>(_data); }
  explicit operator bool() const { return Ok(); }

  T& Value() & {
    SALTO_ASSERT(Ok(), "Result holds an error: " + std::get<Error>(_data).ToString());
    return std::get<T>(_data);
  }
  const T& Value() const& {
    SALTO_ASSERT(Ok(), "Result holds an error: " + std::get<Error>(_data).ToString());
    return std::get<T>(_data);
  }
  T&& Value() && {
    SALTO_ASSERT(Ok(), "Result holds an error: " + std::get<Error>(_data).ToString());
    return std::get<T>(std::move(_data));
  }
  const Error& GetError() const {
    SALTO_ASSERT(!Ok(), "Result holds a value, not an error");
    return std::get<Error>(_data);
  }

 private:
  std::variant<T, Error> _data;
};

/// Success or an Error, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : _error(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool Ok() const { return !_error.has_value(); }
  explicit operator bool() const { return Ok(); }
  const Error& GetError() const {
    SALTO_ASSERT(!Ok(), "Status is ok");
    return *_error;
  }

 private:
  std::optional<Error> _error;
};

inline std::string Error::ToString() const {
  std::string text;
  if (!file.empty()) text += file + ": ";
  // A place is built from the file's own keys, which may be of any length.
  if (!place.empty()) text += "at " + Excerpt(place, 4 * kMaxQuotedBytes) + ": ";
  text += message;
  return text;
}

}  // namespace salto
