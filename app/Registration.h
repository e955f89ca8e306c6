#pragma once

namespace salto::app {

/// Makes every component type of every library nameable in scene files. Called once at
/// start-up by the binary and the tools.
void RegisterAllComponents();

}  // namespace salto::app
