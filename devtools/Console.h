#pragma once
// The developer tools' log utility. (Not the debug console window: that is
// salto::console::Console in engine/console.)

#include <string_view>

#include "engine/core/Log.h"

namespace salto::devtools {

/// Writes developer output to the engine log, only in debug builds.
class Console {
 public:
  Console() = delete;

  /// Debug builds: an error is logged as an error, a plain message as a plain message;
  /// warnings, assertions and exceptions are dropped. Release builds: nothing at all.
  static void Print(std::string_view value, LogLevel logType);
};

}  // namespace salto::devtools
