// Writing a file in place of another without ever leaving it half written: the one place
// that decides how every file the user names is written.
//
// A ReplacingFile is a new temporary file in the target's own directory, created
// exclusively and following no link under a fresh name (never an existing file or link). The
// writer fills it, then commit flushes and closes it and renames it over the target in one
// step; when the target was a regular file, the new file has its permission bits (and, where
// allowed, its owner and group), given through the new file's descriptor, else the mode a
// new file gets (read and write for all, less the file-creation mask). A symbolic link is
// followed, and stays a link, only when every link on the way is the user's own and it leads
// to the user's own regular file (or to no file yet); any other link is itself replaced. When
// anything fails, or the writer gives up, the temporary file is removed and the target is left
// as it was.
//
// Only a regular file of the user's own is ever written in place: where it has more than one
// name (hard links), so that every name keeps the new content, or where its directory takes no
// new file. It is opened without following a link and without creating it, and confirmed
// through the open descriptor to be the file that was looked at; anything else is replaced by
// a rename. The writer then fills a private copy in the temporary directory; commit keeps a
// copy of what the target holds, then writes the new content over it and cuts it to its new
// length. A write that fails part-way puts the kept content back, so that the target is again
// what it was; only when even that fails is the kept copy left where failureText says.
//
// Another user's entry in a sticky directory (which only its owner may replace) is refused at
// open, with the file and the reason, before anything is written.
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

    // True when the new content is written over the target itself (its directory takes no
    // new file, or the target has more than one name).
    bool writesInPlace() const { return inPlace_; }
    // The name the new content is put at (a followed link's file, else the target).
    const std::string& targetPath() const { return target_; }
    // The file the writer fills ("" when none is open).
    const std::string& temporaryPath() const { return temporary_; }
    // Why the last open or commit failed: the file or directory that refused and the
    // system's reason ("" after a success).
    const std::string& failedPath() const { return failedPath_; }
    int failureCode() const { return failureCode_; }
    // "<path>: <reason>", with where the earlier content is kept when it could not be put
    // back; "" after a success.
    std::string failureText() const;
    // The copy of the target's earlier content left behind by a failed write in place that
    // could not put it back; "" otherwise.
    const std::string& keptCopy() const { return keptCopy_; }

private:
    bool fail(const std::string& path, int code);
    bool commitInPlace(bool sync);
    // 1 when the target is open for a write in place, 0 when it is not the file looked at
    // (it is then replaced by a rename), -1 on failure (failureText telling why).
    int openInPlace(const PlatformNameInfo& name);

    FILE* file_ = nullptr;
    FILE* targetFile_ = nullptr;  // the target opened for writing in place
    FILE* freshCopy_ = nullptr;   // the private copy of a write in place, read back at commit
    std::string target_;          // the file the target path names, links followed
    std::string temporary_;
    bool inPlace_ = false;
    uint64_t temporaryDevice_ = 0, temporaryInode_ = 0;  // the temporary file made beside
    std::string failedPath_;
    std::string failureReason_;  // said in place of the system's text, when set
    int failureCode_ = 0;
    std::string keptCopy_;
};
