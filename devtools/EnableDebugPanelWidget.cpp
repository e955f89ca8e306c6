/*
 * Keeps one handle to an overlay widget, filled either by adopting a widget already in the scenes
 * or by copying the prefab. Show() and Hide() both go through Widget(), so a copy awaiting
 * destruction counts as absent.
 */
#include "devtools/EnableDebugPanelWidget.h"

#include "devtools/PanelWidget.h"
#include "engine/scene/Engine.h"

namespace salto::devtools {

void EnableDebugPanelWidget::Reflect(FieldBuilder<Component>& f) {
  f.Add("_widgetType", &EnableDebugPanelWidget::_widgetType);
  f.Add("_panel", &EnableDebugPanelWidget::_panel);
}

SceneObject* EnableDebugPanelWidget::Widget() const {
  SceneObject* widget = _widget.Get();
  // An object waiting for its destruction at the end of the pass is gone already.
  return widget != nullptr && !widget->IsPendingDestroy() ? widget : nullptr;
}

void EnableDebugPanelWidget::OnActivate() {
  for (PanelWidget* widget : Engine::Get().FindComponents<PanelWidget>()) {
    if (!widget->IsActive()) continue;
    // The search ends at the first active widget even when its variant differs; the handle then
    // stays unchanged.
    if (widget->WidgetType() == _widgetType) _widget = &widget->GetSceneObject();
    return;
  }
}

void EnableDebugPanelWidget::Show() {
  if (!_panel || Widget() != nullptr) return;
  _widget = _panel->Instantiate(nullptr);
}

void EnableDebugPanelWidget::Hide() {
  if (SceneObject* widget = Widget()) SceneObject::Destroy(widget);
  _widget.Reset();
}

}  // namespace salto::devtools
