// Writing a file in place of another without ever leaving it half written.
//
// A ReplacingFile is a new temporary file in the target's own directory, created
// exclusively under a fresh name (never an existing file or link). The writer fills it,
// then commit flushes and closes it, gives it the permission bits (and, where allowed, the
// owner and group) of the file it replaces and renames it over that file in one step. A
// target that is a symbolic link is written through: the file it names is replaced and the
// link stays a link. When anything fails, or the writer gives up, the temporary file is
// removed and the target is left as it was.
//
// Where the target's directory cannot take a new file but the target itself is writable,
// and always where the target has more than one name (hard links), so that every name
// keeps the new content, the writer fills a private copy in the temporary directory instead; commit keeps a copy of
// what the target holds, then writes the new content over it and cuts it to its new length.
// A write that fails part-way puts the kept content back, so that the target is again what
// it was; only when even that fails is the kept copy left where failureText says.
#pragma once

#include <cstdio>
#include <string>

// True when path itself (not followed when it is a symbolic link) is a regular file with
// more than one name (hard links): a file put in its place by a rename would leave its other
// names on the old content, so it is written in place instead.
bool isFileWithOtherNames(const std::string& path);

// The directory of the private copies of a write in place: the program's temporary
// directory once it names one, else the system's (TMPDIR, else /tmp).
void setReplacingFileScratchDirectory(const std::string& directory);

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Abandons an uncommitted file.
    ~ReplacingFile() { abandon(); }

    // Prepares the new content of target: a temporary file beside the file that target
    // names ("wb"), or, where that directory refuses a new file or the file has more than
    // one name, a private copy in the temporary directory after checking that target can be
    // written. False, with errno and
    // failureText telling why, when neither is possible.
    bool open(const std::string& target);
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

    FILE* file_ = nullptr;
    FILE* targetFile_ = nullptr;  // the target opened for writing in place
    FILE* freshCopy_ = nullptr;   // the private copy of a write in place, read back at commit
    std::string target_;          // the file the target path names, links followed
    std::string temporary_;
    bool inPlace_ = false;
    bool targetExisted_ = false;
    std::string failedPath_;
    int failureCode_ = 0;
    std::string keptCopy_;
};
