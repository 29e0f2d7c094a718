// The files the program holds: the capture file, the log and every file read in this run.
#include "data/held_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "data/paths.h"

namespace {

namespace fs = std::filesystem;

// A file's device and inode, and its birth time where the file system keeps one: an inode
// freed (a file replaced by a save, a temporary file removed) is soon given to a new file,
// which is not the file that was read.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;
    bool operator==(const Identity& other) const {
        return device == other.device && inode == other.inode && bornSeconds == other.bornSeconds &&
               bornNanoseconds == other.bornNanoseconds;
    }
};

// The identity of the file at path (links followed), or of the open descriptor when path is
// "" and descriptor is not -1.
bool identityAt(int descriptor, const char* path, Identity* identity) {
    struct statx info;
    const int flags = path[0] == '\0' ? AT_EMPTY_PATH : 0;
    if (statx(path[0] == '\0' ? descriptor : AT_FDCWD, path, flags, STATX_INO | STATX_BTIME, &info) != 0) return false;
    *identity = Identity();
    identity->device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity->inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        identity->bornSeconds = info.stx_btime.tv_sec;
        identity->bornNanoseconds = info.stx_btime.tv_nsec;
    }
    return true;
}

struct Held {
    bool held = false;
    Identity identity;
};

// The capture file and the log.
Held gOpen[2];

Held& openOf(HeldFile kind) { return gOpen[kind == HeldFile::Capture ? 0 : 1]; }

// A file read in this run. Held for good: an owner may write it, nobody else; a file also
// read without an owner (or only by owners gone since) is written by nobody.
struct ReadFile {
    Identity identity;
    HeldFile kind = HeldFile::Read;
    std::string name;  // absolute, as it was read: the file's name in questions
    bool ownerless = false;
    std::vector<const void*> owners;
};

std::vector<ReadFile>& readFiles() {
    static std::vector<ReadFile> files;
    return files;
}

bool identityOf(const char* path, Identity* identity) {
    return path != nullptr && path[0] != '\0' && identityAt(-1, path, identity);
}

std::string absoluteName(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

void holdIdentity(const Identity& identity, const std::string& path, HeldFile kind, const void* owner) {
    if (kind != HeldFile::DataSet) kind = HeldFile::Read;
    std::vector<ReadFile>& files = readFiles();
    auto found = std::find_if(files.begin(), files.end(), [&](const ReadFile& f) { return f.identity == identity; });
    if (found == files.end()) {
        files.push_back(ReadFile{identity, kind, absoluteName(path), false, {}});
        found = files.end() - 1;
    }
    // A data set's file is said to be one whichever way it was read first.
    if (kind == HeldFile::DataSet) found->kind = kind;
    if (owner == nullptr) {
        found->ownerless = true;
    } else if (std::find(found->owners.begin(), found->owners.end(), owner) == found->owners.end()) {
        found->owners.push_back(owner);
    }
}

}  // namespace

void holdFile(HeldFile kind, std::FILE* stream, const std::string& path) {
    if (kind == HeldFile::DataSet || kind == HeldFile::Read) {
        holdReadStream(stream, path, kind);
        return;
    }
    Held& held = openOf(kind);
    held = Held();
    if (stream == nullptr) return;
    // What the stream writes into, whatever became of the name since; the name only when
    // the stream cannot tell.
    if (!identityAt(fileno(stream), "", &held.identity) && !identityOf(path.c_str(), &held.identity)) return;
    held.held = true;
}

void holdReadFile(const std::string& path, HeldFile kind, const void* owner) {
    Identity identity;
    if (identityOf(path.c_str(), &identity)) holdIdentity(identity, path, kind, owner);
}

void holdReadStream(std::FILE* stream, const std::string& path, HeldFile kind, const void* owner) {
    Identity identity;
    // What was read, whatever became of the name meanwhile.
    if (stream != nullptr && identityAt(fileno(stream), "", &identity)) {
        holdIdentity(identity, path, kind, owner);
        return;
    }
    holdReadFile(path, kind, owner);
}

void releaseHeldFileOwner(const void* owner) {
    if (owner == nullptr) return;
    for (ReadFile& file : readFiles()) {
        file.owners.erase(std::remove(file.owners.begin(), file.owners.end(), owner), file.owners.end());
    }
}

void forgetHeldFile(const std::string& path, const void* owner) {
    Identity identity;
    if (owner == nullptr || !identityOf(path.c_str(), &identity)) return;
    std::vector<ReadFile>& files = readFiles();
    for (auto file = files.begin(); file != files.end(); ++file) {
        if (!(file->identity == identity)) continue;
        file->owners.erase(std::remove(file->owners.begin(), file->owners.end(), owner), file->owners.end());
        if (file->owners.empty() && !file->ownerless) files.erase(file);
        return;
    }
}

void releaseHeldFile(HeldFile kind) {
    if (kind == HeldFile::Capture || kind == HeldFile::Log) openOf(kind) = Held();
}

int findHeldFile(const char* path, HeldFile* kind, const void* owner, const void* alsoOwner) {
    Identity identity;
    if (!identityOf(path, &identity)) return 0;
    for (HeldFile each : {HeldFile::Capture, HeldFile::Log}) {
        const Held& held = openOf(each);
        if (!held.held || !(held.identity == identity)) continue;
        if (kind != nullptr) *kind = each;
        return 1;
    }
    for (const ReadFile& file : readFiles()) {
        if (!(file.identity == identity)) continue;
        auto owns = [&](const void* who) {
            return who != nullptr && std::find(file.owners.begin(), file.owners.end(), who) != file.owners.end();
        };
        if (!file.ownerless && (owns(owner) || owns(alsoOwner))) return 0;
        if (kind != nullptr) *kind = file.kind;
        return 1;
    }
    return 0;
}

std::string heldFileRefusal(const char* path, const void* owner, const void* alsoOwner) {
    HeldFile kind = HeldFile::Read;
    if (!findHeldFile(path, &kind, owner, alsoOwner)) return std::string();
    const char* what = "a loaded file";
    switch (kind) {
    case HeldFile::Capture: what = "the open capture file"; break;
    case HeldFile::Log: what = "the log file"; break;
    case HeldFile::DataSet: what = "loaded as a data set"; break;
    case HeldFile::Read: break;
    }
    return "Error: \"" + nameToShow(path) + "\" is~" + what + ":~choose another name.";
}

std::string openHeldFileRefusal(const char* path) {
    Identity identity;
    if (!identityOf(path, &identity)) return std::string();
    for (HeldFile each : {HeldFile::Capture, HeldFile::Log}) {
        const Held& held = openOf(each);
        if (held.held && held.identity == identity) return heldFileRefusal(path);
    }
    return std::string();
}

std::string reachedFileName(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::string();
    const std::string typed = absoluteName(path);
    char resolved[PATH_MAX];
    const std::string real = realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : typed;
    // A symbolic link, or a way through a linked directory: the file is where it leads.
    if (real != typed) return real;
    if (info.st_nlink <= 1) return std::string();
    // A hard link: the file's other name, as the program read it or beside it.
    Identity identity;
    if (!identityOf(path.c_str(), &identity)) return std::string();
    for (const ReadFile& file : readFiles()) {
        if (file.identity == identity && file.name != typed && file.name != real) return file.name;
    }
    const std::string directory = fs::path(real).parent_path().string();
    const std::string own = fs::path(real).filename().string();
    std::string other;
    if (DIR* folder = opendir(directory.c_str())) {
        while (dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == own || name == "." || name == "..") continue;
            struct stat each;
            const std::string full = directory + "/" + name;
            if (lstat(full.c_str(), &each) == 0 && S_ISREG(each.st_mode) && each.st_dev == info.st_dev &&
                each.st_ino == info.st_ino) {
                other = full;
                break;
            }
        }
        closedir(folder);
    }
    return other;
}
