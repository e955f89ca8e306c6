/*
 * Enters the three example components into ComponentRegistry and binds the text "OpenPanel" to its
 * method. The call names no component type, as the member pointer already carries it.
 */
#include "examples/ExampleRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/ui/ComponentMethods.h"
#include "examples/DestroyablePanelExample.h"
#include "examples/OpenPanelButton.h"
#include "examples/PanelExample.h"

namespace salto::UIExample {

void RegisterExampleComponents() {
  ComponentRegistry::Register<PanelExample>();
  ComponentRegistry::Register<DestroyablePanelExample>();
  ComponentRegistry::Register<OpenPanelButton>();
  ui::ComponentMethods::Register("OpenPanel", &OpenPanelButton::OpenPanel);
}

}  // namespace salto::UIExample
