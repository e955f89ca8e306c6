#pragma once
// The fade steps of scripted sequences: a canvas group's alpha, a UI image's alpha, and
// an in-world text label's alpha, from `_start` to `_end` over `_time` seconds.
//
// One algorithm for all three: timer = 0; the start write; while timer ≤ T (equal still
// passes): timer += frame step, alpha = start + (end − start) × clamp(timer / T, 0, 1),
// write, wait for the end of the frame; then the finish write and one frame's wait. The
// first pass runs inside the start call. T = 0 writes the end alpha in that first pass;
// T < 0 skips the loop.

#include "engine/math/Color.h"
#include "engine/render/WorldText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/sequences/ISequence.h"

namespace salto::game {

/// Fades one canvas group's alpha; starts at `_start` and finishes at `_end`.
class FadeAlphaCanvasGroup final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  Handle<ui::CanvasGroup> _canvasGroups;  ///< a single group, despite the name
  float _start = 0.0f;
  float _end = 0.0f;
  float _time = 0.0f;
};

/// Fades a UI image's alpha, keeping the red, green and blue it had when the step started.
class FadeAlphaUiImage final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  Handle<ui::Image> _image;
  float _start = 0.0f;
  float _end = 0.0f;
  float _time = 0.0f;

 private:
  Color _color;
};

/// Fades an in-world text label's alpha; writes nothing at the start and the finish.
class FadeTextMeshColor final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  Handle<WorldText> _text;
  float _start = 0.0f;
  float _end = 0.0f;
  float _time = 0.0f;

 private:
  Color _color;
};

}  // namespace salto::game
