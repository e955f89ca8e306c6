#pragma once

namespace salto::game {

/// Makes the player's component types nameable in scene files: PlayerHandler, JumpPhysics,
/// Jump and SwitchSkins. Safe to call more than once.
void RegisterGamePlayerComponents();

}  // namespace salto::game
