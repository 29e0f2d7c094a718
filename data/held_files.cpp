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

// A file read and still held. Each holding is one holder's, counted once however often it
// read the file; a null holder holds it for the rest of the run.
struct Holder {
    const void* holder = nullptr;
    HeldFile kind = HeldFile::Read;
    Holding holding = Holding::Reads;
};

struct ReadFile {
    Identity identity;
    std::string name;  // absolute, as it was first read: the file's name in questions
    std::string real;  // where that name led when it was read, links followed
    std::vector<Holder> holders;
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

ReadFile* readFileOf(const Identity& identity) {
    std::vector<ReadFile>& files = readFiles();
    auto found = std::find_if(files.begin(), files.end(), [&](const ReadFile& f) { return f.identity == identity; });
    return found == files.end() ? nullptr : &*found;
}

void holdIdentity(const Identity& identity, const std::string& path, HeldFile kind, const void* holder,
                  Holding holding) {
    if (kind != HeldFile::DataSet) kind = HeldFile::Read;
    // Held for the run, a file is written by nobody.
    if (holder == nullptr) holding = Holding::Reads;
    ReadFile* file = readFileOf(identity);
    if (file == nullptr) {
        std::error_code error;
        const fs::path real = fs::canonical(path, error);
        readFiles().push_back(ReadFile{identity, absoluteName(path), error ? std::string() : real.string(), {}});
        file = &readFiles().back();
    }
    for (Holder& each : file->holders) {
        if (each.holder != holder) continue;
        // A data set's file is said to be one whichever way it was read first; a holder
        // that once only read it does not become its writer.
        if (kind == HeldFile::DataSet) each.kind = kind;
        if (holding == Holding::Reads) each.holding = holding;
        return;
    }
    file->holders.push_back(Holder{holder, kind, holding});
}

// Removes holder's holding of the files matching, and every file nothing holds any more.
template <typename Match>
void letGo(const void* holder, Match matches) {
    std::vector<ReadFile>& files = readFiles();
    for (ReadFile& file : files) {
        if (!matches(file)) continue;
        file.holders.erase(std::remove_if(file.holders.begin(), file.holders.end(),
                                          [&](const Holder& each) { return each.holder == holder; }),
                           file.holders.end());
    }
    files.erase(std::remove_if(files.begin(), files.end(), [](const ReadFile& f) { return f.holders.empty(); }),
                files.end());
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

void holdReadFile(const std::string& path, HeldFile kind, const void* holder, Holding holding) {
    Identity identity;
    if (identityOf(path.c_str(), &identity)) holdIdentity(identity, path, kind, holder, holding);
}

void holdReadStream(std::FILE* stream, const std::string& path, HeldFile kind, const void* holder, Holding holding) {
    Identity identity;
    // What was read, whatever became of the name meanwhile.
    if (stream != nullptr && identityAt(fileno(stream), "", &identity)) {
        holdIdentity(identity, path, kind, holder, holding);
        return;
    }
    holdReadFile(path, kind, holder, holding);
}

void releaseHeldFileOwner(const void* holder) {
    if (holder == nullptr) return;
    letGo(holder, [](const ReadFile&) { return true; });
}

void forgetHeldFile(const std::string& path, const void* holder) {
    Identity identity;
    if (holder == nullptr || !identityOf(path.c_str(), &identity)) return;
    letGo(holder, [&](const ReadFile& file) { return file.identity == identity; });
}

void releaseHeldFile(HeldFile kind) {
    if (kind == HeldFile::Capture || kind == HeldFile::Log) openOf(kind) = Held();
}

HeldFileMark markHeldFile(const std::string& path) {
    HeldFileMark mark;
    Identity identity;
    if (!identityOf(path.c_str(), &identity)) return mark;
    mark.found = true;
    mark.device = identity.device;
    mark.inode = identity.inode;
    mark.bornSeconds = identity.bornSeconds;
    mark.bornNanoseconds = identity.bornNanoseconds;
    return mark;
}

void followSavedFile(const HeldFileMark& before, const std::string& path) {
    if (!before.found) return;
    Identity old;
    old.device = static_cast<dev_t>(before.device);
    old.inode = static_cast<ino_t>(before.inode);
    old.bornSeconds = before.bornSeconds;
    old.bornNanoseconds = before.bornNanoseconds;
    Identity now;
    if (!identityOf(path.c_str(), &now) || now == old) return;
    ReadFile* file = readFileOf(old);
    if (file == nullptr) return;
    // A link put in place of a link, or a name that reached the file some other way: the
    // file read still stands at its name and stays held; the new file is nobody's.
    for (const std::string& name : {file->name, file->real}) {
        Identity standing;
        if (identityOf(name.c_str(), &standing) && standing == old) return;
    }
    // The new file takes the old one's holders; the old one, gone or another name's now, is
    // nothing the program read any more.
    const std::vector<Holder> holders = file->holders;
    readFiles().erase(readFiles().begin() + (file - readFiles().data()));
    for (const Holder& each : holders) holdIdentity(now, path, each.kind, each.holder, each.holding);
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
    const ReadFile* file = readFileOf(identity);
    if (file == nullptr) return 0;
    // Written only by its own writer, when nothing else holds it.
    bool blocked = false;
    HeldFile blockedKind = HeldFile::Read;
    for (const Holder& each : file->holders) {
        const bool writer = each.holding == Holding::Writes && each.holder != nullptr &&
                            (each.holder == owner || each.holder == alsoOwner);
        if (writer) continue;
        blocked = true;
        if (each.kind == HeldFile::DataSet) blockedKind = HeldFile::DataSet;
    }
    if (!blocked) return 0;
    if (kind != nullptr) *kind = blockedKind;
    return 1;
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
    return "Error: " + refusedFileName(path) + " is~" + what + ":~choose another name.";
}

std::string refusedFileName(const char* path, const std::string& asRead) {
    // The file the name reaches, as the overwrite questions say it.
    std::string reached = path != nullptr ? reachedFileName(path) : std::string();
    if (!reached.empty() && !asRead.empty()) reached = absoluteName(asRead) == absoluteName(path) ? "" : absoluteName(asRead);
    return "\"" + nameToShow(path) + "\"" + (reached.empty() ? "" : "~(" + reached + ")");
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
    // A file the program read is named as it was read, and not at all when that is the name
    // typed.
    if (const ReadFile* file = readFileOf(identity)) return file->name != typed && file->name != real ? file->name : "";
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
