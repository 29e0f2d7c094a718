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

}  // namespace tools
