#pragma once
// A button that opens a panel by id through the shared navigator.

#include "engine/scene/Component.h"
#include "examples/EnumExample.h"

namespace salto::UIExample {

/// The click binding arrives with the UI canvas's buttons; until then whatever presses
/// the button calls OpenPanel.
class OpenPanelButton final : public Component {
  SALTO_COMPONENT(OpenPanelButton)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Opens `_id` on UI::Instance, without data. Without a live navigator it logs an
  /// error and does nothing.
  void OpenPanel();

 private:
  EnumExample _id = EnumExample::A;
};

}  // namespace salto::UIExample
