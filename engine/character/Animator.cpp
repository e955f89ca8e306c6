/*
 * Binds a controller's clips to a skeleton, then in each update advances a state machine, samples
 * its state into a pose for the whole skeleton, blends in the source of a running fade and sets
 * the joint channels that clips animate. Bind turns joint names into indices and sorts constant
 * channels from moving ones, so the work per frame needs no name lookup. Parameter calls go by
 * name through Lookup into the machine, which can exist before anything is bound. PredictPose runs
 * the same ComposePose on a copied machine with its own scratch poses, so OnUpdate's state stays
 * untouched.
 */
#include "engine/character/Animator.h"

#include <algorithm>
#include <set>

#include "engine/character/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/scene/Time.h"

namespace salto {
namespace {

// One bit per channel, so that masks combine: a joint with animated rotation and scale has 1 | 4 =
// 5. _written, JointWrite::channels and CurveBinding::moving all use these bits.
enum ChannelBits : std::uint8_t { kRotation = 1, kPosition = 2, kScale = 4 };

const char* KindName(ParameterKind kind) { return kind == ParameterKind::Trigger ? "trigger" : "bool"; }

/// How warnings name a controller: its asset path, or a note for one made in code.
std::string NameOf(const AnimatorController& controller) {
  return controller.AssetPath().empty() ? std::string("(made in code)") : controller.AssetPath();
}

}  // namespace

void Animator::Reflect(FieldBuilder<Component>& f) { f.Add("_controller", &Animator::_controller); }

void Animator::OnCreate() { EnsureMachine(); }

// Binds even without a controller: that sets _bound, so a later SetController binds its clips at
// once.
void Animator::OnStart() {
  if (!_controller) LogWarning("Animator on {} has no controller; it plays nothing", GetSceneObject().Path());
  Bind();
}

// Does nothing once a machine exists, so each setter can call it first. Without a controller the
// machine stays null, but Lookup then gives -1 and the setters never reach it.
void Animator::EnsureMachine() {
  if (_machine == nullptr && _controller != nullptr) _machine = std::make_unique<AnimatorStateMachine>(_controller);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  _controller = std::move(controller);
  _machine.reset();
  EnsureMachine();
  if (_bound) Bind();
}

// Clears all that was derived from the former controller before rebuilding it, so it can run again
// at any time. When it returns early, _written stays empty, which OnUpdate and PredictPose take to
// mean that there is no pose to compose.
void Animator::Bind() {
  _bound = true;
  _bindings.clear();
  _stateBases.clear();
  _stillStates.clear();
  _stillOutput = -1;
  _written.clear();
  _writes.clear();
  _output.clear();
  Skeleton* skeleton = GetSceneObject().GetComponentInParent<Skeleton>();
  if (skeleton == nullptr && !_warnedNoSkeleton) {
    _warnedNoSkeleton = true;
    LogWarning("Animator on {} finds no Skeleton on its object or its parents; its states play without a pose",
               GetSceneObject().Path());
  }
  _skeleton = Handle<Skeleton>(skeleton);
  _firstFrame = true;
  if (skeleton == nullptr || _controller == nullptr) return;

  const std::size_t joints = skeleton->JointCount();
  _written.assign(joints, 0);
  _bind.resize(joints);
  for (std::size_t i = 0; i < joints; ++i) _bind[i] = skeleton->BindPose(i);
  // Every pose buffer starts as a full bind pose. During a fade ComposePose fills in only the
  // joints in _writes, so the other entries must already be right.
  _from = _bind;
  _to = _bind;
  _held = _bind;
  _output = _bind;

  // Several states may share a clip; each pair of clip and missing joint is reported once per
  // binding.
  std::set<std::pair<std::string, std::string>> reported;
  // _bindings, _stateBases and _stillStates each gain one entry per state, in the controller's
  // order, because they are indexed by state number later.
  for (const AnimatorStateDefinition& state : _controller->States()) {
    std::vector<CurveBinding>& bindings = _bindings.emplace_back();
    std::vector<JointPose>& base = _stateBases.emplace_back(_bind);
    const auto& curves = state.clip->Curves();
    const bool still = std::all_of(curves.begin(), curves.end(), [](const JointCurves& c) {
      return c.rotation.times.size() <= 1 && c.position.times.size() <= 1 && c.scale.times.size() <= 1;
    });
    _stillStates.push_back(still);
    for (std::size_t c = 0; c < curves.size(); ++c) {
      const int joint = skeleton->FindJoint(curves[c].joint);
      if (joint < 0) {
        if (reported.insert({state.clip->AssetPath(), curves[c].joint}).second) {
          LogWarning("clip {} animates the joint \"{}\", which the skeleton of {} does not have",
                     state.clip->AssetPath(), curves[c].joint, skeleton->GetSceneObject().Path());
        }
        continue;
      }
      // The bits gather over all states. If one clip only turns the hips and another only moves
      // them, the mask is 1 | 2 = 3, and the first state then writes the bind position too,
      // undoing what the second left there.
      std::uint8_t& bits = _written[static_cast<std::size_t>(joint)];
      if (!curves[c].rotation.Empty()) bits |= kRotation;
      if (!curves[c].position.Empty()) bits |= kPosition;
      if (!curves[c].scale.Empty()) bits |= kScale;
      // A channel of one key gives that key at every time: it goes into the state's base.
      JointPose& pose = base[static_cast<std::size_t>(joint)];
      std::uint8_t moving = 0;
      // No keys: the bind value stays in the base. One key: its value goes into the base. Two or
      // more: the bit is set and SamplePose replaces the base value every time.
      auto place = [&](const auto& track, auto& value, std::uint8_t bit) {
        if (track.times.size() == 1) value = track.values.front();
        if (track.times.size() > 1) moving |= bit;
      };
      place(curves[c].rotation, pose.rotation, kRotation);
      place(curves[c].position, pose.position, kPosition);
      place(curves[c].scale, pose.scale, kScale);
      if (moving != 0) bindings.push_back({static_cast<int>(c), joint, moving});
    }
  }
  for (std::size_t i = 0; i < joints; ++i) {
    if (_written[i] != 0) _writes.push_back({i, _written[i], Handle<Transform>(skeleton->TryJoint(i))});
  }
}

void Animator::OnUpdate() {
  if (_machine == nullptr) return;
  // A state's time is 0 in the frame it is entered, the default state's included.
  const float dt = _firstFrame ? 0.0f : Time::DeltaTime();
  _firstFrame = false;
  const AnimatorStateMachine::Step step = _machine->Advance(dt);
  // Checked after the advance, so that states, fades and triggers go on without a skeleton.
  if (_written.empty() || !IsAlive(_skeleton)) return;
  // Must come before ComposePose overwrites _output: the pose reached by the interrupted fade is
  // what the new fade starts from.
  if (step.interrupted) _held = _output;
  // A state whose clip holds one pose (a key per channel at most) composes the same pose
  // every frame: once composed outside a fade, it is kept until the state changes.
  const int state = _machine->CurrentState();
  const bool still = !_machine->InTransition() && _stillStates[static_cast<std::size_t>(state)];
  // Entering still state 2, _stillOutput is -1, so the pose is composed and 2 is stored; later
  // frames find 2 and skip the work. A fade sets it back to -1, so returning to state 2 composes
  // again.
  if (!still || _stillOutput != state) ComposePose(*_machine, _held, _to, _from, _output);
  _stillOutput = still ? state : -1;
  // Runs even when composing was skipped, so values set on these channels by other code since the
  // last update are replaced.
  WritePose(_output);
}

void Animator::ComposePose(const AnimatorStateMachine& machine, const std::vector<JointPose>& held,
                           std::vector<JointPose>& to, std::vector<JointPose>& from,
                           std::vector<JointPose>& out) const {
  SamplePose(machine.CurrentState(), machine.CurrentTime(), to);
  if (machine.InTransition()) {
    const std::vector<JointPose>* source = &held;
    if (!machine.SourceIsHeldPose()) {
      SamplePose(machine.SourceState(), machine.SourceTime(), from);
      source = &from;
    }
    const float weight = machine.BlendWeight();
    for (const JointWrite& write : _writes) out[write.joint] = Blend((*source)[write.joint], to[write.joint], weight);
  } else {
    // Swapping saves copying every joint. It leaves an old pose in `to`, which does no harm
    // because SamplePose assigns the whole vector before using it.
    out.swap(to);
  }
}

void Animator::PredictPose(float seconds, std::vector<JointPose>& out) const {
  out = _output;
  if (_machine == nullptr || _written.empty() || !IsAlive(_skeleton) || !IsActive()) return;
  // A copy of the machine moves on; the scratch one keeps its storage between calls.
  if (_predictMachine == nullptr) {
    _predictMachine = std::make_unique<AnimatorStateMachine>(*_machine);
  } else {
    *_predictMachine = *_machine;
  }
  AnimatorStateMachine& machine = *_predictMachine;
  // The first update plays no time (a state's time is 0 in the frame it is entered).
  const AnimatorStateMachine::Step step = machine.Advance(_firstFrame ? 0.0f : seconds);
  // A real update would copy _output into _held at this point; passing _output directly gives the
  // same source and leaves _held unchanged.
  ComposePose(machine, step.interrupted ? _output : _held, _predictTo, _predictFrom, out);
}

void Animator::SamplePose(int state, double time, std::vector<JointPose>& out) const {
  const AnimatorStateDefinition& definition = _controller->States()[static_cast<std::size_t>(state)];
  const AnimationClip& clip = *definition.clip;
  const float clipTime = clip.ClipTime(time, definition.loop);
  // Joints this clip does not animate take their bind pose; channels of one key are in
  // the base already.
  out = _stateBases[static_cast<std::size_t>(state)];
  for (const CurveBinding& b : _bindings[static_cast<std::size_t>(state)]) {
    const JointCurves& curves = clip.Curves()[static_cast<std::size_t>(b.curves)];
    JointPose& pose = out[static_cast<std::size_t>(b.joint)];
    if ((b.moving & kRotation) != 0) pose.rotation = clip.SampleRotation(static_cast<std::size_t>(b.curves), clipTime, definition.loop);
    if ((b.moving & kPosition) != 0) pose.position = clip.Sample(curves.position, clipTime, definition.loop);
    if ((b.moving & kScale) != 0) pose.scale = clip.Sample(curves.scale, clipTime, definition.loop);
  }
}

void Animator::WritePose(const std::vector<JointPose>& pose) {
  for (const JointWrite& write : _writes) {
    Transform* joint = write.transform.Get();
    // A joint whose transform no longer exists is skipped; the rest of the pose is still written.
    if (joint == nullptr) continue;
    const JointPose& p = pose[write.joint];
    if ((write.channels & kRotation) != 0) joint->SetLocalRotation(p.rotation);
    if ((write.channels & kPosition) != 0) joint->SetLocalPosition(p.position);
    if ((write.channels & kScale) != 0) joint->SetLocalScale(p.scale);
  }
}

int Animator::Lookup(std::string_view name, ParameterKind kind) const {
  if (_controller == nullptr) return -1;
  const int index = _controller->FindParameter(name);
  if (index < 0) {
    if (_controller->ShouldWarnOnce(std::string(name))) {
      LogWarning("controller {} has no parameter \"{}\"", NameOf(*_controller), name);
    }
    return -1;
  }
  const ParameterKind declared = _controller->Parameters()[static_cast<std::size_t>(index)].kind;
  if (declared != kind) {
    // The key includes the wanted kind, as in "Jump\nbool", so this warning and the one for an
    // unknown name do not silence each other. The keys are kept by the controller, so animators
    // sharing it also share the single warning.
    if (_controller->ShouldWarnOnce(std::string(name) + "\n" + KindName(kind))) {
      LogWarning("controller {}: the parameter \"{}\" is a {}, not a {}", NameOf(*_controller), name,
                 KindName(declared), KindName(kind));
    }
    return -1;
  }
  return index;
}

void Animator::SetTrigger(std::string_view name) {
  EnsureMachine();
  if (const int index = Lookup(name, ParameterKind::Trigger); index >= 0) _machine->SetParameter(index, true);
}

void Animator::ResetTrigger(std::string_view name) {
  EnsureMachine();
  if (const int index = Lookup(name, ParameterKind::Trigger); index >= 0) _machine->SetParameter(index, false);
}

void Animator::SetBool(std::string_view name, bool value) {
  EnsureMachine();
  if (const int index = Lookup(name, ParameterKind::Bool); index >= 0) _machine->SetParameter(index, value);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int index = Lookup(name, ParameterKind::Trigger);
  if (index < 0) return false;
  // A const read cannot make the machine, so before there is one it answers with the declared
  // default.
  if (_machine == nullptr) return _controller->Parameters()[static_cast<std::size_t>(index)].defaultValue;
  return _machine->Parameter(index);
}

bool Animator::GetBool(std::string_view name) const {
  const int index = Lookup(name, ParameterKind::Bool);
  if (index < 0) return false;
  if (_machine == nullptr) return _controller->Parameters()[static_cast<std::size_t>(index)].defaultValue;
  return _machine->Parameter(index);
}

const std::string& Animator::CurrentStateName() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  if (_machine == nullptr) return kNone;
  return _controller->States()[static_cast<std::size_t>(_machine->CurrentState())].name;
}

float Animator::NormalizedTime() const { return _machine == nullptr ? 0.0f : _machine->NormalizedTime(); }
bool Animator::IsInTransition() const { return _machine != nullptr && _machine->InTransition(); }
float Animator::BlendWeight() const { return _machine == nullptr ? 1.0f : _machine->BlendWeight(); }

}  // namespace salto
