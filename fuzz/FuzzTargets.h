#pragma once
// Entry points that take arbitrary bytes: the fuzzers drive them, and the normal test
// run replays every input a fuzzer once found to crash (tests/fuzz/). Besides crashes
// and sanitizer reports, each parser entry checks that what it read writes back and
// reads again to the same thing; a mismatch aborts, so the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>

namespace salto::fuzz {

/// Scene text → definitions → built scene → attached, two frames run → torn down.
void SceneLoader(const std::uint8_t* data, std::size_t size);

/// The stored text of an integer array ({"Array":[3,1,2]}): parsed; a record that
/// parses writes compact JSON that parses to the same array.
void IntArrayJson(const std::uint8_t* data, std::size_t size);

/// The stored text of a double ("3.5", "1E+15", "NaN"): parsed; a value that parses
/// writes a text that parses again, and writing that gives the same text.
void DoubleText(const std::uint8_t* data, std::size_t size);

/// The text of a data file holding a saved record (every kind of plain field): parsed;
/// a record that parses writes JSON that parses to the same record.
void SavedRecord(const std::uint8_t* data, std::size_t size);

/// The text of a mesh description (assets/meshes/*.json): parsed and built; a mesh that
/// builds has whole triangles whose indices lie inside it, and no more vertices than a
/// description may ask for.
void MeshDescription(const std::uint8_t* data, std::size_t size);

/// The text of a sound description (assets/sounds/*.json): parsed and rendered; a clip
/// lasts no longer than its bounded layers allow and its samples lie in -1…1.
void SoundDescription(const std::uint8_t* data, std::size_t size);

/// The fields of a pipe's RouteMesh ({"_shape": "Tube", "_sides": 24, ...}) on an object
/// with four route points: built and attached, so the tube or chute is made; a mesh that
/// is made has whole triangles inside it.
void PipeDescription(const std::uint8_t* data, std::size_t size);

/// The bytes of a preference store file: opened as the game opens its store at start
/// (a bad file is set aside), every value read, one value saved, closed; a store that
/// opened holds after a reopen exactly what it held.
void PreferenceFile(const std::uint8_t* data, std::size_t size);

}  // namespace salto::fuzz
