#pragma once
// The walk and the turn-around that both finish zones share (each zone keeps its own
// timing around them).

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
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
/// One frame of the turn-around that ends a finish: while `t` (seconds of frame time so
/// far) is short of `duration`, turns her by t / duration of the way to face back down
/// the track, adds the frame's time to `t` and returns true; false once it is done. The
/// zone's routine waits a frame after each true and then raises the win.
bool TurnFrame(const Handle<PlayerHandler>& player, float& t, float duration);
/// Raises the win event if anyone listens.
void RaiseWin();
/// Switches on the game manager's win effects; without a manager or effects it logs an
/// error naming `zone`.
void ActivateWinEffects(const Component& zone);

}  // namespace salto::game
