// The scratch files of a fuzz process.
#include "fuzz/support/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/temp_files.h"

namespace {

// Keeps one scratch path per extension for the life of the process: the first request creates the
// file, later ones overwrite it, and an exit handler deletes them.
std::map<std::string, std::string>& scratchFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

void removeScratchFiles() {
    for (const auto& entry : scratchFiles()) std::remove(entry.second.c_str());
}

std::string temporaryDirectory() {
    for (const char* name : {"TMPDIR", "TMP"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "/tmp";
}

}  // namespace

const char* fuzzInputFile(const uint8_t* data, size_t size, const char* extension) {
    auto& files = scratchFiles();
    auto found = files.find(extension);
    if (found == files.end()) {
        // The map is already constructed here, so the handler, registered after it, runs before
        // the map is destroyed.
        if (files.empty()) std::atexit(removeScratchFiles);
        std::string path = platformCreateTempFile(temporaryDirectory(), "quarry-fuzz-", extension);
        if (path.empty()) {
            std::fprintf(stderr, "fuzz: cannot create a scratch file: %s\n", platformLastTempFileError().c_str());
            return nullptr;
        }
        found = files.emplace(extension, path).first;
    }
    FILE* file = std::fopen(found->second.c_str(), "wb");
    if (file == nullptr) return nullptr;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // Closing comes first in the expression so that it happens even after a short write; a failed
    // close also counts as failure.
    ok = std::fclose(file) == 0 && ok;
    return ok ? found->second.c_str() : nullptr;
}
