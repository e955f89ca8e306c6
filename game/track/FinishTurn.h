#pragma once
// The walk and the turn-around that both finish zones share (each zone keeps its own
// timing around them).

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

class PlayerHandler;

/// Moves the player at most 0.1 m toward `end` (a per-frame step, not scaled by time);
/// true once her z is within 1.5 m (strictly) of the end point's.
bool WalkToward(PlayerHandler& player, const SceneObject& end);
/// Turns the player's rotation by `fraction` of the way from where it is toward facing
/// back down the track (180° about the vertical axis).
void TurnTowardBack(PlayerHandler& player, float fraction);
/// One frame of a zone's walk to its end point: steps the player toward `end` and returns
/// true on the frame she arrives (her "Idle" trigger set). The walk ends there, or when
/// the player or the end point is gone, which is logged naming `zone`; either way
/// `walking` is cleared.
bool WalkFrame(const Component& zone, const Handle<PlayerHandler>& player, const SceneObject* end, bool& walking);
/// The turn-around that ends a finish: over `duration` seconds of frame time she turns to
/// face back down the track, then the win event is raised (if anyone listens).
Routine TurnAroundAndWin(Handle<PlayerHandler> player, float duration);
/// Switches on the game manager's win effects; without a manager or effects it logs an
/// error naming `zone`.
void ActivateWinEffects(const Component& zone);

}  // namespace salto::game
