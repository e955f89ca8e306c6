/*
 * Turns JSON into readable text for the generated asset files and compares two documents to find
 * where they first differ. FormatJson walks the value recursively, breaking lines at nested
 * structures and handing short objects and flat arrays to a one-line writer. JsonDifference walks
 * both documents together and carries the path down, so that a mismatch can be located.
 */
#include "tests/support/character/ShippedAssets.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Application.h"

namespace salto::test {
namespace {

bool Flat(const Json& j) {
  if (!j.is_array()) return false;
  for (const Json& e : j) {
    if (e.is_structured()) return false;
  }
  return true;
}

/// Short objects of plain values go on one line.
bool OneLine(const Json& j) {
  if (!j.is_object()) return false;
  for (const Json& e : j) {
    if (e.is_object() || (e.is_array() && !Flat(e))) return false;
  }
  // The length is taken from the compact dump, without the spaces Inline adds: {"a":1,"b":2}
  // counts 13 characters but is written with 16. Lines can therefore run somewhat past 120.
  return j.dump().size() <= 120;
}

std::string Inline(const Json& j) {
  if (j.is_object()) {
    std::string out = "{";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Dumping the key as a JSON string adds the quotes and escapes special characters.
      out += (first ? "" : ", ") + Json(it.key()).dump() + ": " + Inline(*it);
      first = false;
    }
    return out + "}";
  }
  if (j.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < j.size(); ++i) out += (i > 0 ? ", " : "") + Inline(j[i]);
    return out + "]";
  }
  return j.dump();
}

// The opening bracket is written without padding, since the caller has already placed the indent
// or the key; `pad` serves the closing bracket.
void Format(const Json& j, int indent, std::string& out) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  if (OneLine(j)) {
    out += Inline(j);
  } else if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out += inner + Json(it.key()).dump() + ": ";
      Format(*it, indent + 2, out);
    }
    out += "\n" + pad + "}";
  } else if (j.is_array() && !Flat(j)) {
    out += "[\n";
    for (std::size_t i = 0; i < j.size(); ++i) {
      out += inner;
      Format(j[i], indent + 2, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "]";
  } else if (j.is_array()) {
    out += Inline(j);
  } else {
    out += j.dump();
  }
}

}  // namespace

// Unset, empty and exactly "0" mean off; other text, even "false", means on.
bool WritingShippedAssets() {
  const char* value = std::getenv("SALTO_WRITE_ASSETS");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::string FormatJson(const Json& json) {
  std::string out;
  Format(json, 0, out);
  return out + "\n";
}

std::filesystem::path ShippedAssetsFolder() { return Application::AssetsFolder(); }

std::string JsonDifference(const Json& actual, const Json& expected, double tolerance, const std::string& at) {
  const std::string place = at.empty() ? "/" : at;
  // Numbers come before the type check so that an integer 1 matches a floating-point 1.0. The
  // tolerance is absolute, whatever the size of the numbers.
  if (actual.is_number() && expected.is_number()) {
    const double a = actual.get<double>(), e = expected.get<double>();
    return std::abs(a - e) <= tolerance ? "" : "at " + place + ": " + actual.dump() + " instead of " + expected.dump();
  }
  if (actual.type() != expected.type()) return "at " + place + ": " + actual.dump() + " instead of " + expected.dump();
  if (actual.is_object()) {
    // Equal sizes plus finding each expected key proves the key sets are the same, so an extra
    // member in `actual` cannot slip through.
    if (actual.size() != expected.size()) return "at " + place + ": the members differ";
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      const auto other = actual.find(it.key());
      if (other == actual.end()) return "at " + place + ": \"" + it.key() + "\" is missing";
      if (std::string d = JsonDifference(*other, *it, tolerance, at + "/" + it.key()); !d.empty()) return d;
    }
    return "";
  }
  if (actual.is_array()) {
    if (actual.size() != expected.size())
      return "at " + place + ": " + std::to_string(actual.size()) + " entries instead of " +
             std::to_string(expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      if (std::string d = JsonDifference(actual[i], expected[i], tolerance, at + "/" + std::to_string(i)); !d.empty())
        return d;
    }
    return "";
  }
  // Strings, booleans and null must match exactly.
  return actual == expected ? "" : "at " + place + ": " + actual.dump() + " instead of " + expected.dump();
}

}  // namespace salto::test
