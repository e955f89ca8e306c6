#pragma once
// What the navigator needs of a panel. Any component may be a panel; the navigator
// never names concrete panel classes.

#include <cstdint>

#include "engine/core/Assert.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace salto::modules::ui {

/// A screen the navigator can show. Implemented by components only (the navigator
/// reaches the panel's scene object through it). Show and Hide return routines that
/// the navigator starts on itself, so they stop with the navigator, not with the panel.
///
/// A class that derives from both Component and IPanel and calls GetComponent itself
/// writes `using Component::GetComponent;` to pick one of the two (they do the same).
class IPanel {
 public:
  virtual ~IPanel() = default;

  /// The panel's id (the game's ids are PanelId values).
  virtual std::int32_t Id() const = 0;
  /// A routine that brings the panel on screen. The navigator starts it and does not wait.
  virtual Routine Show() = 0;
  /// A routine that takes the panel off screen. The navigator waits for it before it
  /// destroys a destroyable panel.
  virtual Routine Hide() = 0;

  /// The component of kind T (a class or an interface) on the panel's own scene object,
  /// or nullptr.
  template <typename T>
  T* GetComponent() const {
    const auto* self = dynamic_cast<const Component*>(this);
    SALTO_ASSERT(self != nullptr, "an IPanel must be a component");
    return self->GetSceneObject().GetComponent<T>();
  }
};

}  // namespace salto::modules::ui
