#pragma once

namespace salto::game {

/// Makes the service components (analytics start, game sounds, ...) nameable in files.
void RegisterServiceComponents();

}  // namespace salto::game
