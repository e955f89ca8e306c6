#pragma once
// The player character's tuning record, a shared data asset (settings/player_settings.json).

#include <cstdint>

#include "engine/io/RecordAsset.h"
#include "engine/math/Math.h"
#include "engine/scene/Asset.h"

namespace salto::game {

/// Run speed, spin speeds, the tap delay, the two body capsules, the ring scale and the
/// game-mode switch. Loaded once per process and shared by reference: the game manager
/// and the player hold the same record. The developer options change some values while
/// the game runs; such changes last until the process ends and are never stored.
/// A record made in code holds the defaults below; the asset file replaces the values
/// it names.
class PlayerSettings final : public Asset {
 public:
  static void Reflect(FieldBuilder<PlayerSettings>& f);
  static const AssetType& StaticAssetType() { return RecordAssetType<PlayerSettings>("PlayerSettings"); }

  /// Initial jump speed handed to the jump component when the player is set up.
  float ForceUp() const { return _forceUp; }
  /// Running speed along world +z, in metres per second.
  float SpeedForward() const { return _speedForward; }
  /// Carried by the record; nothing reads it.
  float DelayGround() const { return _delayGround; }
  /// Carried by the record; nothing reads it.
  float RaycastLenght() const { return _raycastLenght; }

  /// Target spin speed factor while the screen is held in the air.
  float SpeedRotate() const { return _speedRotate; }
  void SetSpeedRotate(float value) { _speedRotate = value; }
  /// Swing speed factor on a horizontal bar; a quarter of it is the spin after letting go.
  float SpeedRotateHorizontal() const { return _speedRotateHorizontal; }
  void SetSpeedRotateHorizontal(float value) { _speedRotateHorizontal = value; }
  /// Body capsule when stretched out: x is the height, y the radius (metres).
  Vec2 ColliderHeightUp() const { return _colliderHeightUp; }
  void SetColliderHeightUp(Vec2 value) { _colliderHeightUp = value; }
  /// Body capsule when tucked into a somersault: x is the height, y the radius (metres).
  Vec2 ColliderHeightDown() const { return _colliderHeightDown; }
  void SetColliderHeightDown(Vec2 value) { _colliderHeightDown = value; }
  /// Spin speed factor while the screen is not held in the air; restored after a slide.
  float DefaultSpeedRotate() const { return _defaultSpeedRotate; }
  void SetDefaultSpeedRotate(float value) { _defaultSpeedRotate = value; }
  /// Horizontal scale (x and z) of the ring obstacles.
  float ScaleTorus() const { return _scaleTorus; }
  void SetScaleTorus(float value) { _scaleTorus = value; }
  /// Game mode: 1 pickup mode (the default), 0 obstacle mode.
  std::int32_t PlayGameMode() const { return _playGameMode; }
  void SetPlayGameMode(std::int32_t value) { _playGameMode = value; }
  /// Seconds a hold must last before the spin speeds up.
  float TapDelay() const { return _tapDelay; }
  void SetTapDelay(float value) { _tapDelay = value; }

 private:
  float _forceUp = 8.0f;
  float _speedForward = 5.0f;
  float _defaultSpeedRotate = 20.0f;
  float _speedRotate = 45.0f;
  float _speedRotateHorizontal = -25.0f;
  float _delayGround = 0.2f;
  float _raycastLenght = 1.5f;
  Vec2 _colliderHeightUp{3.2f, 0.25f};
  Vec2 _colliderHeightDown{1.15f, 0.61f};
  Vec3 _startScale{1.0f, 1.0f, 1.0f};  ///< carried by the record; nothing reads it
  float _scaleTorus = 1.0f;
  std::int32_t _playGameMode = 1;
  float _tapDelay = 0.0f;
};

}  // namespace salto::game
