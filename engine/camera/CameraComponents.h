#pragma once

namespace salto {

/// Makes the camera rig's components nameable in scene files: FollowCamera.
void RegisterCameraComponents();

}  // namespace salto
