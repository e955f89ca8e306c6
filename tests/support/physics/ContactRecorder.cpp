/*
 * Turns contact callbacks into log entries: each handler goes through Note(), which stores the
 * entry in the recorder's own list and in the shared journal, then runs its hook if one is set.
 * Clear() empties the own list only.
 */
#include "tests/support/physics/ContactRecorder.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace salto::test {

void ContactRecorder::Register() { ComponentRegistry::Register<ContactRecorder>(); }

void ContactRecorder::Reflect(FieldBuilder<Component>& f) { f.Add("label", &ContactRecorder::label); }

std::vector<ContactRecorder::Entry>& ContactRecorder::Journal() {
  static std::vector<Entry> journal;
  return journal;
}

std::vector<std::string> ContactRecorder::Lines() {
  // Indexed by the value of Kind, so the order must match the enum: Exit is 2 and gives "exit".
  static const char* const kNames[] = {"enter", "stay", "exit", "begin"};
  std::vector<std::string> lines;
  for (const Entry& e : Journal()) lines.push_back(e.label + " " + kNames[static_cast<int>(e.kind)] + " " + e.other);
  return lines;
}

int ContactRecorder::Count(Kind kind) const {
  int n = 0;
  for (const Entry& e : _entries) n += e.kind == kind ? 1 : 0;
  return n;
}

// Compares object names, so different objects with the same name are counted together.
int ContactRecorder::Count(Kind kind, const std::string& other) const {
  int n = 0;
  for (const Entry& e : _entries) n += e.kind == kind && e.other == other ? 1 : 0;
  return n;
}

// `collision` is null for the trigger kinds, whose entries keep a default Collision. Without a
// physics world the step is 0.
void ContactRecorder::Note(Kind kind, Collider& other, const Collision* collision) {
  Entry entry;
  entry.label = label;
  entry.kind = kind;
  entry.other = other.GetSceneObject().Name();
  const PhysicsWorld* world = PhysicsWorld::Find();
  entry.step = world != nullptr ? world->StepCount() : 0;
  if (collision != nullptr) entry.collision = *collision;
  // The copy has to come before the move, which leaves `entry` without its contents.
  _entries.push_back(entry);
  Journal().push_back(std::move(entry));
}

void ContactRecorder::OnTriggerEnter(Collider& other) {
  Note(Kind::Enter, other, nullptr);
  if (onEnter) onEnter(*this, other);
}

void ContactRecorder::OnTriggerStay(Collider& other) {
  Note(Kind::Stay, other, nullptr);
  if (onStay) onStay(*this, other);
}

void ContactRecorder::OnTriggerExit(Collider& other) {
  Note(Kind::Exit, other, nullptr);
  if (onExit) onExit(*this, other);
}

void ContactRecorder::OnCollisionBegin(const Collision& collision) {
  Note(Kind::Begin, *collision.collider, &collision);
  if (onBegin) onBegin(*this, collision);
}

}  // namespace salto::test
