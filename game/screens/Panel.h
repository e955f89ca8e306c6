#pragma once
// The panel component every game screen carries: its screen id, and show/hide routines
// that switch its own scene object on and off at once.

#include "game/level/PanelId.h"
#include "modules/ui/IPanel.h"

namespace salto::game {

class Panel final : public Component, public modules::ui::IPanel {
  SALTO_COMPONENT(Panel)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  std::int32_t Id() const override { return static_cast<std::int32_t>(_id); }
  void SetId(std::int32_t id) { _id = static_cast<PanelId>(id); }
  /// Activates the panel's own object in its first part and ends there.
  Routine Show() override;
  /// Deactivates the panel's own object in its first part and ends there.
  Routine Hide() override;

 private:
  PanelId _id = PanelId::StartPanel;
};

}  // namespace salto::game
