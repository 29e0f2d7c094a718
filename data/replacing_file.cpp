// Files written through a temporary file put in place of the target.
#include "data/replacing_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/input_file.h"
#include "data/paths.h"
#include "platform/files.h"
#include "platform/private_directory.h"
#include "platform/temp_files.h"

namespace fs = std::filesystem;

namespace {

// What a notice says of a file written as a new file beside its other names.
const char* const kOtherNamesKeepOldContent = "it is written as a new file, and its other names keep the old content";
// What a notice says of a link not written through.
const char* const kLinkNotFollowed = "it is written as a new file, and the file the link named keeps the old content";

// Where a write in place keeps its private copies ("" until the program names its own).
std::string gScratchDirectory;

std::string scratchDirectory() {
    if (!gScratchDirectory.empty()) return gScratchDirectory;
    std::error_code error;
    const fs::path system = fs::temp_directory_path(error);
    return error ? std::string("/tmp") : system.string();
}

// The directory part of a path ("." for a bare name).
std::string folderOf(const std::string& path) {
    const fs::path name(path);
    return name.has_parent_path() ? name.parent_path().string() : std::string(".");
}

// What a name that is no link holds, as a refusal says it: "" for a regular file or nothing.
std::string kindOfName(const std::string& path) { return describeNonRegularInput(path.c_str()); }

}  // namespace

OutputName lookAtOutputName(const std::string& path) {
    OutputName looked;
    PlatformNameInfo name;
    if (!platformNameInfo(path, &name)) {
        // A name whose folders loop cannot hold a file either.
        if (errno == ELOOP) looked.refusedKind = "a loop of links";
        looked.reached = path;
        return looked;
    }
    if (!name.link) {
        if (!name.regular) looked.refusedKind = kindOfName(path);
        looked.reached = path;
        return looked;
    }
    // The links of the last part followed while each is the user's own (or the system's, in
    // a folder only the user and the system may change: elsewhere another user may have moved
    // it onto the name). A link of the user's in a folder where another user may rename the
    // user's entries is judged by what it leads to (what is no file is still refused) but not
    // written through: another user may have moved it onto the name, and the name itself is
    // written, as a new file.
    std::string at = path;
    bool movable = false;
    for (int hops = 0; hops < 40; ++hops) {
        PlatformNameInfo here;
        if (!platformNameInfo(at, &here)) {
            if (errno == ELOOP) {
                looked.refusedKind = "a loop of links";
            } else if (movable) {
                looked.linkNotFollowed = true;
            } else {
                // No file there yet: the link is judged by the file it points to.
                looked.reached = at;
                looked.danglingLink = true;
            }
            return looked;
        }
        if (!here.link) {
            if (!here.regular) {
                looked.refusedKind = "a link whose target is " + kindOfName(at);
            } else if (here.ownedByUser && movable) {
                looked.linkNotFollowed = true;
            } else if (here.ownedByUser) {
                looked.reached = at;
            }
            return looked;
        }
        const bool trusted = here.ownedByUser || (here.ownedBySystem && platformOnlyUserChangesDirectory(folderOf(at)));
        if (!trusted) return looked;
        if (platformOthersMayMoveUserEntries(folderOf(at))) movable = true;
        std::error_code error;
        const fs::path next = fs::read_symlink(at, error);
        if (error) return looked;
        at = (next.is_absolute() ? next : fs::path(at).parent_path() / next).string();
    }
    looked.refusedKind = "a loop of links";
    return looked;
}

std::string unwritableNameReason(const std::string& kind) { return "it is " + kind + ", not a file: it cannot be written"; }

std::string unwritableNameText(const std::string& path, const std::string& kind) {
    return "Error: \"" + fs::path(path).filename().string() + "\" is~" + kind + ", not a file:~it cannot be written.";
}

std::string refusalBeforeAsking(const std::string& path) {
    if (const std::string kind = lookAtOutputName(path).refusedKind; !kind.empty()) return unwritableNameText(path, kind);
    // A folder not there, no folder, or one that takes no new file from the user.
    if (const std::string folder = outputFolderRefusal(path, true); !folder.empty()) return folder;
    if (platformIsOthersEntryInStickyDirectory(path)) {
        return "Error: \"" + fs::path(path).filename().string() +
               "\" is~another user's file, in a~folder where only its~owner may replace it.";
    }
    return std::string();
}

namespace {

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

std::string WriteNotice::text() const {
    std::string said;
    size_t next = 0;
    if (otherNamesKeepOldContent) {
        said = file + " has other names, in a folder others may change: " + kOtherNamesKeepOldContent;
    } else if (linkNotFollowed) {
        said = file + " is a link, in a folder others may change: " + kLinkNotFollowed;
    } else if (!lost.empty()) {
        said = file + " is written " + how + ", and " + lost[0] + " could not be kept";
        next = 1;
    }
    for (size_t i = next; i < lost.size(); ++i) said += "; " + lost[i] + " could not be kept";
    return said;
}

std::string savedNoticeLines(const WriteNotice& notice) {
    std::string lines;
    if (notice.otherNamesKeepOldContent) lines = "~as a new file: its other~names keep the old content.";
    if (notice.linkNotFollowed) lines = "~as a new file: the file its~link named keeps the old content.";
    if (notice.lost.empty()) return lines;
    std::string kept;
    for (const std::string& what : notice.lost) kept += (kept.empty() ? "" : "; ") + what + " could not be kept";
    return lines + "~" + kept + ".";
}

// ---------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------

bool ReplacingFile::refuseKind(const std::string& path, const std::string& kind) {
    refusedKind_ = kind;
    const int code = kind == "a folder" ? EISDIR : kind == "a loop of links" ? ELOOP : EINVAL;
    return fail(path, code, unwritableNameReason(kind));
}

bool ReplacingFile::fail(const std::string& path, int code, const std::string& reason) {
    failedPath_ = shownPath(path);
    failureCode_ = code;
    if (!reason.empty()) failureReason_ = shownPath(reason);
    errno = code;
    return false;
}

std::string ReplacingFile::refusalText() const {
    if (!refusedKind_.empty()) return unwritableNameText(failedPath_, refusedKind_);
    return folderRefusal_;
}

std::string ReplacingFile::shownPath(const std::string& text) const {
    if (reachedFolder_.empty()) return text;
    // Every mention of the held folder's path, named as the user named the folder (the
    // descriptor's number is followed by a slash, a blank, a bracket or the end).
    std::string shown;
    size_t at = 0;
    for (;;) {
        const size_t found = text.find(reachedFolder_, at);
        if (found == std::string::npos) break;
        const size_t after = found + reachedFolder_.size();
        const bool whole = after == text.size() || !(text[after] >= '0' && text[after] <= '9');
        shown += text.substr(at, found - at) + (whole ? shownFolder_ : reachedFolder_);
        at = after;
    }
    return shown + text.substr(at);
}

std::string ReplacingFile::failureText() const {
    if (failureCode_ == 0) return std::string();
    std::string text = failedPath_ + ": " + (failureReason_.empty() ? std::strerror(failureCode_) : failureReason_);
    if (!keptCopy_.empty()) text += "; its earlier content is kept in " + keptCopy_;
    return text;
}

bool ReplacingFile::open(const std::string& target, const ReplacingOptions& options) {
    reachedFolder_.clear();
    shownFolder_.clear();
    return openName(target, options);
}

bool ReplacingFile::open(const PlatformHeldFolder& folder, const std::string& name, const ReplacingOptions& options) {
    // Every look, open, make and rename goes through the descriptor held on the folder
    // (the process's own descriptor table leads to it whatever is renamed over its path);
    // what is said names the folder as the user named it.
    reachedFolder_ = folder.heldPath();
    shownFolder_ = folder.path();
    if (!folder.isOpen() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        const bool opened = folder.isOpen();
        abandon();
        notice_ = WriteNotice();
        refusedKind_.clear();
        keptCopy_.clear();
        failureReason_.clear();
        return fail(folder.pathOf(name), opened ? EINVAL : EBADF);
    }
    return openName(reachedFolder_ + "/" + name, options);
}

bool ReplacingFile::openName(const std::string& target, const ReplacingOptions& options) {
    abandon();
    inPlace_ = false;
    failedPath_.clear();
    failureReason_.clear();
    failureCode_ = 0;
    keptCopy_.clear();
    refusedKind_.clear();
    folderRefusal_.clear();
    notice_ = WriteNotice();
    if (target.empty()) return fail(target, ENOENT);
    // What stands at the name decides first: what is no file is never written into or
    // replaced, whichever road the name came by.
    const OutputName looked = lookAtOutputName(target);
    if (!looked.refusedKind.empty()) return refuseKind(target, looked.refusedKind);
    // A folder that is not there, or is no folder, is said: never another folder in its place.
    if (const std::string folder = outputFolderRefusal(target); !folder.empty()) {
        folderRefusal_ = folder;
        return fail(target, folder.find("does not exist") != std::string::npos ? ENOENT : ENOTDIR, refusalAsReason(folder));
    }
    target_ = options.followOwnLinks && !looked.reached.empty() ? looked.reached : target;
    // The decision is taken on the file opened, not on the name looked at: a name another
    // user changes between the look and the open is looked at again.
    for (int look = 0; look < 8; ++look) {
        const int decided = decide(options);
        if (decided < 0) continue;
        // The user's own link where another user may have moved it onto the name: the name
        // itself was written as a new file, which is said.
        if (decided > 0 && options.followOwnLinks && looked.linkNotFollowed && notice_.empty()) {
            notice_.file = target_;
            notice_.linkNotFollowed = true;
        }
        notice_.file = shownPath(notice_.file);
        return decided > 0;
    }
    return fail(target_, EAGAIN, "it changed again and again while it was being opened");
}

int ReplacingFile::decide(const ReplacingOptions& options) {
    PlatformNameInfo name;
    platformNameInfo(target_, &name);
    // What stands at the name as judged now: the rename that puts the new file in place
    // goes only while it still is that.
    judged_ = name;
    // A rename over another user's entry in a sticky directory takes their file: said now,
    // before anything is written.
    if (platformIsOthersEntryInStickyDirectory(target_)) {
        fail(target_, EPERM, "another user's file, in a folder where only its owner may replace it");
        return 0;
    }
    const std::string directory = folderOf(target_);
    std::string lost;
    if (!name.regular) {
        // A pipe, a device or a folder put at the name since it was looked at stays as it is.
        if (name.exists && !name.link) {
            const std::string kind = kindOfName(target_);
            if (!kind.empty()) {
                refuseKind(target_, kind);
                return 0;
            }
            return -1;
        }
        // No file, or a link (which a rename replaces): a new file.
        return makeBeside(options, name, nullptr, directory, &lost) ? 1 : 0;
    }

    bool writable = false;
    FILE* existing = platformOpenTargetFile(target_, name, &writable);
    if (existing == nullptr) {
        // Another file at the name since it was looked at: looked at again.
        if (errno == ESTALE || errno == ELOOP || errno == ENOENT) return -1;
        const int code = errno;
        // The user's own file with one name, which the user may neither read nor write, is
        // still replaced as it was, keeping its mode.
        if (code == EACCES && name.ownedByUser && name.links == 1)
            return makeBeside(options, name, nullptr, directory, &lost) ? 1 : 0;
        fail(target_, code);
        return 0;
    }
    PlatformNameInfo opened;
    platformOpenFileInfo(existing, &opened);
    auto inPlaceOrRefuse = [&]() -> int {
        if (!writable) {
            std::fclose(existing);
            fail(target_, EACCES);
            return 0;
        }
        return openInPlace(existing) ? 1 : 0;
    };
    if (!opened.ownedByUser && !writable) {
        // A colleague's file the user may not write is refused, whatever its names: a new
        // file put at its name would take it over.
        std::fclose(existing);
        fail(target_, EACCES);
        return 0;
    }
    if (!opened.ownedByUser) {
        // A colleague's file the user may write, by any of its names: in place, where it
        // keeps its owner, its group and its access list (a new file would be the user's).
        return inPlaceOrRefuse();
    }
    if (opened.links > 1 && platformOnlyUserChangesDirectory(directory)) {
        // No one else can have moved a name of the file here: every name sees the save.
        return inPlaceOrRefuse();
    }
    if (opened.links > 1) {
        // Another user may have moved any of the user's hard links onto this name: only the
        // name given is written, as a new file.
        notice_.file = target_;
        notice_.otherNamesKeepOldContent = true;
        const bool made = makeBeside(options, opened, existing, directory, &lost);
        std::fclose(existing);
        if (made && !lost.empty()) notice_.lost.push_back(lost);
        return made ? 1 : 0;
    }
    // The user's own file with one name: a new file beside it, renamed over it, keeping what
    // the old one was. Where it cannot keep that, or its folder takes no new file, it is
    // written in place.
    if (makeBeside(options, opened, existing, directory, &lost)) {
        if (lost.empty() || !writable) {
            // A file the user may not write cannot be written in place: replaced, and what
            // of its access could not be kept is said.
            if (!lost.empty()) {
                notice_.file = target_;
                notice_.how = "as a new file";
                notice_.lost.push_back(lost);
            }
            std::fclose(existing);
            return 1;
        }
        abandon();
    } else if (!writable) {
        std::fclose(existing);
        return 0;
    }
    failedPath_.clear();
    failureReason_.clear();
    failureCode_ = 0;
    return openInPlace(existing) ? 1 : 0;
}

bool ReplacingFile::makeBeside(const ReplacingOptions& options, const PlatformNameInfo& name, FILE* existing,
                               const std::string& directory, std::string* lost) {
    lost->clear();
    const std::string base = fs::path(target_).filename().string();
    // A file that replaces another is made for the user alone and given the old one's
    // access once made: never, even for a moment, wider than the file it replaces.
    const int mode = name.regular ? 0600 : 0666;
    std::string temporary;
    FILE* fresh = nullptr;
    if (options.plainTemporaryName) {
        temporary = target_ + ".tmp";
        // A name too long for "<name>.tmp" gets the unique one, cut to fit.
        const bool fits = base.size() + 4 <= platformNameLimit(directory);
        fresh = fits ? platformCreateNewFile(temporary, mode) : nullptr;
        if (fresh == nullptr && (!fits || errno == EEXIST))
            fresh = platformCreateNewTempFile(directory, base + ".tmp", "", &temporary, mode);
    } else {
        fresh = platformCreateNewTempFile(directory, "." + base + ".tmp", "", &temporary, mode);
    }
    if (fresh == nullptr) {
        const int code = errno != 0 ? errno : EIO;
        return fail(target_, code, std::string("no new file can be made in its folder ") + directory + " (" +
                                       std::strerror(code) + ")");
    }
    // Made following no link, used through this descriptor; the replaced file's access goes
    // with its content.
    specialBits_ = 0;
    if (existing != nullptr) {
        platformCopyOpenFileAccess(existing, fresh, lost);
    } else if (name.regular) {
        platformGiveOpenFileAccess(fresh, name);
    }
    PlatformFileStamp stamp;
    platformFileStamp(fresh, &stamp);
    // A write by the user takes a set-user-ID (or an executable set-group-ID) bit away: the
    // bits kept are given again once the content is written, through a handle of its own
    // (the writer may close the file it was given).
    PlatformNameInfo given;
    specialBits_ = platformOpenFileInfo(fresh, &given) ? given.mode & 07000 : 0;
    if (specialBits_ != 0) specialHandle_ = platformDuplicateFile(fresh, "rb");
    temporaryDevice_ = stamp.device;
    temporaryInode_ = stamp.inode;
    file_ = fresh;
    temporary_ = temporary;
    return true;
}

bool ReplacingFile::openInPlace(FILE* target) {
    // Opened without following a link or creating anything, and confirmed through the
    // descriptor to be the very file looked at.
    targetFile_ = target;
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
        const int code = errno != 0 ? errno : EIO;
        std::fclose(targetFile_);
        targetFile_ = nullptr;
        return fail(target_, code, std::string("its new content cannot be made in ") + scratchDirectory() + " (" +
                                       std::strerror(code) + ")");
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
        // The new content could not be written: beside the target, or, in place, in the
        // temporary directory, which is said.
        const bool inPlace = inPlace_;
        abandon();
        if (inPlace)
            return fail(target_, code, std::string("its new content cannot be made in ") + scratchDirectory() + " (" +
                                           std::strerror(code) + ")");
        return fail(target_, code);
    }
    if (inPlace_) return commitInPlace(sync);
    // The special bits the writes took away are given back before the file stands; what
    // cannot be is said.
    if (specialHandle_ != nullptr) {
        sayLostBits(platformKeepSpecialBits(specialHandle_, specialBits_), "as a new file");
        std::fclose(specialHandle_);
        specialHandle_ = nullptr;
    }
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
    // The name is looked at again just before the rename: what another user put there since
    // it was judged (a pipe, a link, another file) is not renamed over, and stays as it is.
    PlatformNameInfo now;
    platformNameInfo(target_, &now);
    // (A number of a file removed may be given at once to what is made in its place: its kind
    // and owner are compared too.)
    if (now.exists != judged_.exists ||
        (now.exists && (now.link != judged_.link || now.regular != judged_.regular || now.owner != judged_.owner ||
                        now.device != judged_.device || now.inode != judged_.inode))) {
        const std::string standing = !now.exists ? "nothing"
                                     : now.link  ? "a link"
                                     : !now.regular ? kindOfName(target_)
                                                    : "another file";
        abandon();
        return fail(target_, EBUSY,
                    "what stood at its name was changed while it was written (" + standing +
                        " stands there now); it is left as it is");
    }
    // Where nothing stood, nothing put there in the last moment is replaced either.
    const bool renamed = judged_.exists ? std::rename(temporary_.c_str(), target_.c_str()) == 0
                                        : platformRenameOntoNoName(temporary_, target_);
    if (!renamed) {
        const int code = errno;
        abandon();
        return fail(target_, code);
    }
    temporary_.clear();
    notice_.file = shownPath(notice_.file);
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
        const int code = errno != 0 ? errno : EIO;
        abandon();
        return fail(target_, code, std::string("its earlier content cannot be kept in ") + scratchDirectory() + " (" +
                                       std::strerror(code) + ")");
    }
    auto dropKept = [&] {
        std::fclose(kept);
        std::error_code error;
        fs::remove(keptName, error);
    };
    PlatformFileStamp stamp;
    const bool stamped = platformFileStamp(targetFile_, &stamp);
    // A write takes the set-user-ID and set-group-ID bits away: given back once it is done.
    PlatformNameInfo before;
    const unsigned special = platformOpenFileInfo(targetFile_, &before) ? before.mode & 07000 : 0;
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
        sayLostBits(platformKeepSpecialBits(targetFile_, special), "in place");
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
    // As it was, to its special bits and its modification time: a reader that checks it sees
    // no change. Bits that cannot be given back are said with the failure.
    if (back) {
        const std::string lost = platformKeepSpecialBits(targetFile_, special);
        if (!lost.empty()) failureReason_ = std::string(std::strerror(code)) + "; " + lost + " could not be kept";
    }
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

void ReplacingFile::sayLostBits(const std::string& lost, const char* how) {
    if (lost.empty()) return;
    if (notice_.empty()) {
        notice_.file = target_;
        notice_.how = how;
    }
    notice_.lost.push_back(lost);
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
    if (specialHandle_ != nullptr) {
        std::fclose(specialHandle_);
        specialHandle_ = nullptr;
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
