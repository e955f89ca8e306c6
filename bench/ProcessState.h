#pragma once
// The process-wide state a benchmark may change (the assets and data folders, the log's
// echo, the quit request) and the guard that puts it back. Benchmarks run one after the
// other in one process: one that points the assets folder at a scratch scene must not
// leave the next one reading scratch files. The figure reporter compares the state after
// every benchmark with the state before it, so a benchmark that forgets fails loudly.

#include <filesystem>
#include <string>

namespace salto::bench {

struct ProcessState {
  std::filesystem::path assetsFolder;
  std::filesystem::path dataFolder;
  bool logEcho = true;
  bool quitRequested = false;

  static ProcessState Take();
  /// Sets every value back and drops what was loaded or opened under the changed
  /// folders (the asset cache, the process-wide preference store).
  void Restore() const;
  /// What differs from `now`, as text; empty when nothing does.
  std::string Difference(const ProcessState& now) const;
};

/// Takes the state when made and restores it when it goes: one at the top of every
/// benchmark that changes any of it.
class ScopedProcessState {
 public:
  ScopedProcessState() : _saved(ProcessState::Take()) {}
  ~ScopedProcessState() { _saved.Restore(); }
  ScopedProcessState(const ScopedProcessState&) = delete;
  ScopedProcessState& operator=(const ScopedProcessState&) = delete;

 private:
  ProcessState _saved;
};

}  // namespace salto::bench
