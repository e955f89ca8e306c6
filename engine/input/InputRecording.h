#pragma once
// Recording the input of every frame to a file, and playing a file back. The same
// start (scene, data folder, build) with the same recorded input gives the same run, to
// the last bit, because the engine itself is deterministic.
//
// File format (text, one sample per changed frame):
//   salto-input 1
//   frame-step <seconds>
//   <frame> <held 0|1> <pressed 0|1> <released 0|1> <x> <y> <keys held, hex> <keys pressed, hex>
//   end <frames>                      (written when the recording is closed)
// Frames count from 1 (the first sampled frame). A frame without a line repeats the
// previous frame's held state and position, with no press, release or key press. A line
// is written at least every kMaxFrameGap frames even when nothing changed, so a reader
// can tell a recording's frame count from what it holds: a gap wider than that (an
// `end` far beyond the last input) is an error, and so is a file without its `end` line
// (a cut recording). Lines may end in CRLF.
// Floats are written with 9 significant digits, which read back bit for bit.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/input/Input.h"

namespace salto {

/// Most frames between two lines of a recording (and between the last line and `end`).
inline constexpr std::int64_t kMaxFrameGap = 3600;

/// Passes another source's samples through and writes each frame's to a file.
class InputRecorder final : public InputSource {
 public:
  /// Opens `file` for writing; `inner` (not owned, may be null for "no input") gives the samples.
  static Result<std::unique_ptr<InputRecorder>> Open(const std::filesystem::path& file, InputSource* inner,
                                                     float frameStep);
  InputSample Sample() override;
  /// Writes what is buffered; also done by the destructor. Fails once any write failed.
  Status Flush();
  /// Writes the closing line with the number of frames recorded; the destructor does it
  /// too. An error when any line could not be written (a full disk): the file is not a
  /// whole recording.
  Status Close();
  ~InputRecorder() override;

 private:
  InputRecorder(std::ofstream out, InputSource* inner, std::filesystem::path file);

  std::ofstream _out;
  std::filesystem::path _file;
  std::int64_t _lastWritten = 0;
  InputSource* _inner;
  std::int64_t _frame = 0;
  InputSample _previous;
  bool _hasPrevious = false;
  bool _closed = false;
};

/// Plays a recorded file back, one sample per frame.
class InputReplay final : public InputSource {
 public:
  /// Reads the whole file (a regular file only: a pipe or device could block for ever);
  /// a bad file gives an error naming the file and line.
  static Result<std::unique_ptr<InputReplay>> Open(const std::filesystem::path& file);
  InputSample Sample() override;
  /// The frame step the recording was made with (replays must use it).
  float FrameStep() const { return _frameStep; }
  /// The last frame that has a line in the file.
  std::int64_t LastFrame() const { return _lines.empty() ? 0 : _lines.back().frame; }
  /// Frames the recorded run lasted (its closing line).
  std::int64_t TotalFrames() const { return _totalFrames; }
  /// True once every recorded frame has been played.
  bool Finished() const { return _frame >= TotalFrames(); }

 private:
  struct Line {
    std::int64_t frame;
    InputSample sample;
  };
  std::vector<Line> _lines;
  std::size_t _next = 0;
  std::int64_t _frame = 0;
  std::int64_t _totalFrames = 0;
  InputSample _current;
  float _frameStep = 1.0f / 60.0f;
};

}  // namespace salto
