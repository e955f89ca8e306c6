/*
 * Hands Advertising to the component registry as a template argument; no instance is passed in.
 */
#include "modules/mediation/MediationRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "modules/mediation/Advertising.h"

namespace salto::modules::mediation {

void RegisterMediationComponents() { ComponentRegistry::Register<Advertising>(); }

}  // namespace salto::modules::mediation
