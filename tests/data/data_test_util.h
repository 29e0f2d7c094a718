// Small helpers shared by the data-library tests: a temporary directory removed at the
// end, file writing, and the Space hooks of the model library installed as the program
// installs them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "support/scratch_dir.h"
#include "model/space.h"
#include "model/space_block.h"
#include "model/data_hooks.h"

using TempDir = testsupport::ScratchDir;

inline bool writeFileBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

inline void installSpaceHooks() { installDataSpaceHooks(); }
