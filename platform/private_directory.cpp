// Private folders worked in through a descriptor, the removal of those a killed run left,
// and the process's PATH kept to absolute entries.
#include "platform/private_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/directory_walk.h"

// ---------------------------------------------------------------- walking by descriptor

bool platformNamesAt(int descriptor, std::vector<std::string>* names) {
    // A directory stream of its own: the caller's descriptor keeps its position.
    const int own = openat(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return false;
    DIR* directory = fdopendir(own);
    if (directory == nullptr) {
        const int error = errno;
        ::close(own);
        errno = error;
        return false;
    }
    while (struct dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names->push_back(name);
    }
    closedir(directory);
    return true;
}

bool platformRemoveTreeAt(int descriptor, const std::string& name) {
    struct stat seen;
    if (fstatat(descriptor, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(seen.st_mode)) return unlinkat(descriptor, name.c_str(), 0) == 0 || errno == ENOENT;
    // Entered without following a link, and only when it still is the directory looked at.
    const int inner = openat(descriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) return false;
    struct stat opened;
    if (fstat(inner, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(inner);
        errno = ESTALE;
        return false;
    }
    std::vector<std::string> names;
    bool whole = platformNamesAt(inner, &names);
    for (const std::string& entry : names) whole = platformRemoveTreeAt(inner, entry) && whole;
    ::close(inner);
    if (!whole) return false;
    return unlinkat(descriptor, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// ---------------------------------------------------------------- the private folder

bool PlatformPrivateDirectory::make(const std::string& base, const std::string& prefix) {
    close();
    failure_.clear();
    if (base.empty()) {
        errno = ENOENT;
        failure_ = "no directory given for a private folder";
        return false;
    }
    std::string pattern = base;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        const int error = errno;
        failure_ = "cannot create a temporary directory in " + base + ": " + std::strerror(error);
        errno = error;
        return false;
    }
    const std::string made(buffer.data());
    // Opened at once without following a link: what is held is checked to be the user's own
    // directory, as made (for the user alone); a name swapped meanwhile is refused.
    const int descriptor = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || status.st_uid != geteuid() ||
        (status.st_mode & 07777) != 0700) {
        const int error = descriptor < 0 ? errno : EPERM;
        if (descriptor >= 0) ::close(descriptor);
        failure_ = made + ": is not the folder made: " + std::strerror(error);
        errno = error;
        return false;
    }
    descriptor_ = descriptor;
    path_ = made;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    return true;
}

std::string PlatformPrivateDirectory::heldPath() const {
    return descriptor_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(descriptor_);
}

bool PlatformPrivateDirectory::isRemoved() const {
    struct stat status;
    return descriptor_ >= 0 && fstat(descriptor_, &status) == 0 && status.st_nlink == 0;
}

FILE* PlatformPrivateDirectory::createFile(const std::string& name, int mode) const {
    if (descriptor_ < 0) {
        errno = EBADF;
        return nullptr;
    }
    const int file = openat(descriptor_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            static_cast<mode_t>(mode));
    if (file < 0) return nullptr;
    FILE* stream = fdopen(file, "w+b");
    if (stream == nullptr) {
        const int error = errno;
        ::close(file);
        unlinkat(descriptor_, name.c_str(), 0);
        errno = error;
    }
    return stream;
}

FILE* PlatformPrivateDirectory::openFile(const std::string& name) const {
    if (descriptor_ < 0) {
        errno = EBADF;
        return nullptr;
    }
    const int file = openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return nullptr;
    struct stat status;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        errno = EINVAL;
        return nullptr;
    }
    // Reads wait as usual from now on.
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(file, "rb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(file);
        errno = error;
    }
    return stream;
}

bool PlatformPrivateDirectory::makeDirectory(const std::string& name) const {
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    if (mkdirat(descriptor_, name.c_str(), 0700) != 0) return false;
    // The mask may only take bits away; one that took the owner's leaves nothing usable.
    struct stat status;
    if (fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)) return false;
    if ((status.st_mode & 0777) != 0700 && fchmodat(descriptor_, name.c_str(), 0700, 0) != 0) return false;
    return true;
}

bool PlatformPrivateDirectory::rename(const std::string& from, const std::string& to) const {
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    return renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0;
}

bool PlatformPrivateDirectory::remove(const std::string& name) const {
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    return platformRemoveTreeAt(descriptor_, name);
}

bool PlatformPrivateDirectory::removeAll() {
    if (descriptor_ < 0) return false;
    failure_.clear();
    std::vector<std::string> names;
    bool whole = platformNamesAt(descriptor_, &names);
    for (const std::string& name : names) {
        if (!platformRemoveTreeAt(descriptor_, name)) {
            whole = false;
            failure_ = pathOf(name) + ": " + std::strerror(errno);
        }
    }
    if (!whole) {
        close();
        return false;
    }
    return removeFolder();
}

bool PlatformPrivateDirectory::removeFolder() {
    if (descriptor_ < 0) return false;
    const size_t slash = path_.rfind('/');
    const std::string parentPath = slash == 0 ? std::string("/") : path_.substr(0, slash);
    const std::string leaf = path_.substr(slash + 1);
    bool gone = false;
    const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (parent >= 0 && fstatat(parent, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
        status.st_dev == device_ && status.st_ino == inode_) {
        gone = unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) == 0;
        if (!gone) failure_ = path_ + ": " + std::strerror(errno);
    } else {
        failure_ = path_ + ": no longer names the program's folder; left";
    }
    if (parent >= 0) ::close(parent);
    close();
    return gone;
}

void PlatformPrivateDirectory::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    path_.clear();
    device_ = inode_ = 0;
}

// ---------------------------------------------------------------- what a killed run left

namespace {

// The process id in name when it has the form prefix + digits + "-" + six letters or digits;
// 0 otherwise.
long processOfFolderName(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    size_t at = prefix.size();
    const size_t digits = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at == digits || at - digits > 9 || at >= name.size() || name[at] != '-') return 0;
    const std::string unique = name.substr(at + 1);
    if (unique.size() != 6) return 0;
    for (char c : unique) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) return 0;
    }
    return std::strtol(name.c_str() + digits, nullptr, 10);
}

}  // namespace

int platformRemoveStaleDirectories(const std::string& base, const std::string& prefix,
                                   std::vector<std::string>* removed) {
    const int descriptor = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    std::vector<std::string> names;
    platformNamesAt(descriptor, &names);
    int count = 0;
    for (const std::string& name : names) {
        const long process = processOfFolderName(name, prefix);
        if (process <= 0 || process == static_cast<long>(getpid())) continue;
        struct stat status;
        if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != geteuid())
            continue;
        // Its process still runs (or runs as someone else: then it is not known to be gone).
        if (kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH) continue;
        if (platformRemoveTreeAt(descriptor, name)) {
            ++count;
            if (removed != nullptr) removed->push_back(base + (base.back() == '/' ? "" : "/") + name);
        }
    }
    ::close(descriptor);
    return count;
}

// ---------------------------------------------------------------- PATH

std::vector<std::string> platformDropRelativePathEntries() {
    std::vector<std::string> dropped;
    const char* value = std::getenv("PATH");
    if (value == nullptr) return dropped;
    const std::string path(value);
    std::string kept;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        const std::string entry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!entry.empty() && entry[0] == '/') {
            kept += (kept.empty() ? "" : ":") + entry;
        } else {
            dropped.push_back(entry);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!dropped.empty()) setenv("PATH", kept.c_str(), 1);
    return dropped;
}
