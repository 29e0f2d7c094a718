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

const char* const kPlatformFolderMark = ".quarry-folder";

namespace {

// The first line of the mark: the folder's name as made, so that a marked folder put at
// another folder's name is not taken for that one.
std::string markFirstLine(const std::string& leaf) { return "made by quarry as " + leaf + "\n"; }

// This host's name ("" when the system does not say).
std::string thisHost() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

// This boot of the system: the kernel's boot id, new at every start of the machine ("" when
// the system does not say).
std::string thisBoot() {
    std::string boot;
    if (FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, file) != nullptr) boot = line;
        std::fclose(file);
    }
    while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' ')) boot.pop_back();
    return boot;
}

// What the mark holds: its first line, then the host and the boot the folder was made on, so
// that a folder in a place two machines share is judged only by the machine that made it
// (a process id means nothing on another host, nor after the machine started again).
std::string markText(const std::string& leaf) {
    return markFirstLine(leaf) + "host " + thisHost() + "\nboot " + thisBoot() + "\n";
}

// Whether a directory's mode is the one a private folder is made with: for the user alone.
// A set-group-ID bit is inherited from a group project folder (mkdtemp in a 2775 folder gives
// 02700); it only chooses the group of what is made inside, and is the folder's own.
bool isPrivateFolderMode(mode_t mode) { return (mode & 07777 & ~static_cast<mode_t>(S_ISGID)) == 0700; }

std::string leafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the mark inside the folder held, exclusively and following no link.
bool writeMark(int descriptor, const std::string& leaf) {
    const int file = openat(descriptor, kPlatformFolderMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            0600);
    if (file < 0) return false;
    const std::string text = markText(leaf);
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    if (::close(file) != 0 || !written) {
        unlinkat(descriptor, kPlatformFolderMark, 0);
        errno = written ? EIO : error;
        return false;
    }
    return true;
}

}  // namespace

bool PlatformPrivateDirectory::make(const std::string& base, const std::string& prefix, bool marked) {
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
    if (descriptor < 0) {
        // Whatever stands at the name now is not what was made, and is not touched.
        const int error = errno;
        failure_ = made + ": is not the folder made (" +
                   (error == ELOOP || error == ENOTDIR ? std::string("a link or a file stands at its name")
                                                       : std::string(std::strerror(error))) +
                   "); it is left";
        errno = error;
        return false;
    }
    struct stat status {};
    std::string refusal;
    if (fstat(descriptor, &status) != 0) {
        refusal = std::strerror(errno);
    } else if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
        refusal = "another user's directory stands at its name";
    } else if (!isPrivateFolderMode(status.st_mode)) {
        // A file-creation mask that took the owner's bits away: the folder is the user's own,
        // and is made private through its descriptor.
        const mode_t wanted = (status.st_mode & S_ISGID) | 0700;
        if (fchmod(descriptor, wanted) != 0 || fstat(descriptor, &status) != 0 || !isPrivateFolderMode(status.st_mode)) {
            char mode[16];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
            refusal = std::string("its mode is ") + mode + ", not for the user alone";
        }
    }
    if (!refusal.empty()) {
        // The folder this call made is removed again while its name still is it; another
        // user's put in its place stays.
        if (S_ISDIR(status.st_mode) && status.st_uid == geteuid()) {
            descriptor_ = descriptor;
            path_ = made;
            device_ = status.st_dev;
            inode_ = status.st_ino;
            removeFolder();
        } else {
            ::close(descriptor);
        }
        failure_ = made + ": is not the folder made: " + refusal;
        errno = EPERM;
        return false;
    }
    descriptor_ = descriptor;
    path_ = made;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    if (marked && !writeMark(descriptor_, leafOf(made))) {
        const int error = errno;
        const std::string why = made + ": the program's mark cannot be written in it: " + std::strerror(error);
        removeAll();
        failure_ = why;
        errno = error;
        return false;
    }
    return true;
}

bool PlatformHeldFolder::hold(const std::string& path) {
    close();
    failure_.clear();
    const int descriptor = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = path.empty() ? ENOENT : errno;
        failure_ = error == ENOENT ? "does not exist" : error == ENOTDIR ? "is not a directory" : std::strerror(error);
        errno = error;
        return false;
    }
    struct stat status {};
    fstat(descriptor, &status);
    descriptor_ = descriptor;
    path_ = path;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    return true;
}

std::string PlatformHeldFolder::heldPath() const {
    return descriptor_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(descriptor_);
}

bool PlatformHeldFolder::isRemoved() const {
    struct stat status;
    return descriptor_ >= 0 && fstat(descriptor_, &status) == 0 && status.st_nlink == 0;
}

FILE* PlatformHeldFolder::createFile(const std::string& name, int mode) const {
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

FILE* PlatformHeldFolder::openFile(const std::string& name) const {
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

bool PlatformHeldFolder::rename(const std::string& from, const std::string& to) const {
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    return renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0;
}

bool PlatformHeldFolder::remove(const std::string& name) const {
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
    // The mark goes with the folder: only when nothing else is left in it (a folder that
    // stays keeps it, for a later run to prove it).
    std::vector<std::string> names;
    if (platformNamesAt(descriptor_, &names) && names.size() == 1 && names[0] == kPlatformFolderMark)
        unlinkat(descriptor_, kPlatformFolderMark, 0);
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

void PlatformHeldFolder::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    path_.clear();
    device_ = inode_ = 0;
}

// ---------------------------------------------------------------- what a killed run left

namespace {

// The process id in name when it has the form prefix + digits + the prefix's own last
// character ("-" or "_") + six letters or digits; 0 otherwise.
long processOfFolderName(const std::string& name, const std::string& prefix) {
    if (prefix.empty() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char separator = prefix.back() == '_' ? '_' : '-';
    size_t at = prefix.size();
    const size_t digits = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at == digits || at - digits > 9 || at >= name.size() || name[at] != separator) return 0;
    const std::string unique = name.substr(at + 1);
    if (unique.size() != 6) return 0;
    for (char c : unique) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) return 0;
    }
    return std::strtol(name.c_str() + digits, nullptr, 10);
}

// Whether name matches a pattern: the name itself, or, ending in '*', every name that begins
// with what comes before it.
bool matchesName(const std::string& name, const std::string& own) {
    if (!own.empty() && own.back() == '*') return name.compare(0, own.size() - 1, own, 0, own.size() - 1) == 0;
    return name == own;
}

bool isOwnName(const std::string& name, const std::vector<std::string>& ownNames) {
    for (const std::string& own : ownNames) {
        if (own.find('/') == std::string::npos && matchesName(name, own)) return true;
    }
    return false;
}

// The patterns of names the program writes inside the folder name (entries "name/pattern"),
// none when name is no such folder of the program's.
std::vector<std::string> ownNamesInside(const std::string& name, const std::vector<std::string>& ownNames) {
    std::vector<std::string> inside;
    for (const std::string& own : ownNames) {
        const size_t slash = own.find('/');
        if (slash != std::string::npos && own.compare(0, slash, name) == 0 && slash == name.size())
            inside.push_back(own.substr(slash + 1));
    }
    return inside;
}

// Removes a regular file of the user's with one name at name inside the folder open as
// inner, never following a link; true when it is gone.
bool removeOwnFile(int inner, const std::string& name) {
    struct stat file;
    return fstatat(inner, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode) &&
           file.st_uid == geteuid() && file.st_nlink == 1 && (unlinkat(inner, name.c_str(), 0) == 0 || errno == ENOENT);
}

// Removes the program's own folder name inside the folder open as inner (the user's own,
// for the user alone, entered without following a link) with the names the program writes in
// it (patterns); true when it is gone. Anything else in it keeps it.
bool removeOwnFolder(int inner, const std::string& name, const std::vector<std::string>& patterns) {
    struct stat status;
    if (fstatat(inner, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid() || !isPrivateFolderMode(status.st_mode))
        return false;
    const int folder = openat(inner, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened;
    if (folder < 0 || fstat(folder, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        if (folder >= 0) ::close(folder);
        return false;
    }
    std::vector<std::string> entries;
    platformNamesAt(folder, &entries);
    bool others = false;
    for (const std::string& entry : entries) {
        bool own = false;
        for (const std::string& pattern : patterns) own = own || matchesName(entry, pattern);
        if (!own || !removeOwnFile(folder, entry)) others = true;
    }
    ::close(folder);
    return !others && unlinkat(inner, name.c_str(), AT_REMOVEDIR) == 0;
}

// What a folder's mark says: whether there is one written when it was made as leaf (a regular
// file of the user's with one name, opened without following a link, whose first line names
// it), and the host and boot it names ("" for a mark of a run that named neither).
struct FolderMark {
    bool found = false;
    std::string host, boot;
};

FolderMark readMark(int inner, const std::string& leaf) {
    FolderMark mark;
    const int file = openat(inner, kPlatformFolderMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return mark;
    struct stat status;
    const std::string first = markFirstLine(leaf);
    std::string text(first.size() + 1024, '\0');
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1) {
        const ssize_t got = read(file, &text[0], text.size());
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        mark.found = text.compare(0, first.size(), first) == 0;
    }
    ::close(file);
    if (!mark.found) return mark;
    size_t at = first.size();
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;  // a line cut short names nothing
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, 5, "host ") == 0) mark.host = line.substr(5);
        if (line.compare(0, 5, "boot ") == 0) mark.boot = line.substr(5);
        at = end + 1;
    }
    return mark;
}

// Why the run that made a marked folder cannot be known to have ended, judged on this host:
// "" when it has (this host's folder made in an earlier boot, or in this boot by a process
// that is gone), else what is said of the folder left.
std::string whyNotEnded(const FolderMark& mark, long process) {
    if (mark.host.empty())
        return "its mark names no host: the run may be one on another machine; nothing in it is removed";
    if (mark.host != thisHost())
        return "it was made on another host (" + mark.host +
               "), whose runs are not judged here; nothing in it is removed";
    if (!mark.boot.empty() && mark.boot != thisBoot()) return std::string();
    if (kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH)
        return "its run still goes on; nothing in it is removed";
    return std::string();
}

}  // namespace

int platformRemoveStaleDirectories(const std::string& base, const std::string& prefix,
                                   const std::vector<std::string>& ownNames, std::vector<std::string>* removed,
                                   std::vector<std::string>* left) {
    const int descriptor = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    std::vector<std::string> names;
    platformNamesAt(descriptor, &names);
    const std::string folderOf = base + (!base.empty() && base.back() == '/' ? "" : "/");
    auto leave = [&](const std::string& name, const std::string& why) {
        if (left != nullptr) left->push_back(folderOf + name + ": " + why);
    };
    int count = 0;
    for (const std::string& name : names) {
        const long process = processOfFolderName(name, prefix);
        if (process <= 0 || process == static_cast<long>(getpid())) continue;
        struct stat status;
        if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != geteuid())
            continue;
        // Entered without following a link, and only while it is the directory looked at.
        const int inner = openat(descriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened;
        if (inner < 0 || fstat(inner, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
            if (inner >= 0) ::close(inner);
            leave(name, "it changed while it was looked at; nothing in it is removed");
            continue;
        }
        // Only a folder for the user alone holds a mark nobody else could have put there, and
        // only the mark written for this very name tells a folder the program made here.
        const FolderMark mark = isPrivateFolderMode(opened.st_mode) ? readMark(inner, name) : FolderMark();
        if (!mark.found) {
            ::close(inner);
            leave(name, "it carries no mark of a folder this program made there; nothing in it is removed");
            continue;
        }
        // Only a run of this host can be known to have ended here: the process id means
        // nothing on another machine that shares the folder.
        if (const std::string why = whyNotEnded(mark, process); !why.empty()) {
            ::close(inner);
            leave(name, why);
            continue;
        }
        std::vector<std::string> inside;
        platformNamesAt(inner, &inside);
        bool others = false;
        for (const std::string& entry : inside) {
            if (entry == kPlatformFolderMark) continue;
            if (isOwnName(entry, ownNames) && removeOwnFile(inner, entry)) continue;
            if (const std::vector<std::string> patterns = ownNamesInside(entry, ownNames);
                !patterns.empty() && removeOwnFolder(inner, entry, patterns))
                continue;
            others = true;
        }
        if (others) {
            ::close(inner);
            leave(name, "it holds names this program does not write there; they are left");
            continue;
        }
        unlinkat(inner, kPlatformFolderMark, 0);
        ::close(inner);
        // The folder goes while its name still is it.
        struct stat now;
        if (fstatat(descriptor, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == status.st_dev &&
            now.st_ino == status.st_ino && unlinkat(descriptor, name.c_str(), AT_REMOVEDIR) == 0) {
            ++count;
            if (removed != nullptr) removed->push_back(folderOf + name);
        } else {
            leave(name, std::string("it could not be removed: ") + std::strerror(errno));
        }
    }
    ::close(descriptor);
    return count;
}

// ---------------------------------------------------------------- PATH

namespace {

// The absolute entries of a PATH value joined again; the others go to *dropped (when given).
std::string absoluteEntries(const std::string& path, std::vector<std::string>* dropped) {
    std::string kept;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        const std::string entry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!entry.empty() && entry[0] == '/') {
            kept += (kept.empty() ? "" : ":") + entry;
        } else if (dropped != nullptr) {
            dropped->push_back(entry);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return kept;
}

}  // namespace

std::vector<std::string> platformDropRelativePathEntries(std::string* systemPath) {
    if (systemPath != nullptr) systemPath->clear();
    std::vector<std::string> dropped;
    const char* value = std::getenv("PATH");
    if (value == nullptr) return dropped;
    std::string kept = absoluteEntries(value, &dropped);
    if (dropped.empty()) return dropped;
    if (kept.empty()) {
        // An empty PATH is the current directory to execvp: the system's own default instead.
        const size_t size = confstr(_CS_PATH, nullptr, 0);
        std::vector<char> buffer(size > 0 ? size : 1, '\0');
        if (size > 0) confstr(_CS_PATH, buffer.data(), buffer.size());
        kept = absoluteEntries(buffer.data(), nullptr);
        if (kept.empty()) kept = "/usr/bin:/bin";
        if (systemPath != nullptr) *systemPath = kept;
    }
    setenv("PATH", kept.c_str(), 1);
    return dropped;
}
