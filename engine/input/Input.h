#pragma once
// The game's input: the primary pointer (the first touch, or the left mouse button) and
// keys, sampled once per frame in step 1. Where the samples come from is injectable: the
// window, a test script, a replay file or the autopilot.
//
// Pointer positions are in window pixels, origin at the bottom-left corner, y up.

#include <array>
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/scene/Subsystem.h"

namespace salto {

enum class Key : std::uint8_t { A, Space, Escape, Return, Backquote, F1, R, W, F2, Count };

/// What a source reports for one frame.
struct InputSample {
  bool pointerHeld = false;
  /// A press (release) happened since the previous sample, even if the pointer is no
  /// longer (still) down: a tap shorter than a frame is not lost.
  bool pointerPressed = false;
  bool pointerReleased = false;
  Vec2 pointerPosition{0.0f};
  std::array<bool, static_cast<std::size_t>(Key::Count)> keysHeld{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> keysPressed{};
};

/// Produces one sample per frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Called once per frame, in step 1.
  virtual InputSample Sample() = 0;
};

/// A source driven by code: tests and the autopilot set the state for the next frames.
class ScriptedInput final : public InputSource {
 public:
  /// Puts the pointer down (at `position`) from the next frame on.
  void Press(Vec2 position = Vec2(0.0f));
  /// Lifts the pointer from the next frame on.
  void Release();
  /// A press and release that both land in the next frame.
  void Tap(Vec2 position = Vec2(0.0f));
  void MoveTo(Vec2 position) { _position = position; }
  /// Holds or lifts a key from the next frame on.
  void SetKey(Key key, bool held);
  bool Held() const { return _held; }
  InputSample Sample() override;

 private:
  bool _held = false;
  bool _pendingPress = false;
  bool _pendingRelease = false;
  Vec2 _position{0.0f};
  std::array<bool, static_cast<std::size_t>(Key::Count)> _keys{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> _keysWere{};
};

/// The engine subsystem that samples the source; its static functions read the state of
/// the current frame on the current engine.
class Input final : public Subsystem {
 public:
  /// The source is not owned and must outlive its use; null gives no input.
  void SetSource(InputSource* source) { _source = source; }
  InputSource* GetSource() const { return _source; }

  void OnFrameBegin() override;
  /// The sample the current frame uses (for recording).
  const InputSample& CurrentSample() const { return _sample; }

  /// The pointer went down in this frame.
  static bool GetPointerDown();
  /// The pointer is down.
  static bool GetPointer();
  /// The pointer went up in this frame.
  static bool GetPointerUp();
  static Vec2 PointerPosition();
  static bool GetKeyDown(Key key);
  static bool GetKey(Key key);

 private:
  static const Input* Current();

  InputSource* _source = nullptr;
  InputSample _sample;
  bool _wasHeld = false;
  bool _pressed = false;
  bool _released = false;
};

}  // namespace salto
