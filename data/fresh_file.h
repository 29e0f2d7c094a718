// A file of the program's own made anew under a name, never written through what is there.
//
// Exchange, temporary and backup files live in folders that other users may write (a
// synchronisation folder, the start folder, the current folder). A FreshFile is created
// exclusively and following no link, beside the name it is to take ("<name>.tmp", or, when
// something else holds that name, "<name>.tmp" and six unique characters), and is written
// through the descriptor that created it. commit renames it onto the name: whatever held the
// name (a link, another user's file) is replaced, never written through; a name held by a
// directory makes the commit fail. A file given up is removed.
#pragma once

#include <cstdio>
#include <string>

class FreshFile {
public:
    FreshFile() = default;
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;
    ~FreshFile() { abandon(); }

    // Creates the temporary file beside target, with the permission bits of mode less the
    // file-creation mask. False with errno when no file can be made there.
    bool open(const std::string& target, int mode = 0600);
    // The open file to fill (null before open and after close).
    FILE* file() const { return file_; }
    // The temporary file's name ("" when none).
    const std::string& temporaryPath() const { return temporary_; }
    // Flushes and closes the file, leaving it under its temporary name. False with errno when
    // a write failed.
    bool close();
    // close, then renames the file onto the target. False with errno (and the temporary
    // removed) when either fails.
    bool commit();
    // Closes and removes the temporary file.
    void abandon();

private:
    FILE* file_ = nullptr;
    std::string temporary_, target_;
    bool failed_ = false;
};

// Writes text as a fresh file onto path (FreshFile, mode as there). 1 on success; 0 with
// errno when nothing could be written; -1 with errno when the file was written but could not
// be renamed onto path (it is then removed). *temporary, when given, receives the name the
// text was written under.
int writeFreshFile(const std::string& path, const std::string& text, int mode = 0600, std::string* temporary = nullptr);
