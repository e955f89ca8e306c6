#pragma once
// Running other programs from a test: the game binary, or a test under a virtual display.

#include <filesystem>
#include <string>

namespace salto::test {

/// True when xvfb-run is installed (tests that need a window skip without it).
bool HaveXvfb();

/// Runs a shell command with its output (stdout and stderr) sent to `outputFile`;
/// returns its exit status and leaves the output in `output`.
int RunCommand(const std::string& command, const std::filesystem::path& outputFile, std::string& output);

}  // namespace salto::test
