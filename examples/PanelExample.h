#pragma once
// The plainest panel: shown by activating its object, hidden by deactivating it.

#include "engine/scene/Component.h"
#include "examples/EnumExample.h"
#include "modules/ui/IPanel.h"

namespace salto::UIExample {

/// A panel with an id from EnumExample. Show and Hide do their work at once, in the
/// first part of their routine, and end without waiting.
class PanelExample final : public Component, public modules::ui::IPanel {
  SALTO_COMPONENT(PanelExample)

 public:
  using Component::GetComponent;

  static void Reflect(FieldBuilder<Component>& f);

  std::int32_t Id() const override { return static_cast<std::int32_t>(_id); }
  /// Activates the panel's own object.
  Routine Show() override;
  /// Deactivates the panel's own object.
  Routine Hide() override;

 private:
  EnumExample _id = EnumExample::A;
};

}  // namespace salto::UIExample
