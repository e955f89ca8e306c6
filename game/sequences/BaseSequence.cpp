/*
 * Plays the owned steps in order on each activation, starting a step's Init only after the
 * previous routine has ended; empty entries are skipped.
 */
#include "game/sequences/BaseSequence.h"

namespace salto::game {

void BaseSequence::Reflect(FieldBuilder<Component>& f) { f.Add("_sequences", &BaseSequence::_sequences); }

void BaseSequence::OnActivate() { StartRoutine(PlaySequence()); }

Routine BaseSequence::PlaySequence() {
  for (const std::unique_ptr<ISequence>& step : _sequences) {
    if (step == nullptr) continue;
    step->Init();
    co_await StartRoutine(step->Do());
  }
}

}  // namespace salto::game
