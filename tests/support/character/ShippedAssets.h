#pragma once
// Content that code generates (the girl's ragdoll prefab, the outfit icons) is shipped as
// files, and tests check that the files still match what the code makes. Setting the
// environment variable SALTO_WRITE_ASSETS=1 makes those tests write the files instead
// (into the source tree's assets folder), after a change to the generating code.

#include <filesystem>
#include <string>

#include "engine/scene/Fields.h"

namespace salto::test {

/// True when SALTO_WRITE_ASSETS is set: tests write the generated files.
bool WritingShippedAssets();
/// JSON text for data files: objects one member per line, arrays of numbers on one line.
std::string FormatJson(const Json& json);
/// Where the shipped assets are (the assets folder the build was configured with).
std::filesystem::path ShippedAssetsFolder();
/// Compares two JSON documents; numbers within `tolerance`. Returns the first difference
/// as "at /path: ..." or an empty text.
std::string JsonDifference(const Json& actual, const Json& expected, double tolerance = 1e-3,
                           const std::string& at = "");

}  // namespace salto::test
