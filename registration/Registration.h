#pragma once
// Registration of every component type of every library: the engine's areas, the
// modules, the game, the developer tools and the examples. The binary, the tools, the
// benchmarks and the fuzz targets link this one library, so none of them reaches into
// another's folder for it.

namespace salto::registration {

/// Makes every component type of every library nameable in scene files. Called once at
/// start-up (registering again is harmless).
void RegisterAllComponents();

}  // namespace salto::registration
