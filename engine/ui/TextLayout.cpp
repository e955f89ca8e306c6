/*
 * Places the glyphs of coloured runs inside a rectangle in three passes: split the runs into
 * measured characters, break these into lines, then align the block and move a pen along each
 * line. Characters remember their run, so a word may change colour midway and still wrap as one.
 * With a usable scale, empty text gives one empty line.
 */
#include "engine/ui/TextLayout.h"

#include <unordered_map>

namespace salto::ui {
namespace {

struct Char {
  std::string bytes;  ///< one UTF-8 character
  int run = 0;
  float advance = 0.0f;
  bool IsSpace() const { return bytes == " "; }
  bool IsBreak() const { return bytes == "\n"; }
};

// The high bits of the lead byte give the length: 0xC3 masked with 0xE0 is 0xC0, so two bytes.
std::size_t CharLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray continuation byte: the font shows it as '?'
}

// Leaves out trailing spaces, which would otherwise push centred and right-aligned lines to the
// left.
float LineWidth(const std::vector<Char>& line) {
  std::size_t end = line.size();
  while (end > 0 && line[end - 1].IsSpace()) --end;
  float w = 0.0f;
  for (std::size_t i = 0; i < end; ++i) w += line[i].advance;
  return w;
}

}  // namespace

TextLayoutResult LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs, const Rect& rect,
                            const TextLayoutSettings& settings) {
  TextLayoutResult result;
  const float scale = font.PixelHeight() > 0.0f ? settings.fontSize / font.PixelHeight() : 0.0f;
  // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
  if (!(scale > 0.0f)) return result;

  // Characters with their advances.
  std::unordered_map<std::string, float> advances;
  std::vector<Char> chars;
  for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
    const std::string& text = runs[static_cast<std::size_t>(r)].text;
    for (std::size_t i = 0; i < text.size();) {
      // The length is capped at the bytes left, for a character cut off at the end of its run.
      const std::size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
      Char c{text.substr(i, n), r, 0.0f};
      if (!c.IsBreak()) {
        auto [it, added] = advances.try_emplace(c.bytes, 0.0f);
        // Each distinct character is measured once, on its own, and the width is shared by all
        // runs.
        if (added) it->second = font.LineWidths(c.bytes).front() * scale;
        c.advance = it->second;
      }
      chars.push_back(std::move(c));
      i += n;
    }
  }

  // Lines, broken greedily.
  const float maxWidth = rect.Width();
  std::vector<std::vector<Char>> lines(1);
  float width = 0.0f;
  for (Char& c : chars) {
    std::vector<Char>& line = lines.back();
    if (c.IsBreak()) {
      lines.emplace_back();
      width = 0.0f;
      continue;
    }
    // Spaces never break a line: they stay at its end, where they count for no width.
    if (settings.wrap && !line.empty() && width + c.advance > maxWidth && !c.IsSpace()) {
      // Break after the last space of the line, carrying the word begun after it.
      std::size_t space = line.size();
      while (space > 0 && !line[space - 1].IsSpace()) --space;
      // With a width of 5 and characters 1 wide, "ab cde" overflows at 'e': "ab " stays, "cd" is
      // carried over and 'e' joins it. If the line has no space, nothing is carried and the word
      // is split at this character.
      std::vector<Char> carried;
      if (space > 0) {
        carried.assign(line.begin() + static_cast<std::ptrdiff_t>(space), line.end());
        line.erase(line.begin() + static_cast<std::ptrdiff_t>(space), line.end());
      }
      lines.push_back(std::move(carried));
      width = 0.0f;
      for (const Char& k : lines.back()) width += k.advance;
    }
    // Reached through lines.back() again, because adding a line can move the vector's storage and
    // leave `line` dangling.
    lines.back().push_back(std::move(c));
    width += lines.back().back().advance;
  }

  // The block, aligned.
  const float lineHeight = font.LineHeight() * scale * settings.lineSpacing;
  const float ascent = font.Ascent() * scale;
  // Line spacing applies between baselines only, not to the last line: three lines of height 40 at
  // spacing 1.5 make 2 × 60 + 40 = 160.
  const float blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + font.LineHeight() * scale;
  // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2 and
  // row 1. Reordering the values would break the alignment.
  const int column = static_cast<int>(settings.alignment) % 3;
  const int row = static_cast<int>(settings.alignment) / 3;
  float top = rect.max.y;
  if (row == 1) top = rect.Center().y + blockHeight * 0.5f;
  if (row == 2) top = rect.min.y + blockHeight;
  result.lineHeight = lineHeight;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const float w = LineWidth(lines[l]);
    float penX = rect.min.x;
    if (column == 1) penX = rect.Center().x - w * 0.5f;
    if (column == 2) penX = rect.max.x - w;
    // y points up, so later lines have smaller baselines.
    const float baseline = top - ascent - static_cast<float>(l) * lineHeight;
    std::string text;
    for (const Char& c : lines[l]) {
      text += c.bytes;
      for (const GlyphQuad& q : font.Layout(c.bytes)) {
        PlacedGlyph g;
        g.min = Vec2(penX, baseline) + q.min * scale;
        g.max = Vec2(penX, baseline) + q.max * scale;
        g.uvMin = q.uvMin;
        g.uvMax = q.uvMax;
        g.color = runs[static_cast<std::size_t>(c.run)].color;
        g.line = static_cast<int>(l);
        result.glyphs.push_back(g);
      }
      penX += c.advance;
    }
    result.lines.push_back(std::move(text));
    result.lineWidths.push_back(w);
  }
  return result;
}

}  // namespace salto::ui
