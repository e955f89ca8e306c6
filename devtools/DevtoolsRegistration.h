#pragma once

namespace salto::devtools {

/// Makes the developer tools' component types nameable in scene files, registers their
/// button handlers (CleanMemoryButton "CleanMemory", ForceCrashButton "OnClick",
/// DebugPanelButton "ShowDebugPanel", DebugRestarLevel "OnClick" and "OnClickWin") and,
/// in debug builds, the game's console options (GameplayOptions).
void RegisterDevtoolsComponents();

}  // namespace salto::devtools
