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

// ---------------------------------------------------------------- deciding where a write goes

bool platformNameInfo(const std::string& path, PlatformNameInfo* info) {
    if (info == nullptr) return false;
    *info = PlatformNameInfo();
    struct stat status;
    if (path.empty() || lstat(path.c_str(), &status) != 0) return false;
    info->exists = true;
    info->link = S_ISLNK(status.st_mode);
    info->regular = S_ISREG(status.st_mode);
    info->directory = S_ISDIR(status.st_mode);
    info->ownedByUser = status.st_uid == geteuid();
    info->ownedBySystem = status.st_uid == 0;
    info->links = static_cast<uint64_t>(status.st_nlink);
    info->device = static_cast<uint64_t>(status.st_dev);
    info->inode = static_cast<uint64_t>(status.st_ino);
    info->mode = static_cast<unsigned>(status.st_mode & 07777);
    info->owner = static_cast<unsigned>(status.st_uid);
    info->group = static_cast<unsigned>(status.st_gid);
    return true;
}

FILE* platformOpenCheckedFile(const std::string& path, const PlatformNameInfo& checked) {
    if (path.empty() || !checked.regular) {
        errno = ENOENT;
        return nullptr;
    }
    // No O_CREAT: a name gone meanwhile is not made again here; no link is followed.
    const int descriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return nullptr;
    // What was opened must be what was looked at: a name swapped between the look and the
    // open leads elsewhere.
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        static_cast<uint64_t>(status.st_dev) != checked.device ||
        static_cast<uint64_t>(status.st_ino) != checked.inode) {
        close(descriptor);
        errno = ESTALE;
        return nullptr;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, "r+b");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return file;
}

bool platformIsOthersEntryInStickyDirectory(const std::string& path) {
    if (path.empty() || geteuid() == 0) return false;
    struct stat entry, folder;
    if (lstat(path.c_str(), &entry) != 0 || entry.st_uid == geteuid()) return false;
    const size_t slash = path.find_last_of('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    if (stat(directory.c_str(), &folder) != 0) return false;
    return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != geteuid();
}

bool platformNameIsOpenFile(const std::string& path, FILE* file) {
    struct stat named, open;
    if (path.empty() || file == nullptr || lstat(path.c_str(), &named) != 0 || fstat(fileno(file), &open) != 0)
        return false;
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool platformGiveOpenFileAccess(FILE* file, const PlatformNameInfo& model) {
    if (file == nullptr) return false;
    const int descriptor = fileno(file);
    // The owner first: a change of owner may clear mode bits. Without the right to give the
    // owner, the group alone may still be given.
    if (fchown(descriptor, static_cast<uid_t>(model.owner), static_cast<gid_t>(model.group)) != 0) {
        const int ignored = fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(model.group));
        (void)ignored;
    }
    return fchmod(descriptor, static_cast<mode_t>(model.mode & 0777)) == 0;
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
