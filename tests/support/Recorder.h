#pragma once
// A component that writes every lifecycle call it receives into a shared journal, for
// tests of the lifecycle order. Scene files name it "Recorder" with a field "label".

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace salto::test {

class Recorder : public Component {
  SALTO_COMPONENT(Recorder)

 public:
  /// Every call of every recorder, as "label.Call", in order.
  static std::vector<std::string>& Journal();
  /// Registers the type with the scene files (idempotent).
  static void Register();
  static void Reflect(FieldBuilder<Component>& f);

  /// Optional hooks, run after the call is recorded.
  std::function<void(Recorder&)> onCreate, onActivate, onStart, onUpdate, onPhysicsStep, onLateUpdate, onDeactivate,
      onDestroy;

  std::string label = "R";

  void OnCreate() override;
  void OnActivate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnLateUpdate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  void Note(const char* call);
};

}  // namespace salto::test
