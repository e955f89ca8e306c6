#pragma once
// The walk and the turn-around that both finish zones share (each zone keeps its own
// timing around them).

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
/// Switches on the game manager's win effects; without a manager or effects it logs an
/// error naming `zone`.
void ActivateWinEffects(const Component& zone);

}  // namespace salto::game
