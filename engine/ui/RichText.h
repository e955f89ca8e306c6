#pragma once
// Colour markup in UI text: <color=#RRGGBB>…</color> and <color=#RRGGBBAA>…</color>,
// nestable. A tag that is not well formed (a bad colour, an unknown tag) or that has
// no partner (an opening tag never closed, a closing tag never opened) is not markup:
// it is shown as the text it is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace salto::ui {

/// A piece of text in one colour; no colour means the label's own.
struct TextRun {
  std::string text;
  std::optional<Color> color;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Splits marked-up text into runs in reading order; neighbouring runs of the same
/// colour are merged and empty runs dropped.
std::vector<TextRun> ParseRichText(std::string_view text);

/// The text without its markup (what ParseRichText's runs spell).
std::string StripRichText(std::string_view text);

}  // namespace salto::ui
