/*
 * Tallies log messages by severity and shows the totals on two labels. The subscription made on
 * activation feeds HandleLog until deactivation ends it.
 */
#include "devtools/LogNotification.h"

namespace salto::devtools {

void LogNotification::Reflect(FieldBuilder<Component>& f) {
  f.Add("_warning", &LogNotification::_warning);
  f.Add("_error", &LogNotification::_error);
}

void LogNotification::OnActivate() {
  _warningCounter = 0;
  _errorCounter = 0;
  // The callback captures this, so the subscription must not outlive the component; OnDeactivate
  // ends it by the stored id.
  _subscription = Log::Subscribe([this](const LogMessage& message) { HandleLog(message.text, message.stackTrace, message.level); });
}

void LogNotification::OnDeactivate() {
  Log::Unsubscribe(_subscription);
  _subscription = 0;
}

void LogNotification::HandleLog(const std::string&, const std::string&, LogLevel type) {
  switch (type) {
    case LogLevel::Error:
    case LogLevel::Assert:
    case LogLevel::Exception:
      ++_errorCounter;
      break;
    case LogLevel::Warning:
      ++_warningCounter;
      break;
    case LogLevel::Log:
      break;
  }
  // A label that is unset or gone is skipped; counting goes on.
  if (ui::Text* warning = _warning.Get()) warning->SetText(std::to_string(_warningCounter));
  if (ui::Text* error = _error.Get()) error->SetText(std::to_string(_errorCounter));
}

}  // namespace salto::devtools
