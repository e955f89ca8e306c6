#pragma once
// Entry points that take arbitrary bytes: the fuzzers drive them, and the normal test
// run replays every input a fuzzer once found to crash (tests/fuzz/).

#include <cstddef>
#include <cstdint>

namespace salto::fuzz {

/// Scene text → definitions → built scene → attached, two frames run → torn down.
void SceneLoader(const std::uint8_t* data, std::size_t size);

}  // namespace salto::fuzz
