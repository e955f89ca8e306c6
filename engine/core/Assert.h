#pragma once
// Programmer-error checks. A failed check goes through a hook: by default it logs an
// assertion and aborts; tests install a hook that throws so they can expect it.

#include <functional>
#include <string>

namespace salto {

/// Called with the failed expression, a message and the source place.
using AssertHook = std::function<void(const char* expression, const std::string& message, const char* file, int line)>;

/// Installs a hook and returns the previous one. An empty hook restores the default.
AssertHook SetAssertHook(AssertHook hook);

/// Reports a failed check through the current hook. If the hook returns, so does this.
void AssertFailed(const char* expression, const std::string& message, const char* file, int line);

/// Thrown by the hook that tests install (see tests/support).
struct AssertionFailure : std::exception {
  explicit AssertionFailure(std::string what) : text(std::move(what)) {}
  const char* what() const noexcept override { return text.c_str(); }
  std::string text;
};

}  // namespace salto

/// Checks a programmer invariant in every build type.
#define SALTO_ASSERT(condition, message)                                   \
  do {                                                                     \
    if (!(condition)) [[unlikely]] {                                       \
      ::salto::AssertFailed(#condition, (message), __FILE__, __LINE__);    \
    }                                                                      \
  } while (false)
