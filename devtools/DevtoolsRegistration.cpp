/*
 * Announces the developer components to the engine in three steps: the component types, the
 * methods that buttons can call by name, and the gameplay options. It holds no state of its own
 * and does nothing until RegisterDevtoolsComponents is called.
 */
#include "devtools/DevtoolsRegistration.h"

#include "devtools/CleanMemoryButton.h"
#include "devtools/DebugBuildOnly.h"
#include "devtools/DebugPanelButton.h"
#include "devtools/DebugRestarLevel.h"
#include "devtools/EnableDebugPanelWidget.h"
#include "devtools/FPSCounter.h"
#include "devtools/ForceCrashButton.h"
#include "devtools/GameplayOptions.h"
#include "devtools/LogNotification.h"
#include "devtools/PanelWidget.h"
#include "devtools/ProjectVersion.h"
#include "devtools/PurchasesInfoController.h"
#include "devtools/SelectWidgetByToggleGroup.h"
#include "devtools/TimerLevelDebug.h"
#include "devtools/UsedMemory.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/ui/ComponentMethods.h"

namespace salto::devtools {

void RegisterDevtoolsComponents() {
  ComponentRegistry::Register<PanelWidget>();
  ComponentRegistry::Register<EnableDebugPanelWidget>();
  ComponentRegistry::Register<SelectWidgetByToggleGroup>();
  ComponentRegistry::Register<FPSCounter>();
  ComponentRegistry::Register<UsedMemory>();
  ComponentRegistry::Register<LogNotification>();
  ComponentRegistry::Register<ProjectVersion>();
  ComponentRegistry::Register<CleanMemoryButton>();
  ComponentRegistry::Register<ForceCrashButton>();
  ComponentRegistry::Register<DebugPanelButton>();
  ComponentRegistry::Register<PurchasesInfoController>();
  ComponentRegistry::Register<TimerLevelDebug>();
  ComponentRegistry::Register<DebugRestarLevel>();
  ComponentRegistry::Register<DebugBuildOnly>();

  // The strings are the names by which data binds a button to a method, so they must stay the same
  // even if the C++ method is renamed.
  ui::ComponentMethods::Register("CleanMemory", &CleanMemoryButton::CleanMemory);
  // OnClick is registered for two classes. The member pointer carries the class, so the name alone
  // does not identify a handler.
  ui::ComponentMethods::Register("OnClick", &ForceCrashButton::OnClick);
  ui::ComponentMethods::Register("ShowDebugPanel", &DebugPanelButton::ShowDebugPanel);
  ui::ComponentMethods::Register("OnClick", &DebugRestarLevel::OnClick);
  ui::ComponentMethods::Register("OnClickWin", &DebugRestarLevel::OnClickWin);

  GameplayOptions::Register();
}

}  // namespace salto::devtools
