// Temporary files: mkstemps in the given directory.
#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {
// Each thread has its own message, so a failure in one does not replace the reason another is
// about to read.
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
    // mkstemps replaces the six X in the buffer itself, and needs the suffix length to find them.
    int descriptor = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) {
        gLastError = "cannot create a temporary file in " + directory + ": " + std::strerror(errno);
        return std::string();
    }
    // Only the name is handed on; the empty file stays in the directory until the caller removes
    // it.
    close(descriptor);
    return std::string(buffer.data());
}

int platformCreateExclusiveFile(const std::string& path) {
    gLastError.clear();
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        // Kept at once, because building the message may change errno before the result is chosen
        // from it.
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
    // The stream takes over the descriptor, so closing the stream closes both. The file is new and
    // empty, so nothing is lost by the "w" mode.
    FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) {
        // The file just made is removed again, and close and unlink may change errno, so the first
        // reason is put back for the caller.
        const int error = errno;
        close(descriptor);
        unlink(path.c_str());
        errno = error;
    }
    return file;
}

size_t platformNameLimit(const std::string& directory) {
    errno = 0;
    // pathconf gives -1 both for an error and for no fixed limit; both take the fallback.
    const long limit = pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
    // Where the system gives no answer, the limit every Linux file system keeps.
    return limit > 0 ? static_cast<size_t>(limit) : static_cast<size_t>(NAME_MAX);
}

std::string platformFitName(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    // name[end] is the first byte dropped. For "aé" (61 C3 A9) and limit 2 it is A9, so the cut
    // moves back to C3 and leaves "a".
    size_t end = limit;
    // Cut before a continuation byte: the name keeps whole letters.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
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
    constexpr size_t kUniqueLetters = 6;
    // Seeded once per thread, so threads share no generator state and need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::string base = directory;
    if (base.back() != '/') base += '/';
    // The name fits the folder's file system whatever the prefix (often a target's name):
    // the prefix gives way, the unique letters and the suffix stay.
    const size_t limit = platformNameLimit(directory);
    const size_t fixed = kUniqueLetters + suffix.size();
    // With a limit of 255 and the suffix ".tmp", fixed is 10 and the prefix keeps up to 245 bytes.
    // The comparison keeps the unsigned subtraction from wrapping when the suffix alone is too
    // long.
    base += platformFitName(prefix, limit > fixed ? limit - fixed : 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base;
        // sizeof counts the closing NUL, which must not be picked.
        for (size_t i = 0; i < kUniqueLetters; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
        name += suffix;
        FILE* file = platformCreateNewFile(name, mode);
        if (file != nullptr) {
            if (path != nullptr) *path = name;
            return file;
        }
        // Only a taken name is worth another try; a missing folder or a refused permission would
        // fail the same way each time. After 100 taken names errno is still EEXIST.
        if (errno != EEXIST) break;
    }
    const int error = errno;
    gLastError = "cannot create a temporary file in " + directory + ": " + std::strerror(error);
    // Building the message may have changed errno, which callers read as well.
    errno = error;
    return nullptr;
}

const std::string& platformLastTempFileError() { return gLastError; }
