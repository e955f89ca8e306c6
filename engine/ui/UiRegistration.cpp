/*
 * Enters the UI component types into ComponentRegistry, then ties two of their methods to the text
 * names under which ComponentMethods keeps them. A component type missing from this list gets no
 * registration from here, so a new one needs its own line.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentMethods.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace salto::ui {

void RegisterUiComponents() {
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<RectTransform>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<Text>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<Toggle>();
  ComponentRegistry::Register<CanvasGroup>();
  ComponentMethods::Register<Button>("Click", &Button::Click);
  ComponentMethods::Register<Toggle>("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace salto::ui
