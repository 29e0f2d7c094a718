// The inputs kept in fuzz/reproducers/<target>/ (inputs with which fuzzing once found a
// fault), read from the source tree so that a reader's own test shows their refusal, and
// checked to be what the generator (quarry-gen fuzz-reproducers) writes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/lib/fuzz_seeds.h"

namespace testsupport {

inline std::string keptReproducerPath(const std::string& target, const std::string& name) {
    return std::string(QUARRY_SOURCE_DIR) + "/fuzz/reproducers/" + target + "/" + name;
}

// The bytes of the kept file; empty when it is missing.
inline std::vector<uint8_t> keptReproducer(const std::string& target, const std::string& name) {
    std::ifstream in(keptReproducerPath(target, name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The generator's bytes of the same reproducer; empty when it has none of that name.
inline std::vector<uint8_t> generatedReproducer(const std::string& target, const std::string& name) {
    for (const tools::FuzzSeed& seed : tools::fuzzReproducers(target))
        if (seed.name == name) return seed.bytes;
    return {};
}

}  // namespace testsupport
