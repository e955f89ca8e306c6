#pragma once
// The draggable debug overlay widget: a tap opens the debug console, a drag moves the
// widget, and the place it was dragged to is remembered across runs.

#include <cstdint>
#include <string_view>

#include "devtools/IPanelWidget.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace salto::devtools {

/// Put it on the object that catches the pointer (the widget's root, or a canvas root
/// above `_panel`) and point `_panel` at the rectangle that moves; no button may sit
/// below it, since it takes their presses.
///
/// - On activation `_panel` moves to the first place among its siblings (drawn beneath
///   them) and takes its stored anchored position: ("DebugWidgetPositionX",
///   "DebugWidgetPositionY", the latter 0 when absent) when the store has the X key,
///   otherwise (`_defaultPosition` x, y).
/// - A press clears the drag flag; each drag move puts `_panel`'s pivot under the
///   pointer (keeping its z) and sets the flag.
/// - A release without a drag (a tap) opens the debug console on tab `_tab` with the
///   entry check (debug builds only: release builds have no console).
/// - When a drag ends, the anchored position is written under the two keys as float
///   entries of the preference store, without flushing it (the store saves on exit).
class PanelWidget final : public Component,
                          public IPanelWidget,
                          public ui::IPointerDownHandler,
                          public ui::IPointerUpHandler,
                          public ui::IDragHandler,
                          public ui::IEndDragHandler {
  SALTO_COMPONENT(PanelWidget)

 public:
  /// The preference keys of the remembered anchored position (float entries).
  static constexpr std::string_view kPositionXKey = "DebugWidgetPositionX";
  static constexpr std::string_view kPositionYKey = "DebugWidgetPositionY";

  static void Reflect(FieldBuilder<Component>& f);

  devtools::WidgetType WidgetType() const override { return _widgetType; }
  /// The rectangle that moves, or nullptr.
  ui::RectTransform* Panel() const { return _panel.Get(); }
  /// True between a drag move and the next press.
  bool IsDrag() const { return _isDrag; }

  void OnActivate() override;
  void OnPointerDown(const ui::PointerEventData& data) override;
  void OnDrag(const ui::PointerEventData& data) override;
  void OnPointerUp(const ui::PointerEventData& data) override;
  void OnEndDrag(const ui::PointerEventData& data) override;

 private:
  void SavePosition() const;
  void LoadPosition() const;

  devtools::WidgetType _widgetType = devtools::WidgetType::Base;
  Handle<ui::RectTransform> _panel;
  Vec3 _defaultPosition{0.0f};  ///< x and y: the anchored position without a stored one
  std::int32_t _tab = 7;        ///< the console's game-events tab
  bool _isDrag = false;
};

}  // namespace salto::devtools
