#pragma once
// A button that opens a panel by id through the shared navigator.

#include "engine/scene/Component.h"
#include "examples/EnumExample.h"

namespace salto::UIExample {

/// A Button on the same object binds its click to OpenPanel in the scene file
/// (`{"target": ".:OpenPanelButton", "method": "OpenPanel"}`).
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
