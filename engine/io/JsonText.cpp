#include "engine/io/JsonText.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Text.h"

namespace salto {
namespace {

std::string LineAndColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("line {}, column {}", line, column);
}

// The library quotes the bytes it choked on, which may be invalid UTF-8 or control
// characters; an error text must be safe to print, log and write into JSON.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      out += fmt::format("\\x{:02X}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

/// Builds the document like the library's own parser does, and refuses what that parser
/// would accept silently: a key given twice in one object (the later one would win) and
/// nesting deep enough to exhaust the stack of whoever walks the document.
class CheckedBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit CheckedBuilder(Json& root) : _root(root) {}

  bool null() override { return Put(Json(nullptr)); }
  bool boolean(bool value) override { return Put(Json(value)); }
  bool number_integer(number_integer_t value) override { return Put(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Put(Json(value)); }
  bool string(string_t& value) override { return Put(Json(std::move(value))); }
  bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }

  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& value) override {
    Frame& frame = _stack.back();
    frame.key = std::move(value);
    frame.keyPending = true;
    if (frame.value->contains(frame.key)) return Refuse(fmt::format("the key \"{}\" is given twice", Excerpt(frame.key)));
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    syntaxByte = position > 0 ? position - 1 : 0;
    std::string what = e.what();
    if (const auto at = what.find("syntax error"); at != std::string::npos) {
      what = what.substr(at);
    } else if (what.starts_with("[json.exception.")) {
      what = what.substr(what.find("] ") + 2);  // "[json.exception.out_of_range.406] number overflow ..."
    }
    // The line is the place (for an editor); the JSON path of the value that was being
    // read goes with the message (for a file written by a program).
    const std::string path = CurrentPlace();
    error = "not valid JSON" + (path.empty() ? std::string() : " at " + path) + ": " + Printable(what);
    return false;
  }

  std::string error;
  std::string errorPlace;  ///< JSON pointer of a refusal of ours
  std::size_t syntaxByte = std::string::npos;

 private:
  struct Frame {
    Json* value;
    std::string key;
    bool keyPending = false;  ///< `key` was read and its value not yet
  };

  // The JSON pointer of the value being read: inside an object the key whose value is
  // pending (or the object itself between members), inside an array the next element.
  std::string CurrentPlace() const {
    std::string place;
    for (const Frame& frame : _stack) {
      const bool innermost = &frame == &_stack.back();
      if (frame.value->is_object()) {
        if (frame.keyPending || !innermost) place = detail::AppendPlace(place, frame.key);
      } else {
        // An outer array already holds the container we are in; the innermost one is
        // about to receive the value at its end.
        place = detail::AppendPlace(place, innermost ? frame.value->size() : frame.value->size() - 1);
      }
    }
    return place;
  }

  bool Refuse(std::string message) {
    error = std::move(message);
    errorPlace = CurrentPlace();
    return false;
  }

  bool Put(Json value) {
    Place(std::move(value));
    return true;
  }

  Json* Place(Json value) {
    if (_stack.empty()) {
      _root = std::move(value);
      return &_root;
    }
    Frame& frame = _stack.back();
    if (frame.value->is_object()) {
      frame.keyPending = false;
      Json& slot = (*frame.value)[frame.key];
      slot = std::move(value);
      return &slot;
    }
    frame.value->push_back(std::move(value));
    return &frame.value->back();
  }

  bool Open(Json container) {
    if (_stack.size() >= kMaxJsonDepth) return Refuse(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
    Json* placed = Place(std::move(container));
    _stack.push_back({placed, {}});
    return true;
  }

  bool Close() {
    _stack.pop_back();
    return true;
  }

  Json& _root;
  std::vector<Frame> _stack;
};

}  // namespace

Result<Json> ParseJson(std::string_view text, const std::string& file) {
  if (text.size() > kMaxDataFileBytes) {
    return Error{file, "", fmt::format("the file is larger than {} bytes", kMaxDataFileBytes)};
  }
  Json root;
  CheckedBuilder builder(root);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    return Error{file, "", "not valid JSON: " + Printable(e.what())};
  }
  if (ok) return root;
  if (builder.syntaxByte != std::string::npos) return Error{file, LineAndColumn(text, builder.syntaxByte), builder.error};
  return Error{file, builder.errorPlace, builder.error};
}

Result<std::string> ReadTextFile(const std::filesystem::path& path, const std::string& displayName) {
  std::error_code ec;
  if (const std::optional<std::string> why = NotARegularFile(path)) return Error{displayName, "", "the file " + *why};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Error{displayName, "", "cannot read the file: " + ec.message()};
  if (size > kMaxDataFileBytes) return Error{displayName, "", fmt::format("the file is larger than {} bytes", kMaxDataFileBytes)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{displayName, "", "cannot open the file"};
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

Result<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& displayName) {
  Result<std::string> text = ReadTextFile(path, displayName);
  if (!text) return text.GetError();
  return ParseJson(text.Value(), displayName);
}

}  // namespace salto
