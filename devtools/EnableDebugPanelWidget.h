#pragma once
// A widget toggle's target: creates and destroys the overlay widget of one variant.

#include <memory>

#include "devtools/IToggleWidget.h"
#include "engine/io/Prefab.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace salto::devtools {

/// Sits on a toggle of the developer screen (SelectWidgetByToggleGroup drives it).
///
/// - On activation it adopts a widget that is already there: the first active
///   PanelWidget of the loaded scenes becomes `_widget` when its variant is this one's.
/// - Show(): unless `_widget` is live, copies the `_panel` prefab (a root of the active
///   scene; the overlay prefabs carry their own canvas) and keeps the copy as `_widget`.
/// - Hide(): destroys a live `_widget` (at the end of the frame's update pass). A
///   destroyed widget counts as none, so a later Show() creates a fresh copy.
class EnableDebugPanelWidget final : public Component, public IToggleWidget {
  SALTO_COMPONENT(EnableDebugPanelWidget)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void Show() override;
  void Hide() override;
  devtools::WidgetType WidgetType() const override { return _widgetType; }
  /// The live widget, or nullptr.
  SceneObject* Widget() const;

  void OnActivate() override;

 private:
  devtools::WidgetType _widgetType = devtools::WidgetType::Base;
  std::shared_ptr<Prefab> _panel;  ///< the overlay widget to copy
  Handle<SceneObject> _widget;
};

}  // namespace salto::devtools
