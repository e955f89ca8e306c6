// libFuzzer entry for the MeshDescription target (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::MeshDescription(data, size);
  return 0;
}
