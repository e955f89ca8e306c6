#include "engine/core/PlatformModule.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <filesystem>
#include <mutex>

namespace salto::platform {
namespace {

Lookup& Linked() {
  static Lookup lookup = nullptr;
  return lookup;
}

/// What the module exports: the interface version it was built with and its lookup.
constexpr const char* kVersionSymbol = "salto_platform_interface";
constexpr const char* kLookupSymbol = "salto_platform_entry";

struct Loaded {
  Lookup lookup = nullptr;
  Error error;
};

Loaded LoadModule() {
#ifdef __EMSCRIPTEN__
  return {nullptr, Error{kModuleFileName, "", "the browser build links its platform in; none is linked"}};
#else
  Result<std::string> path = ModulePath();
  if (!path) return {nullptr, path.GetError()};
  const std::string& file = path.Value();
  // Only this build's module, by its full path: never one found through the working
  // folder or the loader's search path.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return {nullptr, Error{file, "", std::string("the window and sound module cannot be loaded: ") +
                                         (why != nullptr ? why : "no reason given")}};
  }
  const auto* version = static_cast<const int*>(dlsym(handle, kVersionSymbol));
  auto lookup = reinterpret_cast<Lookup>(dlsym(handle, kLookupSymbol));
  if (version == nullptr || lookup == nullptr) {
    dlclose(handle);
    return {nullptr, Error{file, "", "is not the game's window and sound module (it has no " +
                                         std::string(version == nullptr ? kVersionSymbol : kLookupSymbol) + ")"}};
  }
  if (*version != kInterfaceVersion) {
    const int found = *version;
    dlclose(handle);
    return {nullptr, Error{file, "", "is the window and sound module of another build (interface " +
                                         std::to_string(found) + ", this game needs " +
                                         std::to_string(kInterfaceVersion) + ")"}};
  }
  // The module stays loaded for the rest of the process: its code is behind every window.
  return {lookup, {}};
#endif
}

/// The linked-in platform, or the module loaded once (its error kept for every later ask).
const Loaded& Platform() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Linked() != nullptr ? Loaded{Linked(), {}} : LoadModule(); });
  return loaded;
}

}  // namespace

bool LinkPlatform(Lookup lookup) {
  Linked() = lookup;
  return true;
}

Result<std::string> ModulePath() {
#ifdef __EMSCRIPTEN__
  return std::string(kModuleFileName);
#else
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return Error{kModuleFileName, "", "the game's own folder is not known (/proc/self/exe: " + ec.message() + ")"};
  }
  return (exe.parent_path() / kModuleFileName).string();
#endif
}

Status Load() {
  const Loaded& loaded = Platform();
  if (loaded.lookup == nullptr) return loaded.error;
  return {};
}

Result<const void*> Entry(const char* entry) {
  const Loaded& loaded = Platform();
  if (loaded.lookup == nullptr) return loaded.error;
  const void* table = loaded.lookup(entry);
  if (table == nullptr) {
    Result<std::string> path = ModulePath();
    return Error{Linked() != nullptr ? std::string("the linked platform") : path ? path.Value() : kModuleFileName, "",
                 std::string("has no \"") + entry + "\" part"};
  }
  return table;
}

}  // namespace salto::platform
