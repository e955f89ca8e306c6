/*
 * Turns what an input source reports into the pointer and key state that game code reads for one
 * frame. A scripted source gathers changes between samples and hands them over once; the subsystem
 * takes one sample at the start of the frame, and the static readers look at that stored sample,
 * so their answers agree until the next one. Without a current engine or its input subsystem they
 * report nothing held and position zero.
 */
#include "engine/input/Input.h"

#include "engine/scene/Engine.h"

namespace salto {
namespace {
std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
}  // namespace

void ScriptedInput::Press(Vec2 position) {
  _position = position;
  // Pressing while already held just moves the pointer; a second press edge needs a release first.
  if (!_held) _pendingPress = true;
  _held = true;
}

void ScriptedInput::Release() {
  if (_held) _pendingRelease = true;
  _held = false;
}

void ScriptedInput::Tap(Vec2 position) {
  _position = position;
  _pendingPress = true;
  _pendingRelease = true;
  _held = false;
}

void ScriptedInput::SetKey(Key key, bool held) { _keys[Index(key)] = held; }

InputSample ScriptedInput::Sample() {
  InputSample sample;
  sample.pointerHeld = _held;
  sample.pointerPressed = _pendingPress;
  sample.pointerReleased = _pendingRelease;
  sample.pointerPosition = _position;
  for (std::size_t i = 0; i < _keys.size(); ++i) {
    sample.keysHeld[i] = _keys[i];
    sample.keysPressed[i] = _keys[i] && !_keysWere[i];
  }
  // Must follow the loop, which compares with the old states to find newly held keys.
  _keysWere = _keys;
  _pendingPress = false;
  _pendingRelease = false;
  return sample;
}

void Input::OnFrameBegin() {
  _sample = _source != nullptr ? _source->Sample() : InputSample{};
  // A source that reports just the held state still gives edges, from the change since the last
  // frame. If the source becomes null during a hold, the empty sample yields one release.
  _pressed = _sample.pointerPressed || (_sample.pointerHeld && !_wasHeld);
  _released = _sample.pointerReleased || (!_sample.pointerHeld && _wasHeld);
  _wasHeld = _sample.pointerHeld;
}

const Input* Input::Current() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetSubsystem<Input>() : nullptr;
}

bool Input::GetPointerDown() {
  const Input* input = Current();
  return input != nullptr && input->_pressed;
}

bool Input::GetPointer() {
  const Input* input = Current();
  return input != nullptr && input->_sample.pointerHeld;
}

bool Input::GetPointerUp() {
  const Input* input = Current();
  return input != nullptr && input->_released;
}

Vec2 Input::PointerPosition() {
  const Input* input = Current();
  return input != nullptr ? input->_sample.pointerPosition : Vec2(0.0f);
}

bool Input::GetKeyDown(Key key) {
  const Input* input = Current();
  return input != nullptr && input->_sample.keysPressed[Index(key)];
}

bool Input::GetKey(Key key) {
  const Input* input = Current();
  return input != nullptr && input->_sample.keysHeld[Index(key)];
}

}  // namespace salto
