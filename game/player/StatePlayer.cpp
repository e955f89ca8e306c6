/*
 * Looks a state's name up by walking its EnumNames table; an unlisted value gives "?", not null.
 */
#include "game/player/StatePlayer.h"

namespace salto::game {

const char* ToString(StatePlayer state) {
  for (const auto& entry : EnumNames<StatePlayer>::Get()) {
    // The table is static and built from literals, so the pointer stays valid after the return.
    if (entry.value == state) return entry.name.data();
  }
  return "?";
}

}  // namespace salto::game
