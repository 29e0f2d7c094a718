// Temporary files: mkstemps in the given directory.
#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {
thread_local std::string gLastError;
}

std::string platformCreateTempFile(const std::string& directory, const std::string& prefix,
                                   const std::string& suffix) {
    gLastError.clear();
    if (directory.empty()) {
        gLastError = "no directory given for a temporary file";
        return std::string();
    }
    std::string pattern = directory;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int descriptor = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) {
        gLastError = "cannot create a temporary file in " + directory + ": " + std::strerror(errno);
        return std::string();
    }
    close(descriptor);
    return std::string(buffer.data());
}

int platformCreateExclusiveFile(const std::string& path) {
    gLastError.clear();
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        const int error = errno;
        gLastError = "cannot create " + path + ": " + std::strerror(error);
        return error == EEXIST ? -1 : 0;
    }
    close(descriptor);
    return 1;
}

FILE* platformCreateNewFile(const std::string& path, int mode) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int descriptor =
        open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(path.c_str());
        errno = error;
    }
    return file;
}

FILE* platformCreateNewTempFile(const std::string& directory, const std::string& prefix, const std::string& suffix,
                                std::string* path, int mode) {
    gLastError.clear();
    if (directory.empty()) {
        gLastError = "no directory given for a temporary file";
        errno = ENOENT;
        return nullptr;
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::string base = directory;
    if (base.back() != '/') base += '/';
    base += prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base;
        for (int i = 0; i < 6; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
        name += suffix;
        FILE* file = platformCreateNewFile(name, mode);
        if (file != nullptr) {
            if (path != nullptr) *path = name;
            return file;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    gLastError = "cannot create a temporary file in " + directory + ": " + std::strerror(error);
    errno = error;
    return nullptr;
}

const std::string& platformLastTempFileError() { return gLastError; }
