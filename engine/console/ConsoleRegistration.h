#pragma once

namespace salto::console {

/// Starts capturing the log for the console and makes every engine that gets a UI
/// system get the console too (Console::Install). The console has no components.
/// Does nothing in release builds.
void RegisterConsoleComponents();

}  // namespace salto::console
