#include "platform/files.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/statfs.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/directory_walk.h"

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

namespace {

// Who may change what a name leads to: the folder's owner, the administrator, and whoever may
// write the folder (in a sticky folder, only the entry's owner among them). The user's
// private group (named as the user, the primary group) writing a folder is the user alone.
bool folderWritableByOthers(const struct stat& folder) {
    if ((folder.st_mode & S_IWOTH) != 0) return true;
    if ((folder.st_mode & S_IWGRP) == 0) return false;
    if (folder.st_gid != getgid()) return true;
    const struct passwd* user = getpwuid(getuid());
    const struct group* group = getgrgid(folder.st_gid);
    if (user == nullptr || group == nullptr || std::strcmp(user->pw_name, group->gr_name) != 0) return true;
    for (char** member = group->gr_mem; *member != nullptr; ++member)
        if (std::strcmp(*member, user->pw_name) != 0) return true;
    return false;
}

bool ownedByUserOrAdministrator(const struct stat& status) {
    return status.st_uid == getuid() || status.st_uid == 0;
}

// Why the entry described by entry, found in folder, may not be trusted to stay what it is;
// "" when only the user and the administrator can change it.
std::string entryRefusal(const struct stat& folder, const struct stat& entry, const std::string& shown) {
    if (!ownedByUserOrAdministrator(folder)) return "passes through another user's folder \"" + shown + "\"";
    if (!ownedByUserOrAdministrator(entry)) {
        if (S_ISLNK(entry.st_mode)) return "is another user's link";
        if (S_ISDIR(entry.st_mode)) return "passes through another user's folder \"" + shown + "\"";
    }
    if (folderWritableByOthers(folder) &&
        ((folder.st_mode & S_ISVTX) == 0 || !ownedByUserOrAdministrator(entry)))
        return "passes through \"" + shown + "\", which others may replace";
    return std::string();
}

bool onProcessFileSystem(int descriptor) {
    struct statfs system;
    return fstatfs(descriptor, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The process's standard output or error (1 or 2) when name in folder, a folder of the
// process file system, is that descriptor's own entry (/proc/self/fd/2, which /dev/stderr
// and /dev/fd/2 lead to); -1 otherwise.
int standardOutputNamed(int folder, const std::string& name) {
    if (name != "1" && name != "2") return -1;
    struct stat here, own;
    if (fstat(folder, &here) != 0 || stat("/proc/self/fd", &own) != 0) return -1;
    if (here.st_dev != own.st_dev || here.st_ino != own.st_ino) return -1;
    const int descriptor = name == "1" ? 1 : 2;
    return fcntl(descriptor, F_GETFD) >= 0 ? descriptor : -1;
}

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    int release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    void reset(int descriptor) {
        if (descriptor_ >= 0) close(descriptor_);
        descriptor_ = descriptor;
    }

private:
    int descriptor_;
};

// True when the regular file open (for writing) on descriptor is empty or begins with start;
// read through a second opening of the very same file.
bool beginsWith(int descriptor, const struct stat& status, const std::string& start) {
    if (status.st_size == 0) return true;
    const std::string again = "/proc/self/fd/" + std::to_string(descriptor);
    Descriptor reading(open(again.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (reading.get() < 0) return false;
    struct stat readingStatus;
    if (fstat(reading.get(), &readingStatus) != 0 || readingStatus.st_dev != status.st_dev ||
        readingStatus.st_ino != status.st_ino)
        return false;
    std::string head(start.size(), '\0');
    size_t have = 0;
    while (have < head.size()) {
        const ssize_t got = pread(reading.get(), &head[have], head.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        have += static_cast<size_t>(got);
    }
    return head == start;
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") parts.push_back(part);
        at = slash + 1;
    }
    return parts;
}

}  // namespace

FILE* platformOpenLogForWriting(const std::string& path, const std::string& logStart, std::string* refusal) {
    auto refuse = [&](const std::string& why, int error) -> FILE* {
        if (refusal != nullptr) *refusal = why;
        errno = error;
        return nullptr;
    };
    // The system's reason, as the log's refusal says it.
    auto cannot = [&](int error) { return refuse(std::string("cannot be written: ") + std::strerror(error), error); };
    if (refusal != nullptr) refusal->clear();
    if (path.empty()) return cannot(ENOENT);
    // The path is walked a name at a time, each opened without following a link, from a
    // folder held open: no one can swap a folder or a link behind the walk. A link is taken
    // only when no one but the user and the administrator could have put it there, and what
    // it names is walked by the same rule.
    Descriptor folder(open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return cannot(errno);
    std::vector<std::string> pending = splitPath(path);
    std::reverse(pending.begin(), pending.end());
    std::string shown = path[0] == '/' ? "/" : ".";
    int links = 0;
    if (pending.empty()) return cannot(EISDIR);
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const bool last = pending.empty();
        struct stat folderStatus;
        if (fstat(folder.get(), &folderStatus) != 0)
            return cannot(errno);
        const std::string here = shown;
        shown = (shown == "/" ? "/" : shown + "/") + name;
        // The kernel's own entries (/proc/self/fd/2 behind /dev/stderr) are the process's
        // own descriptors, which the user gave it: written after what they hold already.
        if (last && onProcessFileSystem(folder.get())) {
            // Standard output or error itself, as the program was given it: opened again by
            // its name it would be checked as a file of its own, and a pipe or file another
            // user made for the process (as under sudo or a service) would be refused.
            const int standard = standardOutputNamed(folder.get(), name);
            if (standard >= 0) {
                Descriptor copy(fcntl(standard, F_DUPFD_CLOEXEC, 0));
                if (copy.get() < 0) return cannot(errno);
                FILE* file = fdopen(copy.get(), "a");
                if (file != nullptr) copy.release();
                return file;
            }
            Descriptor opened(
                openat(folder.get(), name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            if (opened.get() < 0) return cannot(errno);
            fcntl(opened.get(), F_SETFL, fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
            FILE* file = fdopen(opened.get(), "a");
            if (file != nullptr) opened.release();
            return file;
        }
        if (name == "..") {
            Descriptor up(openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (up.get() < 0) return cannot(errno);
            if (last) return cannot(EISDIR);
            folder.reset(up.release());
            continue;
        }
        Descriptor entry(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.get() < 0) {
            if (errno != ENOENT || !last) return cannot(errno);
            // A new log: made here, and no one else's entry can take the name meanwhile.
            Descriptor made(openat(folder.get(), name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
            if (made.get() < 0) {
                if (errno == EEXIST) return refuse("was made by someone else meanwhile", EEXIST);
                return cannot(errno);
            }
            struct stat made_status;
            if (fstat(made.get(), &made_status) != 0 || !S_ISREG(made_status.st_mode))
                return refuse("is not a regular file", EPERM);
            fcntl(made.get(), F_SETFL, fcntl(made.get(), F_GETFL) & ~O_NONBLOCK);
            FILE* file = fdopen(made.get(), "w");
            if (file != nullptr) made.release();
            return file;
        }
        struct stat status;
        if (fstat(entry.get(), &status) != 0)
            return cannot(errno);
        const std::string untrusted = entryRefusal(folderStatus, status, S_ISDIR(status.st_mode) ? shown : here);
        if (S_ISLNK(status.st_mode)) {
            if (!untrusted.empty()) return refuse(untrusted, EPERM);
            if (++links > 40) return cannot(ELOOP);
            char target[PATH_MAX + 1];
            const ssize_t length = readlinkat(entry.get(), "", target, PATH_MAX);
            if (length <= 0) return cannot(errno);
            const std::string next(target, static_cast<size_t>(length));
            std::vector<std::string> parts = splitPath(next);
            if (parts.empty() && next[0] != '/')
                return cannot(EISDIR);
            for (auto part = parts.rbegin(); part != parts.rend(); ++part) pending.push_back(*part);
            if (next[0] == '/') {
                folder.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                shown = "/";
                if (folder.get() < 0) return cannot(errno);
            } else {
                shown = here;
            }
            if (pending.empty()) return cannot(EISDIR);
            continue;
        }
        if (!last) {
            if (!S_ISDIR(status.st_mode))
                return cannot(ENOTDIR);
            if (!untrusted.empty()) return refuse(untrusted, EPERM);
            folder.reset(entry.release());
            continue;
        }
        // The log's own name: a regular file of the user's that holds a log already (or
        // nothing), a terminal or another device; never a pipe, which could hold the start.
        if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return refuse("is a pipe", EPERM);
        if (S_ISDIR(status.st_mode)) return cannot(EISDIR);
        if (S_ISREG(status.st_mode)) {
            if (status.st_uid != getuid()) return refuse("is another user's file", EPERM);
            if (!untrusted.empty()) return refuse(untrusted, EPERM);
        }
        Descriptor opened(openat(folder.get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (opened.get() < 0) return cannot(errno);
        struct stat openedStatus;
        if (fstat(opened.get(), &openedStatus) != 0)
            return cannot(errno);
        if (openedStatus.st_dev != status.st_dev || openedStatus.st_ino != status.st_ino)
            return refuse("was replaced meanwhile", EAGAIN);
        if (S_ISREG(openedStatus.st_mode)) {
            if (openedStatus.st_nlink != 1) return refuse("has other names", EPERM);
            if (!beginsWith(opened.get(), openedStatus, logStart))
                return refuse("is not a log of this program", EPERM);
            if (ftruncate(opened.get(), 0) != 0)
                return cannot(errno);
        } else if (!S_ISCHR(openedStatus.st_mode)) {
            return refuse("is not a regular file", EPERM);
        }
        fcntl(opened.get(), F_SETFL, fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
        FILE* file = fdopen(opened.get(), "w");
        if (file != nullptr) opened.release();
        return file;
    }
    return cannot(EISDIR);
}

// ---------------------------------------------------------------- deciding where a write goes

namespace {

void fillNameInfo(const struct stat& status, PlatformNameInfo* info) {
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
}

}  // namespace

bool platformNameInfo(const std::string& path, PlatformNameInfo* info) {
    if (info == nullptr) return false;
    *info = PlatformNameInfo();
    struct stat status;
    if (path.empty() || lstat(path.c_str(), &status) != 0) return false;
    fillNameInfo(status, info);
    return true;
}

bool platformIsOthersEntryInStickyDirectory(const std::string& path) {
    if (path.empty()) return false;
    struct stat entry, folder;
    if (lstat(path.c_str(), &entry) != 0 || entry.st_uid == geteuid()) return false;
    const size_t slash = path.find_last_of('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    if (stat(directory.c_str(), &folder) != 0) return false;
    // The entry is its owner's, whoever owns the folder: the administrator, or the folder's
    // owner, whom the system would let replace it, takes nobody's file either.
    return (folder.st_mode & S_ISVTX) != 0;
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

bool platformOpenFileInfo(FILE* file, PlatformNameInfo* info) {
    if (info == nullptr) return false;
    *info = PlatformNameInfo();
    struct stat status;
    if (file == nullptr || fstat(fileno(file), &status) != 0) return false;
    fillNameInfo(status, info);
    return true;
}

FILE* platformOpenTargetFile(const std::string& path, const PlatformNameInfo& checked, bool* writable) {
    if (writable != nullptr) *writable = false;
    if (path.empty() || !checked.regular) {
        errno = ENOENT;
        return nullptr;
    }
    // No O_CREAT: a name gone meanwhile is not made again here; no link is followed.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    bool forWriting = true;
    int descriptor = open(path.c_str(), O_RDWR | flags);
    if (descriptor < 0 && errno == EACCES) {
        forWriting = false;
        descriptor = open(path.c_str(), O_RDONLY | flags);
    }
    if (descriptor < 0) return nullptr;
    // What was opened must be what was looked at: a name swapped between the look and the
    // open leads elsewhere.
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_dev) != checked.device ||
        static_cast<uint64_t>(status.st_ino) != checked.inode) {
        close(descriptor);
        errno = ESTALE;
        return nullptr;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, forWriting ? "r+b" : "rb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return nullptr;
    }
    if (writable != nullptr) *writable = forWriting;
    return file;
}

bool platformOthersMayMoveUserEntries(const std::string& directory) {
    struct stat status;
    if (directory.empty() || stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return true;
    if (status.st_uid != geteuid() && status.st_uid != 0) return true;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0;
}

bool platformRenameOntoNoName(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool platformOnlyUserChangesDirectory(const std::string& directory) {
    struct stat status;
    if (directory.empty() || stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    if (status.st_uid != geteuid() && status.st_uid != 0) return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// The words for the special bits of wanted that mode lacks, added to missing.
void missingSpecialBits(mode_t wanted, mode_t mode, std::vector<std::string>& missing) {
    const mode_t kept = mode & 07000;
    if ((wanted & S_ISUID) && !(kept & S_ISUID)) missing.push_back("its set-user-ID bit");
    if ((wanted & S_ISGID) && !(kept & S_ISGID)) missing.push_back("its set-group-ID bit");
    if ((wanted & S_ISVTX) && !(kept & S_ISVTX)) missing.push_back("its sticky bit");
}

std::string joinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

}  // namespace

std::string platformKeepSpecialBits(FILE* file, unsigned wanted) {
    const mode_t special = static_cast<mode_t>(wanted & 07000);
    struct stat now;
    std::vector<std::string> missing;
    if (special == 0) return std::string();
    if (file == nullptr || fstat(fileno(file), &now) != 0) {
        missingSpecialBits(special, 0, missing);
        return joinedWords(missing);
    }
    if ((now.st_mode & 07000) != special) {
        // The system may refuse a bit without a word (set-group-ID outside the file's group):
        // what stands afterwards is what is said.
        if (fchmod(fileno(file), (now.st_mode & 0777) | special) != 0 || fstat(fileno(file), &now) != 0) now.st_mode = 0;
    }
    missingSpecialBits(special, now.st_mode, missing);
    return joinedWords(missing);
}

bool platformCopyOpenFileAccess(FILE* from, FILE* to, std::string* lost) {
    if (lost != nullptr) lost->clear();
    struct stat model;
    if (from == nullptr || to == nullptr || fstat(fileno(from), &model) != 0) {
        if (lost != nullptr) *lost = "its access";
        return false;
    }
    const int source = fileno(from), target = fileno(to);
    std::vector<std::string> missing;
    // The owner first: a change of owner may clear mode bits. Without the right to give the
    // owner, the group alone may still be given.
    bool groupKept = fchown(target, model.st_uid, model.st_gid) == 0 ||
                     fchown(target, static_cast<uid_t>(-1), model.st_gid) == 0;
    if (!groupKept) {
        struct stat made;
        groupKept = fstat(target, &made) == 0 && made.st_gid == model.st_gid;
    }
    // The extended attributes while the new file is still the user's to write: a read-only
    // mode given first would refuse them.
    if (attr_copy_fd("", source, "", target, nullptr, nullptr) != 0)
        missing.push_back("its extended attributes");
    if (groupKept) {
        // The permission bits and the access list together; without a list, the bits alone.
        if (perm_copy_fd("", source, "", target, nullptr) != 0) {
            // The group's bits may stand for a list's widest entry: the group gets none.
            missing.push_back("its access list");
            if (fchmod(target, model.st_mode & 0707) != 0) missing.push_back("its permissions");
        }
    } else {
        // Another group would get the group's rights: nobody in the group gets any.
        missing.push_back("its group");
        if (acl_extended_fd(source) == 1) missing.push_back("its access list");
        if (fchmod(target, model.st_mode & 0707) != 0) missing.push_back("its permissions");
    }
    // The special bits the user may set: set-user-ID only on a file of the same owner,
    // set-group-ID only in the same group. The permission bits as now set (an access list's
    // mask among them) are kept with them.
    struct stat made;
    const mode_t wanted = model.st_mode & 07000;
    if (wanted != 0 && fstat(target, &made) == 0) {
        mode_t allowed = wanted;
        if (made.st_uid != model.st_uid) allowed &= ~static_cast<mode_t>(S_ISUID);
        if (made.st_gid != model.st_gid) allowed &= ~static_cast<mode_t>(S_ISGID);
        if (allowed != 0 && fchmod(target, (made.st_mode & 0777) | allowed) != 0) allowed = 0;
        if (fstat(target, &made) != 0) made.st_mode = 0;
        missingSpecialBits(wanted, made.st_mode, missing);
    }
    if (lost != nullptr) *lost = joinedWords(missing);
    return missing.empty();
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
    std::vector<std::string> names;
    if (!platformNamesAt(descriptor, &names)) {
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
    for (const std::string& name : names) {
        struct stat status;
        if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISDIR(status.st_mode)) {
            note(name.c_str(), "it is a directory");
            continue;
        }
        if (unlinkat(descriptor, name.c_str(), 0) != 0 && errno != ENOENT) note(name.c_str(), std::strerror(errno));
    }
    close(descriptor);
    return failed;
}
