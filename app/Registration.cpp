/*
 * Hands the program's component registration straight on to the engine's own registration call.
 */
#include "app/Registration.h"

#include "engine/io/ComponentRegistry.h"

namespace salto::app {

void RegisterAllComponents() { RegisterEngineComponents(); }

}  // namespace salto::app
