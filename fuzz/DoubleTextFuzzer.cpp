// libFuzzer entry for salto::fuzz::DoubleText (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::DoubleText(data, size);
  return 0;
}
