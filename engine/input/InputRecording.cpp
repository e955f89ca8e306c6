/*
 * Writes an input stream to a text file as it passes through, and feeds such a file back frame by
 * frame. The recorder skips frames that the reader can rebuild from the line before, so the rule
 * for skipping and the rule for filling gaps must stay matched. Replay parses and checks the whole
 * file on opening, then just steps through the parsed lines. Both sides count frames from 1, once
 * for each sample taken, so sampling must happen exactly once per frame.
 */
#include "engine/input/InputRecording.h"

#include <fmt/format.h>

#include <charconv>
#include <sstream>

#include "engine/core/Text.h"

namespace salto {
namespace {

// Key number i becomes bit i: A (0) and F1 (5) held give 1 + 32 = 33, written as 21 in hex.
// Reordering Key would change what existing recordings mean.
std::uint32_t PackKeys(const std::array<bool, static_cast<std::size_t>(Key::Count)>& keys) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) bits |= keys[i] ? (1u << i) : 0u;
  return bits;
}

void UnpackKeys(std::uint32_t bits, std::array<bool, static_cast<std::size_t>(Key::Count)>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = (bits & (1u << i)) != 0;
}

// Compares just what replay carries over between lines; edges are left to HasEdges.
bool SameHeldState(const InputSample& a, const InputSample& b) {
  return a.pointerHeld == b.pointerHeld && a.pointerPosition == b.pointerPosition && a.keysHeld == b.keysHeld;
}

// A frame with an edge needs its own line even if the held state is unchanged, as with a tap that
// starts and ends within one frame.
bool HasEdges(const InputSample& s) {
  return s.pointerPressed || s.pointerReleased || PackKeys(s.keysPressed) != 0;
}

}  // namespace

Result<std::unique_ptr<InputRecorder>> InputRecorder::Open(const std::filesystem::path& file, InputSource* inner,
                                                           float frameStep) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return Error{file.string(), "", "cannot open the file for writing"};
  out << "salto-input 1\n" << fmt::format("frame-step {:.9g}\n", frameStep);
  return std::unique_ptr<InputRecorder>(new InputRecorder(std::move(out), inner, file));
}

InputRecorder::InputRecorder(std::ofstream out, InputSource* inner, std::filesystem::path file)
    : _out(std::move(out)), _file(std::move(file)), _inner(inner) {}

// A destructor cannot return the Status, so a caller that needs to know about a failed write calls
// Close itself first.
InputRecorder::~InputRecorder() { static_cast<void>(Close()); }

Status InputRecorder::Close() {
  // A second call must not add another end line. The stream keeps its failed state, so an earlier
  // write error is reported again.
  if (_closed) return Flush();
  _closed = true;
  _out << "end " << _frame << '\n';
  Status flushed = Flush();
  _out.close();
  // Closing can fail after a good flush, so the stream is tested once more.
  if (flushed && _out.fail()) return Error{_file.string(), "", "the recording could not be written (is the disk full?)"};
  return flushed;
}

Status InputRecorder::Flush() {
  _out.flush();
  if (!_out) return Error{_file.string(), "", "the recording could not be written (is the disk full?)"};
  return {};
}

InputSample InputRecorder::Sample() {
  const InputSample sample = _inner != nullptr ? _inner->Sample() : InputSample{};
  ++_frame;
  // A line at frame 1 with no change after it is followed by one at frame 3601: a gap of exactly
  // 3600, the widest the reader accepts.
  if (!_hasPrevious || !SameHeldState(sample, _previous) || HasEdges(sample) || _frame - _lastWritten >= kMaxFrameGap) {
    _lastWritten = _frame;
    _out << fmt::format("{} {} {} {} {:.9g} {:.9g} {:x} {:x}\n", _frame, sample.pointerHeld ? 1 : 0,
                        sample.pointerPressed ? 1 : 0, sample.pointerReleased ? 1 : 0, sample.pointerPosition.x,
                        sample.pointerPosition.y, PackKeys(sample.keysHeld), PackKeys(sample.keysPressed));
  }
  _previous = sample;
  _hasPrevious = true;
  return sample;
}

Result<std::unique_ptr<InputReplay>> InputReplay::Open(const std::filesystem::path& file) {
  if (const std::optional<std::string> why = NotARegularFile(file)) return Error{file.string(), "", "the recording " + *why};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{file.string(), "", "cannot open the recording"};
  auto replay = std::unique_ptr<InputReplay>(new InputReplay());
  std::string line;
  int number = 0;
  // Captures number by reference, so each error names the line read last.
  auto fail = [&](const std::string& message) { return Error{file.string(), fmt::format("line {}", number), message}; };
  // A recording copied through another system may end its lines in CRLF.
  auto next = [&] {
    if (!std::getline(in, line)) return false;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  next();
  if (line != "salto-input 1") return fail("expected the header \"salto-input 1\"");
  next();
  {
    std::istringstream header(line);
    std::string word;
    header >> word >> replay->_frameStep;
    if (word != "frame-step" || !header || !(replay->_frameStep > 0.0f)) return fail("expected \"frame-step <seconds>\"");
  }
  std::int64_t lastFrame = 0;
  bool ended = false;
  while (next()) {
    if (line.empty()) continue;
    if (ended) return fail("text after the \"end\" line");
    if (line.rfind("end ", 0) == 0) {
      std::istringstream trailer(line.substr(4));
      trailer >> replay->_totalFrames;
      // The stream is tested before std::ws is skipped, because skipping at the end of the text
      // can itself set the fail state. "end 12 x" is refused because x remains.
      if (!trailer || !(trailer >> std::ws).eof() || replay->_totalFrames < lastFrame) {
        return fail("expected \"end <frames>\" after the last frame");
      }
      // With the last line at frame 10, an end of 3610 passes and 3611 is refused.
      if (replay->_totalFrames - lastFrame > kMaxFrameGap) {
        return fail(fmt::format("the recording ends at frame {}, {} frames after its last input at frame {}; a "
                                "recording holds a line at least every {} frames",
                                replay->_totalFrames, replay->_totalFrames - lastFrame, lastFrame, kMaxFrameGap));
      }
      ended = true;
      continue;
    }
    std::istringstream fields(line);
    Line entry{};
    int held = 0, pressed = 0, released = 0;
    std::string keysHeld, keysPressed;
    fields >> entry.frame >> held >> pressed >> released >> entry.sample.pointerPosition.x >>
        entry.sample.pointerPosition.y >> keysHeld >> keysPressed;
    if (!fields) return fail("expected \"<frame> <held> <pressed> <released> <x> <y> <keys> <keys pressed>\"");
    // lastFrame starts at 0, so the first line must be frame 1 or later. Sample relies on the
    // strict increase: it tests one line per frame and would stay stuck on a repeated or earlier
    // one.
    if (entry.frame <= lastFrame) return fail("frames must increase");
    if (entry.frame - lastFrame > kMaxFrameGap) {
      return fail(fmt::format("frame {} comes {} frames after the line before; a recording holds a line at least every "
                              "{} frames",
                              entry.frame, entry.frame - lastFrame, kMaxFrameGap));
    }
    auto hex = [](const std::string& text, std::uint32_t& out) {
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
      // The whole field must be used up: "1g" and "0x1" both stop early and are refused.
      return error == std::errc() && end == text.data() + text.size();
    };
    std::uint32_t heldBits = 0, pressedBits = 0;
    if (!hex(keysHeld, heldBits) || !hex(keysPressed, pressedBits)) return fail("keys must be hexadecimal");
    entry.sample.pointerHeld = held != 0;
    entry.sample.pointerPressed = pressed != 0;
    entry.sample.pointerReleased = released != 0;
    UnpackKeys(heldBits, entry.sample.keysHeld);
    UnpackKeys(pressedBits, entry.sample.keysPressed);
    lastFrame = entry.frame;
    replay->_lines.push_back(entry);
  }
  if (!ended) {
    // The failed read did not count, so number + 1 is where the end line was due.
    return Error{file.string(), fmt::format("line {}", number + 1),
                 "the recording is cut: it has no \"end <frames>\" line after its last frame"};
  }
  return replay;
}

InputSample InputReplay::Sample() {
  ++_frame;
  // Between lines the held state carries on, without edges.
  _current.pointerPressed = false;
  _current.pointerReleased = false;
  _current.keysPressed = {};
  // With lines at frames 1 and 5, calls 2 to 4 repeat the held state of frame 1 and call 5 takes
  // the next line. After the last line the held state simply carries on.
  if (_next < _lines.size() && _lines[_next].frame == _frame) _current = _lines[_next++].sample;
  return _current;
}

}  // namespace salto
