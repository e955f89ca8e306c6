#pragma once
// The log counters of the debug overlay: how many warnings and errors were logged.

#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace salto::devtools {

/// Counts the engine log's messages from its activation on (both counters start at 0
/// each time it is activated; it stops listening when deactivated). An error, an
/// assertion or an exception counts as an error, a warning as a warning, a plain
/// message as nothing; after every message both labels are rewritten with their
/// counters as plain decimal numbers.
class LogNotification final : public Component {
  SALTO_COMPONENT(LogNotification)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The log's message notification (on the main thread, inside the Log::Write call).
  void HandleLog(const std::string& logString, const std::string& stackTrace, LogLevel type);

  std::int32_t WarningCount() const { return _warningCounter; }
  std::int32_t ErrorCount() const { return _errorCounter; }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Handle<ui::Text> _warning;
  Handle<ui::Text> _error;
  std::int32_t _warningCounter = 0;
  std::int32_t _errorCounter = 0;
  std::uint64_t _subscription = 0;
};

}  // namespace salto::devtools
