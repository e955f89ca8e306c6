#pragma once

namespace salto::game {

/// Makes the level flow's component types nameable in scene files (GameEvents,
/// GameManager, CameraShake).
void RegisterGameLevelComponents();

}  // namespace salto::game
