#pragma once

namespace salto::modules::saves {

/// The saves module's entry in start-up registration. The module has no component
/// types, so nothing is registered; in particular the registry of save keys is not
/// touched, since it must be created on its first use, after the data folder is known.
void RegisterSavesComponents();

}  // namespace salto::modules::saves
