#pragma once

namespace salto::ui {

/// Makes the UI components nameable in scene files (Canvas, RectTransform, Image,
/// Text, Button, Toggle, CanvasGroup), the Font asset loadable, and registers the
/// UI's own callable methods (Toggle "SetIsOn", Button "Click").
void RegisterUiComponents();

}  // namespace salto::ui
