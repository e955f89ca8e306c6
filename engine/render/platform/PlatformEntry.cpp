// The platform's one way in: its tables by name. Built twice from this file: into the
// module next to the native game (exporting the lookup and its interface version), and
// linked into the browser build, the tests and the benchmarks (registering the lookup
// before main).

#include <cstring>

#include "engine/core/PlatformModule.h"
#include "engine/render/platform/SdlAudio.h"
#include "engine/render/platform/SdlWindow.h"

namespace salto::platform {
namespace {

const WindowTable kWindow{&SdlWindow::Open};
const AudioTable kAudio{&OpenSdlAudio};

const void* FindTable(const char* entry) {
  if (std::strcmp(entry, "window") == 0) return &kWindow;
  if (std::strcmp(entry, "audio") == 0) return &kAudio;
  return nullptr;
}

#ifdef SALTO_PLATFORM_LINKED
[[maybe_unused]] const bool kLinked = LinkPlatform(&FindTable);
#endif

}  // namespace
}  // namespace salto::platform

#ifndef SALTO_PLATFORM_LINKED
extern "C" {
__attribute__((visibility("default"))) extern const int salto_platform_interface;
const int salto_platform_interface = salto::platform::kInterfaceVersion;
__attribute__((visibility("default"))) const void* salto_platform_entry(const char* entry) {
  return salto::platform::FindTable(entry);
}
}
#endif
