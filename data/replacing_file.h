// Writing a file in place of another without ever leaving it half written: the one place
// that decides how every file the user names is written, by what the write would change for
// the people who share the file. Every decision is taken on the file opened (without
// following a link and without creating it, confirmed through its descriptor to be the
// regular file looked at, its device and inode):
//
// - No file at the name, or a link there (which a rename replaces; a symbolic link is
//   followed, and stays a link, only when every link on the way is the user's own and it
//   leads to the user's own regular file or to no file yet): a new file beside it, created
//   exclusively following no link under a fresh name, renamed over the name at commit.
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

struct PlatformNameInfo;

// The directory of the private copies of a write in place: the program's temporary
// directory once it names one, else the system's (TMPDIR, else /tmp).
void setReplacingFileScratchDirectory(const std::string& directory);

// How a ReplacingFile treats the name it is given.
struct ReplacingOptions {
    // Whether the user's own symbolic link to the user's own file is followed (a save), or
    // the name itself is replaced whatever it is (a finished output moved into place).
    bool followOwnLinks = true;
    // The temporary file's name: "<target>.tmp" (or, when something holds that name,
    // "<target>.tmp" and six unique characters) rather than a hidden one.
    bool plainTemporaryName = false;
};

// A writer's notice as the line after "saved" in a status message shows it, "" for none:
// "~as a new file: its other~names keep the old content." for a file written as a new file
// while its other names keep the old content, and "~<what> could not be kept." for what of
// its access or special bits the save could not keep.
std::string savedNoticeLines(const std::string& notice);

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
    // The open file the writer fills (null before open and after commit or abandon). A
    // writer that hands it on and has it closed elsewhere calls released() instead of
    // commit's own close.
    FILE* file() const { return file_; }
    // The file was closed by its user (after a successful close): commit only replaces.
    void released() { file_ = nullptr; }
    // Flushes and closes the file (with sync, first puts its data on the disk), then puts
    // it in place of the target. False (target as it was, errno and failureText telling
    // why) when any step fails.
    bool commit(bool sync = false);
    // Closes and removes the temporary files; nothing when there are none.
    void abandon();

    // True when the new content is written over the target itself (above).
    bool writesInPlace() const { return inPlace_; }
    // What the user is to be told of a write that goes through, "" for nothing: a file with
    // other names, in a folder others may change, is written as a new file, and its other
    // names keep the old content; what of a replaced file's access could not be kept (set at
    // open), and which special bits could not be given back (set at commit).
    const std::string& notice() const { return notice_; }
    // The name the new content is put at (a followed link's file, else the target).
    const std::string& targetPath() const { return target_; }
    // The file the writer fills ("" when none is open).
    const std::string& temporaryPath() const { return temporary_; }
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
    // Adds to the notice what of the file's special bits could not be kept, when anything:
    // the file "is written <how>, and <lost> could not be kept".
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
    std::string notice_;
};
