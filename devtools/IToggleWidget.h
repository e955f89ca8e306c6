#pragma once
// What a widget toggle of the developer screen drives: the overlay widget of one variant.

#include "devtools/WidgetType.h"

namespace salto::devtools {

/// Shows and hides the overlay widget of one variant (implemented by
/// EnableDebugPanelWidget, which sits on the toggle's object).
class IToggleWidget {
 public:
  virtual ~IToggleWidget() = default;
  /// Creates the widget unless a live one exists.
  virtual void Show() = 0;
  /// Destroys the live widget, if any.
  virtual void Hide() = 0;
  /// The variant this toggle drives.
  virtual devtools::WidgetType WidgetType() const = 0;
};

}  // namespace salto::devtools
