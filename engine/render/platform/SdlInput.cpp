/*
 * Turns SDL events into state that is read once per sample. HandleEvent updates what is held and
 * latches presses and releases; Sample copies both and clears the latches. A tap that starts and
 * ends between two samples is therefore still seen, as pressed and released with nothing held.
 */
#include "engine/render/platform/SdlInput.h"

namespace salto::platform {
namespace {

// Uses scancodes, so keys go by their place on the keyboard and not by the layout's letter.
// Unmapped keys give -1, which the caller must not use as an index.
int KeyIndex(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_A:
      return static_cast<int>(Key::A);
    case SDL_SCANCODE_SPACE:
      return static_cast<int>(Key::Space);
    case SDL_SCANCODE_ESCAPE:
      return static_cast<int>(Key::Escape);
    case SDL_SCANCODE_RETURN:
      return static_cast<int>(Key::Return);
    case SDL_SCANCODE_GRAVE:
      return static_cast<int>(Key::Backquote);
    case SDL_SCANCODE_F1:
      return static_cast<int>(Key::F1);
    case SDL_SCANCODE_F2:
      return static_cast<int>(Key::F2);
    case SDL_SCANCODE_R:
      return static_cast<int>(Key::R);
    case SDL_SCANCODE_W:
      return static_cast<int>(Key::W);
    default:
      return -1;
  }
}

}  // namespace

void SdlInput::Press(Vec2 position) {
  _position = position;
  _pressed = true;
}

void SdlInput::Release() { _released = true; }

void SdlInput::HandleEvent(const SDL_Event& e, int width, int height) {
  const float h = static_cast<float>(height);
  switch (e.type) {
    case SDL_FINGERDOWN:
      if (!_fingerDown && !_mouseDown) {
        _fingerDown = true;
        _finger = e.tfinger.fingerId;
        Press({e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * h});
      }
      break;
    case SDL_FINGERMOTION:
      if (_fingerDown && e.tfinger.fingerId == _finger)
        _position = {e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * h};
      break;
    case SDL_FINGERUP:
      if (_fingerDown && e.tfinger.fingerId == _finger) {
        _fingerDown = false;
        _position = {e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * h};
        Release();
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as mouse events; the finger events above already count them.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !_mouseDown && !_fingerDown) {
        _mouseDown = true;
        Press({static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)});
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !_fingerDown) {
        _position = {static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)};
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
        _mouseDown = false;
        _position = {static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)};
        Release();
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int k = KeyIndex(e.key.keysym.scancode);
      if (k < 0) break;
      const bool down = e.type == SDL_KEYDOWN;
      // Key repeat sends further down events; checking the held state counts the first one alone.
      if (down && !_keys[static_cast<std::size_t>(k)]) _keysPressed[static_cast<std::size_t>(k)] = true;
      _keys[static_cast<std::size_t>(k)] = down;
      break;
    }
    default:
      break;
  }
}

// Latches a release if the pointer was down, so a drag still ends for the reader. Presses latched
// earlier stay for the next Sample.
void SdlInput::ReleaseAll() {
  if (_mouseDown || _fingerDown) Release();
  _mouseDown = false;
  _fingerDown = false;
  _keys.fill(false);
}

// Reading consumes the latches, so a second reader in the same frame would miss presses.
InputSample SdlInput::Sample() {
  InputSample sample;
  sample.pointerHeld = _mouseDown || _fingerDown;
  sample.pointerPressed = _pressed;
  sample.pointerReleased = _released;
  sample.pointerPosition = _position;
  sample.keysHeld = _keys;
  sample.keysPressed = _keysPressed;
  _pressed = false;
  _released = false;
  _keysPressed.fill(false);
  return sample;
}

}  // namespace salto::platform
