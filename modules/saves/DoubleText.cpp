#include "modules/saves/DoubleText.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <version>

namespace salto::modules::saves {
namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string FormatDoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
#if defined(__cpp_lib_to_chars)
  // to_chars never consults a locale; "general" with precision 15 is printf's %.15g.
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
#else
  // A C++ library without floating-point to_chars (the browser build's, whose C library
  // has only the "C" locale): printf's %.15g is the same text.
  const int length = std::snprintf(buffer, sizeof(buffer), "%.15g", value);
  std::string text(buffer, static_cast<std::size_t>(std::max(length, 0)));
#endif
  std::replace(text.begin(), text.end(), 'e', 'E');
  // Rounded to 15 digits, the largest doubles (above 1.79769313486231E+308) would be
  // written as 1.79769313486232E+308, which is beyond the range and reads back as
  // infinity; they are written as the largest 15-digit text that stays finite.
  if (text == "1.79769313486232E+308") return "1.79769313486231E+308";
  if (text == "-1.79769313486232E+308") return "-1.79769313486231E+308";
  return text;
}

std::optional<double> ParseDoubleText(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsWhite(text[begin])) ++begin;
  while (end > begin && IsWhite(text[end - 1])) --end;
  std::string_view body = text.substr(begin, end - begin);
  if (body.empty()) return std::nullopt;

  bool negative = false;
  std::size_t i = 0;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    i = 1;
  }
  const std::string_view unsignedBody = body.substr(i);
  if (EqualsIgnoringCase(unsignedBody, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (EqualsIgnoringCase(unsignedBody, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }

  // Rebuild the number in the one form from_chars reads: [-]digits[.digits][e[-]digits].
  std::string canonical;
  canonical.reserve(body.size());
  if (negative) canonical += '-';
  std::size_t digits = 0;
  // Where the first significant digit sits, for telling overflow from underflow.
  bool seenSignificant = false;
  long long integerDigits = 0;         // significant digits before the '.'
  long long leadingFractionZeros = 0;  // zeros after the '.' before the first significant digit
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (IsDigit(c)) {
      canonical += c;
      ++digits;
      if (c != '0' || seenSignificant) {
        seenSignificant = true;
        ++integerDigits;
      }
    } else if (c == ',' && digits > 0) {
      continue;  // a group separator inside the integer part
    } else {
      break;
    }
  }
  if (i < body.size() && body[i] == '.') {
    canonical += '.';
    ++i;
    for (; i < body.size() && IsDigit(body[i]); ++i) {
      canonical += body[i];
      ++digits;
      if (!seenSignificant) {
        if (body[i] == '0') {
          ++leadingFractionZeros;
        } else {
          seenSignificant = true;
        }
      }
    }
  }
  if (digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    std::size_t j = i + 1;
    bool exponentNegative = false;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) {
      exponentNegative = body[j] == '-';
      ++j;
    }
    if (j >= body.size() || !IsDigit(body[j])) return std::nullopt;  // an 'e' without digits is not part of a number
    canonical += 'e';
    if (exponentNegative) canonical += '-';
    for (; j < body.size() && IsDigit(body[j]); ++j) {
      canonical += body[j];
      if (exponent < 1'000'000) exponent = exponent * 10 + (body[j] - '0');
    }
    if (exponentNegative) exponent = -exponent;
    i = j;
  }
  if (i != body.size()) return std::nullopt;

  double value = 0.0;
  const char* first = canonical.data();
  const char* last = canonical.data() + canonical.size();
  const std::from_chars_result result = ReadDouble(first, last, value);
  if (result.ec == std::errc::result_out_of_range) {
    // The decimal exponent of the leading significant digit decides which way it left the range.
    const long long leadExponent = (integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
    if (leadExponent > 0) {
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return negative ? -0.0 : 0.0;
  }
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return value;
}

}  // namespace salto::modules::saves
