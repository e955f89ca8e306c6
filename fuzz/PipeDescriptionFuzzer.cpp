// libFuzzer entry for the PipeDescription target (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::PipeDescription(data, size);
  return 0;
}
