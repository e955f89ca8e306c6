#pragma once
// A group setting for a UI subtree: its alpha multiplies the drawing of every graphic
// on its object and below (nested groups multiply), `_interactable` false makes the
// buttons and toggles below it not react, and `_blocksRaycasts` false lets the pointer
// pass through the graphics below it to whatever lies underneath. With
// `_ignoreParentGroups` the groups above it no longer count for its subtree.

#include "engine/scene/Component.h"

namespace salto::ui {

class CanvasGroup final : public Component {
  SALTO_COMPONENT(CanvasGroup)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  float Alpha() const { return _alpha; }
  /// Sets the alpha, clamped to 0…1 (NaN counts as 0).
  void SetAlpha(float alpha);
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  bool BlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
  bool IgnoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

 private:
  float _alpha = 1.0f;
  bool _interactable = true;
  bool _blocksRaycasts = true;
  bool _ignoreParentGroups = false;
};

}  // namespace salto::ui
