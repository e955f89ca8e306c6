/*
 * Reads and writes the declared fields of a type as JSON. ReadFields looks up each key of an
 * object in a FieldList and lets that field's own reader store the value, while WriteFields goes
 * the other way. The context carries the place of the value being read, extended one key or index
 * at a time, and the helpers here word the messages for values that do not fit. Reading stops at
 * the first failure.
 */
#include "engine/scene/Fields.h"

#include <fmt/format.h>

#include <charconv>
#include <iterator>

#include "engine/scene/SceneObject.h"
#include "engine/core/Text.h"

namespace salto {

// The pointer refers into the list's own storage, so a later Append may invalidate it.
const FieldInfo* FieldList::Find(std::string_view name) const {
  for (const FieldInfo& f : _fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

void FieldList::Append(FieldInfo field) {
  // A derived type may declare a field again (to change how it reads); the later wins.
  for (FieldInfo& f : _fields) {
    if (f.name == field.name) {
      // The new declaration takes over the old one's position, so the order of the fields does not
      // change and no name occurs twice.
      f = std::move(field);
      return;
    }
  }
  _fields.push_back(std::move(field));
}

namespace detail {

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      // Long texts are cut by Excerpt to keep error messages readable.
      return "the text \"" + Excerpt(value.get<std::string>(), 40) + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return fmt::format("an array of {}", value.size());
    default: return "a value";
  }
}

Status ReadFloatNumber(const Json& value, double& out, ReadContext& ctx) {
  if (!value.is_number()) return ctx.Fail("expected a number, got " + DescribeJson(value));
  out = value.get<double>();
  // Checked after the conversion, so that no infinity or NaN is accepted as a field value.
  if (!std::isfinite(out)) return ctx.Fail("expected a finite number");
  return {};
}

std::string OutOfRange(const Range& range, double value) {
  return fmt::format("expected a number from {} to {}, got {}", range.min, range.max, value);
}

std::string TooMany(std::size_t max, const Json& value) {
  // The limit counts bytes for a text, not characters, so one with accented letters in UTF-8
  // reaches it sooner.
  if (value.is_string()) {
    return fmt::format("expected a text of at most {} bytes, got {} bytes", max, value.get_ref<const std::string&>().size());
  }
  return fmt::format("expected at most {} entries, got {}", max, DescribeJson(value));
}

std::string AppendPlace(const std::string& place, std::string_view key) {
  // Built in one allocation: scenes append a place for every value they read.
  std::size_t size = place.size() + 1 + key.size();
  // Each '~' or '/' in the key grows by one character when escaped. For the place "/a" and the key
  // "b/c" the size is 2 + 1 + 3 + 1 = 7, the length of "/a/b~1c".
  for (char c : key) size += c == '~' || c == '/' ? 1 : 0;
  std::string out;
  out.reserve(size);
  out += place;
  out += '/';
  std::size_t from = 0;  // the key's characters are copied in runs between the escaped ones
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '~' && key[i] != '/') continue;
    out.append(key.substr(from, i - from));
    // Escaping as in JSON Pointer keeps a slash inside a key apart from the slashes between keys.
    out += key[i] == '~' ? "~0" : "~1";
    from = i + 1;
  }
  out.append(key.substr(from));
  return out;
}

std::string AppendPlace(const std::string& place, std::size_t index) {
  // Room for the 20 digits of the largest 64-bit index; to_chars writes no terminator, so the end
  // pointer gives the length.
  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), index).ptr;
  std::string out;
  out.reserve(place.size() + 1 + static_cast<std::size_t>(end - digits));
  out += place;
  out += '/';
  out.append(digits, end);
  return out;
}

ObjectId ObjectIdOf(SceneObject* object) { return object->Id(); }

ObjectId TransformIdOf(SceneObject* object) { return object->GetTransform().Id(); }

std::vector<Component*> ComponentsOf(SceneObject* object) {
  std::vector<Component*> components;
  for (const auto& c : object->Components()) components.push_back(c.get());
  return components;
}

const std::string& ComponentTypeName(const Component* component) { return component->Type().name; }

std::string ObjectPathOf(SceneObject* object) { return object->Path(); }

std::string ReferencePath(ObjectId id, bool isComponent, bool withType) {
  Object* target = Object::Find(id);
  // An id that no longer resolves gives an empty path.
  if (target == nullptr) return {};
  // The casts are unchecked, so isComponent must match what the id really refers to.
  if (!isComponent) return static_cast<SceneObject*>(target)->Path();
  const auto* component = static_cast<const Component*>(target);
  std::string path = component->GetSceneObject().Path();
  if (withType) path += ":" + component->Type().name;
  return path;
}

}  // namespace detail

Status FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string text = j.get<std::string>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
      // Alpha starts at 255, so the short form is opaque. "#FF8000" runs the loop three times and
      // gives 255, 128, 0, 255.
      int bytes[4] = {0, 0, 0, 255};
      bool ok = true;
      for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        const int hi = hex(text[1 + 2 * i]);
        const int lo = hex(text[2 + 2 * i]);
        // A bad digit yields -1 and clears ok, so the number computed from it is never used.
        ok = ok && hi >= 0 && lo >= 0;
        bytes[i] = hi * 16 + lo;
      }
      if (ok) {
        out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
        return {};
      }
    }
    return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + detail::DescribeJson(j));
  }
  // Three channels mean an opaque colour. Everything else that is not a text goes to the
  // four-channel reader below, which reports values of the wrong shape.
  if (j.is_array() && j.size() == 3) {
    float rgb[3];
    if (Status s = detail::ReadFloats<3>(j, rgb, ctx, "a colour [r, g, b]"); !s) return s;
    out = {rgb[0], rgb[1], rgb[2], 1.0f};
    return {};
  }
  float rgba[4];
  if (Status s = detail::ReadFloats<4>(j, rgba, ctx, "a colour [r, g, b, a] with channels in 0…1"); !s) return s;
  out = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return {};
}

Status ReadFields(const FieldList& fields, void* self, const Json& object, ReadContext& ctx, std::string_view typeName) {
  if (!object.is_object()) return ctx.Fail(fmt::format("expected an object of {} fields, got {}", typeName, detail::DescribeJson(object)));
  // Driven by the keys present in the JSON: a field that is not mentioned keeps the value it had.
  // After a failure, the fields read before it keep their new values.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const FieldInfo* field = fields.Find(it.key());
    // Entered before the lookup result is checked, so the error for an unknown field also points
    // at its key.
    detail::PlaceScope scope(ctx, detail::AppendPlace(ctx.place, it.key()));
    if (field == nullptr) {
      std::string known;
      // Lists the valid names in the message, so a misspelt key is easy to correct.
      for (const FieldInfo& f : fields.All()) known += (known.empty() ? "" : ", ") + f.name;
      return ctx.Fail(fmt::format("{} has no field \"{}\" (its fields: {})", typeName, Excerpt(it.key()), known.empty() ? "none" : known));
    }
    if (Status s = field->read(self, it.value(), ctx); !s) return s;
  }
  return {};
}

Json WriteFields(const FieldList& fields, const void* self) {
  Json object = Json::object();
  // Every declared field is written, whether or not it differs from its default.
  for (const FieldInfo& f : fields.All()) object[f.name] = f.write(self);
  return object;
}

}  // namespace salto
