/*
 * Turns a list of body parts into one skinned mesh, posed as the skeleton's bind matrices place
 * it. Build resolves a part's joint names to indices and hands it to the tube, ellipsoid or skirt
 * builder, which appends rings of vertices through PartMesh and then joins them with triangles.
 * Vertices must be added before the triangles that use them, because the winding is chosen from
 * their stored positions and normals. The inverse bind matrices go in at the end in skeleton
 * order, the order that the vertices' bone indices refer to.
 */
#include "engine/character/BodyMeshBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace salto {
namespace {

constexpr float kTwoPi = 2.0f * math::kPi;
constexpr float kRingSpacing = 0.025f;  // metres between a tube's rings
constexpr int kCapRings = 3;

/// Up to four bones and their weights.
struct Influences {
  std::array<int, 4> bone{0, 0, 0, 0};
  std::array<float, 4> weight{0, 0, 0, 0};
  int count = 0;

  // Weights of 1e-4 or less are dropped and a bone already present has its weight increased, so a
  // bone takes up at most one of the four slots.
  void Add(int b, float w) {
    if (w <= 1e-4f) return;
    for (int i = 0; i < count; ++i) {
      if (bone[static_cast<std::size_t>(i)] == b) {
        weight[static_cast<std::size_t>(i)] += w;
        return;
      }
    }
    if (count < 4) {
      bone[static_cast<std::size_t>(count)] = b;
      weight[static_cast<std::size_t>(count)] = w;
      ++count;
      return;
    }
    // Full: replace the lightest if this one weighs more.
    auto lightest = std::min_element(weight.begin(), weight.end());
    if (w > *lightest) {
      bone[static_cast<std::size_t>(lightest - weight.begin())] = b;
      *lightest = w;
    }
  }
  // Scales the weights to add up to 1, which makes up for influences that Add dropped or replaced.
  // With no influences neither loop runs, so nothing is divided by zero.
  BoneWeights ToBoneWeights() const {
    BoneWeights out;
    float total = 0.0f;
    for (int i = 0; i < count; ++i) total += weight[static_cast<std::size_t>(i)];
    for (int i = 0; i < count; ++i) {
      out.index[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(bone[static_cast<std::size_t>(i)]);
      out.weight[static_cast<std::size_t>(i)] = weight[static_cast<std::size_t>(i)] / total;
    }
    return out;
  }
};

// Eases from 0 to 1 with no slope at either end, so blends start and stop without a visible kink.
// An input of 0.25 gives 0.0625 × 2.5 = 0.156.
float SmoothStep(float t) {
  t = math::Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

Vec3 Apply(const Mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }

/// Collects a part's vertices and triangles.
class PartMesh {
 public:
  explicit PartMesh(Mesh& mesh) : _mesh(mesh) {}

  // The four arrays grow together, so one index finds a vertex's position, normal, colour and
  // weights. Callers may pass a normal of any length.
  std::uint32_t Vertex(const Vec3& position, const Vec3& normal, const Color& color, const Influences& w) {
    _mesh.positions.push_back(position);
    _mesh.normals.push_back(math::SafeNormalize(normal));
    _mesh.colors.push_back(color);
    _mesh.bones.push_back(w.ToBoneWeights());
    return static_cast<std::uint32_t>(_mesh.positions.size() - 1);
  }

  /// Adds (a, b, c), turned so that its front faces along the vertices' normals; slivers
  /// (collapsed poles) are left out.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3& pa = _mesh.positions[a];
    // The length of the cross product is twice the triangle's area, and its direction is the side
    // the order a, b, c faces. Swapping b and c flips that side, so callers need not care about
    // winding as long as their normals are right.
    const Vec3 cross = glm::cross(_mesh.positions[b] - pa, _mesh.positions[c] - pa);
    if (glm::length(cross) < 1e-10f) return;
    const Vec3 normal = _mesh.normals[a] + _mesh.normals[b] + _mesh.normals[c];
    if (glm::dot(cross, normal) < 0.0f) std::swap(b, c);
    _mesh.indices.insert(_mesh.indices.end(), {a, b, c});
  }

  /// Joins two rings of `n` vertices each (starting at `first` and `second`), closed around.
  void Band(std::uint32_t first, std::uint32_t second, int n) {
    for (int i = 0; i < n; ++i) {
      const auto i0 = static_cast<std::uint32_t>(i);
      const auto i1 = static_cast<std::uint32_t>((i + 1) % n);
      Triangle(first + i0, first + i1, second + i1);
      Triangle(first + i0, second + i1, second + i0);
    }
  }

  /// Joins a ring to a single pole vertex.
  void Fan(std::uint32_t ring, std::uint32_t pole, int n) {
    for (int i = 0; i < n; ++i) {
      Triangle(ring + static_cast<std::uint32_t>(i), ring + static_cast<std::uint32_t>((i + 1) % n), pole);
    }
  }

  std::uint32_t Next() const { return static_cast<std::uint32_t>(_mesh.positions.size()); }

  /// Copies `n` vertices from `first` on with another normal (a crease); returns the copy's first.
  std::uint32_t Copy(std::uint32_t first, int n, const Vec3& normal) {
    const std::uint32_t copy = Next();
    for (int i = 0; i < n; ++i) {
      const std::uint32_t v = first + static_cast<std::uint32_t>(i);
      _mesh.positions.push_back(_mesh.positions[v]);
      _mesh.normals.push_back(math::SafeNormalize(normal));
      _mesh.colors.push_back(_mesh.colors[v]);
      _mesh.bones.push_back(_mesh.bones[v]);
    }
    return copy;
  }

 private:
  Mesh& _mesh;
};

// Tubes ------------------------------------------------------------------------------------

struct TubeSample {
  // Distance from the tube's first point, in the units of the joint positions.
  float s = 0.0f;
  Color color;
  bool seam = false;  ///< starts a new colour at the same place as the sample before: no band between
};

// Sweeps an elliptical ring along the line through the part's points. `joints` runs parallel to
// part.points. There must be at least two points; Build ensures this by rejecting tubes of almost
// no length, which includes those with a single point or none.
void BuildTube(const BodySkeleton& skeleton, const BodyPart& part, const std::vector<int>& joints, PartMesh& out) {
  const std::size_t n = part.points.size();
  std::vector<Vec3> centres(n);
  std::vector<float> along(n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    // A point's offset is relative to its own joint, so each is moved into the skeleton's space
    // before distances are measured.
    centres[k] = Apply(skeleton.bindModel[static_cast<std::size_t>(joints[k])], part.points[k].offset);
    if (k > 0) along[k] = along[k - 1] + glm::distance(centres[k], centres[k - 1]);
  }
  const float length = along.back();

  // Where the chain passes from one joint to the next; the weights blend across each.
  struct Boundary {
    float s;
    int from, to;
    float half;
  };
  std::vector<Boundary> boundaries;
  for (std::size_t k = 1; k < n; ++k) {
    if (joints[k] != joints[k - 1]) boundaries.push_back({along[k], joints[k - 1], joints[k], part.blend});
  }
  // Limits the half-width of a blend to half the distance to the next boundary or tube end, so
  // that no two zones overlap. With boundaries at 0.10 and 0.16 on a tube of length 0.4 and a
  // blend of 0.05, both halves become 0.03 and the zones, 0.07 to 0.13 and 0.13 to 0.19, just
  // touch. The floor of 1e-4 keeps the division in weightsAt from being by zero.
  for (std::size_t b = 0; b < boundaries.size(); ++b) {
    const float before = b == 0 ? boundaries[b].s : boundaries[b].s - boundaries[b - 1].s;
    const float after = b + 1 == boundaries.size() ? length - boundaries[b].s : boundaries[b + 1].s - boundaries[b].s;
    boundaries[b].half = std::max(1e-4f, std::min({part.blend, 0.5f * before, 0.5f * after}));
  }
  // Relies on the boundaries being in order along the tube. Past a zone the later joint takes
  // over, inside it two joints share the vertex, and before it the search stops. Exactly at a
  // boundary the two weights are 0.5 each.
  const auto weightsAt = [&](float s) {
    Influences w;
    int bone = joints[0];
    for (const Boundary& b : boundaries) {
      if (s >= b.s + b.half) {
        bone = b.to;
        continue;
      }
      if (s > b.s - b.half) {
        const float t = SmoothStep((s - (b.s - b.half)) / (2.0f * b.half));
        w.Add(b.from, 1.0f - t);
        w.Add(b.to, t);
        return w;
      }
      break;
    }
    w.Add(bone, 1.0f);
    return w;
  };

  // Samples along the tube: evenly spaced, plus a seam at every colour stop.
  std::vector<TubeSample> samples;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const float segment = along[k + 1] - along[k];
    // Rounds up so that rings are no further apart than kRingSpacing: a segment of 0.06 gets 3
    // steps of 0.02. A segment of no length still gets one. The segment's end is left to the next
    // segment's first sample, or to the sample added after the loop.
    const int steps = std::max(1, static_cast<int>(std::ceil(segment / kRingSpacing)));
    for (int i = 0; i < steps; ++i)
      samples.push_back({along[k] + segment * static_cast<float>(i) / static_cast<float>(steps), {}, false});
  }
  samples.push_back({length, {}, false});
  // Here a stop is a distance along the tube. A ring just before it and another at it let the
  // colour change sharply instead of fading across a band. Stops at or outside the ends need no
  // seam.
  for (const BodyColorStop& stop : part.colors) {
    if (stop.at <= 0.0f || stop.at >= length) continue;
    samples.push_back({stop.at - 1e-5f, {}, false});
    samples.push_back({stop.at, {}, true});
  }
  // Sorting merges the stops into the even samples, as the wall loop joins neighbours in list
  // order. Being stable, it leaves a seam behind an even sample at the same distance.
  std::stable_sort(samples.begin(), samples.end(), [](const TubeSample& a, const TubeSample& b) { return a.s < b.s; });
  for (TubeSample& sample : samples) sample.color = part.ColorAt(sample.s);

  // Finds the centre, radii and axes of the cross-section at distance s. A distance equal to a
  // shared point belongs to the segment before it, and the last segment takes whatever lies
  // beyond.
  const auto frameAt = [&](float s, Vec3& centre, Vec2& radius, Vec3& direction, Vec3& front, Vec3& side) {
    std::size_t k = 0;
    while (k + 2 < n && s > along[k + 1]) ++k;
    const float segment = std::max(along[k + 1] - along[k], 1e-6f);
    const float t = math::Clamp01((s - along[k]) / segment);
    centre = math::Lerp(centres[k], centres[k + 1], t);
    // The centre moves in a straight line but the radius is eased, so the outline has no corner
    // where two segments of different taper meet.
    const float eased = SmoothStep(t);
    radius = part.points[k].radius + (part.points[k + 1].radius - part.points[k].radius) * eased;
    direction = math::SafeNormalize(centres[k + 1] - centres[k]);
    // Round off the bend at a point shared by two segments.
    constexpr float kRound = 0.03f;
    // At the shared point both branches give an even mix of the two directions, so the rings do
    // not jump there. Moving away, a segment's own share grows from 0.5 to 1 over kRound: 0.015
    // from the point it is 0.75.
    if (k > 0 && s - along[k] < kRound) {
      const Vec3 previous = math::SafeNormalize(centres[k] - centres[k - 1]);
      direction = math::SafeNormalize(math::Lerp(previous, direction, 0.5f + 0.5f * (s - along[k]) / kRound));
    } else if (k + 2 < n && along[k + 1] - s < kRound) {
      const Vec3 next = math::SafeNormalize(centres[k + 2] - centres[k + 1]);
      direction = math::SafeNormalize(math::Lerp(next, direction, 0.5f + 0.5f * (along[k + 1] - s) / kRound));
    }
    // Across the tube: the joint's front (or its up, for a tube that runs forward).
    const Quat q = skeleton.Rotation(static_cast<std::size_t>(joints[k]));
    Vec3 reference = q * Vec3(0, 0, 1);
    // A reference nearly parallel to the tube would leave almost nothing once its part along the
    // tube is removed on the next line, and the front would be unstable. Above 0.95, within about
    // 18 degrees, the other axis is used.
    if (std::abs(glm::dot(reference, direction)) > 0.95f) reference = q * Vec3(0, 1, 0);
    front = math::SafeNormalize(reference - direction * glm::dot(reference, direction));
    side = math::SafeNormalize(glm::cross(front, direction));
  };

  const int sides = part.sides;
  const auto stripeColor = [&](int i, const Color& base) {
    const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(sides);
    for (const BodyStripe& stripe : part.stripes) {
      // Takes the shorter way round, so a stripe may straddle angle 0. A vertex at 0 is 10 degrees
      // from a stripe at 350, inside its half-width if it is 30 wide. Angle 0 is the front, and
      // the first stripe that matches wins.
      const float off = std::remainder(angle - stripe.angle, 360.0f);
      if (std::abs(off) <= 0.5f * stripe.width) return stripe.color;
    }
    return base;
  };
  // Adds one ring and returns its first index. `lean` tilts the normals from straight out towards
  // `axis`: 0 for the wall, more for cap rings nearer the pole.
  const auto ring = [&](const Vec3& centre, const Vec2& radius, const Vec3& front, const Vec3& side, const Vec3& axis,
                        float lean, const Color& color, const Influences& w) {
    const std::uint32_t first = out.Next();
    for (int i = 0; i < sides; ++i) {
      const float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
      const float c = std::cos(theta), s = std::sin(theta);
      const Vec3 position = centre + front * (c * radius.y) + side * (s * radius.x);
      // Position multiplies by the radii but the normal divides by them, since an ellipse's normal
      // does not point away from its centre except on its axes.
      const Vec3 flat = math::SafeNormalize(front * (c / radius.y) + side * (s / radius.x));
      out.Vertex(position, flat * std::cos(lean) + axis * std::sin(lean), stripeColor(i, color), w);
    }
    return first;
  };

  std::uint32_t previous = 0;
  Vec3 startFront(0.0f), startSide(0.0f), startDirection(0.0f), endFront(0.0f), endSide(0.0f), endDirection(0.0f);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    Vec3 centre, direction, front, side;
    Vec2 radius;
    frameAt(samples[i].s, centre, radius, direction, front, side);
    const std::uint32_t current =
        ring(centre, radius, front, side, direction, 0.0f, samples[i].color, weightsAt(samples[i].s));
    // A seam ring has the same place as the ring before it, so skipping the band leaves no hole
    // and keeps the two colours from blending.
    if (i > 0 && !samples[i].seam) out.Band(previous, current, sides);
    previous = current;
    if (i == 0) {
      startFront = front;
      startSide = side;
      startDirection = direction;
    }
    endFront = front;
    endSide = side;
    endDirection = direction;
  }
  if (!part.caps) return;
  // Rounded ends: a few shrinking rings and a pole.
  for (const bool atStart : {true, false}) {
    const float s = atStart ? 0.0f : length;
    Vec3 centre, direction, front, side;
    Vec2 radius;
    frameAt(s, centre, radius, direction, front, side);
    // Reuses the axes of the wall's end ring so that the cap's vertices line up with the wall's.
    front = atStart ? startFront : endFront;
    side = atStart ? startSide : endSide;
    const Vec3 outward = atStart ? -startDirection : endDirection;
    // The smaller radius sets how far the cap sticks out, so a flat tube gets a shallow end rather
    // than a long one.
    const float depth = std::min(radius.x, radius.y);
    const Color color = part.ColorAt(s);
    const Influences w = weightsAt(s);
    std::uint32_t last = ring(centre, radius, front, side, outward, 0.0f, color, w);
    for (int r = 1; r <= kCapRings; ++r) {
      // Steps through 22.5, 45 and 67.5 degrees, leaving 90 for the pole. With a depth of 0.04 the
      // first cap ring sits 0.015 out and is shrunk to 0.92 of the end's radii.
      const float phi = 0.5f * math::kPi * static_cast<float>(r) / static_cast<float>(kCapRings + 1);
      const std::uint32_t next =
          ring(centre + outward * (depth * std::sin(phi)), radius * std::cos(phi), front, side, outward, phi, color, w);
      out.Band(last, next, sides);
      last = next;
    }
    out.Fan(last, out.Vertex(centre + outward * depth, outward, color, w), sides);
  }
}

// Ellipsoids --------------------------------------------------------------------------------

void BuildEllipsoid(const BodySkeleton& skeleton, const BodyPart& part, int joint, PartMesh& out) {
  const auto j = static_cast<std::size_t>(joint);
  const Vec3 centre = Apply(skeleton.bindModel[j], part.offset);
  // The part's own rotation applies first, then the joint's, so part.rotation is given in the
  // joint's axes.
  const Quat rotation = glm::normalize(skeleton.Rotation(j) * math::Euler(part.rotation));
  Influences w;
  w.Add(joint, 1.0f);
  const int segments = part.segments;
  const int rings = part.rings;
  // (rings + 1) rows from the bottom pole to the top; each row `segments` vertices. A
  // vertex beyond a cut is moved onto the cut's rim (the circle where its plane meets the
  // sphere), so the opening has a smooth edge; triangles wholly beyond a cut are left out.
  std::vector<bool> beyond;
  const std::uint32_t first = out.Next();
  for (int r = 0; r <= rings; ++r) {
    // Runs from -90 degrees at the bottom row to 90 at the top: with 8 rings, row 2 lies at -45.
    const float phi = math::kPi * (static_cast<float>(r) / static_cast<float>(rings) - 0.5f);
    for (int c = 0; c < segments; ++c) {
      const float theta = kTwoPi * static_cast<float>(c) / static_cast<float>(segments);
      Vec3 u(std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta));
      bool cut = false;
      for (const BodyCut& plane : part.cuts) {
        if (glm::dot(plane.normal, u) <= plane.offset) continue;
        cut = true;
        // Keeps the square root below from going negative. An offset of 0.6 gives a rim of radius
        // 0.8, as 0.36 + 0.64 = 1.
        const float d = std::clamp(plane.offset, -1.0f, 1.0f);
        // The part of u that lies in the cut's plane, which tells where on the rim the vertex
        // goes. A vertex straight along the normal has no such direction, so some perpendicular
        // one is chosen. Later cuts test the vertex where earlier ones moved it.
        Vec3 across = u - plane.normal * glm::dot(u, plane.normal);
        if (glm::length(across) < 1e-6f)
          across = glm::cross(plane.normal, std::abs(plane.normal.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        u = plane.normal * d + math::SafeNormalize(across) * std::sqrt(1.0f - d * d);
      }
      beyond.push_back(cut);
      out.Vertex(centre + rotation * (u * part.radii), rotation * (u / part.radii), part.color, w);
    }
  }
  // One corner inside is enough to keep a triangle, so the surface reaches right up to the rim.
  // `beyond` counts from this part's first vertex, which is why `first` is added only when calling
  // Triangle.
  const auto kept = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return !(beyond[a] && beyond[b] && beyond[c]);
  };
  for (int r = 0; r < rings; ++r) {
    for (int c = 0; c < segments; ++c) {
      const auto a = static_cast<std::uint32_t>(r * segments + c);
      const auto b = static_cast<std::uint32_t>(r * segments + (c + 1) % segments);
      const auto d = static_cast<std::uint32_t>((r + 1) * segments + c);
      const auto e = static_cast<std::uint32_t>((r + 1) * segments + (c + 1) % segments);
      if (kept(a, b, e)) out.Triangle(first + a, first + b, first + e);
      if (kept(a, e, d)) out.Triangle(first + a, first + e, first + d);
    }
  }
}

// Skirts -----------------------------------------------------------------------------------

void BuildSkirt(const BodySkeleton& skeleton, const BodyPart& part, int joint, const std::array<int, 2>& legs,
                PartMesh& out) {
  const Mat4& frame = skeleton.bindModel[static_cast<std::size_t>(joint)];
  const glm::mat3 turn(frame);
  const int segments = part.segments;
  const float drop = part.top - part.bottom;
  const Vec2 flare = part.bottomRadius - part.topRadius;

  struct Row {
    // Fraction of the way down, 0 at the waist and 1 at the hem. Colour stops here are fractions
    // too, unlike a tube's distances.
    float t;
    Color color;
    bool seam;
  };
  std::vector<Row> rows;
  for (int r = 0; r <= part.rings; ++r)
    rows.push_back({static_cast<float>(r) / static_cast<float>(part.rings), {}, false});
  for (const BodyColorStop& stop : part.colors) {
    if (stop.at <= 0.0f || stop.at >= 1.0f) continue;
    rows.push_back({stop.at - 1e-5f, {}, false});
    rows.push_back({stop.at, {}, true});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t < b.t; });
  for (Row& row : rows) row.color = part.ColorAt(row.t);

  const auto weights = [&](float t, float across) {
    Influences w;
    if (legs[0] < 0) {
      w.Add(joint, 1.0f);
      return w;
    }
    // Her left is -x: the hem's left half follows the left leg, the right half the right.
    const float left = part.follow * t * math::Clamp01(0.5f - 0.5f * across);
    const float right = part.follow * t * math::Clamp01(0.5f + 0.5f * across);
    w.Add(joint, std::max(0.0f, 1.0f - left - right));
    w.Add(legs[0], left);
    w.Add(legs[1], right);
    return w;
  };
  // Outer and inner walls, each a ring per row.
  std::vector<std::uint32_t> outer, inner;
  for (const bool isOuter : {true, false}) {
    for (const Row& row : rows) {
      // Widens slightly faster near the waist than a straight cone: halfway down, 0.55 of the
      // flare is reached.
      const float eased = std::pow(row.t, 0.85f);
      const Vec2 radius = part.topRadius + flare * eased - (isOuter ? Vec2(0.0f) : Vec2(part.thickness));
      const float y = part.top - drop * row.t;
      const std::uint32_t first = out.Next();
      for (int c = 0; c < segments; ++c) {
        const float theta = kTwoPi * static_cast<float>(c) / static_cast<float>(segments);
        const float sx = std::sin(theta), cz = std::cos(theta);
        const Vec3 local = part.offset + Vec3(sx * radius.x, y, cz * radius.y);
        const Vec3 across(sx / radius.x, 0.0f, cz / radius.y);
        // Out and a little up, the way a flared cone faces.
        const Vec3 normal =
            math::SafeNormalize(math::SafeNormalize(across) * drop + Vec3(0, glm::length(flare) * 0.7f, 0));
        // The inner wall's negated normals also make Triangle wind its bands the other way, so the
        // same Band calls below serve both walls.
        out.Vertex(Apply(frame, local), turn * (isOuter ? normal : -normal), row.color, weights(row.t, sx));
      }
      (isOuter ? outer : inner).push_back(first);
    }
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Rows and rings share their index in both walls, so one seam test covers the two.
    if (rows[r].seam) continue;
    out.Band(outer[r - 1], outer[r], segments);
    out.Band(inner[r - 1], inner[r], segments);
  }
  // The hem and the waistband close the wall, so it is solid from either side.
  for (const bool hem : {true, false}) {
    const std::size_t row = hem ? rows.size() - 1 : 0;
    const Vec3 normal = turn * Vec3(0.0f, hem ? -1.0f : 1.0f, 0.0f);
    // The edges face straight up or down, unlike the walls, so they need vertices with normals of
    // their own.
    const std::uint32_t outerCopy = out.Copy(outer[row], segments, normal);
    const std::uint32_t innerCopy = out.Copy(inner[row], segments, normal);
    out.Band(outerCopy, innerCopy, segments);
  }
}

}  // namespace

// Appends the parts to one mesh in list order. The first joint name not found, or a tube without
// length, ends the build with an error and the partial mesh is dropped.
Result<Mesh> BodyMeshBuilder::Build(const BodySkeleton& skeleton, const std::vector<BodyPart>& parts,
                                    const std::string& file) {
  Mesh mesh;
  PartMesh out(mesh);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const BodyPart& part = parts[p];
    const auto lookup = [&](const std::string& name, const std::string& where) -> Result<int> {
      const int j = skeleton.Find(name);
      if (j < 0)
        return Error{file, fmt::format("/parts/{}", p),
                     fmt::format("the {} \"{}\" names the joint \"{}\" ({}), which the skeleton does not have",
                                 part.kind == BodyPartKind::Tube        ? "tube"
                                 : part.kind == BodyPartKind::Ellipsoid ? "ellipsoid"
                                                                        : "skirt",
                                 part.name, name, where)};
      return j;
    };
    switch (part.kind) {
      case BodyPartKind::Tube: {
        std::vector<int> joints;
        for (std::size_t k = 0; k < part.points.size(); ++k) {
          Result<int> j = lookup(part.points[k].joint, fmt::format("point {}", k));
          if (!j) return j.GetError();
          joints.push_back(j.Value());
        }
        // Measured from the transformed points, as in BuildTube: points with different joints and
        // offsets can still land on the same spot, leaving the tube no direction to follow.
        float length = 0.0f;
        for (std::size_t k = 1; k < part.points.size(); ++k) {
          length += glm::distance(
              Apply(skeleton.bindModel[static_cast<std::size_t>(joints[k])], part.points[k].offset),
              Apply(skeleton.bindModel[static_cast<std::size_t>(joints[k - 1])], part.points[k - 1].offset));
        }
        if (length < 1e-3f)
          return Error{file, fmt::format("/parts/{}/points", p), "the tube \"" + part.name + "\" has no length"};
        BuildTube(skeleton, part, joints, out);
        break;
      }
      case BodyPartKind::Ellipsoid: {
        Result<int> j = lookup(part.joint, "joint");
        if (!j) return j.GetError();
        BuildEllipsoid(skeleton, part, j.Value(), out);
        break;
      }
      case BodyPartKind::Skirt: {
        Result<int> j = lookup(part.joint, "joint");
        if (!j) return j.GetError();
        std::array<int, 2> legs{-1, -1};
        // Reads at most two names, the left leg first. An empty list leaves both at -1, which
        // BuildSkirt takes as no legs.
        for (std::size_t l = 0; l < part.legs.size() && l < 2; ++l) {
          Result<int> leg = lookup(part.legs[l], "legs");
          if (!leg) return leg.GetError();
          legs[l] = leg.Value();
        }
        BuildSkirt(skeleton, part, j.Value(), legs, out);
        break;
      }
    }
  }
  // Skinning needs the matrix that takes a vertex from the bind pose into its joint's own space,
  // hence the inverse. All joints get one, even those no part uses, so that bone indices need no
  // remapping.
  for (const Mat4& bind : skeleton.bindModel) mesh.bindPoses.push_back(glm::inverse(bind));
  mesh.MarkChanged();
  return mesh;
}

}  // namespace salto
