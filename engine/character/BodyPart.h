#pragma once
// The shaped parts a skinned body is made of, as written in body descriptions (the
// outfits, assets/characters/outfits/*.json). Every part is fixed to joints of the
// skeleton; sizes are metres, offsets are in the joint's own frame in the bind pose (the
// girl's bind rotations are the identity: +x her right, +y up, +z forward).
//
//   tube       a tapered, elliptic tube along a chain of points (limbs, torso, neck,
//              ponytails, sleeves); each point sits on a joint, and where the chain passes
//              from one joint to the next its weights blend smoothly between the two, so a
//              knee or an elbow bends without tearing. Colours change along its length
//              (sleeves, shorts, socks) and stripes run down its sides.
//   ellipsoid  a (possibly cut open) ellipsoid on one joint: head, hands, shoes, eyes,
//              hair shells and swim caps.
//   skirt      a flared, thin-walled cone hanging from a joint (the hips), its hem
//              following the legs a little.
//
// Description syntax (every key but the kind's required ones is optional):
//   {"tube": "left arm", "color": "#FFD7BA", "mirror": true, "caps": true, "sides": 14,
//    "blend": 0.05, "points": [{"joint": "LeftUpperArm", "radius": 0.045},
//                              {"joint": "LeftLowerArm", "offset": [0, 0, 0], "radius": [0.04, 0.036]}],
//    "colors": [[0, "#FF6FA3"], [0.12, "#FFD7BA"]],             (metres along the tube)
//    "stripes": [{"angle": -90, "width": 30, "color": "#FFFFFF"}]}  (0 front, 90 her right)
//   {"ellipsoid": "head", "joint": "Head", "offset": [0, 0.07, 0], "radii": [0.09, 0.1, 0.095],
//    "rotation": [0, 0, 0], "segments": 24, "rings": 16, "cuts": [[0, -1, 0, 0.3]]}
//      (a cut [nx, ny, nz, d] removes the surface where n · u > d, u on the unit sphere)
//   {"skirt": "dress", "joint": "Hips", "top": 0.06, "bottom": -0.42, "topRadius": [0.12, 0.1],
//    "bottomRadius": [0.27, 0.23], "thickness": 0.01, "legs": ["LeftUpperLeg", "RightUpperLeg"],
//    "follow": 0.5, "colors": [[0, "#FFC933"], [0.9, "#FFFFFF"]]}   (0 top … 1 hem)
// "mirror": true adds the same part on the other side (Left ↔ Right, x negated).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/Fields.h"

namespace salto {

enum class BodyPartKind : std::uint8_t { Tube, Ellipsoid, Skirt };

/// A point of a tube's centre line, fixed to a joint.
struct BodyPoint {
  std::string joint;
  Vec3 offset{0.0f};
  Vec2 radius{0.05f};  ///< across (the joint's x) and front to back (its z), metres
};

/// A colour from `at` on (metres along a tube; 0 top … 1 hem down a skirt).
struct BodyColorStop {
  float at = 0.0f;
  Color color = Color::White();
};

/// A stripe down a tube's side.
struct BodyStripe {
  float angle = 90.0f;  ///< degrees around the tube: 0 the front, 90 her right, -90 her left
  float width = 30.0f;  ///< degrees
  Color color = Color::White();
};

/// Removes an ellipsoid's surface where dot(normal, u) > offset (u on the unit sphere).
struct BodyCut {
  Vec3 normal{0.0f, -1.0f, 0.0f};
  float offset = 0.0f;
};

struct BodyPart {
  BodyPartKind kind = BodyPartKind::Tube;
  std::string name;
  Color color = Color::White();
  std::vector<BodyColorStop> colors;  ///< overrides `color` from each stop on

  // Tube.
  std::vector<BodyPoint> points;
  std::vector<BodyStripe> stripes;
  bool caps = true;  ///< rounded ends
  int sides = 14;
  float blend = 0.05f;  ///< metres on each side of a joint over which the weights blend

  // Ellipsoid and skirt: the joint they hang from.
  std::string joint;
  Vec3 offset{0.0f};
  // Ellipsoid.
  Vec3 radii{0.05f};
  Vec3 rotation{0.0f};  ///< Euler degrees in the joint's frame
  std::vector<BodyCut> cuts;
  int segments = 20;
  int rings = 12;

  // Skirt: from `top` to `bottom` metres up the joint's y axis.
  float top = 0.0f;
  float bottom = -0.4f;
  Vec2 topRadius{0.12f, 0.1f};
  Vec2 bottomRadius{0.25f, 0.22f};
  float thickness = 0.01f;
  std::vector<std::string> legs;  ///< joints the hem follows, on her left then her right
  float follow = 0.5f;            ///< how much of a leg's swing the hem takes

  /// The colour at `at` (metres along a tube, or 0…1 down a skirt).
  Color ColorAt(float at) const;
};

/// Reads a "parts" array (see the top of this file), expanding mirrored parts. Errors
/// name `file` and the JSON place (`place` is the array's).
Result<std::vector<BodyPart>> ParseBodyParts(const Json& parts, const std::string& file, const std::string& place);
/// The same part on the other side: Left and Right swapped in joint names, x negated.
BodyPart MirroredBodyPart(const BodyPart& part);

}  // namespace salto
