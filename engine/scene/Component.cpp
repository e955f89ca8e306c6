/*
 * Passes a component's requests on to the running engine, which does the work of activity changes,
 * routines and destruction.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace salto {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  Scene* scene = _owner != nullptr ? _owner->GetScene() : nullptr;
  // Without an owner in an attached scene only the flag changes here, and no OnActivate or
  // OnDeactivate follows from this call.
  if (scene != nullptr && scene->IsAttached()) Engine::Get().SyncActivity(*_owner);
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Get().Routines().Start(std::move(routine), *this); }

void Component::StopAllRoutines() { Engine::Get().Routines().StopOwnedBy(Id()); }

void Component::Destroy(Component* component) {
  if (component == nullptr) return;
  Engine::Get().QueueDestroy(*component);
}

void Component::ReflectBase(FieldList& fields) {
  FieldBuilder<Component> f(fields);
  f.Add("enabled", &Component::_enabled);
}

}  // namespace salto
