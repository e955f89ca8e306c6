/*
 * Averages recent frame steps and writes the rate to a label. OnUpdate records a step on each call
 * but goes on to the label only when its countdown has run out.
 */
#include "devtools/FPSCounter.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "engine/scene/Time.h"

namespace salto::devtools {
namespace {

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  // The search resumes behind the inserted text, so a replacement is not scanned again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

void FPSCounter::Reflect(FieldBuilder<Component>& f) {
  f.Add("framesBufferShort", &FPSCounter::framesBufferShort);
  f.Add("updateEvery", &FPSCounter::updateEvery);
  f.Add("counter", &FPSCounter::counter);
  f.Add("formattedString", &FPSCounter::formattedString);
}

std::string FPSCounter::FormatRate(double rate) {
  if (!std::isfinite(rate)) return {};
  const double rounded = std::round(rate);  // half away from zero
  if (rounded == 0.0) return {};
  return fmt::format("{:.0f}", rounded);
}

void FPSCounter::OnUpdate() {
  framesShort.push_back(Time::UnscaledDeltaTime());
  while (static_cast<std::int64_t>(framesShort.size()) > framesBufferShort) framesShort.pop_front();

  if (_updatesLeft > 0) {
    --_updatesLeft;
    return;
  }
  double sum = 0.0;
  for (float step : framesShort) sum += step;
  if (sum > 0.0 && IsAlive(counter)) {
    // Five steps of 0.02 s add up to 0.1 s and give 50.
    const double rate = static_cast<double>(framesShort.size()) / sum;
    counter->SetText(ReplaceAll(formattedString, "{value}", FormatRate(rate)));
  }
  // With updateEvery at 3 this stores 2: two calls return early and the third writes.
  _updatesLeft = updateEvery - 1;
}

}  // namespace salto::devtools
