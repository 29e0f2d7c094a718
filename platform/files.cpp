#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

std::string platformExecutablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

namespace {

void fillStamp(const struct stat& status, PlatformFileStamp* stamp) {
    stamp->device = static_cast<uint64_t>(status.st_dev);
    stamp->inode = static_cast<uint64_t>(status.st_ino);
    stamp->size = static_cast<uint64_t>(status.st_size);
    stamp->modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    stamp->modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
}

}  // namespace

bool platformFileStamp(FILE* file, PlatformFileStamp* stamp) {
    struct stat status;
    if (file == nullptr || stamp == nullptr || fstat(fileno(file), &status) != 0) return false;
    fillStamp(status, stamp);
    return true;
}

bool platformPathStamp(const std::string& path, PlatformFileStamp* stamp) {
    struct stat status;
    if (path.empty() || stamp == nullptr || stat(path.c_str(), &status) != 0) return false;
    fillStamp(status, stamp);
    return true;
}

FILE* platformDuplicateFile(FILE* file, const char* mode) {
    if (file == nullptr || mode == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    const int descriptor = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) return nullptr;
    FILE* second = fdopen(descriptor, mode);
    if (second == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return second;
}

bool platformSyncFile(FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

bool platformReadAt(FILE* file, uint64_t offset, void* buffer, size_t bytes) {
    if (file == nullptr) return false;
    const int descriptor = fileno(file);
    char* at = static_cast<char*>(buffer);
    while (bytes > 0) {
        if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
        const ssize_t got = pread(descriptor, at, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        offset += static_cast<uint64_t>(got);
        bytes -= static_cast<size_t>(got);
    }
    return true;
}
namespace {

// The lstat mode of a path owned by this user, 0 for a path of another owner or none.
mode_t ownModeOf(const std::string& path) {
    struct stat status;
    if (path.empty() || lstat(path.c_str(), &status) != 0) return 0;
    if (status.st_uid != getuid()) return 0;
    return status.st_mode;
}

}  // namespace

FILE* platformOpenOwnRegularFile(const std::string& path, bool* refused, bool* linked) {
    if (refused != nullptr) *refused = false;
    if (linked != nullptr) *linked = false;
    if (path.empty()) return nullptr;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        // A symbolic link at the last step of the path is refused by O_NOFOLLOW.
        if (refused != nullptr) *refused = errno == ELOOP;
        return nullptr;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid()) {
        if (refused != nullptr) *refused = true;
        close(descriptor);
        return nullptr;
    }
    if (status.st_nlink != 1) {
        if (refused != nullptr) *refused = true;
        if (linked != nullptr) *linked = true;
        close(descriptor);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag only kept the open itself from waiting.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, "r");
    if (file == nullptr) close(descriptor);
    return file;
}

namespace {

PlatformFileKind fileKindOf(mode_t mode) {
    if (S_ISREG(mode)) return PlatformFileKind::Regular;
    if (S_ISDIR(mode)) return PlatformFileKind::Directory;
    if (S_ISFIFO(mode)) return PlatformFileKind::Pipe;
    if (S_ISCHR(mode)) return PlatformFileKind::CharacterDevice;
    if (S_ISBLK(mode)) return PlatformFileKind::BlockDevice;
    if (S_ISSOCK(mode)) return PlatformFileKind::Socket;
    return PlatformFileKind::Other;
}

}  // namespace

FILE* platformOpenRegularFileForReading(const std::string& path, const char* mode, PlatformFileKind* kind) {
    PlatformFileKind found = PlatformFileKind::Regular;
    if (kind != nullptr) *kind = found;
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // Without O_NONBLOCK the open of a pipe waits for a writer, and a device's may wait too.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        const int openError = errno;
        // A socket cannot be opened at all; say what it is rather than "no such device".
        struct stat status;
        if (openError == ENXIO && stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            if (kind != nullptr) *kind = fileKindOf(status.st_mode);
            errno = EINVAL;
            return nullptr;
        }
        errno = openError;
        return nullptr;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        const int statError = errno;
        close(descriptor);
        errno = statError;
        return nullptr;
    }
    found = fileKindOf(status.st_mode);
    if (found != PlatformFileKind::Regular) {
        close(descriptor);
        if (kind != nullptr) *kind = found;
        errno = found == PlatformFileKind::Directory ? EISDIR : EINVAL;
        return nullptr;
    }
    // Reads of a regular file never wait; the flag only kept the open itself from waiting.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, mode != nullptr && mode[0] == 'r' ? mode : "r");
    if (file == nullptr) {
        const int openError = errno;
        close(descriptor);
        errno = openError;
    }
    return file;
}

bool platformIsOwnDirectory(const std::string& path) { return S_ISDIR(ownModeOf(path)); }

FILE* platformOpenForWritingOwnLinks(const std::string& path, bool* foreignLink) {
    if (foreignLink != nullptr) *foreignLink = false;
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // The links of the name are looked at one by one, and followed only when each is the
    // user's own. A name that is no link is opened without following one, so that a link
    // planted there after the look is refused rather than followed.
    std::string at = path;
    bool linked = false;
    for (int hops = 0;; ++hops) {
        struct stat status;
        if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        if (hops >= 40) {
            errno = ELOOP;
            return nullptr;
        }
        if (status.st_uid != getuid() && status.st_uid != 0) {
            if (foreignLink != nullptr) *foreignLink = true;
            errno = EPERM;
            return nullptr;
        }
        linked = true;
        char target[PATH_MAX + 1];
        const ssize_t length = readlink(at.c_str(), target, PATH_MAX);
        if (length <= 0) break;
        std::string next(target, static_cast<size_t>(length));
        if (next[0] != '/') {
            const size_t slash = at.rfind('/');
            if (slash != std::string::npos) next = at.substr(0, slash + 1) + next;
        }
        at = next;
    }
    // The user's own links (/dev/stderr among them) lead where they lead.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | (linked ? 0 : O_NOFOLLOW);
    const int descriptor = open(path.c_str(), flags, 0666);
    if (descriptor < 0) {
        if (errno == ELOOP && !linked && foreignLink != nullptr) *foreignLink = true;
        return nullptr;
    }
    FILE* file = fdopen(descriptor, "w");
    if (file == nullptr) close(descriptor);
    return file;
}

// ---------------------------------------------------------------- modes of results

namespace {

// The process's file-creation mask: read from /proc, so that no other thread ever creates a
// file while the mask is changed to read it; umask itself only where /proc cannot tell.
mode_t creationMask() {
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

bool platformGiveCreatedFileMode(const std::string& path) {
    return !path.empty() && chmod(path.c_str(), 0666 & ~creationMask()) == 0;
}

// ---------------------------------------------------------------- replacing content

bool platformCopyFileAccess(const std::string& model, const std::string& path) {
    struct stat status;
    if (model.empty() || path.empty() || stat(model.c_str(), &status) != 0) return false;
    // The owner first: a change of owner may clear mode bits. Without the right to give the
    // owner, the group alone may still be given.
    if (chown(path.c_str(), status.st_uid, status.st_gid) != 0) {
        const int ignored = chown(path.c_str(), static_cast<uid_t>(-1), status.st_gid);
        (void)ignored;
    }
    return chmod(path.c_str(), status.st_mode & 0777) == 0;
}

bool platformCopyOpenFileMode(FILE* from, FILE* to) {
    struct stat status;
    if (from == nullptr || to == nullptr || fstat(fileno(from), &status) != 0) return false;
    return fchmod(fileno(to), status.st_mode & 0777) == 0;
}

bool platformWriteAt(FILE* file, uint64_t offset, const void* buffer, size_t bytes) {
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    const int descriptor = fileno(file);
    const char* at = static_cast<const char*>(buffer);
    while (bytes > 0) {
        if (offset > static_cast<uint64_t>(INT64_MAX)) {
            errno = EFBIG;
            return false;
        }
        const ssize_t put = pwrite(descriptor, at, bytes, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        at += put;
        offset += static_cast<uint64_t>(put);
        bytes -= static_cast<size_t>(put);
    }
    return true;
}

bool platformTruncateFile(FILE* file, uint64_t size) {
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    if (std::fflush(file) != 0) return false;
    if (size > static_cast<uint64_t>(INT64_MAX)) {
        errno = EFBIG;
        return false;
    }
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool platformSetModifiedTime(FILE* file, const PlatformFileStamp& stamp) {
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(stamp.modifiedSeconds);
    times[1].tv_nsec = static_cast<long>(stamp.modifiedNanoseconds);
    return futimens(fileno(file), times) == 0;
}

// ---------------------------------------------------------------- removing a directory's files

int platformRemoveDirectoryFiles(const std::string& path, std::vector<std::string>* failures) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return -1;
    DIR* directory = fdopendir(descriptor);
    if (directory == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    int failed = 0;
    const auto note = [&](const char* name, const char* reason) {
        ++failed;
        if (failures != nullptr) failures->push_back(path + "/" + name + ": " + reason);
    };
    // The names first: removing while reading may skip entries.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.push_back(name);
    }
    for (const std::string& name : names) {
        struct stat status;
        if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISDIR(status.st_mode)) {
            note(name.c_str(), "it is a directory");
            continue;
        }
        if (unlinkat(descriptor, name.c_str(), 0) != 0 && errno != ENOENT) note(name.c_str(), std::strerror(errno));
    }
    closedir(directory);
    return failed;
}
