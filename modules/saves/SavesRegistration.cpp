#include "modules/saves/SavesRegistration.h"

namespace salto::modules::saves {

void RegisterSavesComponents() {
  // No component types live in this module (see the header).
}

}  // namespace salto::modules::saves
