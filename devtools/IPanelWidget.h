#pragma once
// What the widget toggles ask of a live overlay widget.

#include "devtools/WidgetType.h"

namespace salto::devtools {

/// A live overlay widget in a scene (implemented by PanelWidget).
class IPanelWidget {
 public:
  virtual ~IPanelWidget() = default;
  /// The variant this widget is.
  virtual devtools::WidgetType WidgetType() const = 0;
};

}  // namespace salto::devtools
