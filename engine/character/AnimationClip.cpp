/*
 * Turns clip JSON into per-joint key tracks and samples them at a time. FromJson checks the whole
 * document, fills the curves, settles the length and finally measures one arc per rotation key.
 * Those arcs are matched to the curves and keys by index, so a change to a rotation track calls
 * for MeasureArcs again. For playback, ClipTime first folds a running time into the clip, then the
 * sampling methods find the two keys around it and blend them.
 */
#include "engine/character/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/io/JsonText.h"
#include "engine/io/RecordAsset.h"

namespace salto {
namespace {

using detail::AppendPlace;
using detail::PlaceScope;

/// Reads one channel: [[time, [x, y, z]], ...]. Rotations come as Euler degrees.
template <typename T>
Status ReadKeys(const Json& j, KeyTrack<T>& out, ReadContext& ctx) {
  // Refusing an empty list here lets FromJson take times->back() after a successful read.
  if (!j.is_array() || j.empty()) {
    return ctx.Fail("expected a list of keys [[time, [x, y, z]], ...], got " + detail::DescribeJson(j));
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    PlaceScope keyScope(ctx, AppendPlace(ctx.place, i));
    const Json& key = j[i];
    if (!key.is_array() || key.size() != 2) {
      return ctx.Fail("expected a key [time, [x, y, z]], got " + detail::DescribeJson(key));
    }
    float time = 0.0f;
    {
      PlaceScope timeScope(ctx, AppendPlace(ctx.place, std::size_t{0}));
      if (Status s = FieldCodec<float>::Read(key[0], time, ctx); !s) return s;
      if (time < 0.0f) return ctx.Fail(fmt::format("a key time must not be negative, got {}", time));
      // Equal times are refused as well: SampleTrack searches the times as a sorted list and
      // divides by the gap between neighbours.
      if (!out.times.empty() && time <= out.times.back()) {
        return ctx.Fail(fmt::format("key times must increase: {} does not come after {}", time, out.times.back()));
      }
    }
    T value{};
    {
      PlaceScope valueScope(ctx, AppendPlace(ctx.place, std::size_t{1}));
      if (Status s = FieldCodec<T>::Read(key[1], value, ctx); !s) return s;
    }
    // Appended only once both parts were read, so times and values stay equally long.
    out.times.push_back(time);
    out.values.push_back(value);
  }
  return {};
}

Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return math::Lerp(a, b, t); }
Quat Mix(const Quat& a, const Quat& b, float t) { return math::Slerp(a, b, t); }

/// A channel's value at `t`; `mix(from, to, weight)` blends key `from` towards key `to`
/// (the seam blends the last key towards the first).
template <typename T, typename MixKeys>
T SampleTrack(const KeyTrack<T>& track, float t, bool loop, float length, const MixKeys& mix) {
  SALTO_ASSERT(!track.Empty(), "sampling an empty channel");
  const std::vector<float>& times = track.times;
  const std::size_t n = times.size();
  if (n == 1) return track.values.front();
  // The loop's seam: from the last key to the first key of the next play.
  const float seam = length - times[n - 1] + times[0];
  // Before its first key a looping clip is still crossing the seam begun in the previous play,
  // hence the added length. With length 2 and keys at 0.5 and 1.5 the seam lasts 1 s, and t = 0.25
  // lies 0.75 of the way from the last key to the first.
  if (t < times[0]) {
    if (!loop || seam <= 0.0f) return track.values.front();
    return mix(n - 1, 0, (t + length - times[n - 1]) / seam);
  }
  if (t >= times[n - 1]) {
    // The seam is 0 when the keys span the clip from 0 to its full length; the last key is then
    // held instead of dividing by zero.
    if (!loop || seam <= 0.0f) return track.values.back();
    return mix(n - 1, 0, (t - times[n - 1]) / seam);
  }
  // The returns above leave times[0] <= t < times[n - 1], so next is at least 1 and at most n - 1.
  // With keys at 0, 1 and 3, t = 1 gives next = 2, prev = 1 and weight 0, which is key 1 itself.
  const std::size_t next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  const std::size_t prev = next - 1;
  return mix(prev, next, (t - times[prev]) / (times[next] - times[prev]));
}

template <typename T>
T SampleTrack(const KeyTrack<T>& track, float t, bool loop, float length) {
  return SampleTrack(track, t, loop, length, [&](std::size_t from, std::size_t to, float weight) {
    return Mix(track.values[from], track.values[to], weight);
  });
}

// These lists only word the error messages; the accepted names are compared one by one in
// FromJson, so both must change together.
constexpr const char* kClipMembers = "length, loop, joints";
constexpr const char* kChannelNames = "position, rotation, scale";

}  // namespace

const AssetType& AnimationClip::StaticAssetType() {
  static const AssetType type{
      "AnimationClip", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        Result<std::shared_ptr<AnimationClip>> clip = FromJson(json.Value(), assetPath);
        if (!clip) return clip.GetError();
        return std::shared_ptr<Asset>(std::move(clip).Value());
      }};
  return type;
}

Result<std::shared_ptr<AnimationClip>> AnimationClip::FromJson(const Json& json, const std::string& file) {
  detail::RecordReadContext ctx;
  ctx.file = file;
  if (!json.is_object()) return ctx.Fail("expected a clip object {" + std::string(kClipMembers) + "}, got " + detail::DescribeJson(json));
  auto clip = std::make_shared<AnimationClip>();

  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() != "length" && it.key() != "loop" && it.key() != "joints") {
      PlaceScope scope(ctx, AppendPlace("", it.key()));
      return ctx.Fail(fmt::format("a clip has no member \"{}\" (its members: {})", it.key(), kClipMembers));
    }
  }
  // Read before the joints, whatever the order in the file, because each channel's last key is
  // checked against it.
  std::optional<float> length;
  if (auto it = json.find("length"); it != json.end()) {
    PlaceScope scope(ctx, "/length");
    float value = 0.0f;
    if (Status s = FieldCodec<float>::Read(*it, value, ctx); !s) return s.GetError();
    // ClipTime takes the remainder by this length, which has no value for 0.
    if (value <= 0.0f) return ctx.Fail(fmt::format("the length must be more than 0 seconds, got {}", value));
    length = value;
  }
  if (auto it = json.find("loop"); it != json.end()) {
    PlaceScope scope(ctx, "/loop");
    if (Status s = FieldCodec<bool>::Read(*it, clip->_loop, ctx); !s) return s.GetError();
  }
  const auto joints = json.find("joints");
  if (joints == json.end()) return Error{file, "", "a clip needs the member \"joints\""};
  PlaceScope jointsScope(ctx, "/joints");
  if (!joints->is_object()) {
    return ctx.Fail("expected an object of joint names to their channels, got " + detail::DescribeJson(*joints));
  }

  float lastKey = 0.0f;
  for (auto joint = joints->begin(); joint != joints->end(); ++joint) {
    PlaceScope jointScope(ctx, AppendPlace(ctx.place, joint.key()));
    if (joint.key().empty()) return ctx.Fail("a joint name must not be empty");
    if (!joint->is_object() || joint->empty()) {
      return ctx.Fail(fmt::format("expected an object with one or more of {}, got {}", kChannelNames,
                                  detail::DescribeJson(*joint)));
    }
    // A channel the joint doesn't name stays an empty track, and sampling an empty track asserts.
    JointCurves curves;
    curves.joint = joint.key();
    for (auto channel = joint->begin(); channel != joint->end(); ++channel) {
      PlaceScope channelScope(ctx, AppendPlace(ctx.place, channel.key()));
      Status read;
      std::vector<float>* times = nullptr;
      if (channel.key() == "position") {
        read = ReadKeys(*channel, curves.position, ctx);
        times = &curves.position.times;
      } else if (channel.key() == "rotation") {
        read = ReadKeys(*channel, curves.rotation, ctx);
        times = &curves.rotation.times;
      } else if (channel.key() == "scale") {
        read = ReadKeys(*channel, curves.scale, ctx);
        times = &curves.scale.times;
      } else {
        return ctx.Fail(fmt::format("a joint has no channel \"{}\" (its channels: {})", channel.key(), kChannelNames));
      }
      if (!read) return read.GetError();
      // Key times increase, so checking the last one covers the channel. A key exactly at the
      // length is allowed.
      if (length && times->back() > *length) {
        PlaceScope keyScope(ctx, AppendPlace(AppendPlace(ctx.place, times->size() - 1), std::size_t{0}));
        return ctx.Fail(fmt::format("the key at {} s lies past the clip's length of {} s", times->back(), *length));
      }
      lastKey = std::max(lastKey, times->back());
    }
    clip->_curves.push_back(std::move(curves));
  }
  // Without a given length the latest key of any channel ends the clip. If every key sits at 0,
  // the clip lasts 1 second, so the length stays above zero.
  clip->_length = length ? *length : (lastKey > 0.0f ? lastKey : 1.0f);
  clip->MeasureArcs();
  return clip;
}

// The same steps as math::Slerp, split where the keys alone decide: a sample then costs
// no arc cosine and one sine fewer, and gives the very same bits (a test compares them).
AnimationClip::Arc AnimationClip::MeasureArc(const Quat& from, const Quat& to) {
  // A quaternion and its negative are the same rotation, so a negative dot product flips the
  // target to take the shorter way: -0.8 becomes 0.8, with theta about 0.64 and sinTheta 0.6.
  Arc arc;
  arc.to = to;
  float cosTheta = glm::dot(from, to);
  if (cosTheta < 0.0f) {
    arc.to = -to;
    cosTheta = -cosTheta;
  }
  // For nearly equal keys sinTheta approaches 0 and dividing by it loses precision. Theta and
  // sinTheta are then not computed, and Along must not use them.
  arc.nearly = cosTheta > 0.9995f;
  if (!arc.nearly) {
    arc.theta = std::acos(std::clamp(cosTheta, -1.0f, 1.0f));
    arc.sinTheta = std::sin(arc.theta);
  }
  return arc;
}

// The arc stores only its target, so `from` must be the key it was measured from. Halfway along an
// arc with theta 0.64 both weights are about 0.53; they don't add up to 1, as a straight blend's
// would.
Quat AnimationClip::Along(const Quat& from, const Arc& arc, float t) {
  t = math::Clamp01(t);
  if (arc.nearly) return math::NLerp(from, arc.to, t);
  const float wa = std::sin((1.0f - t) * arc.theta) / arc.sinTheta;
  const float wb = std::sin(t * arc.theta) / arc.sinTheta;
  const Quat& to = arc.to;
  return glm::normalize(Quat(wa * from.w + wb * to.w, wa * from.x + wb * to.x, wa * from.y + wb * to.y, wa * from.z + wb * to.z));
}

// A joint without rotation keys gets an empty list, which keeps _arcs in step with _curves.
void AnimationClip::MeasureArcs() {
  _arcs.assign(_curves.size(), {});
  for (std::size_t c = 0; c < _curves.size(); ++c) {
    const std::vector<Quat>& keys = _curves[c].rotation.values;
    std::vector<Arc>& arcs = _arcs[c];
    // Arc i runs from key i to key i + 1; the last from the last key to the first.
    for (std::size_t i = 0; i < keys.size(); ++i) arcs.push_back(MeasureArc(keys[i], keys[(i + 1) % keys.size()]));
  }
}

Quat AnimationClip::SampleRotation(std::size_t curves, float clipTime, bool loop) const {
  SALTO_ASSERT(curves < _curves.size(), "curves index out of range");
  const KeyTrack<Quat>& track = _curves[curves].rotation;
  const std::vector<Arc>& arcs = _arcs[curves];
  // SampleTrack blends only from a key to the following one, or from the last to the first, so the
  // index of the starting key alone picks the arc.
  return SampleTrack(track, clipTime, loop, _length, [&](std::size_t from, std::size_t, float weight) {
    return Along(track.values[from], arcs[from], weight);
  });
}

int AnimationClip::FindCurves(std::string_view joint) const {
  for (std::size_t i = 0; i < _curves.size(); ++i) {
    if (_curves[i].joint == joint) return static_cast<int>(i);
  }
  return -1;
}

// Wrapping is done in double so that a long running time keeps its precision. With length 2,
// looping turns 5.5 into 1.5 and -0.5 into 1.5; without looping they clamp to 2 and 0.
float AnimationClip::ClipTime(double time, bool loop) const {
  const double length = _length;
  if (!loop) return static_cast<float>(std::clamp(time, 0.0, length));
  double wrapped = std::fmod(time, length);
  if (wrapped < 0.0) wrapped += length;
  // fmod can land on the length itself through rounding; that is the start of the next play.
  if (wrapped >= length) wrapped = 0.0;
  // Narrowing to float may still round up to the length. SampleTrack treats that as a point in the
  // seam: with a first key at 0 it has weight 1, the start of the next play.
  return static_cast<float>(wrapped);
}

Vec3 AnimationClip::Sample(const KeyTrack<Vec3>& track, float clipTime, bool loop) const {
  return SampleTrack(track, clipTime, loop, _length);
}

// Blends with math::Slerp on each call, so unlike SampleRotation it needs no measured arcs and
// takes any non-empty track.
Quat AnimationClip::Sample(const KeyTrack<Quat>& track, float clipTime, bool loop) const {
  return SampleTrack(track, clipTime, loop, _length);
}

}  // namespace salto
