// Directory listings by file type and name sorts.
#include "viewer/state/dir_listing.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "data/paths.h"

namespace fs = std::filesystem;

int listDirByType(const std::string& directory, int fileType, std::vector<std::string>& names, bool* failed) {
    if (failed != nullptr) *failed = false;
    std::error_code error;
    // An empty path would fail to open, so it is turned into "." for the current directory.
    fs::directory_iterator it(directory.empty() ? fs::path(".") : fs::path(directory), error);
    if (error) {
        if (failed != nullptr) *failed = true;
        return static_cast<int>(names.size());
    }
    // The error-code form of increment keeps a read failure midway from throwing; the names
    // gathered so far stay in the list.
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        if (getFileType(name.c_str()) != fileType) continue;
        // A directory named like a file of the type is no file to open.
        std::error_code typeError;
        // When the type cannot be determined, this yields false and the name is kept.
        if (it->is_directory(typeError)) continue;
        names.push_back(name);
    }
    return static_cast<int>(names.size());
}

// Digits compare as characters, so "10" comes before "9", and "Z" before "a".
void sortNames(std::vector<std::string>& names) { std::sort(names.begin(), names.end()); }

std::vector<int> sortNameIndices(const std::vector<std::string>& names) {
    std::vector<int> indices(names.size());
    std::iota(indices.begin(), indices.end(), 0);
    // Sorting positions instead of strings leaves names untouched: {"b", "a", "b"} gives {1, 0,
    // 2}, the stable sort keeping 0 ahead of 2.
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        return names[static_cast<size_t>(a)] < names[static_cast<size_t>(b)];
    });
    return indices;
}
