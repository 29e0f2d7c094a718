// File routines of the viewer: user paths with variables, writable directories, moves,
// removals, existence and replacing writes. The path names themselves (kinds, base names, directories, identity,
// modification times) are the data library's (data/paths.h), included here for the
// viewer's callers. Routines that report by result never end the program and never leave
// the current directory changed.
#pragma once

#include <cstdio>

#include <cstdint>
#include <ctime>
#include <string>

#include "data/paths.h"

// ---- user paths -----------------------------------------------------------------------------

// A path typed by the user or named in a script with each $NAME replaced by the variable's
// value. True with *expanded; false with *message saying which variable is not set (or that
// the result is too long).
bool expandUserPath(const char* path, std::string* expanded, std::string* message);

// ---- files ----------------------------------------------------------------------------------

// 1 when a file can be created in directory and removed again, else 0.
int isWritableDirectory(const char* directory);
// Moves the finished file from (the program's own regular file) onto to, through the one
// writer of data/replacing_file.h, which decides by what the write would change for those
// who share to: a new file beside to, renamed onto it, or to itself written in place (its old
// content kept and put back when the write fails part-way). A to that is a symbolic link is
// itself replaced by the file. A replaced file's access goes to the new one, else it gets the
// mode a new file gets; what the writer says of the write (writeNotice) is said. from is
// removed once the new content stands. 1 on success, 0 on failure (the last error then holds
// the reason, such as another user's file in a sticky folder; from and to are left as they
// were).
int moveFileReplacing(const char* from, const char* to);
// The same from a finished file the caller has open for reading (named name in messages),
// such as one made in the program's private folder and reached through it: its content is
// put in place of to by the one writer as above. The source is closed here; removing it is
// the caller's. 1 on success, 0 on failure (the last error then holds the reason).
int copyOpenFileReplacing(FILE* source, const char* name, const char* to);
// Deletes every file of directory; subdirectories are left. No link is followed: a
// directory name that is a link is refused, a link inside is removed as a link. 1 on
// success, 0 when the directory does not exist (or is a link) or an entry could not be
// removed (each one is logged).
int removeDirFiles(const char* directory);
// removeDirFiles, then removes the directory itself (never a link's target). 1 on success.
int removeDir(const char* directory);
// 1 when path names an existing file or directory.
int pathExists(const char* path);
// 1 when path names a regular file that can be opened for reading.
int isReadableFile(const char* path);
// Writes text to path through the one writer (data/replacing_file.h), keeping what the
// replaced file was and writing through the user's own symbolic link; what the writer says of
// the write (writeNotice) is said. 1 on success; 0 with path untouched and the last error set.
int writeFileReplacing(const char* path, const std::string& text);
// The file and the reason of the last write that writeFileReplacing or copyOpenFileReplacing
// could not make ("<path>: <reason>", as ReplacingFile::failureText says it); "" before any.
const std::string& lastWriteFailure();
// What the user is told when that write was refused for what stands at the name (a pipe, a
// device, a folder, a loop of links), as every writer says it (unwritableNameText,
// data/replacing_file.h); "" when it was not.
const std::string& lastWriteRefusal();
// Says a write that failed where the user looks besides the status box: on standard error as
// "quarry: " and the text (its line breaks '~' as blanks), and in the log.
void sayWriteFailure(const std::string& text);
// Says what the one writer tells of a write that went through (ReplacingFile::notice), such
// as a file's other names keeping the old content: on standard error and in the log. Nothing
// for "".
void writeNotice(const std::string& notice);
