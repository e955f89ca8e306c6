/*
 * Registers the follow camera's component type with the component registry.
 */
#include "engine/camera/CameraComponents.h"

#include "engine/camera/FollowCamera.h"
#include "engine/io/ComponentRegistry.h"

namespace salto {

void RegisterCameraComponents() { ComponentRegistry::Register<FollowCamera>(); }

}  // namespace salto
