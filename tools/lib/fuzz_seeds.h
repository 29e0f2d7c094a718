// Seed inputs of the fuzz targets in fuzz/: small, valid and deliberately broken files of
// every reader's format, made by the other writers of tools/lib. scripts/fuzz starts its
// corpora from them and CTest replays them through each target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct FuzzSeed {
    std::string name;  // a file name, unique within its target
    std::vector<uint8_t> bytes;
};

// The fuzz targets that have seeds, by the name of their source file in fuzz/.
const std::vector<std::string>& fuzzTargetNames();
// The seeds of one target; empty for a name not in fuzzTargetNames.
std::vector<FuzzSeed> fuzzSeeds(const std::string& target);
// Writes the seeds of one target (target "" or "all": every target) into
// directory/<target>/, creating the folders. False with the reason in error.
bool writeFuzzSeeds(const std::string& directory, const std::string& target, std::string* error);

// The inputs with which a fuzz run once found a fault, rebuilt by our own writers: the
// reproducers kept in fuzz/reproducers/<target>/ that CTest replays on every run. Empty for
// a target without any.
std::vector<FuzzSeed> fuzzReproducers(const std::string& target);
// Writes every target's reproducers into directory/<target>/. False with the reason in error.
bool writeFuzzReproducers(const std::string& directory, std::string* error);

}  // namespace tools
