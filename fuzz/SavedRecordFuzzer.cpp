// libFuzzer entry for salto::fuzz::SavedRecord (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  salto::fuzz::SavedRecord(data, size);
  return 0;
}
