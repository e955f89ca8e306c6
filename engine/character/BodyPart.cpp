/*
 * Turns the JSON list of body parts into BodyPart values and derives their mirror images.
 * ParseBodyParts wraps each entry in a PartReader, reads the kind, the name and the keys shared by
 * the kinds, then hands the reader and the half-filled part to the parser of that kind. The reader
 * records each key looked up, and each kind's parser ends by rejecting the keys nobody asked for,
 * so every lookup has to come before that check. An absent optional key leaves the part's default
 * in place. The first error ends the whole read and carries the file and JSON path.
 */
#include "engine/character/BodyPart.h"

#include <fmt/format.h>

#include <set>

// Returns the error of a failed Status from the enclosing function.
#define BODY_TRY(expr)                     \
  if (Status status_ = (expr); !status_) { \
    return status_.GetError();             \
  }

namespace salto {
namespace {

/// A ReadContext for the colour codec: body descriptions hold no references or assets.
struct PlainContext final : ReadContext {
  void DeferReference(const std::string&, ReferenceAssign) override {}
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType&, const std::string&) override {
    return Error{file, place, "a body description holds no assets"};
  }
};

/// Reads the members of one part object, remembering which were used.
class PartReader {
 public:
  PartReader(const Json& json, const std::string& file, std::string place)
      : _json(json), _file(file), _place(std::move(place)) {}

  // Joins the part's place and the key into one path: place "parts/2" and key "points/1/radius"
  // give "parts/2/points/1/radius". An empty key blames the part as a whole.
  Error Fail(const std::string& key, const std::string& message) const {
    return Error{_file, key.empty() ? _place : _place + "/" + key, message};
  }
  // Records the key even when it is absent. CheckAllUsed relies on this twice: to accept the keys
  // that are present, and to list the ones that could have been given.
  const Json* Member(const std::string& key) {
    _used.insert(key);
    const auto it = _json.find(key);
    return it == _json.end() ? nullptr : &*it;
  }

  // Absence is success and leaves `out` untouched. A number below `minimum` has already been
  // stored when the error returns, so callers must drop the part on failure.
  Status Number(const std::string& key, float& out, float minimum = -1e6f) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    if (!v->is_number()) return Fail(key, "expected a number, got " + detail::DescribeJson(*v));
    out = v->get<float>();
    if (out < minimum) return Fail(key, fmt::format("must be at least {}", minimum));
    return {};
  }
  Status Integer(const std::string& key, int& out, int minimum) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    if (!v->is_number_integer()) return Fail(key, "expected an integer, got " + detail::DescribeJson(*v));
    // Every whole number of a part (sides, segments, rings) multiplies the vertices.
    constexpr std::int64_t kMaximum = 256;
    // An unsigned value above the limit becomes 257, which fails the range test below without
    // converting a number that std::int64_t may be unable to hold. The message prints the JSON
    // value itself, not this substitute.
    const auto value = v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaximum)
                           ? kMaximum + 1
                           : v->get<std::int64_t>();
    if (value < minimum || value > kMaximum) {
      return Fail(key, fmt::format("expected a whole number from {} to {}, got {}", minimum, kMaximum, v->dump()));
    }
    out = static_cast<int>(value);
    return {};
  }
  Status Flag(const std::string& key, bool& out) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    if (!v->is_boolean()) return Fail(key, "expected true or false, got " + detail::DescribeJson(*v));
    out = v->get<bool>();
    return {};
  }
  Status Text(const std::string& key, std::string& out, bool required) {
    const Json* v = Member(key);
    if (v == nullptr) return required ? Status(Fail(key, "is required")) : Status();
    if (!v->is_string() || v->get<std::string>().empty())
      return Fail(key, "expected a name, got " + detail::DescribeJson(*v));
    out = v->get<std::string>();
    return {};
  }
  /// N numbers; with `scalarFills` a single number fills every component.
  Status Floats(const Json& v, const std::string& key, float* out, int n, bool scalarFills = false) const {
    if (scalarFills && v.is_number()) {
      for (int i = 0; i < n; ++i) out[i] = v.get<float>();
      return {};
    }
    // `out` points at the first component of a vector or array, so `n` must not exceed the
    // components that follow it in memory.
    if (!v.is_array() || static_cast<int>(v.size()) != n) {
      return Fail(key, fmt::format("expected {} numbers, got {}", n, detail::DescribeJson(v)));
    }
    for (int i = 0; i < n; ++i) {
      if (!v[static_cast<std::size_t>(i)].is_number()) return Fail(fmt::format("{}/{}", key, i), "expected a number");
      out[i] = v[static_cast<std::size_t>(i)].get<float>();
    }
    return {};
  }
  Status Vector(const std::string& key, float* out, int n) {
    const Json* v = Member(key);
    return v == nullptr ? Status() : Floats(*v, key, out, n);
  }
  // Lends the scene's colour codec a context holding this part's file and path, so that errors it
  // raises can point into the description.
  Status Colour(const Json& v, const std::string& key, Color& out) const {
    PlainContext ctx;
    ctx.file = _file;
    ctx.place = _place + "/" + key;
    return FieldCodec<Color>::Read(v, out, ctx);
  }
  Status Colour(const std::string& key, Color& out) {
    const Json* v = Member(key);
    return v == nullptr ? Status() : Colour(*v, key, out);
  }
  Status Stops(std::vector<BodyColorStop>& out) {
    const Json* v = Member("colors");
    if (v == nullptr) return {};
    if (!v->is_array()) return Fail("colors", "expected a list of [at, colour], got " + detail::DescribeJson(*v));
    for (std::size_t i = 0; i < v->size(); ++i) {
      const Json& stop = (*v)[i];
      const std::string key = fmt::format("colors/{}", i);
      if (!stop.is_array() || stop.size() != 2 || !stop[0].is_number()) {
        return Fail(key, "expected [at, colour], got " + detail::DescribeJson(stop));
      }
      BodyColorStop s;
      s.at = stop[0].get<float>();
      // Stops must be in ascending order because BodyPart::ColorAt takes the last one that
      // matches. Equal positions are allowed, and the later stop then wins.
      if (!out.empty() && s.at < out.back().at) return Fail(key + "/0", "colour stops must not go back");
      BODY_TRY(Colour(stop[1], key + "/1", s.color));
      out.push_back(s);
    }
    return {};
  }
  // Must run after the last Member call for the part, since a key not yet looked up counts as
  // unknown. It turns a misspelt optional key into an error instead of a silently kept default.
  Status CheckAllUsed(const char* kind) const {
    for (auto it = _json.begin(); it != _json.end(); ++it) {
      if (_used.contains(it.key())) continue;
      std::string known;
      for (const std::string& k : _used) known += (known.empty() ? "" : ", ") + k;
      return Fail(it.key(), fmt::format("{} has no parameter \"{}\" (its parameters: {})", kind, it.key(), known));
    }
    return {};
  }

 private:
  const Json& _json;
  const std::string& _file;
  std::string _place;
  std::set<std::string> _used;
};

// Takes over a part whose kind, name and colours are already read, and adds the tube's own keys.
// Joint names are only checked for being non-empty, as no skeleton is at hand here.
Result<BodyPart> ParseTube(PartReader& r, BodyPart part) {
  BODY_TRY(r.Flag("caps", part.caps));
  BODY_TRY(r.Integer("sides", part.sides, 3));
  BODY_TRY(r.Number("blend", part.blend, 0.0f));
  const Json* points = r.Member("points");
  if (points == nullptr || !points->is_array() || points->size() < 2) {
    return r.Fail("points", "a tube needs at least 2 points [{\"joint\": ..., \"radius\": ...}, ...]");
  }
  for (std::size_t i = 0; i < points->size(); ++i) {
    const Json& p = (*points)[i];
    const std::string key = fmt::format("points/{}", i);
    if (!p.is_object()) return r.Fail(key, "expected a point {\"joint\": ..., \"offset\": ..., \"radius\": ...}");
    BodyPoint point;
    for (auto it = p.begin(); it != p.end(); ++it) {
      if (it.key() == "joint") {
        if (!it->is_string()) return r.Fail(key + "/joint", "expected a joint name");
        point.joint = it->get<std::string>();
      } else if (it.key() == "offset") {
        BODY_TRY(r.Floats(*it, key + "/offset", &point.offset.x, 3));
      } else if (it.key() == "radius") {
        // A single number makes the cross-section circular: 0.045 gives radius (0.045, 0.045),
        // while [0.04, 0.036] gives an ellipse.
        BODY_TRY(r.Floats(*it, key + "/radius", &point.radius.x, 2, true));
        if (point.radius.x <= 0.0f || point.radius.y <= 0.0f) return r.Fail(key + "/radius", "radii must be positive");
      } else {
        return r.Fail(key + "/" + it.key(), "a point has joint, offset and radius, not \"" + it.key() + "\"");
      }
    }
    // Checked after the loop because JSON members may come in any order; this catches both a
    // missing joint and an empty name.
    if (point.joint.empty()) return r.Fail(key, "a point needs a joint");
    part.points.push_back(point);
  }
  if (const Json* stripes = r.Member("stripes")) {
    if (!stripes->is_array()) return r.Fail("stripes", "expected a list of stripes");
    for (std::size_t i = 0; i < stripes->size(); ++i) {
      const Json& s = (*stripes)[i];
      const std::string key = fmt::format("stripes/{}", i);
      if (!s.is_object()) return r.Fail(key, "expected {\"angle\": ..., \"width\": ..., \"color\": ...}");
      BodyStripe stripe;
      for (auto it = s.begin(); it != s.end(); ++it) {
        // The type test is part of the condition, so an angle that is not a number falls through
        // to the final branch, whose message covers wrong types and unknown keys alike.
        if (it.key() == "angle" && it->is_number()) {
          stripe.angle = it->get<float>();
        } else if (it.key() == "width" && it->is_number()) {
          stripe.width = it->get<float>();
        } else if (it.key() == "color") {
          BODY_TRY(r.Colour(*it, key + "/color", stripe.color));
        } else {
          return r.Fail(key + "/" + it.key(), "a stripe has a numeric angle and width, and a color");
        }
      }
      part.stripes.push_back(stripe);
    }
  }
  BODY_TRY(r.CheckAllUsed("a tube"));
  return part;
}

Result<BodyPart> ParseEllipsoid(PartReader& r, BodyPart part) {
  BODY_TRY(r.Text("joint", part.joint, true));
  BODY_TRY(r.Vector("offset", &part.offset.x, 3));
  if (const Json* radii = r.Member("radii")) {
    BODY_TRY(r.Floats(*radii, "radii", &part.radii.x, 3, true));
  } else {
    return r.Fail("radii", "is required");
  }
  // Tested after the scalar fill, so one number and three numbers obey the same rule.
  if (part.radii.x <= 0.0f || part.radii.y <= 0.0f || part.radii.z <= 0.0f)
    return r.Fail("radii", "radii must be positive");
  BODY_TRY(r.Vector("rotation", &part.rotation.x, 3));
  BODY_TRY(r.Integer("segments", part.segments, 3));
  BODY_TRY(r.Integer("rings", part.rings, 2));
  if (const Json* cuts = r.Member("cuts")) {
    if (!cuts->is_array()) return r.Fail("cuts", "expected a list of [nx, ny, nz, d]");
    for (std::size_t i = 0; i < cuts->size(); ++i) {
      float v[4];
      BODY_TRY(r.Floats((*cuts)[i], fmt::format("cuts/{}", i), v, 4));
      const Vec3 n(v[0], v[1], v[2]);
      // A near-zero direction cannot be normalized. Only the direction is scaled to unit length,
      // not the distance: [0, -2, 0, 0.3] and [0, -1, 0, 0.3] are the same cut, removing the
      // surface where u.y is below -0.3.
      if (glm::length(n) < 1e-6f) return r.Fail(fmt::format("cuts/{}", i), "a cut needs a direction");
      part.cuts.push_back({glm::normalize(n), v[3]});
    }
  }
  BODY_TRY(r.CheckAllUsed("an ellipsoid"));
  return part;
}

Result<BodyPart> ParseSkirt(PartReader& r, BodyPart part) {
  BODY_TRY(r.Text("joint", part.joint, true));
  BODY_TRY(r.Vector("offset", &part.offset.x, 3));
  BODY_TRY(r.Number("top", part.top));
  BODY_TRY(r.Number("bottom", part.bottom));
  // Compares the final values, defaults included. Giving only a top of -0.5 fails, because the
  // default bottom of -0.4 lies above it.
  if (part.bottom >= part.top) return r.Fail("bottom", "the hem must hang below the top");
  BODY_TRY(r.Vector("topRadius", &part.topRadius.x, 2));
  BODY_TRY(r.Vector("bottomRadius", &part.bottomRadius.x, 2));
  BODY_TRY(r.Number("thickness", part.thickness, 0.001f));
  BODY_TRY(r.Integer("segments", part.segments, 6));
  BODY_TRY(r.Integer("rings", part.rings, 1));
  BODY_TRY(r.Number("follow", part.follow, 0.0f));
  if (const Json* legs = r.Member("legs")) {
    if (!legs->is_array() || legs->size() != 2 || !(*legs)[0].is_string() || !(*legs)[1].is_string()) {
      return r.Fail("legs", "expected the two leg joints [left, right]");
    }
    part.legs = {(*legs)[0].get<std::string>(), (*legs)[1].get<std::string>()};
  }
  BODY_TRY(r.CheckAllUsed("a skirt"));
  return part;
}

// Swaps a leading "Left" or "Right" only: "LeftUpperArm" becomes "RightUpperArm", and a central
// joint such as "Hips" keeps its name.
std::string SwapSides(std::string name) {
  if (name.starts_with("Left")) return "Right" + name.substr(4);
  if (name.starts_with("Right")) return "Left" + name.substr(5);
  return name;
}

}  // namespace

Color BodyPart::ColorAt(float at) const {
  Color c = color;
  for (const BodyColorStop& stop : colors) {
    if (at + 1e-6f >= stop.at) c = stop.color;
  }
  return c;
}

BodyPart MirroredBodyPart(const BodyPart& part) {
  BodyPart m = part;
  m.name = part.name + " (mirrored)";
  for (BodyPoint& p : m.points) {
    p.joint = SwapSides(p.joint);
    p.offset.x = -p.offset.x;
  }
  // Angles are measured from the front, so negating one reflects the stripe: 90 on her right
  // becomes -90 on her left.
  for (BodyStripe& s : m.stripes) s.angle = -s.angle;
  m.joint = SwapSides(m.joint);
  m.offset.x = -m.offset.x;
  // Mirroring across the x = 0 plane turns about y and z the other way.
  m.rotation = Vec3(part.rotation.x, -part.rotation.y, -part.rotation.z);
  for (BodyCut& c : m.cuts) c.normal.x = -c.normal.x;
  // Names and order are both swapped, which keeps the left leg first. {"LeftUpperLeg",
  // "RightUpperLeg"} therefore comes out unchanged.
  if (m.legs.size() == 2) m.legs = {SwapSides(part.legs[1]), SwapSides(part.legs[0])};
  return m;
}

Result<std::vector<BodyPart>> ParseBodyParts(const Json& parts, const std::string& file, const std::string& place) {
  if (!parts.is_array() || parts.empty()) return Error{file, place, "expected a list of body parts"};
  std::vector<BodyPart> out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Json& entry = parts[i];
    const std::string at = fmt::format("{}/{}", place, i);
    if (!entry.is_object()) return Error{file, at, "expected a part {\"tube\" | \"ellipsoid\" | \"skirt\": name, ...}"};
    PartReader r(entry, file, at);
    BodyPart part;
    int kinds = 0;
    for (const auto& [key, kind] :
         {std::pair{"tube", BodyPartKind::Tube}, std::pair{"ellipsoid", BodyPartKind::Ellipsoid},
          std::pair{"skirt", BodyPartKind::Skirt}}) {
      // Looking up only a kind that is present keeps the other kinds' keys out of the parameter
      // list that CheckAllUsed prints.
      if (!entry.contains(key)) continue;
      if (const Json* name = r.Member(key)) {
        if (!name->is_string()) return r.Fail(key, "expected the part's name");
        part.kind = kind;
        part.name = name->get<std::string>();
        ++kinds;
      }
    }
    // Zero kinds and two or more both fail here, so past this point `part.kind` is the one kind
    // the entry named.
    if (kinds != 1) return r.Fail("", "a part is one of \"tube\", \"ellipsoid\" or \"skirt\" (with its name)");
    // The shared keys have to be read before the kind's parser runs, because that parser finishes
    // with CheckAllUsed and would reject them as unknown.
    BODY_TRY(r.Colour("color", part.color));
    BODY_TRY(r.Stops(part.colors));
    bool mirror = false;
    BODY_TRY(r.Flag("mirror", mirror));
    Result<BodyPart> parsed = part.kind == BodyPartKind::Tube        ? ParseTube(r, std::move(part))
                              : part.kind == BodyPartKind::Ellipsoid ? ParseEllipsoid(r, std::move(part))
                                                                     : ParseSkirt(r, std::move(part));
    if (!parsed) return parsed.GetError();
    out.push_back(parsed.Value());
    // The mirrored copy directly follows its original, so the result can hold up to twice as many
    // parts as the list has entries.
    if (mirror) out.push_back(MirroredBodyPart(parsed.Value()));
  }
  return out;
}

}  // namespace salto

#undef BODY_TRY
