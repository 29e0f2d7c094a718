#include "viewer/shell/file_utils.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <cstdlib>
#include <optional>

#include "data/file_types.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "viewer/shell/log_file.h"

namespace fs = std::filesystem;

// ---- names and kinds ---------------------------------------------------------------------------

int hasExtension(const char* pattern, const char* path) {
    if (pattern == nullptr || path == nullptr) return 0;
    if (pattern[0] == '*') ++pattern;
    size_t patternLength = std::strlen(pattern);
    size_t pathLength = std::strlen(path);
    if (pathLength < patternLength) return 0;
    const char* tail = path + pathLength - patternLength;
    for (size_t i = 0; i < patternLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(pattern[i])))
            return 0;
    }
    return 1;
}

int getFileType(const char* path) {
    // The order matters: the two-dot ".enc.faces" (35) must be tried before ".faces" (38).
    static const int kOrder[] = {1,  3,  6,  8,  9,  14, 19, 25, 29, 32, 35,  38,  40,  45,  57,  53,  68,
                                 69, 70, 71, 73, 78, 79, 80, 85, 90, 93, 96, 101, 103, 106, 113, 119, 120};
    if (path == nullptr) return 0;
    for (int code : kOrder) {
        std::string pattern = std::string("*") + getFileTypeExtension(code);
        if (hasExtension(pattern.c_str(), path)) return code;
    }
    return 0;
}

int getPrimaryType(const char* path) {
    if (path == nullptr) return 0;
    if (hasExtension(getFileTypeExtension(1), path)) return 1;
    if (hasExtension(getFileTypeExtension(6), path)) return 6;
    if (hasExtension(getFileTypeExtension(38), path) || hasExtension(getFileTypeExtension(35), path)) return 38;
    return 25;
}

const char* getVueExtension(int primaryType) {
    switch (primaryType) {
        case 1: return getFileTypeExtension(3);
        case 6: return getFileTypeExtension(8);
        case 25: return getFileTypeExtension(32);
        default: return getFileTypeExtension(106);
    }
}

const char* getBaseName(const char* path) {
    if (path == nullptr) return "";
    if (const char* slash = std::strrchr(path, '/')) return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\')) return backslash + 1;
    return path;
}

std::string getBaseName(const std::string& path) { return getBaseName(path.c_str()); }

// ---- directories ---------------------------------------------------------------------------

std::string getCurrentDirectory() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string() : current.string();
}

std::string getAbsoluteDirectory(const char* base, const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return std::string();
    fs::path target(directory);
    if (target.is_relative()) {
        fs::path from = (base != nullptr && base[0] != '\0') ? fs::path(base) : fs::current_path();
        target = from / target;
    }
    std::error_code error;
    // canonical gives the physical directory, as changing into it would.
    fs::path resolved = fs::canonical(target, error);
    if (error || !fs::is_directory(resolved, error)) return std::string();
    return resolved.string();
}

namespace {

// Position of the separator that ends the directory part, npos for none (same rule as
// getBaseName).
size_t lastSeparator(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) slash = std::strrchr(path, '\\');
    return slash == nullptr ? std::string::npos : static_cast<size_t>(slash - path);
}

}  // namespace

std::string getDirectoryPart(const char* path) {
    if (path != nullptr) {
        size_t separator = lastSeparator(path);
        if (separator != std::string::npos) {
            std::string directory(path, separator == 0 ? 1 : separator);
            std::string absolute = getAbsoluteDirectory(nullptr, directory.c_str());
            if (!absolute.empty()) return absolute;
        }
    }
    return getCurrentDirectory();
}

std::string joinPath(const char* directory, const char* name) {
    std::string absolute = getAbsoluteDirectory(nullptr, directory);
    if (absolute.empty() && directory != nullptr && directory[0] != '\0') {
        std::error_code error;
        absolute = fs::absolute(fs::path(directory), error).lexically_normal().string();
        while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    }
    if (absolute.empty()) absolute = getCurrentDirectory();
    if (absolute.empty() || absolute.back() != '/') absolute += '/';
    return absolute + getBaseName(name);
}

int isSameDirectory(const char* a, const char* b) {
    std::string first = getAbsoluteDirectory(nullptr, a);
    std::string second = getAbsoluteDirectory(nullptr, b);
    return !first.empty() && first == second ? 1 : 0;
}

namespace {

// The path with its directory part made absolute (physically when it exists, lexically when
// not) and its base name kept. A missing directory must not fall back to the current one:
// "/gone/a.dat" and "a.dat" are different files.
std::string normalisePath(const char* path) {
    size_t separator = lastSeparator(path);
    if (separator == std::string::npos) return joinPath(getCurrentDirectory().c_str(), path);
    std::string directory(path, separator == 0 ? 1 : separator);
    return joinPath(directory.c_str(), path + separator + 1);
}

}  // namespace

int isSamePath(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 0;
    return normalisePath(a) == normalisePath(b) ? 1 : 0;
}

// ---- files ----------------------------------------------------------------------------------

namespace {

// A fresh name in directory for a probe or temporary file: stem, a random number, suffix.
std::string makeUniqueName(const std::string& directory, const char* stem, const char* suffix) {
    static std::mt19937 generator{std::random_device{}()};
    std::string base = directory;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + stem + std::to_string(generator() % 100000000u) + suffix;
}

// Opens a new file exclusively under a fresh name; null after repeated collisions or any
// other failure.
FILE* createExclusive(const std::string& directory, const char* stem, const char* suffix, std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        name = makeUniqueName(directory, stem, suffix);
        FILE* file = std::fopen(name.c_str(), "wbx");
        if (file != nullptr) return file;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

int isWritableDirectory(const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return 0;
    std::error_code error;
    if (!fs::is_directory(directory, error)) return 0;
    std::string name;
    FILE* probe = createExclusive(directory, "view_tmp_", ".txt", name);
    if (probe == nullptr) return 0;
    std::fclose(probe);
    return fs::remove(name, error) ? 1 : 0;
}

int moveFileReplacing(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return 0;
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return 1;
    if (error == std::errc::cross_device_link) {
        // Another file system: copy beside the target, then rename over it.
        std::string directory = getDirectoryPart(to);
        std::string temporary;
        FILE* probe = createExclusive(directory, ".quarry_move_", ".tmp", temporary);
        if (probe != nullptr) {
            std::fclose(probe);
            std::error_code copyError;
            if (fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, copyError)) {
                fs::rename(temporary, to, copyError);
                if (!copyError) {
                    fs::remove(from, copyError);
                    return 1;
                }
            }
            fs::remove(temporary, copyError);
            error = copyError;
        }
    }
    setError(kErrCannotWrite, "Cannot move %s to %s: %s", from, to, error.message().c_str());
    return 0;
}

int getFileTime(const char* path, std::time_t* time) {
    if (path == nullptr) return 0;
    struct stat info;
    if (stat(path, &info) != 0) return 0;
    if (time != nullptr) *time = info.st_mtime;
    return 1;
}

int removeDirFiles(const char* directory) {
    if (directory == nullptr) return 0;
    std::error_code error;
    if (!fs::is_directory(directory, error)) return 0;
    fs::directory_iterator entries(directory, error);
    if (error) {
        logLinef("FindFirstFile() failed for directory: %s.", directory);
        return 0;
    }
    int result = 1;
    for (const fs::directory_entry& entry : entries) {
        std::error_code removeError;
        // Only files go: a subdirectory is somebody else's and is never deleted wholesale.
        if (entry.is_directory(removeError) && !entry.is_symlink(removeError)) {
            logLinef("Cannot remove %s: it is a directory", entry.path().c_str());
            result = 0;
            continue;
        }
        fs::remove(entry.path(), removeError);
        if (removeError) {
            logLinef("Cannot remove %s: %s", entry.path().c_str(), removeError.message().c_str());
            result = 0;
        }
    }
    return result;
}

int removeDir(const char* directory) {
    if (!removeDirFiles(directory)) return 0;
    std::error_code error;
    if (!fs::remove(directory, error) || error) {
        logLinef("removeDir() failed for directory: %s.", directory);
        return 0;
    }
    return 1;
}

int pathExists(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    std::error_code error;
    return fs::exists(path, error) ? 1 : 0;
}

int isReadableFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return 0;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

int writeFileReplacing(const char* path, const std::string& text) {
    if (path == nullptr || path[0] == '\0') {
        setError(kErrCannotWrite, "Cannot write a file without a name");
        return 0;
    }
    std::string directory = getDirectoryPart(path);
    std::string temporary;
    FILE* file = createExclusive(directory, ".quarry_", ".tmp", temporary);
    if (file == nullptr) {
        setError(kErrCannotWrite, "Cannot create a file in %s: %s", directory.c_str(), std::strerror(errno));
        return 0;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = (std::fflush(file) == 0) && written;
    written = (std::fclose(file) == 0) && written;
    std::error_code error;
    if (written) fs::rename(temporary, path, error);
    if (!written || error) {
        int savedErrno = errno;
        fs::remove(temporary, error);
        setError(kErrWriteFailed, "Writing %s failed: %s", path, std::strerror(savedErrno));
        return 0;
    }
    return 1;
}

// ---- user paths ------------------------------------------------------------------------------

bool expandUserPath(const char* path, std::string* expanded, std::string* message) {
    if (path == nullptr || *path == '\0') {
        if (message) *message = "Error: No file name given.";
        return false;
    }
    std::optional<std::string> result = expandEnvPath(path);
    if (result) {
        if (expanded) *expanded = *result;
        return true;
    }
    // Name the first variable that has no value.
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p != '$') continue;
        std::string name;
        for (const char* q = p + 1; std::isalnum(static_cast<unsigned char>(*q)) || *q == '_'; ++q) name += *q;
        if (name.empty() || std::getenv(name.c_str()) == nullptr) {
            if (message) *message = "Error: Variable $" + name + " in~" + std::string(path) + "~is not set.";
            return false;
        }
    }
    if (message) *message = "Error: File name~" + std::string(path) + "~is too long.";
    return false;
}
