/*
 * Starts log capture right away, before any engine has to exist, and leaves installing the console
 * to a UI-creation hook keyed by a static's address, the same on each call.
 */
#include "engine/console/ConsoleRegistration.h"

#include "engine/console/Console.h"
#include "engine/console/ConsoleLog.h"
#include "engine/ui/UiSystem.h"

namespace salto::console {

void RegisterConsoleComponents() {
  if constexpr (!Console::kAvailable) return;
  ConsoleLog::Start();
  static const int key = 0;
  ui::UiSystem::AddCreationHook(&key, [](Engine& engine) { Console::Install(engine); });
}

}  // namespace salto::console
