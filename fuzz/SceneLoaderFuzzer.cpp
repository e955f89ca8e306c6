// libFuzzer entry for the scene loader.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::SceneLoader(data, size);
  return 0;
}
