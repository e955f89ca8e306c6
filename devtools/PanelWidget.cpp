/*
 * Tells a tap from a drag on the overlay widget and keeps its place in the preference store. A
 * press clears the drag flag, a move sets it, and the release reads it to choose whether to open
 * the console. The end of a drag saves the anchored position that the next activation loads.
 */
#include "devtools/PanelWidget.h"

#include "engine/console/Console.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneObject.h"

namespace salto::devtools {

void PanelWidget::Reflect(FieldBuilder<Component>& f) {
  f.Add("_widgetType", &PanelWidget::_widgetType);
  f.Add("_panel", &PanelWidget::_panel);
  f.Add("_defaultPosition", &PanelWidget::_defaultPosition);
  f.Add("_tab", &PanelWidget::_tab);
}

void PanelWidget::OnActivate() {
  // A missing panel does not disable the component: in debug builds taps still open the console,
  // while drags move and save nothing.
  if (!IsAlive(_panel)) {
    LogError("PanelWidget on {}: _panel is not set; the widget cannot move", GetSceneObject().Path());
    return;
  }
  _panel->GetSceneObject().SetAsFirstSibling();
  LoadPosition();
}

void PanelWidget::OnPointerDown(const ui::PointerEventData&) { _isDrag = false; }

void PanelWidget::OnDrag(const ui::PointerEventData& data) {
  if (ui::RectTransform* panel = _panel.Get()) {
    Transform& transform = panel->GetTransform();
    // Dragging sets the transform's position, while saving and loading use the anchored position
    // of the same rectangle.
    transform.SetPosition(Vec3(data.position.x, data.position.y, transform.Position().z));
  }
  _isDrag = true;
}

void PanelWidget::OnPointerUp(const ui::PointerEventData&) {
  // The flag is not cleared here, so it stays set until the next press.
  if (_isDrag) return;
#ifndef NDEBUG
  console::Console::Open(_tab, true);
#endif
}

void PanelWidget::OnEndDrag(const ui::PointerEventData&) { SavePosition(); }

void PanelWidget::SavePosition() const {
  const ui::RectTransform* panel = _panel.Get();
  if (panel == nullptr) return;
  const Vec2 anchored = panel->AnchoredPosition();
  PreferenceStore& store = PreferenceStore::Default();
  store.SetFloat(kPositionXKey, anchored.x);
  store.SetFloat(kPositionYKey, anchored.y);
}

void PanelWidget::LoadPosition() const {
  ui::RectTransform* panel = _panel.Get();
  if (panel == nullptr) return;
  const PreferenceStore& store = PreferenceStore::Default();
  if (store.HasKey(kPositionXKey)) {
    panel->SetAnchoredPosition(Vec2(store.GetFloat(kPositionXKey), store.GetFloat(kPositionYKey, 0.0f)));
  } else {
    panel->SetAnchoredPosition(Vec2(_defaultPosition.x, _defaultPosition.y));
  }
}

}  // namespace salto::devtools
