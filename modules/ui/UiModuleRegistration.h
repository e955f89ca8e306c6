#pragma once

namespace salto::modules::ui {

/// Makes the navigator's component types nameable in scene files (UI).
void RegisterUiModuleComponents();

}  // namespace salto::modules::ui
