/*
 * Appends one JSON line per session start to a local file, with a process-wide flag that makes
 * repeated starts do nothing until it is reset.
 */
#include "engine/analytics/Analytics.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace salto {
namespace {
bool g_initialized = false;
}  // namespace

std::filesystem::path Analytics::RecordFile() { return Application::DataFolder() / "analytics.jsonl"; }

void Analytics::Initialize() {
  if (g_initialized) return;
  // Set before the write, so a failed write still counts as initialized and is not tried again.
  g_initialized = true;
  // Whole seconds keep fractional digits out of the %S field below.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const std::string time = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
  const std::string line =
      fmt::format(R"({{"event": "session_start", "time": "{}", "version": "{}"}})", time, Application::Version());
  std::ofstream out(RecordFile(), std::ios::app);
  if (!out || !(out << line << '\n')) {
    LogError("analytics: cannot write {}", RecordFile().string());
    return;
  }
  LogInfo("analytics: session started ({}, version {})", time, Application::Version());
}

bool Analytics::IsInitialized() { return g_initialized; }

void Analytics::ResetForTests() { g_initialized = false; }

}  // namespace salto
