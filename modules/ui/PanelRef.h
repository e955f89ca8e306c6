#pragma once
// The navigator's reference to a panel: it outlives the panel and still answers its id.

#include <cstdint>

#include "engine/core/Object.h"
#include "modules/ui/IPanel.h"

namespace salto::modules::ui {

/// A non-owning reference to a panel. It keeps the panel's id, so a panel whose scene
/// object has been destroyed still answers Id (with the id it had when last read) while
/// nothing else is asked of it.
class PanelRef {
 public:
  PanelRef() = default;
  /// Refers to `panel` (a component implementing IPanel) and reads its id.
  explicit PanelRef(IPanel* panel);

  /// The panel, or nullptr once it has been destroyed (or for an empty reference).
  IPanel* Get() const { return _panel.Get(); }
  /// The panel's id: read from the panel while it exists, the last id read afterwards.
  std::int32_t Id() const;
  /// The navigator's test of a panel that is gone: false once the panel has been
  /// destroyed or its scene object has been marked for destruction (it cannot be shown
  /// again then, even though it exists until the end of the frame's update pass).
  bool IsAlive() const;
  /// The panel's scene object (reached through its transform), or nullptr when the panel is gone.
  SceneObject* Object() const;
  const Handle<IPanel>& GetHandle() const { return _panel; }

  friend bool operator==(const PanelRef& a, const PanelRef& b) { return a._panel == b._panel; }

 private:
  Handle<IPanel> _panel;
  mutable std::int32_t _id = 0;
};

}  // namespace salto::modules::ui
