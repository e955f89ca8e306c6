#pragma once
// The timed loop of the scene-loading benchmarks: load one scene file again and again
// through a fresh engine, timing the load alone (the unload between loads is not timed).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

namespace salto::bench {

/// Points the assets folder at `folder` (the caller holds a ScopedProcessState), loads
/// `scene` (a path relative to it) once per benchmark iteration and returns the mean
/// nanoseconds of one load; nothing when a load failed (the benchmark is then skipped
/// with the loader's error).
std::optional<double> MeanSceneLoadNanoseconds(benchmark::State& state, const std::filesystem::path& folder,
                                               const std::string& scene);

}  // namespace salto::bench
