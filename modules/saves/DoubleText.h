#pragma once
// The text form of a stored 64-bit float. It never depends on the device's language:
// the decimal separator is always '.', so a change of language cannot turn a stored
// 3.5 into 35.

#include <optional>
#include <string>
#include <string_view>

namespace salto::modules::saves {

/// At most 15 significant digits in the general format: fixed notation while the
/// decimal exponent x satisfies -5 < x < 15, otherwise "d.dddE+xx" (at least two
/// exponent digits); no trailing zeros. NaN and the infinities are written "NaN",
/// "Infinity" and "-Infinity". Examples: 3.5 → "3.5", 1e15 → "1E+15", 1e-5 → "1E-05".
/// The largest finite doubles, which would round up beyond the range, are written
/// "1.79769313486231E+308" (with their sign), so that every finite value reads back finite.
std::string FormatDoubleText(double value);

/// Reads a number: optional white space (space, \t … \r), an optional sign, digits in
/// which ',' may group the integer part (after its first digit), an optional '.' with
/// more digits, an optional exponent (e or E, a sign, digits), optional white space.
/// "NaN" and "Infinity" (any case, with an optional sign) are accepted too. Values
/// beyond the range of a double give ±infinity; values below its smallest give ±0.
/// Anything else gives nullopt.
std::optional<double> ParseDoubleText(std::string_view text);

}  // namespace salto::modules::saves
