// libFuzzer entry for the SoundDescription target (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::SoundDescription(data, size);
  return 0;
}
