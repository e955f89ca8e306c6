#pragma once

namespace salto::game {

/// Makes the runner, its steps and the scene components of this folder nameable in files.
void RegisterSequenceComponents();

}  // namespace salto::game
