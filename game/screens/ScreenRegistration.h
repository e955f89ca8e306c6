#pragma once

namespace salto::game {

/// Makes the game's screen components nameable in files and their button handlers
/// bindable from them.
void RegisterScreenComponents();

}  // namespace salto::game
