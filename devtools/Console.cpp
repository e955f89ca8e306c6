/*
 * Passes two log levels on to the engine log; with NDEBUG defined the body is empty, which is why
 * the parameters are marked maybe_unused.
 */
#include "devtools/Console.h"

#include <string>

namespace salto::devtools {

void Console::Print([[maybe_unused]] std::string_view value, [[maybe_unused]] LogLevel logType) {
#ifndef NDEBUG
  if (logType == LogLevel::Error) {
    Log::Write(LogLevel::Error, std::string(value));
  } else if (logType == LogLevel::Log) {
    Log::Write(LogLevel::Log, std::string(value));
  }
#endif
}

}  // namespace salto::devtools
