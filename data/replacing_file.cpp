// Files written through a temporary file put in place of the target.
#include "data/replacing_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/temp_files.h"

namespace fs = std::filesystem;

namespace {

// Where a write in place keeps its private copies ("" until the program names its own).
std::string gScratchDirectory;

std::string scratchDirectory() {
    if (!gScratchDirectory.empty()) return gScratchDirectory;
    std::error_code error;
    const fs::path system = fs::temp_directory_path(error);
    return error ? std::string("/tmp") : system.string();
}

// The file that path names once the symbolic links of its last part are followed, where
// each of them is the user's own (or the system's) and the file they lead to is the user's
// own regular file or no file yet; otherwise path itself, whose link a new file replaces.
// False, with errno, for a loop of links.
bool followOwnLinks(const std::string& path, std::string& resolved) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        PlatformNameInfo name;
        platformNameInfo(at, &name);
        if (!name.link) {
            const bool own = !name.exists || (name.regular && name.ownedByUser);
            resolved = own ? at : path;
            return true;
        }
        if (!name.ownedByUser && !name.ownedBySystem) {
            resolved = path;
            return true;
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(at, error);
        if (error) {
            errno = error.value();
            return false;
        }
        at = (next.is_absolute() ? next : fs::path(at).parent_path() / next).string();
    }
    errno = ELOOP;
    return false;
}

// A private file in the temporary directory, opened "w+b"; null (errno set) when none can
// be made. The path goes to name.
FILE* createPrivateCopy(const char* prefix, std::string& name) {
    // Used through the descriptor that made it: the temporary directory may be others' to
    // write, and the name is never opened again.
    FILE* file = platformCreateNewTempFile(scratchDirectory(), prefix, ".tmp", &name);
    if (file == nullptr) {
        name.clear();
        if (errno == 0) errno = EIO;
    }
    return file;
}

// Copies every byte of from, read from its start, to to at offset 0 without using to's
// buffer. The number of bytes copied goes to copied. False with errno, and with
// readFailed telling which side refused.
bool copyContent(FILE* from, FILE* to, uint64_t& copied, bool& readFailed) {
    std::vector<char> buffer(size_t{1} << 16);
    copied = 0;
    readFailed = false;
    std::rewind(from);
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), from);
        if (got > 0 && !platformWriteAt(to, copied, buffer.data(), got)) return false;
        copied += got;
        if (got < buffer.size()) {
            readFailed = std::ferror(from) != 0;
            return !readFailed;
        }
    }
}

}  // namespace

void setReplacingFileScratchDirectory(const std::string& directory) { gScratchDirectory = directory; }

// ---------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------

bool ReplacingFile::fail(const std::string& path, int code) {
    failedPath_ = path;
    failureCode_ = code;
    errno = code;
    return false;
}

std::string ReplacingFile::failureText() const {
    if (failureCode_ == 0) return std::string();
    std::string text = failedPath_ + ": " + (failureReason_.empty() ? std::strerror(failureCode_) : failureReason_);
    if (!keptCopy_.empty()) text += "; its earlier content is kept in " + keptCopy_;
    return text;
}

bool ReplacingFile::open(const std::string& target, const ReplacingOptions& options) {
    abandon();
    inPlace_ = false;
    failedPath_.clear();
    failureReason_.clear();
    failureCode_ = 0;
    keptCopy_.clear();
    if (target.empty()) return fail(target, ENOENT);
    if (!options.followOwnLinks) {
        target_ = target;
    } else if (!followOwnLinks(target, target_)) {
        return fail(target, errno);
    }
    PlatformNameInfo name;
    platformNameInfo(target_, &name);
    // A rename over another user's entry in a sticky directory is refused by the system:
    // said now, before anything is written.
    if (platformIsOthersEntryInStickyDirectory(target_)) {
        failureReason_ = "another user's file, in a folder where only its owner may replace it";
        return fail(target_, EPERM);
    }
    fs::path path(target_);
    fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Only the user's own regular file is ever written in place: a file with more than one
    // name keeps them all only when its own content changes (a new file renamed over one
    // name would leave the others on the old content).
    const bool ownFile = name.regular && name.ownedByUser;
    if (ownFile && name.links > 1) {
        const int opened = openInPlace(name);
        if (opened != 0) return opened > 0;
    }

    int refusal = 0;
    const std::string base = path.filename().string();
    std::string temporary;
    FILE* fresh = nullptr;
    if (options.plainTemporaryName) {
        temporary = target_ + ".tmp";
        fresh = platformCreateNewFile(temporary, 0666);
        if (fresh == nullptr && errno == EEXIST)
            fresh = platformCreateNewTempFile(directory.string(), base + ".tmp", "", &temporary, 0666);
    } else {
        fresh = platformCreateNewTempFile(directory.string(), "." + base + ".tmp", "", &temporary, 0666);
    }
    if (fresh == nullptr) refusal = errno;
    if (fresh != nullptr) {
        // Made following no link, used through this descriptor; the replaced file's access
        // goes with its content, and a new file (or one in place of a link) keeps the mode
        // it was made with.
        if (name.regular) platformGiveOpenFileAccess(fresh, name);
        PlatformFileStamp stamp;
        platformFileStamp(fresh, &stamp);
        temporaryDevice_ = stamp.device;
        temporaryInode_ = stamp.inode;
        file_ = fresh;
        temporary_ = temporary;
        return true;
    }
    // The directory takes no new file: the user's own file may still be written in place.
    if (ownFile) {
        const int opened = openInPlace(name);
        if (opened != 0) return opened > 0;
    }
    return fail(directory.string(), refusal);
}

int ReplacingFile::openInPlace(const PlatformNameInfo& name) {
    // Opened without following a link or creating anything, and confirmed through the
    // descriptor to be the very file looked at.
    targetFile_ = platformOpenCheckedFile(target_, name);
    if (targetFile_ == nullptr) {
        // Not the file looked at (the name changed meanwhile): replaced by a rename instead.
        if (errno == ESTALE || errno == ELOOP || errno == ENOENT) return 0;
        fail(target_, errno);
        return -1;
    }
    std::setvbuf(targetFile_, nullptr, _IONBF, 0);
    // The new content is made in full elsewhere before anything of the target changes.
    file_ = createPrivateCopy(".quarry-new-", temporary_);
    // A second handle on the copy, for commit to read it back after a writer that closed
    // its own handle: the name is never opened again.
    if (file_ != nullptr) freshCopy_ = platformDuplicateFile(file_, "rb");
    if (file_ != nullptr && freshCopy_ == nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code error;
        fs::remove(temporary_, error);
        temporary_.clear();
    }
    if (file_ == nullptr) {
        const int code = errno;
        std::fclose(targetFile_);
        targetFile_ = nullptr;
        fail(scratchDirectory(), code);
        return -1;
    }
    inPlace_ = true;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Committing
// ---------------------------------------------------------------------------------------

bool ReplacingFile::commit(bool sync) {
    if (temporary_.empty()) return fail(target_, EBADF);
    bool ok = true;
    int code = 0;
    if (file_ != nullptr) {
        if (std::fflush(file_) != 0 || std::ferror(file_) || (sync && !inPlace_ && !platformSyncFile(file_))) {
            ok = false;
            code = errno != 0 ? errno : EIO;
        }
        if (!inPlace_) {
            if (std::fclose(file_) != 0 && ok) {
                ok = false;
                code = errno;
            }
            file_ = nullptr;
        }
    }
    if (!ok) {
        // The new content could not be written: beside the target, that is the target's
        // own failure; in place, the temporary directory's.
        const std::string refused = inPlace_ ? scratchDirectory() : target_;
        abandon();
        return fail(refused, code);
    }
    if (inPlace_) return commitInPlace(sync);
    // Only the file made and written is put in place: a temporary renamed away by another
    // user in a folder both may write, and something else put at its name, is not.
    PlatformNameInfo made;
    platformNameInfo(temporary_, &made);
    if (!made.regular || made.device != temporaryDevice_ || made.inode != temporaryInode_) {
        temporary_.clear();
        abandon();
        failureReason_ = "the temporary file beside it was replaced";
        return fail(target_, EBUSY);
    }
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) {
        abandon();
        return fail(target_, error.value());
    }
    temporary_.clear();
    return true;
}

bool ReplacingFile::commitInPlace(bool sync) {
    // The new content, complete, in the private copy.
    FILE* fresh = file_;
    if (fresh == nullptr) {
        fresh = freshCopy_;
        freshCopy_ = nullptr;
    }
    file_ = fresh;
    if (fresh == nullptr) {
        const int code = errno;
        const std::string written = temporary_;
        abandon();
        return fail(written, code);
    }
    // What the target holds now, kept until the new content stands.
    std::string keptName;
    FILE* kept = createPrivateCopy(".quarry-old-", keptName);
    if (kept == nullptr) {
        const int code = errno;
        abandon();
        return fail(scratchDirectory(), code);
    }
    auto dropKept = [&] {
        std::fclose(kept);
        std::error_code error;
        fs::remove(keptName, error);
    };
    PlatformFileStamp stamp;
    const bool stamped = platformFileStamp(targetFile_, &stamp);
    uint64_t oldSize = 0, newSize = 0;
    bool readFailed = false;
    if (!copyContent(targetFile_, kept, oldSize, readFailed)) {
        const int code = errno;
        const std::string refused = readFailed ? target_ : keptName;
        dropKept();
        abandon();
        return fail(refused, code);
    }
    // Over the target, then cut to the new length.
    bool written = copyContent(fresh, targetFile_, newSize, readFailed) && platformTruncateFile(targetFile_, newSize) &&
                   (!sync || platformSyncFile(targetFile_));
    if (written) {
        dropKept();
        abandon();
        return true;
    }
    const int code = errno;
    const std::string refused = readFailed ? temporary_ : target_;
    // Put back what was there.
    uint64_t restored = 0;
    bool back = copyContent(kept, targetFile_, restored, readFailed) && restored == oldSize &&
                platformTruncateFile(targetFile_, oldSize) && platformSyncFile(targetFile_);
    // As it was, to the modification time: a reader that checks it sees no change.
    if (back && stamped) platformSetModifiedTime(targetFile_, stamp);
    if (back) {
        dropKept();
    } else {
        std::fclose(kept);
        keptCopy_ = keptName;
    }
    abandon();
    return fail(refused, code);
}

void ReplacingFile::abandon() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (targetFile_ != nullptr) {
        std::fclose(targetFile_);
        targetFile_ = nullptr;
    }
    if (freshCopy_ != nullptr) {
        std::fclose(freshCopy_);
        freshCopy_ = nullptr;
    }
    if (!temporary_.empty()) {
        int savedErrno = errno;
        std::error_code error;
        fs::remove(temporary_, error);
        errno = savedErrno;
        temporary_.clear();
    }
    inPlace_ = false;
}
