#pragma once

namespace salto::modules::mediation {

/// Makes the mediation types known to scene files. Advertising is abstract: a scene that
/// names it gets a clear "abstract" error; concrete adapters register themselves.
void RegisterMediationComponents();

}  // namespace salto::modules::mediation
