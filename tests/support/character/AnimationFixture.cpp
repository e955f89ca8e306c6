/*
 * Swaps the assets folder for a private one during a test and clears the asset cache at each
 * switch, so assets cached from one folder are not served for the other.
 */
#include "tests/support/character/AnimationFixture.h"

#include "engine/character/CharacterComponents.h"
#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"

namespace salto::test {

// The current folder is saved here, after the base fixture has applied its own setting and before
// the body replaces it.
AnimationFixture::AnimationFixture() : _assets("salto-assets"), _shipped(Application::AssetsFolder()) {
  RegisterCharacterComponents();
  Application::SetAssetsFolder(_assets.Path());
  AssetCache::Clear();
}

AnimationFixture::~AnimationFixture() {
  Application::SetAssetsFolder(_shipped);
  AssetCache::Clear();
}

void AnimationFixture::WriteAsset(const std::string& path, const std::string& text) const { _assets.Write(path, text); }

void AnimationFixture::UseShippedAssets() const {
  Application::SetAssetsFolder(_shipped);
  AssetCache::Clear();
}

void PoseSkeleton(Skeleton& skeleton, const AnimationClip& clip, float time) {
  const float clipTime = clip.ClipTime(time, clip.Loops());
  for (const JointCurves& curves : clip.Curves()) {
    Transform* joint = skeleton.FindJointTransform(curves.joint);
    if (joint == nullptr) continue;
    // An empty curve leaves that part of the joint as it was, so a rotation-only clip keeps
    // positions and scales.
    if (!curves.rotation.Empty()) joint->SetLocalRotation(clip.Sample(curves.rotation, clipTime, clip.Loops()));
    if (!curves.position.Empty()) joint->SetLocalPosition(clip.Sample(curves.position, clipTime, clip.Loops()));
    if (!curves.scale.Empty()) joint->SetLocalScale(clip.Sample(curves.scale, clipTime, clip.Loops()));
  }
}

}  // namespace salto::test
