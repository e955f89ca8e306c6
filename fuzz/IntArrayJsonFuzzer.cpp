// libFuzzer entry for salto::fuzz::IntArrayJson (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::IntArrayJson(data, size);
  return 0;
}
