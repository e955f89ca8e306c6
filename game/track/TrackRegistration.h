#pragma once

namespace salto::game {

/// Makes the track's component types nameable in scene files: JumpObstacle,
/// HorizontalBarObstacle, TorusObstacle, PipeObstacle, MoveAlongPath, SlideObstacle,
/// FinishLineLogic, FinishWaterLogic and WinFX. Safe to call more than once.
void RegisterGameTrackComponents();

}  // namespace salto::game
