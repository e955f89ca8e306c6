#pragma once

namespace salto::game {

/// Makes the level flow's component types nameable in scene files (GameEvents).
void RegisterGameLevelComponents();

}  // namespace salto::game
