// Files written through a temporary file put in place of the target.
#include "data/replacing_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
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

// The file that path names once the symbolic links of its last part are followed (a link
// to a file not there yet names that file). False, with errno, for a loop of links.
bool followLinks(const std::string& path, std::string& resolved) {
    fs::path at(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) {
            resolved = at.string();
            return true;
        }
        fs::path next = fs::read_symlink(at, error);
        if (error) {
            errno = error.value();
            return false;
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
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

bool isFileWithOtherNames(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error))) return false;
    const uintmax_t names = fs::hard_link_count(path, error);
    return !error && names > 1;
}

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
    std::string text = failedPath_ + ": " + std::strerror(failureCode_);
    if (!keptCopy_.empty()) text += "; its earlier content is kept in " + keptCopy_;
    return text;
}

bool ReplacingFile::open(const std::string& target) {
    abandon();
    inPlace_ = false;
    failedPath_.clear();
    failureCode_ = 0;
    keptCopy_.clear();
    if (target.empty()) return fail(target, ENOENT);
    if (!followLinks(target, target_)) return fail(target, errno);
    fs::path path(target_);
    std::error_code error;
    targetExisted_ = fs::exists(fs::status(path, error));
    fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A file with more than one name keeps them all only when its own content changes: a
    // new file renamed over one name would leave the others on the old content.
    const bool regular = targetExisted_ && fs::is_regular_file(path, error);
    const bool hardLinked = regular && isFileWithOtherNames(target_);
    static std::mt19937 generator{std::random_device{}()};
    int refusal = 0;
    for (int attempt = 0; !hardLinked && attempt < 20; ++attempt) {
        std::string name = "." + path.filename().string() + ".tmp" + std::to_string(generator() % 100000000u);
        temporary_ = (directory / name).string();
        // "x": never opens a file (or a link) that exists already.
        file_ = std::fopen(temporary_.c_str(), "wbx");
        if (file_ != nullptr) return true;
        refusal = errno;
        if (refusal != EEXIST) break;
    }
    temporary_.clear();
    if (!regular) return fail(directory.string(), refusal);

    // The directory takes no new file, or the file has other names: the target itself must
    // be writable, then the new content is made in full elsewhere before anything of the
    // target changes.
    targetFile_ = std::fopen(target_.c_str(), "r+b");
    if (targetFile_ == nullptr) return fail(target_, errno);
    std::setvbuf(targetFile_, nullptr, _IONBF, 0);
    file_ = createPrivateCopy(".quarry-new-", temporary_);
    // A second handle on the copy, for commit to read it back after a writer that closed
    // its own handle: the name is never opened again.
    if (file_ != nullptr) freshCopy_ = platformDuplicateFile(file_, "rb");
    if (file_ != nullptr && freshCopy_ == nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        fs::remove(temporary_, error);
        temporary_.clear();
    }
    if (file_ == nullptr) {
        const int code = errno;
        std::fclose(targetFile_);
        targetFile_ = nullptr;
        return fail(scratchDirectory(), code);
    }
    inPlace_ = true;
    return true;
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
    // The replaced file's access goes with its content.
    if (targetExisted_) platformCopyFileAccess(target_, temporary_);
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
