// Small helpers shared by the data-library tests: a temporary directory removed at the
// end and file writing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "support/scratch_dir.h"
#include "data/space.h"
#include "data/space_block.h"

using TempDir = testsupport::ScratchDir;

inline bool writeFileBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}
