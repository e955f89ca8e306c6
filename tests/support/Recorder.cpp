/*
 * Lifecycle calls on any recorder append to one static journal, so their order across objects can
 * be compared. Each then runs its optional hook.
 */
#include "tests/support/Recorder.h"

#include "engine/io/ComponentRegistry.h"

namespace salto::test {

std::vector<std::string>& Recorder::Journal() {
  // Lives for the whole process, so entries from earlier tests remain until a caller clears them.
  static std::vector<std::string> journal;
  return journal;
}

void Recorder::Register() { ComponentRegistry::Register<Recorder>(); }

void Recorder::Reflect(FieldBuilder<Component>& f) { f.Add("label", &Recorder::label); }

void Recorder::Note(const char* call) { Journal().push_back(label + "." + call); }

// #Call turns the method name into text, as in "R.OnStart".
#define SALTO_RECORD(Call, hook) \
  void Recorder::Call() {        \
    Note(#Call);                 \
    if (hook) hook(*this);       \
  }
SALTO_RECORD(OnCreate, onCreate)
SALTO_RECORD(OnActivate, onActivate)
SALTO_RECORD(OnStart, onStart)
SALTO_RECORD(OnUpdate, onUpdate)
SALTO_RECORD(OnPhysicsStep, onPhysicsStep)
SALTO_RECORD(OnLateUpdate, onLateUpdate)
SALTO_RECORD(OnDeactivate, onDeactivate)
SALTO_RECORD(OnDestroy, onDestroy)
#undef SALTO_RECORD

}  // namespace salto::test
