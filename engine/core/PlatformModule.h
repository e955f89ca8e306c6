#pragma once
// Where the window and sound platform comes from. Its code (the SDL window, the OpenGL
// device, the input events, the sound device: engine/render/platform/) is the only part
// of the engine that needs the window system's, the GPU driver's and the sound server's
// libraries, about fifty of them. The native game keeps it in a module next to its
// executable, loaded the first time a window or a sound device is opened, so a headless
// run or `--help` never loads those libraries. The browser build, the tests and the
// benchmarks link the same code in; it then registers itself at start (LinkPlatform).

#include <string>

#include "engine/core/Result.h"

namespace salto::platform {

/// The module's file name; it is looked for in the executable's own folder only.
inline constexpr const char* kModuleFileName = "salto-platform.so";
/// Raised whenever the module's tables change shape; a module of another build is refused.
inline constexpr int kInterfaceVersion = 1;

/// The one function a platform answers: its table for `entry` ("window", "audio"), or null.
using Lookup = const void* (*)(const char* entry);

/// The table of `entry`: from the linked-in platform when there is one, otherwise from
/// the module (loaded once, on the first call). The error names the module's file and
/// says why it cannot be used (the loader's own message).
Result<const void*> Entry(const char* entry);

/// Loads the platform without asking for a table: a windowed run checks this first, so
/// that a missing module is a clear error rather than a quiet headless run.
Status Load();

/// Called by the linked-in copy of the platform (before main); the module is then never loaded.
bool LinkPlatform(Lookup lookup);

/// The file Entry() loads the module from: the executable's folder and kModuleFileName.
Result<std::string> ModulePath();

}  // namespace salto::platform
