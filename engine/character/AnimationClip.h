#pragma once
// An animation clip: keyframed local placements of named joints over time, loaded from
// a data file (assets/animations/*.json) and shared by every animator that plays it.
//
// The file:
//   {
//     "length": 0.8,              optional, seconds; default: the last key's time (1 s when
//                                 every key is at 0, a held pose)
//     "loop": true,               optional, default false (plays once, then holds its end)
//     "joints": {
//       "Hips":        {"position": [[0, [0, 0.9, 0]], [0.4, [0, 0.93, 0]]],
//                       "rotation": [[0, [0, 8, 0]], [0.4, [0, -8, 0]]]},
//       "LeftUpperLeg": {"rotation": [[0, [-35, 0, 0]], [0.4, [30, 0, 0]]]}
//     }
//   }
// Each joint entry holds one to three channels, "position" (metres), "rotation" (Euler
// degrees [x, y, z], composed z, then x, then y) and "scale"; each channel is a list of
// [time, [x, y, z]] keys with times in seconds, from 0, strictly increasing, not past the
// length. Values are the joint's local placement relative to its parent joint (not an
// offset from the bind pose). Rotations between keys blend spherically along the shorter
// arc, so keys more than 180° apart need a key between them; positions and scales blend
// linearly. A looping clip blends from its last key back to its first over the time
// from the last key to the length.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Math.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Fields.h"

namespace salto {

/// Keys of one channel: times in seconds (strictly increasing) and their values.
template <typename T>
struct KeyTrack {
  std::vector<float> times;
  std::vector<T> values;

  bool Empty() const { return times.empty(); }
};

/// The channels of one joint; any of them may be empty.
struct JointCurves {
  std::string joint;
  KeyTrack<Vec3> position;
  KeyTrack<Quat> rotation;
  KeyTrack<Vec3> scale;
};

class AnimationClip final : public Asset {
 public:
  /// The asset type that AssetCache and asset fields load clips with.
  static const AssetType& StaticAssetType();
  /// Reads a clip from parsed JSON; errors name `file` and the JSON place.
  static Result<std::shared_ptr<AnimationClip>> FromJson(const Json& json, const std::string& file);

  /// Length of one play in seconds (> 0).
  float Length() const { return _length; }
  /// Whether the clip loops unless a state says otherwise.
  bool Loops() const { return _loop; }
  /// The animated joints, in file order.
  const std::vector<JointCurves>& Curves() const { return _curves; }
  /// Index of the curves of the named joint, or -1.
  int FindCurves(std::string_view joint) const;

  /// Time within one play for `time` seconds since the start: wrapped into [0, length)
  /// when looping, clamped to [0, length] otherwise.
  float ClipTime(double time, bool loop) const;

  /// A channel's value at clip time `clipTime` (from ClipTime). Before the first key the
  /// first key's value holds; after the last, the last's, or when looping the blend back
  /// to the first. The channel must not be empty.
  Vec3 Sample(const KeyTrack<Vec3>& track, float clipTime, bool loop) const;
  Quat Sample(const KeyTrack<Quat>& track, float clipTime, bool loop) const;
  /// The rotation of Curves()[curves] at `clipTime`: the same value as Sample on that
  /// channel, bit for bit, with the arc between each pair of keys measured once at load
  /// (what the animators sample every frame).
  Quat SampleRotation(std::size_t curves, float clipTime, bool loop) const;

 private:
  /// The arc from one key to the next (the last one: from the last key back to the
  /// first), as the spherical blend measures it.
  struct Arc {
    Quat to;              ///< the next key, negated when that is the shorter way
    float theta = 0.0f;   ///< the angle between them
    float sinTheta = 0.0f;
    bool nearly = false;  ///< so close that the blend is a normalised linear one
  };
  static Arc MeasureArc(const Quat& from, const Quat& to);
  static Quat Along(const Quat& from, const Arc& arc, float t);
  void MeasureArcs();

  float _length = 1.0f;
  bool _loop = false;
  std::vector<JointCurves> _curves;
  std::vector<std::vector<Arc>> _arcs;  ///< per curves: the rotation channel's arcs
};

}  // namespace salto
