// Writing a file in place of another without ever leaving it half written: the one place
// that decides how every file the user names is written, by what the write would change for
// the people who share the file. Every decision is taken on the file opened (without
// following a link and without creating it, confirmed through its descriptor to be the
// regular file looked at, its device and inode):
//
// - A pipe, a socket, a device or a folder at the name, a loop of links, or the user's own
//   link to one of them (lookAtOutputName): refused at open, saying what it is, before
//   anything is written; it stays as it is.
// - No file at the name, or a link there (which a rename replaces; a symbolic link is
//   followed, and stays a link, only when every link on the way is the user's own, in a
//   folder where no other user may rename the user's entries, and it leads to the user's own
//   regular file or to no file yet; in a folder others may change, the user's link is written
//   over as a new file, as a name with several links there is, and notice says so): a new
//   file beside it, created exclusively following no link under a fresh name, renamed over
//   the name at commit, once the name is seen to hold still what was judged.
// - The user's own file with one name: a new file beside it, renamed over it, keeping its
//   mode (with the set-user-ID, set-group-ID and sticky bits the user may set), group, access
//   list and extended attributes, never wider (where the group cannot be given, the group's
//   rights are taken away). Where any of that cannot be kept, or its folder takes no new
//   file, it is written in place; a file the user may not write cannot be, and notice says
//   what of it could not be kept.
// - A file the user does not own and may not write (a colleague's): refused at open, whatever
//   its names, before anything is written.
// - A file the user may write but does not own (a colleague's), whatever its names: in place,
//   so that it keeps its owner, its group and its access list.
// - The user's own file with several names (hard links) in a folder only the user (and the
//   administrator) may change: in place, so that every name sees the save.
// - The user's own file with several names in a folder others may change: another user may
//   have moved any of the user's hard links onto the name, so only the name given is written,
//   as a new file, and notice says that its other names keep the old content.
// - A write in place keeps the set-user-ID and set-group-ID bits a write takes away where the
//   system lets the user give them back; notice says those it could not.
// - Another user's entry in a sticky directory (which only its owner may replace): refused at
//   open, with the file and the reason, before anything is written.
//
// A write in place fills a private copy in the temporary directory; commit keeps a copy of
// what the target holds, then writes the new content over it and cuts it to its new length.
// A write that fails part-way puts the kept content back, so that the target is again what
// it was; only when even that fails is the kept copy left where failureText says. When
// anything fails, or the writer gives up, the temporary files are removed and the target is
// left as it was. Every failure names the file and why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

class PlatformHeldFolder;

// The directory of the private copies of a write in place: the program's temporary
// directory once it names one, else the system's (TMPDIR, else /tmp).
void setReplacingFileScratchDirectory(const std::string& directory);

// How a ReplacingFile treats the name it is given.
struct ReplacingOptions {
    // Whether the user's own symbolic link to the user's own file (or to no file yet) is
    // followed (a save), or the link itself is replaced (a finished output moved into place).
    // What the name holds is judged alike either way (lookAtOutputName).
    bool followOwnLinks = true;
    // The temporary file's name: "<target>.tmp" (or, when something holds that name,
    // "<target>.tmp" and six unique characters) rather than a hidden one.
    bool plainTemporaryName = false;
};

// ---- what stands at an output name --------------------------------------------------------

// What a name holds, as every writer judges it before anything is written (looked at, never
// opened). A regular file, no file, or a link is written; a pipe, a socket, a device or a
// folder never is. The user's own link (each link on the way the user's, or the system's in a
// folder only the user and the system may change) is judged by the file it points to: a
// regular file of the user's is that file; a missing file is no file yet, which the write
// makes; a pipe, socket, device or folder is refused as the link to it; a loop of links is
// refused. Another user's link, and the user's link to another user's file, are the name
// itself, which a write replaces.
struct OutputName {
    // "" when a write may go there; else what stands there: "a pipe", "a socket", "a
    // device", "a folder", "of another kind", "a loop of links", or "a link whose target is"
    // and one of the first five.
    std::string refusedKind;
    // The file the name reaches through the user's own links (the name itself when it is no
    // link); "" when a write replaces the name (another user's link).
    std::string reached;
    // The name is the user's own link to no file yet: reached is where the file is to be.
    bool danglingLink = false;
    // The name is the user's own link (to the user's own file or to no file yet) in a folder
    // where another user may rename the user's entries (platformOthersMayMoveUserEntries):
    // another user may have moved it onto the name, so it is not written through; reached is
    // "" and a write replaces the name with a new file.
    bool linkNotFollowed = false;
};
OutputName lookAtOutputName(const std::string& path);

// The reason of a refusal for what stands at a name (OutputName::refusedKind), as the one
// writer's failure gives it after the name: "it is <kind>, not a file: it cannot be written".
std::string unwritableNameReason(const std::string& kind);
// The same as every writer says it in the status box, with the name's last part:
// Error: "<name>" is~<kind>, not a file:~it cannot be written.
std::string unwritableNameText(const std::string& path, const std::string& kind);
// The refusal of a write that no answer to the overwrite question could let through, "" when
// there is none: unwritableNameText for what is no file; the folder's refusal (not there, no
// folder, or no new file for the user: outputFolderRefusal, data/paths.h); for another user's entry in a sticky
// folder, Error: "<name>" is~another user's file, in a~folder where only its~owner may
// replace it.
std::string refusalBeforeAsking(const std::string& path);

// ---- what a write that went through changed ------------------------------------------------

// What the one writer tells of a write that went through, by its parts.
struct WriteNotice {
    std::string file;  // the file written
    // It has other names, in a folder others may change: it was written as a new file, and its
    // other names keep the old content.
    bool otherNamesKeepOldContent = false;
    // It is the user's link, in a folder others may change: it was written as a new file, and
    // the file the link named keeps the old content.
    bool linkNotFollowed = false;
    // How it was written ("as a new file", "in place"), said with what could not be kept.
    std::string how;
    // What of its access or special bits could not be kept, each as said ("its group", "its
    // set-user-ID bit"), in the order found.
    std::vector<std::string> lost;

    bool empty() const { return !otherNamesKeepOldContent && !linkNotFollowed && lost.empty(); }
    // The sentence for standard error and the log, "" for nothing: "<file> has other names,
    // in a folder others may change: it is written as a new file, and its other names keep
    // the old content", "<file> is a link, in a folder others may change: it is written as
    // a new file, and the file the link named keeps the old content", or "<file> is written
    // <how>, and <what> could not be kept", each further loss after "; ".
    std::string text() const;
};
// A writer's notice as the lines after "saved" in a status message show it, "" for none:
// "~as a new file: its other~names keep the old content." for a file written as a new file
// while its other names keep the old content, "~as a new file: the file its~link named keeps
// the old content." for a link not written through, and "~<what> could not be kept." for what of
// its access or special bits the save could not keep.
std::string savedNoticeLines(const WriteNotice& notice);

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Abandons an uncommitted file.
    ~ReplacingFile() { abandon(); }

    // Prepares the new content of target: a temporary file beside the file that target
    // names, or, for a write in place (above), a private copy in the temporary directory
    // once the target is open and confirmed. False, with errno and failureText telling why,
    // when neither is possible.
    bool open(const std::string& target, const ReplacingOptions& options = ReplacingOptions());
    // The same for the name (one part, no '/') inside a folder the program holds by its
    // descriptor: every look at the name, the new file beside it, its open and its rename go
    // through the descriptor, never through the folder's path, so that a folder renamed
    // away and a link put at its path change nothing; failures and notices name the file
    // by the folder's path as the user named it (shownPath).
    bool open(const PlatformHeldFolder& folder, const std::string& name,
              const ReplacingOptions& options = ReplacingOptions());
    // The open file the writer fills (null before open and after commit or abandon). A
    // writer that hands it on and has it closed elsewhere calls released() instead of
    // commit's own close.
    FILE* file() const { return file_; }
    // The file was closed by its user (after a successful close): commit only replaces.
    void released() { file_ = nullptr; }
    // Flushes and closes the file (with sync, first puts its data on the disk), then puts
    // it in place of the target: the name is looked at again just before the rename, and
    // what stands there must still be what open judged (nothing, the same link, the same
    // file), else nothing is renamed over it. False (target as it was, errno and failureText
    // telling why) when any step fails.
    bool commit(bool sync = false);
    // Closes and removes the temporary files; nothing when there are none.
    void abandon();

    // True when the new content is written over the target itself (above).
    bool writesInPlace() const { return inPlace_; }
    // What the user is to be told of a write that goes through (empty for nothing): a file
    // with other names, in a folder others may change, is written as a new file, and its
    // other names keep the old content; what of a replaced file's access could not be kept
    // (set at open), and which special bits could not be given back (set at commit).
    const WriteNotice& notice() const { return notice_; }
    // What stood at the name when open refused it for being no file (OutputName::
    // refusedKind), "" otherwise.
    const std::string& refusedKind() const { return refusedKind_; }
    // Why open refused the name for its folder (outputFolderRefusal, data/paths.h: not there,
    // or no folder), as the status box says it; "" otherwise.
    const std::string& folderRefusal() const { return folderRefusal_; }
    // What the status box says of a name open refused before anything was written: what
    // stands there (unwritableNameText) or its folder (folderRefusal); "" otherwise.
    std::string refusalText() const;
    // The name the new content is put at (a followed link's file, else the target).
    const std::string& targetPath() const { return target_; }
    // The file the writer fills ("" when none is open).
    const std::string& temporaryPath() const { return temporary_; }
    // A path or text of this writer's as it is shown: inside a held folder, the folder as the
    // user named it in place of the path that reaches it through its descriptor.
    std::string shownPath(const std::string& text) const;
    // Why the last open or commit failed: the file that refused and the reason ("" after a
    // success).
    const std::string& failedPath() const { return failedPath_; }
    int failureCode() const { return failureCode_; }
    // "<path>: <reason>", with where the earlier content is kept when it could not be put
    // back; "" after a success.
    std::string failureText() const;
    // The copy of the target's earlier content left behind by a failed write in place that
    // could not put it back; "" otherwise.
    const std::string& keptCopy() const { return keptCopy_; }

private:
    bool fail(const std::string& path, int code, const std::string& reason = std::string());
    bool openName(const std::string& target, const ReplacingOptions& options);
    // Refuses path for what stands there (OutputName::refusedKind); false.
    bool refuseKind(const std::string& path, const std::string& kind);
    bool commitInPlace(bool sync);
    // One look at the target and the decision: 1 when open, 0 on failure (failureText
    // telling why), -1 when the name changed between the look and the open.
    int decide(const ReplacingOptions& options);
    // The new file beside the target, given the access of existing (the target open) or of
    // name; *lost says what of the access could not be kept. False when no file can be made.
    bool makeBeside(const ReplacingOptions& options, const PlatformNameInfo& name, FILE* existing,
                    const std::string& directory, std::string* lost);
    // Takes the target, open for writing, for a write in place. False (target closed) when
    // no private copy can be made.
    bool openInPlace(FILE* target);
    // Adds to the notice what of the file's special bits could not be kept, when anything,
    // and how the file was written.
    void sayLostBits(const std::string& lost, const char* how);

    FILE* file_ = nullptr;
    FILE* targetFile_ = nullptr;  // the target opened for writing in place
    FILE* freshCopy_ = nullptr;   // the private copy of a write in place, read back at commit
    FILE* specialHandle_ = nullptr;  // the new file beside, to give its special bits again
    unsigned specialBits_ = 0;       // set-user-ID, set-group-ID and sticky bits it keeps
    std::string target_;          // the file the target path names, links followed
    std::string temporary_;
    bool inPlace_ = false;
    uint64_t temporaryDevice_ = 0, temporaryInode_ = 0;  // the temporary file made beside
    std::string failedPath_;
    std::string failureReason_;  // said in place of the system's text, when set
    int failureCode_ = 0;
    std::string keptCopy_;
    std::string refusedKind_;
    std::string folderRefusal_;
    WriteNotice notice_;
    PlatformNameInfo judged_;       // what stood at the target's name when it was judged
    std::string reachedFolder_;     // a held folder's path through its descriptor ("" for none)
    std::string shownFolder_;       // the same folder as the user named it
};
