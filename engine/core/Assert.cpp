/*
 * Holds one process-wide hook in a function-local static, so it is constructed before the first
 * check that needs it, even during static initialisation.
 */
#include "engine/core/Assert.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace salto {
namespace {

AssertHook& CurrentHook() {
  static AssertHook hook;
  return hook;
}

}  // namespace

AssertHook SetAssertHook(AssertHook hook) {
  // Moving out leaves the slot's content unspecified, so it is assigned straight afterwards.
  AssertHook previous = std::move(CurrentHook());
  CurrentHook() = std::move(hook);
  return previous;
}

void AssertFailed(const char* expression, const std::string& message, const char* file, int line) {
  if (const AssertHook& hook = CurrentHook()) {
    hook(expression, message, file, line);
    return;
  }
  Log::Write(LogLevel::Assert, fmt::format("{}:{}: check failed: {} ({})", file, line, expression, message));
  std::abort();
}

}  // namespace salto
