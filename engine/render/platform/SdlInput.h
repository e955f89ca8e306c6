#pragma once
// Pointer and keys from SDL events: the first finger down, or else the left mouse
// button, is the primary pointer; positions in window pixels, origin bottom-left.

#include <SDL.h>

#include "engine/input/Input.h"

namespace salto::platform {

class SdlInput final : public InputSource {
 public:
  /// Takes one event; `width`/`height` are the window's size in window pixels.
  void HandleEvent(const SDL_Event& event, int width, int height);
  /// Lifts the pointer and every key (the window lost focus or went to the background).
  void ReleaseAll();
  InputSample Sample() override;

 private:
  void Press(Vec2 position);
  void Release();

  bool _mouseDown = false;
  bool _fingerDown = false;
  SDL_FingerID _finger = 0;
  bool _pressed = false;
  bool _released = false;
  Vec2 _position{0.0f};
  std::array<bool, static_cast<std::size_t>(Key::Count)> _keys{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> _keysPressed{};
};

}  // namespace salto::platform
