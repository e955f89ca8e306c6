/*
 * Switches toggles to match the overlay widgets already present, then lets the toggles create and
 * destroy widgets. OnStart does both in that order: selecting first, subscribing second.
 * ToggleValueChanged turns a toggle's state into a call on the IToggleWidget beside it, and
 * OnDestroy undoes the subscriptions by their kept ids.
 */
#include "devtools/SelectWidgetByToggleGroup.h"

#include "devtools/IPanelWidget.h"
#include "devtools/IToggleWidget.h"
#include "engine/scene/Engine.h"

namespace salto::devtools {

void SelectWidgetByToggleGroup::Reflect(FieldBuilder<Component>& f) {
  f.Add("_toggles", &SelectWidgetByToggleGroup::_toggles);
}

void SelectWidgetByToggleGroup::OnStart() {
  for (IPanelWidget* widget : Engine::Get().FindComponents<IPanelWidget>()) {
    // The interface offers no active state, so the cast reaches the component behind it; inactive
    // widgets select nothing.
    const auto* component = dynamic_cast<const Component*>(widget);
    if (component == nullptr || !component->IsActive()) continue;
    for (const Handle<ui::Toggle>& handle : _toggles) {
      ui::Toggle* toggle = handle.Get();
      if (toggle == nullptr) continue;
      const IToggleWidget* target = toggle->GetComponent<IToggleWidget>();
      if (target != nullptr && target->WidgetType() == widget->WidgetType()) toggle->SetIsOn(true);
    }
  }
  for (const Handle<ui::Toggle>& handle : _toggles) {
    ui::Toggle* toggle = handle.Get();
    if (toggle == nullptr) continue;
    // The callback captures a handle, not a pointer, so a toggle destroyed in the meantime is
    // detected.
    const Handle<ui::Toggle> target = handle;
    const Event<bool>::SubscriptionId id = toggle->OnValueChanged().Subscribe([this, target](bool) {
      if (ui::Toggle* changed = target.Get()) ToggleValueChanged(*changed);
    });
    _listeners.push_back({handle, id});
  }
}

void SelectWidgetByToggleGroup::ToggleValueChanged(ui::Toggle& toggle) {
  IToggleWidget* target = toggle.GetComponent<IToggleWidget>();
  if (target == nullptr) return;
  // The state is read from the toggle itself; the callback drops the event's bool.
  if (toggle.IsOn()) {
    target->Show();
  } else {
    target->Hide();
  }
}

void SelectWidgetByToggleGroup::OnDestroy() {
  for (const Listener& listener : _listeners) {
    if (ui::Toggle* toggle = listener.toggle.Get()) toggle->OnValueChanged().Unsubscribe(listener.id);
  }
  _listeners.clear();
}

}  // namespace salto::devtools
