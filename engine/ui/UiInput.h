#pragma once
// What game code may ask the UI about the pointer, on the current engine. The game's
// own input (hold to tuck) reads engine/input directly and is never blocked by the
// HUD: only buttons, toggles and draggable widgets take the pointer, and only for the
// UI's own events. Game code that wants to ignore touches meant for the UI asks here.

#include "engine/math/Math.h"

namespace salto {
class SceneObject;
}

namespace salto::ui {

class UiInput {
 public:
  /// True when the topmost UI element under the pointer leads to a handler that would
  /// react to it (an interactable button or toggle, a draggable widget, any pointer
  /// handler). False without a UI.
  static bool PointerOverInteractable();
  /// True when some UI graphic that catches the pointer lies under it.
  static bool PointerOverUi();
  /// True while the pointer is down over `object` or one of its children (the object
  /// the last dispatch found under it).
  static bool IsPointerOver(const SceneObject& object);
  /// Window pixels the pointer must move from where it went down before a drag starts.
  static float DragThreshold();
  static void SetDragThreshold(float pixels);
};

}  // namespace salto::ui
