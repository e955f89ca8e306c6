/*
 * Registers the group's four fields under their data names and limits alpha set from code.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace salto::ui {

void CanvasGroup::Reflect(FieldBuilder<Component>& f) {
  f.Add("_alpha", &CanvasGroup::_alpha);
  f.Add("_interactable", &CanvasGroup::_interactable);
  f.Add("_blocksRaycasts", &CanvasGroup::_blocksRaycasts);
  f.Add("_ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
}

// std::clamp would hand NaN back, since its comparisons with both bounds are false.
void CanvasGroup::SetAlpha(float alpha) { _alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

}  // namespace salto::ui
