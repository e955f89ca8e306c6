// The stored text form of doubles: written and read the same way on every device,
// whatever its language.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>

#include "modules/saves/DoubleText.h"

namespace salto::modules::saves {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DoubleTextTest, WritesFifteenSignificantDigitsInTheGeneralFormat) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3.5, "3.5"},
      {100.0, "100"},
      {-2.25, "-2.25"},
      {0.1 + 0.2, "0.3"},  // 0.30000000000000004 has 17 digits; 15 round it
      {1.0 / 3.0, "0.333333333333333"},
      {0.12345678901234567, "0.123456789012346"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},  // the exponent reaches the precision: exponent form
      {123456789012345678.0, "1.23456789012346E+17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},  // below 1e-4: exponent form, two exponent digits at least
      {1.5e-300, "1.5E-300"},
      {std::numeric_limits<double>::max(), "1.79769313486231E+308"},  // rounding up would leave the range
      {-std::numeric_limits<double>::max(), "-1.79769313486231E+308"},
      {1.797693134862315e308, "1.79769313486231E+308"},
      {1.79769313486231e308, "1.79769313486231E+308"},
      {1.7976931348623e308, "1.7976931348623E+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {0.0, "0"},
      {-0.0, "-0"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDoubleText(c.value), c.text);
  }
}

TEST(DoubleTextTest, ReadsTheInvariantFormWithWhiteSpaceSignsGroupsAndExponents) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"3.5", 3.5},
      {"  3.5\t\n", 3.5},
      {"\v\f\r7", 7.0},
      {"+7", 7.0},
      {"-2.25", -2.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"1,234.5", 1234.5},
      {"1,,2", 12.0},
      {"3,5", 35.0},  // ',' groups digits; it is never a decimal separator
      {"1e3", 1000.0},
      {"1.5E-05", 1.5e-5},
      {"2E+2", 200.0},
      {"0.123456789012346", 0.123456789012346},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"Infinity", kInf},
      {"-infinity", -kInf},
      {"+INFINITY", kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> parsed = ParseDoubleText(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.value);
  }
  EXPECT_TRUE(std::signbit(*ParseDoubleText("-1e-400")));
  const std::optional<double> nan = ParseDoubleText(" nan ");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(DoubleTextTest, RejectsTextThatIsNotANumber) {
  const char* cases[] = {"", "   ", "+", "-", ".", "abc", "3.5x", "1.2.3", ",5", "1 000", "1e", "1e+", "e5",
                         "0x10", "--1", "1,5.2,3", "3.5f", "Infinity1"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseDoubleText(text).has_value());
  }
}

TEST(DoubleTextTest, EveryWrittenTextReadsBackAsTheValueRoundedToFifteenDigits) {
  const double values[] = {3.5,    -1234.5678, 1.0 / 3.0, 6.02214076e23, 1e-7, 123456789.123456789, 2.5e-310,
                           std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()};
  for (double value : values) {
    SCOPED_TRACE(value);
    const std::optional<double> back = ParseDoubleText(FormatDoubleText(value));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(FormatDoubleText(*back), FormatDoubleText(value));
    EXPECT_NEAR(*back, value, std::abs(value) * 1e-14);
  }
}

/// A language that writes 3,5 and groups thousands with '.'.
struct CommaDecimals final : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(DoubleTextTest, ADeviceLanguageWithADecimalCommaChangesNothing) {
  // The global C++ locale is what streams and std::locale() users pick up; a device in
  // such a language must still store "3.5", and read it back as 3.5, not 35.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  const std::string written = FormatDoubleText(1234.5);
  const std::optional<double> read = ParseDoubleText("3.5");
  const std::optional<double> grouped = ParseDoubleText("1,234.5");
  std::locale::global(previous);
  EXPECT_EQ(written, "1234.5");
  EXPECT_EQ(read, 3.5);
  EXPECT_EQ(grouped, 1234.5);
}

}  // namespace
}  // namespace salto::modules::saves
