#pragma once
// A panel that is thrown away whenever it is hidden and copied afresh from its template
// on its next open.

#include "engine/scene/Component.h"
#include "examples/EnumExample.h"
#include "modules/ui/IDestroyable.h"
#include "modules/ui/IPanel.h"

namespace salto::UIExample {

/// Shows and hides like PanelExample. As an IDestroyable it has no clean-up of its own:
/// the navigator destroys its scene object once it is hidden.
class DestroyablePanelExample final : public Component, public modules::ui::IPanel, public modules::ui::IDestroyable {
  SALTO_COMPONENT(DestroyablePanelExample)

 public:
  using Component::GetComponent;

  static void Reflect(FieldBuilder<Component>& f);

  std::int32_t Id() const override { return static_cast<std::int32_t>(_id); }
  /// Activates the panel's own object.
  Routine Show() override;
  /// Deactivates the panel's own object.
  Routine Hide() override;
  /// Nothing to clean up: the navigator destroys the object right after.
  void Destroy() override {}

 private:
  EnumExample _id = EnumExample::A;
};

}  // namespace salto::UIExample
