// Writing a file in place of another without ever leaving it half written.
//
// A ReplacingFile is a new temporary file in the target's own directory, created
// exclusively under a fresh name (never an existing file or link). The writer fills it,
// then commit flushes and closes it and renames it over the target in one step. When
// anything fails, or the writer gives up, the temporary file is removed and the target is
// left as it was.
#pragma once

#include <cstdio>
#include <string>

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Abandons an uncommitted file.
    ~ReplacingFile() { abandon(); }

    // Creates the temporary file beside target ("wb"). False, with errno telling why,
    // when it cannot be created.
    bool open(const std::string& target);
    // The open temporary file (null before open and after commit or abandon). A writer
    // that hands it on and has it closed elsewhere calls released() instead of commit's
    // own close.
    FILE* file() const { return file_; }
    // The file was closed by its user (after a successful close): commit only renames.
    void released() { file_ = nullptr; }
    // Flushes and closes the file (with sync, first puts its data on the disk), then
    // renames it over the target. False (temporary file removed, target untouched, errno
    // telling why) when any step fails.
    bool commit(bool sync = false);
    // Closes and removes the temporary file; nothing when there is none.
    void abandon();

    const std::string& temporaryPath() const { return temporary_; }

private:
    FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
};
