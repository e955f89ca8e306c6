/*
 * Turns text with colour tags into runs of one colour each. One pass finds the well-formed tags
 * and pairs them like brackets; a second walks the pairs with a stack of colours and emits the
 * text between them. Pairing is finished before any text is emitted, so an opening tag that is
 * never closed can stay in the output as typed.
 */
#include "engine/ui/RichText.h"

#include <cctype>

namespace salto::ui {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  // Alpha starts at 255, so the six-digit form is opaque: "#FF8000" gives 255, 128, 0, 255.
  int bytes[4] = {0, 0, 0, 255};
  // The two allowed lengths leave an even number of digits after '#', so i + 1 stays inside the
  // text.
  for (std::size_t i = 1, b = 0; i < text.size(); i += 2, ++b) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[b] = hi * 16 + lo;
  }
  return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

/// A tag found at some position of the text.
struct Tag {
  std::size_t begin = 0;  ///< index of '<'
  std::size_t end = 0;    ///< one past '>'
  bool closing = false;
  Color color;
  int partner = -1;  ///< index of the matching tag, -1 when unmatched
};

std::vector<Tag> FindTags(std::string_view text) {
  std::vector<Tag> tags;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    const std::size_t close = text.find('>', i + 1);
    // Without a '>' from here on, no later tag can be complete either.
    if (close == std::string_view::npos) break;
    const std::string_view inside = text.substr(i + 1, close - i - 1);
    if (inside == "/color") {
      tags.push_back({i, close + 1, true, Color::White(), -1});
      i = close;
    } else if (inside.starts_with("color=")) {
      if (std::optional<Color> color = ParseHexColor(inside.substr(6))) {
        tags.push_back({i, close + 1, false, *color, -1});
        // The scan jumps ahead only past a recognised tag. Otherwise it goes on with the next
        // character, so "<<color=#FF0000>" still yields the tag at the second '<'.
        i = close;
      }
    }
  }
  // Pair them like brackets; whatever stays unpaired is plain text.
  std::vector<int> open;
  for (int k = 0; k < static_cast<int>(tags.size()); ++k) {
    if (!tags[k].closing) {
      open.push_back(k);
    } else if (!open.empty()) {
      // A closing tag takes the latest open one: with two openers and one closer, the inner opener
      // is paired and the outer stays text.
      tags[k].partner = open.back();
      tags[open.back()].partner = k;
      open.pop_back();
    }
  }
  return tags;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
  const std::vector<Tag> tags = FindTags(text);
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    std::optional<Color> color = stack.empty() ? std::nullopt : std::optional<Color>(stack.back());
    if (!runs.empty() && runs.back().color == color) {
      runs.back().text += piece;
    } else {
      runs.push_back({std::string(piece), color});
    }
  };
  std::size_t pos = 0;
  for (const Tag& tag : tags) {
    // `pos` is left where it was, so the unpaired tag becomes part of the next piece.
    if (tag.partner < 0) continue;  // shown as text
    emit(text.substr(pos, tag.begin - pos));
    if (tag.closing) {
      // The stack cannot be empty here: a paired closing tag comes after its opener, which has
      // pushed its colour.
      stack.pop_back();
    } else {
      stack.push_back(tag.color);
    }
    pos = tag.end;
  }
  emit(text.substr(pos));
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string plain;
  for (const TextRun& run : ParseRichText(text)) plain += run.text;
  return plain;
}

}  // namespace salto::ui
