// Temporary files: mkstemps in the given directory.
#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::string gLastError;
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

std::string platformCreateTempDirectory(const std::string& directory, const std::string& prefix) {
    gLastError.clear();
    if (directory.empty()) {
        gLastError = "no directory given for a temporary directory";
        return std::string();
    }
    std::string pattern = directory;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        gLastError = "cannot create a temporary directory in " + directory + ": " + std::strerror(errno);
        return std::string();
    }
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

const std::string& platformLastTempFileError() { return gLastError; }
