/*
 * Drives an alpha from one value to another over scaled frame time, for a canvas group, a UI image
 * or a world label. Each step's routine looks up its target, adds up the frame times and writes a
 * blended alpha once per pass. The helpers above the steps hold the shared arithmetic, so the
 * three routines differ only in what they write to and in their writes before and after the loop.
 */
#include "game/sequences/FadeSteps.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Time.h"

namespace salto::game {
namespace {

/// The fraction of a fade reached after `timer` seconds of a `duration`-long fade. A fade
/// of no length is complete at once (the division would give infinity or NaN).
float FadeFraction(float timer, float duration) {
  // Written as a negated comparison so that a NaN duration also counts as complete.
  if (!(duration > 0.0f)) return 1.0f;
  // The last pass usually overshoots: 0.6 s into a 0.5 s fade gives 1.2, clamped to 1.
  return std::clamp(timer / duration, 0.0f, 1.0f);
}

// Works in both directions: from 1 to 0 at fraction 0.25 gives 0.75.
float Blend(float from, float to, float fraction) { return from + (to - from) * fraction; }

Color WithAlpha(Color color, float alpha) {
  color.a = alpha;
  return color;
}

}  // namespace

void FadeAlphaCanvasGroup::Reflect(FieldBuilder<ISequence>& f) {
  f.Add("_canvasGroups", &FadeAlphaCanvasGroup::_canvasGroups);
  f.Add("_start", &FadeAlphaCanvasGroup::_start);
  f.Add("_end", &FadeAlphaCanvasGroup::_end);
  f.Add("_time", &FadeAlphaCanvasGroup::_time);
}

Routine FadeAlphaCanvasGroup::Do() {
  ui::CanvasGroup* group = _canvasGroups.Get();
  if (group == nullptr) {
    LogWarning("FadeAlphaCanvasGroup: the canvas group is missing or destroyed");
    co_await NextFrame{};
    co_return;
  }
  float timer = 0.0f;
  group->SetAlpha(_start);
  while (timer <= _time) {
    timer += Time::DeltaTime();
    // The handle is resolved again on every pass because the group may be destroyed during a wait;
    // the timer then runs on without writing.
    if (ui::CanvasGroup* g = _canvasGroups.Get()) g->SetAlpha(Blend(_start, _end, FadeFraction(timer, _time)));
    co_await EndOfFrame{};
  }
  // For a negative _time the loop never runs, and this write alone brings the group to its end
  // alpha.
  if (ui::CanvasGroup* g = _canvasGroups.Get()) g->SetAlpha(_end);
  co_await NextFrame{};
}

void FadeAlphaUiImage::Reflect(FieldBuilder<ISequence>& f) {
  f.Add("_image", &FadeAlphaUiImage::_image);
  f.Add("_start", &FadeAlphaUiImage::_start);
  f.Add("_end", &FadeAlphaUiImage::_end);
  f.Add("_time", &FadeAlphaUiImage::_time);
}

Routine FadeAlphaUiImage::Do() {
  ui::Image* image = _image.Get();
  if (image == nullptr) {
    LogWarning("FadeAlphaUiImage: the image is missing or destroyed");
    co_await NextFrame{};
    co_return;
  }
  float timer = 0.0f;
  // Read anew on each play, since the same step object can play again. A tint set by other code
  // during the fade is overwritten by this copy.
  _color = image->GetColor();
  image->SetColor(WithAlpha(_color, _start));
  while (timer <= _time) {
    timer += Time::DeltaTime();
    if (ui::Image* i = _image.Get()) i->SetColor(WithAlpha(_color, Blend(_start, _end, FadeFraction(timer, _time))));
    co_await EndOfFrame{};
  }
  if (ui::Image* i = _image.Get()) i->SetColor(WithAlpha(_color, _end));
  co_await NextFrame{};
}

void FadeTextMeshColor::Reflect(FieldBuilder<ISequence>& f) {
  f.Add("_text", &FadeTextMeshColor::_text);
  f.Add("_start", &FadeTextMeshColor::_start);
  f.Add("_end", &FadeTextMeshColor::_end);
  f.Add("_time", &FadeTextMeshColor::_time);
}

Routine FadeTextMeshColor::Do() {
  WorldText* text = _text.Get();
  if (text == nullptr) {
    LogWarning("FadeTextMeshColor: the text label is missing or destroyed");
    co_await NextFrame{};
    co_return;
  }
  float timer = 0.0f;
  _color = text->GetColor();
  // With a _time of 0.5 and frames of 0.2 s, passes land at fractions 0.4, 0.8 and 1, so the end
  // alpha is reached inside the loop and no write is needed after it.
  while (timer <= _time) {
    timer += Time::DeltaTime();
    if (WorldText* t = _text.Get()) t->SetColor(WithAlpha(_color, Blend(_start, _end, FadeFraction(timer, _time))));
    co_await EndOfFrame{};
  }
  co_await NextFrame{};
}

}  // namespace salto::game
