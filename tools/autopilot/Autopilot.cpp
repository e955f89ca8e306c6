#include "tools/autopilot/Autopilot.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/level/PanelId.h"
#include "game/player/JumpPhysics.h"
#include "game/player/PlayerHandler.h"
#include "game/screens/ConsentPanel.h"
#include "game/track/IFinish.h"
#include "game/track/IObstacle.h"
#include "game/track/JumpObstacle.h"
#include "game/track/TorusObstacle.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"

namespace salto::autopilot {
namespace {

constexpr int kMenuCooldownFrames = 20;
/// Frames a screen that just opened shows before the autopilot taps it.
constexpr int kReadFrames = 40;

/// Nose-down rotation about her own x axis, from her forward axis.
float PitchOf(const Transform& transform) {
  const Vec3 f = transform.Forward();
  return std::atan2(-f.y, f.z) * math::kRadToDeg;
}

/// The centre of a UI element in window pixels, if it is showing.
std::optional<Vec2> CentreOf(const SceneObject* object) {
  if (object == nullptr || !object->ActiveInHierarchy()) return std::nullopt;
  const auto* rect = object->GetComponent<ui::RectTransform>();
  if (rect == nullptr) return std::nullopt;
  const auto corners = rect->GetWorldCorners();
  return Vec2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
}

/// The first showing button below `root` whose object has that name ("" for any).
const SceneObject* FindButton(const SceneObject& root, std::string_view name) {
  for (ui::Button* button : root.GetComponentsInChildren<ui::Button>()) {
    const SceneObject& object = button->GetSceneObject();
    if (name.empty() || object.Name() == name) return &object;
  }
  return nullptr;
}

const SceneObject* PanelObject(std::int32_t id) {
  modules::ui::UI* ui = modules::ui::UI::Instance.Get();
  if (ui == nullptr) return nullptr;
  for (const auto& panel : ui->Panels()) {
    if (panel.Id() == id && panel.IsAlive()) return panel.Object();
  }
  return nullptr;
}

/// The tuning record of the level being played.
const game::PlayerSettings* Settings() {
  game::GameManager* manager = game::GameManager::Instance.Get();
  return manager != nullptr ? manager->PlayerSettings().get() : nullptr;
}

}  // namespace

Autopilot::Autopilot(Mode mode, int levels) : _mode(mode), _levels(levels) {
  _subscriptions[0] = game::GameEvents::OnGameStart.Subscribe([this] { OnGameStart(); });
  _subscriptions[1] = game::GameEvents::OnGameWin.Subscribe([this] { OnGameEnd(true); });
  _subscriptions[2] = game::GameEvents::OnGameLose.Subscribe([this] { OnGameEnd(false); });
}

Autopilot::~Autopilot() {
  game::GameEvents::OnGameStart.Unsubscribe(_subscriptions[0]);
  game::GameEvents::OnGameWin.Unsubscribe(_subscriptions[1]);
  game::GameEvents::OnGameLose.Unsubscribe(_subscriptions[2]);
}

std::string Autopilot::Describe(const LevelResult& r) {
  std::string line = fmt::format("level {} ({}): {} in {:.1f} s, coins +{}", r.number, r.scene, r.won ? "won" : "lost",
                                 r.seconds, r.coins);
  if (!r.won && !r.cause.empty()) line += " (" + r.cause + ")";
  return line;
}

void Autopilot::OnGameStart() {
  _phase = Phase::Playing;
  _current = {};
  _current.number = static_cast<int>(_results.size()) + 1;
  if (Scene* scene = Engine::Get().ActiveScene()) {
    _current.scene = scene->Name();
    _current.buildIndex = scene->BuildIndex();
  }
  _coinsAtStart = modules::saves::Saves::SoftCurrency().Value();
  _startTime = Time::GameTime();
  _lastState = -1;
  _barLaunchTime = -1.0;
  _barLandingFrames = -1;
}

void Autopilot::OnGameEnd(bool won) {
  if (_phase != Phase::Playing) return;  // a second event of the same level
  _current.won = won;
  _current.seconds = Time::GameTime() - _startTime;
  if (!won) {
    if (auto* player = Player()) {
      const game::DeathCause cause = player->GetDeathCause();
      for (const auto& entry : EnumNames<game::DeathCause>::Get()) {
        if (entry.value == cause && cause != game::DeathCause::None) _current.cause = std::string(entry.name);
      }
    }
  }
  _phase = Phase::Result;
}

void Autopilot::FinishLevel() {
  _current.coins = static_cast<std::int32_t>(static_cast<std::uint32_t>(modules::saves::Saves::SoftCurrency().Value()) -
                                             static_cast<std::uint32_t>(_coinsAtStart));
  _results.push_back(_current);
  if (onLevel) onLevel(_current);
  _phase = Phase::Menus;
  if (_levels > 0 && static_cast<int>(_results.size()) >= _levels) Application::Quit();
}

game::PlayerHandler* Autopilot::Player() const {
  // The girl of the level, found again only when the one seen last is gone or inactive
  // (a scene-wide search every frame is most of what a frame of waiting costs).
  game::PlayerHandler* player = _player.Get();
  if (player == nullptr || !player->GetSceneObject().ActiveInHierarchy()) {
    player = Engine::Get().FindComponent<game::PlayerHandler>();
    _player = Handle<game::PlayerHandler>(player);
  }
  return player;
}

bool Autopilot::TapScreen() {
  if (_tapCooldown > 0) return false;
  // Consent first: it covers everything until it is accepted.
  if (auto* consent = Engine::Get().FindComponent<game::ConsentPanel>()) {
    if (auto at = CentreOf(FindButton(consent->GetSceneObject(), "Accept"))) {
      _tapAt = *at;
      return true;
    }
  }
  modules::ui::UI* ui = modules::ui::UI::Instance.Get();
  if (ui == nullptr) return false;
  const std::int32_t current = ui->CurrentPanelId();
  if (current != _lastPanel) {
    // A screen that just opened is read first, as a person would.
    _lastPanel = current;
    _tapCooldown = kReadFrames;
    if (verbose) LogInfo("autopilot: frame {}: screen {} opened", Engine::Get().GetTime().frameCount, current);
    return false;
  }
  const SceneObject* panel = PanelObject(current);
  if (panel == nullptr || !panel->ActiveInHierarchy()) return false;
  std::optional<Vec2> target;
  switch (static_cast<game::PanelId>(current)) {
    case game::PanelId::StartPanel:
      target = CentreOf(FindButton(*panel, "TapAnywhere"));
      break;
    case game::PanelId::WinPanel:
      // Take the reward (a player would), then continue.
      if (!(target = CentreOf(FindButton(*panel, "Reward")))) target = CentreOf(FindButton(*panel, "Continue"));
      if (target && FindButton(*panel, "Reward") == nullptr && _phase == Phase::Result) FinishLevel();
      break;
    case game::PanelId::LosePanel:
      target = CentreOf(FindButton(*panel, "Restart"));
      if (target && _phase == Phase::Result) FinishLevel();
      break;
    default:
      break;
  }
  if (!target) return false;
  _tapAt = *target;
  return true;
}

/// An object's components do not change kind during a level, so each collider is looked
/// at once (by its id, which is never reused).
enum class VolumeKind : std::uint8_t { Other, Posture, Ring };

namespace {

VolumeKind KindOf(const Collider& collider) {
  const SceneObject& object = collider.GetSceneObject();
  if (object.GetComponent<game::TorusObstacle>() != nullptr) return VolumeKind::Ring;
  if (object.GetComponent<game::IObstacle>() != nullptr || object.GetComponent<game::IFinish>() != nullptr) {
    return VolumeKind::Posture;
  }
  return VolumeKind::Other;
}

/// A trigger volume with what the sweep's point tests need worked out once per frame
/// (the same values Inside() would work out per point).
struct Volume {
  DebugShape shape;
  float margin = 0.0f;
  float bound2 = 0.0f;  ///< squared radius of the bounding sphere, with the margin, and a little slack
  Quat inverse = math::Identity();
  Vec3 half{0.0f};  ///< box: half edges with the margin
  Vec3 axis{0.0f};  ///< capsule: its axis
  float capsuleHalf = 0.0f;
  bool known = true;  ///< false for shapes the test does not cover (never inside)
  int first = 0;      ///< the frames of a path in which a point of it can be inside (see Reach)
  int last = -1;
};

Volume MakeVolume(DebugShape shape, float margin) {
  Volume v;
  v.margin = margin;
  float bound = 0.0f;
  switch (shape.kind) {
    case ShapeKind::Box: bound = glm::length(shape.size * 0.5f + Vec3(margin)); break;
    case ShapeKind::Sphere: bound = shape.radius + margin; break;
    case ShapeKind::Capsule: bound = std::max(0.0f, shape.height * 0.5f - shape.radius) + shape.radius + margin; break;
    default: v.known = false; break;
  }
  v.bound2 = bound * bound * 1.0001f;
  v.inverse = glm::inverse(shape.rotation);
  v.half = shape.size * 0.5f + Vec3(margin);
  v.axis[shape.axis] = 1.0f;
  v.capsuleHalf = std::max(0.0f, shape.height * 0.5f - shape.radius);
  v.shape = std::move(shape);
  return v;
}

/// How near (metres) her capsule's centre may come to a ring's volume before she must be
/// tucked: the stretched body reaches 1.6 m from its centre, but only a body tilted well
/// over reaches the frame that far from the ring's plane.
constexpr float kRingMargin = 1.2f;

/// True when `point` lies within the volume's margin of it.
bool Inside(const Volume& v, const Vec3& point) {
  // Far outside the shape's bounding sphere: no need to turn the point into its frame
  // (the sweep asks this some thousands of times a frame).
  if (!v.known) return false;
  const DebugShape& shape = v.shape;
  const Vec3 offset = point - shape.position;
  if (glm::dot(offset, offset) > v.bound2) return false;
  const Vec3 local = v.inverse * offset;
  switch (shape.kind) {
    case ShapeKind::Box:
      return std::abs(local.x) <= v.half.x && std::abs(local.y) <= v.half.y && std::abs(local.z) <= v.half.z;
    case ShapeKind::Sphere:
      return glm::length(local) <= shape.radius + v.margin;
    case ShapeKind::Capsule: {
      const float along = std::clamp(glm::dot(local, v.axis), -v.capsuleHalf, v.capsuleHalf);
      return glm::length(local - v.axis * along) <= shape.radius + v.margin;
    }
    default:
      return false;
  }
}

/// Narrows the frames of a path whose points can be inside the volume. Seen from above the
/// path is a straight line, `start + velocity · t` (her arc, or her fall, only bends in
/// height), and a point whose distance from the volume's centre across the ground is more
/// than its bounding radius is outside it. Sets v.first…v.last to the frames (t = frame ·
/// dt) that come near enough, one frame of slack each side; none if it never does.
void Reach(Volume& v, const Vec2& start, const Vec2& velocity, float dt, int frames) {
  v.first = 0;
  v.last = -1;
  if (!v.known) return;
  const Vec2 d = start - Vec2(v.shape.position.x, v.shape.position.z);
  const float r2 = v.bound2 * 1.001f + 1e-3f;
  const float a = glm::dot(velocity, velocity);
  const float b = glm::dot(d, velocity);
  const float c = glm::dot(d, d) - r2;
  if (a < 1e-8f) {
    if (c <= 0.0f) v.last = frames;  // standing still: near for the whole path, or never
    return;
  }
  const float disc = b * b - a * c;
  if (disc < 0.0f) return;
  const float root = std::sqrt(disc);
  const float t0 = (-b - root) / a;
  const float t1 = (-b + root) / a;
  if (t1 < 0.0f) return;
  v.first = std::max(1, static_cast<int>(std::floor(t0 / dt)) - 1);
  v.last = std::min(frames, static_cast<int>(std::ceil(t1 / dt)) + 1);
}

}  // namespace

/// The enabled trigger volumes of one kind and their shapes. Which colliders they are is
/// drawn from the world's colliders again only when that set changed (a collider came,
/// went, or changed what it is), and a volume's shape is worked out again only when its
/// transform's world placement may have moved: the same volumes in the same order, with
/// the same shapes, as working everything out each frame.
struct VolumeLists {
  struct Entry {
    Collider* collider = nullptr;
    std::uint64_t placement = 0;  ///< the transform's WorldVersion when `volume` was made
    Volume volume;
  };
  std::uint64_t version = ~std::uint64_t{0};  ///< the world's ColliderSetVersion they were drawn at
  std::vector<Entry> posture;
  std::vector<Entry> rings;
};

namespace {

/// The enabled trigger volumes of one kind: posture volumes (ramps, bars, pipes, slides
/// and finish zones, whose entry depends on her posture; rings are passed on the way and
/// do not care), or the rings with frames.
std::vector<Volume> Volumes(VolumeLists& lists, VolumeKinds& kinds, PhysicsWorld& world, VolumeKind wanted, float margin) {
  if (lists.version != world.ColliderSetVersion()) {
    lists.version = world.ColliderSetVersion();
    lists.posture.clear();
    lists.rings.clear();
    for (Collider* collider : world.KnownColliders()) {
      if (!collider->IsTrigger() || !collider->IsInWorld()) continue;
      const ObjectId id = collider->Id();
      const std::uint64_t key = (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
      auto [at, added] = kinds.try_emplace(key, VolumeKind::Other);
      if (added) at->second = KindOf(*collider);
      if (at->second == VolumeKind::Other) continue;
      VolumeLists::Entry entry;
      entry.collider = collider;
      (at->second == VolumeKind::Ring ? lists.rings : lists.posture).push_back(std::move(entry));
    }
  }
  std::vector<VolumeLists::Entry>& entries = wanted == VolumeKind::Ring ? lists.rings : lists.posture;
  std::vector<Volume> volumes;
  volumes.reserve(entries.size());
  for (VolumeLists::Entry& entry : entries) {
    const std::uint64_t placement = entry.collider->GetTransform().WorldVersion();
    if (entry.placement != placement || entry.volume.margin != margin) {
      entry.volume = MakeVolume(PhysicsWorld::DebugShapeOf(*entry.collider), margin);
      entry.placement = placement;
    }
    volumes.push_back(entry.volume);
  }
  return volumes;
}

}  // namespace

std::optional<float> Autopilot::ArrivalSeconds(game::PlayerHandler& playerHandler, std::optional<TuckWindow>* tuck) const {
  game::PlayerHandler* player = &playerHandler;
  PhysicsWorld* world = PhysicsWorld::Find();
  RigidBody* body = player->GetRigidbody();
  if (world == nullptr || body == nullptr) return std::nullopt;
  const Vec3 position = player->GetTransform().Position();
  const float g = std::abs(world->Gravity().y);
  game::JumpPhysics* arc = player->GetJumpPhysics();
  const bool onArc = arc != nullptr && arc->IsJump() && arc->Ds() > 0.0f && arc->Speed() > 0.0f;

  // Her path from now on: along the arc while it lasts, then falling with the speed it
  // leaves her, or falling from where she is when there is no arc.
  const float dt = std::max(Engine::Get().GetTime().deltaTime, 1e-3f);
  float covered = 0.0f;
  if (onArc) {
    Vec3 flat = position - arc->StartPos();
    flat.y = 0.0f;
    covered = glm::length(flat);
  }
  auto pathAt = [&](float t) -> Vec3 {
    if (onArc) {
      const float distance = covered + arc->Speed() * t;
      const float z = distance / arc->Ds();
      Vec3 p = arc->StartPos() + arc->DirXZ() * distance;
      if (z <= 1.0f) {
        p.y = arc->TargetY(z);
        return p;
      }
      // Past the end: the last step's speed, then gravity.
      const float tEnd = (arc->Ds() - covered) / arc->Speed();
      const float h = 1e-3f;
      const float vy = (arc->TargetY(1.0f) - arc->TargetY(1.0f - h)) / (h * arc->Ds() / arc->Speed());
      const float after = t - std::max(tEnd, 0.0f);
      p.y = arc->TargetY(1.0f) + vy * after - 0.5f * g * after * after;
      return p;
    }
    const Vec3 v = body->Velocity();
    return position + v * t + Vec3(0.0f, -0.5f * g * t * t, 0.0f);
  };

  // Her body capsule sits above the hips; count her as arriving when its centre comes
  // within a body's half-width of a volume she is not already inside.
  const Vec3 centreOffset = player->GetTransform().Up() * 0.7f;
  constexpr float kMargin = 0.6f;
  if (_volumeLists == nullptr) _volumeLists = std::make_shared<VolumeLists>();
  std::vector<Volume> volumes = Volumes(*_volumeLists, _volumeKinds, *world, VolumeKind::Posture, kMargin);
  // Not the element that launched this flight: she may have left its volume already with
  // her body turned so that the capsule's centre is not where an upright one would be.
  const SceneObject* launcher = nullptr;
  if (game::JumpObstacle* obstacle = player->GetJumpObstacle()) launcher = &obstacle->GetSceneObject();
  std::erase_if(volumes, [&](const Volume& v) {
    const Collider* collider = v.shape.collider.Get();
    if (collider != nullptr && &collider->GetSceneObject() == launcher) return true;
    return Inside(v, position + centreOffset);
  });
  // In obstacle mode a ring's frame knocks her down unless she is tucked: note the
  // frames in which she is near a ring's opening.
  std::vector<Volume> rings;
  const game::PlayerSettings* settings = Settings();
  if (tuck != nullptr && settings != nullptr && settings->PlayGameMode() == 0) rings = Volumes(*_volumeLists, _volumeKinds, *world, VolumeKind::Ring, kRingMargin);
  // Only the frames that come near some volume are walked (most of a flight is open air).
  // The last frame with frame · dt ≤ 6 s, worked out as the walk compares it.
  int frames = static_cast<int>(6.0f / dt);
  while (frames > 0 && frames * dt > 6.0f) --frames;
  while ((frames + 1) * dt <= 6.0f) ++frames;
  const Vec2 start = onArc ? Vec2(arc->StartPos().x + arc->DirXZ().x * covered, arc->StartPos().z + arc->DirXZ().z * covered)
                           : Vec2(position.x, position.z);
  const Vec2 across = onArc ? Vec2(arc->DirXZ().x, arc->DirXZ().z) * arc->Speed()
                            : Vec2(body->Velocity().x, body->Velocity().z);
  const Vec2 from = start + Vec2(centreOffset.x, centreOffset.z);
  int firstNear = frames + 1;
  int lastNear = 0;
  for (std::vector<Volume>* list : {&volumes, &rings}) {
    for (Volume& v : *list) {
      Reach(v, from, across, dt, frames);
      if (v.first > v.last) continue;
      firstNear = std::min(firstNear, v.first);
      lastNear = std::max(lastNear, v.last);
    }
  }
  for (int frame = firstNear; frame <= lastNear; ++frame) {
    const float t = frame * dt;
    const Vec3 centre = pathAt(t) + centreOffset;
    for (const Volume& ring : rings) {
      if (frame < ring.first || frame > ring.last || !Inside(ring, centre)) continue;
      if (!*tuck) *tuck = TuckWindow{frame - 1, frame - 1};
      (*tuck)->last = frame - 1;
    }
    for (const Volume& v : volumes) {
      if (frame >= v.first && frame <= v.last && Inside(v, centre)) return t;
    }
  }
  // Nothing ahead on her path: the arc's end, or the track below.
  if (onArc) return std::max(0.0f, arc->Ds() - covered) / arc->Speed();
  std::uint32_t mask = ~0u;
  if (auto track = world->Layers().Find("Track")) mask = 1u << *track;
  const auto hit = world->Raycast(position, Vec3(0, -1, 0), 60.0f, mask);
  if (!hit) return std::nullopt;
  const float vy = body->Velocity().y;
  if (!(g > 0.0f)) return vy < 0.0f ? hit->distance / -vy : std::optional<float>();
  return (vy + std::sqrt(vy * vy + 2.0f * g * hit->distance)) / g;
}

void Autopilot::Play(InputSample& sample) {
  auto* player = Player();
  if (player == nullptr) return;
  const auto state = player->GetState();
  const double now = Time::GameTime();
  if (_lastState == static_cast<int>(game::StatePlayer::RotateHorizontal) && state == game::StatePlayer::Jump) {
    _barLaunchTime = now - Engine::Get().GetTime().deltaTime;  // the tap landed in the previous frame
  }
  if (verbose && _lastState != static_cast<int>(state)) {
    LogInfo("autopilot: {:.2f} s (frame {}): state {} at {}, pitch {:.0f}", now - _startTime,
            Engine::Get().GetTime().frameCount, static_cast<int>(state),
            math::ToString(player->GetTransform().Position()), PitchOf(player->GetTransform()));
  }
  _lastState = static_cast<int>(state);
  if (_mode == Mode::Idle) return;

  if (state == game::StatePlayer::RotateHorizontal) {
    PlanBar(sample);
    return;
  }
  if (state != game::StatePlayer::Jump) return;
  std::optional<TuckWindow> tuck;
  const std::optional<float> arrival = ArrivalSeconds(*player, &tuck);
  if (!arrival) return;
  const game::PlayerSettings* settings = Settings();
  if (settings == nullptr) return;
  SpinState spin;
  spin.pitch = PitchOf(player->GetTransform());
  spin.currentFactor = player->CurrentSpeedRotate();
  spin.restingFactor = player->DefaultSpeedRotate();
  spin.heldFactor = settings->SpeedRotate();
  spin.tapDelay = settings->TapDelay();
  spin.frameStep = std::max(Engine::Get().GetTime().deltaTime, 1e-4f);
  spin.lockLeft = _barLaunchTime >= 0.0 ? std::max(0.0f, static_cast<float>(0.5 - (now - _barLaunchTime))) : 0.0f;
  spin.holding = _held;
  spin.heldFor = static_cast<float>(now - _heldSince);
  const int frames = static_cast<int>(std::ceil(*arrival / spin.frameStep));
  const SpinPlan plan = BestPlan(spin, frames, tuck);
  sample.pointerHeld = plan.HoldsNow();
  if (verbose && sample.pointerHeld != _held) {
    LogInfo("autopilot: {:.2f} s: {} (pitch {:.0f}, arrival in {:.2f} s, plan {} frames from {} → {:.0f}{})",
            now - _startTime, sample.pointerHeld ? "hold" : "let go", spin.pitch, *arrival, plan.holdFrames,
            plan.startFrame, plan.arrivalPitch, tuck ? ", a ring to pass tucked" : "");
  }
}

void Autopilot::PlanBar(InputSample& sample) {
  // She swings nose-up about the bar. A tap lets go while −0.91 < d < 0.855 with her nose
  // above the horizon, i.e. a pitch between about −155° and −31°. Let go where the flight
  // that follows can still be brought in upright: of the pitches of the swing from which
  // the planner can land her, tap in the middle of the first run of them, so that a grip a
  // few frames off (or a person's tap a few frames off) still lands.
  auto* player = Player();
  game::JumpObstacle* bar = player != nullptr ? player->GetJumpObstacle() : nullptr;
  if (player == nullptr || bar == nullptr || _tapCooldown > 0) return;
  Transform* destination = bar->Destination();
  if (destination == nullptr || !(bar->SpeedJump() > 0.0f)) return;
  Vec3 flight = destination->Position() - player->GetTransform().Position();
  flight.x = 0.0f;  // a bar launch keeps her x
  flight.y = 0.0f;
  const float seconds = glm::length(flight) / bar->SpeedJump();
  const game::PlayerSettings* settings = Settings();
  if (settings == nullptr) return;
  const float step = std::max(Engine::Get().GetTime().deltaTime, 1e-4f);
  const float swingPerFrame = 10.0f * settings->SpeedRotateHorizontal() * step;  // the bar's swing, degrees
  const int frames = static_cast<int>(std::ceil(seconds / step));
  const float pitch = PitchOf(player->GetTransform());
  const auto lands = [&](float from, float* arrival) {
    if (!(from < -40.0f && from > -145.0f)) return false;
    SpinState spin;
    spin.pitch = from;
    spin.currentFactor = settings->SpeedRotateHorizontal() * 0.25f;
    spin.restingFactor = player->DefaultSpeedRotate();
    spin.heldFactor = settings->SpeedRotate();
    spin.tapDelay = settings->TapDelay();
    spin.frameStep = step;
    spin.lockLeft = 0.5f;
    const SpinPlan plan = BestPlan(spin, frames);
    if (arrival != nullptr) *arrival = plan.arrivalPitch;
    return std::abs(plan.arrivalPitch) <= 25.0f;
  };
  float arrival = 0.0f;
  if (!lands(pitch, &arrival)) {
    _barLandingFrames = -1;
    return;
  }
  if (_barLandingFrames < 0) _barLandingFrames = 0;
  int ahead = 0;  // frames after this one that still land, in a row
  while (ahead < 90 && lands(pitch + swingPerFrame * static_cast<float>(ahead + 1), nullptr)) ++ahead;
  if (_barLandingFrames < ahead) {
    ++_barLandingFrames;
    return;  // the middle of the run lies ahead
  }
  if (verbose) LogInfo("autopilot: let go of the bar at pitch {:.0f} (flight {:.2f} s → {:.0f})", pitch, seconds, arrival);
  sample.pointerPressed = true;
  sample.pointerReleased = true;
  sample.pointerPosition = Vec2(270, 480);
  _tapCooldown = 5;
  _barLandingFrames = -1;
}

InputSample Autopilot::Sample() {
  InputSample sample;
  if (_tapCooldown > 0) --_tapCooldown;
  if (Scene* scene = Engine::Get().ActiveScene(); scene != nullptr && scene->Serial() != _sceneSerial) {
    _sceneSerial = scene->Serial();
    _volumeKinds.clear();
    _volumeLists.reset();
    _tapCooldown = std::max(_tapCooldown, kMenuCooldownFrames);  // let the new scene settle first
  }
  if (_phase == Phase::Playing) {
    if (Time::GameTime() - _startTime > levelTimeLimit) {
      _current.won = false;
      _current.seconds = Time::GameTime() - _startTime;
      _current.cause = "time limit";
      _phase = Phase::Result;
      FinishLevel();
      // Nothing will end this level: load the next attempt through the restart event.
      game::GameEvents::OnRestartGame.Raise();
    } else {
      Play(sample);
    }
  } else if (TapScreen()) {
    sample.pointerPressed = true;
    sample.pointerReleased = true;
    sample.pointerPosition = _tapAt;
    _tapCooldown = kMenuCooldownFrames;
  }
  if (sample.pointerHeld && !_held) {
    sample.pointerPressed = true;
    _heldSince = Time::GameTime();
  }
  if (!sample.pointerHeld && _held) sample.pointerReleased = true;
  _held = sample.pointerHeld;
  return sample;
}

}  // namespace salto::autopilot
