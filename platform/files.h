// File-system services of the platform layer that the standard library does not give.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The absolute path of the running executable, or "" when it cannot be had.
std::string platformExecutablePath();

// What identifies an open file and its state: the device and inode it lives on, its size
// and its last modification time. Two stamps differ when the file was replaced or written.
struct PlatformFileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const PlatformFileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const PlatformFileStamp& other) const { return !(*this == other); }
};
// The stamp of an open file; false (stamp untouched) when the system cannot give it.
bool platformFileStamp(FILE* file, PlatformFileStamp* stamp);
// The stamp of the file a path names (links followed), without opening it; false (stamp
// untouched) when there is no such file or the system cannot give it.
bool platformPathStamp(const std::string& path, PlatformFileStamp* stamp);
// A second handle (mode as for fopen) on the file an open file handle has open, through a
// duplicate of its descriptor: the file is reached again without opening its name. Null
// with errno when it cannot be had. The two share their position; use platformReadAt and
// platformWriteAt, or rewind, when both are used.
FILE* platformDuplicateFile(FILE* file, const char* mode);
// Flushes an open file's buffer and asks the system to put its data on the disk; false
// when either fails.
bool platformSyncFile(FILE* file);
// Reads bytes at offset of an open file without moving the stream's position or touching
// its buffer, so that several threads may read parts of one file at once. True when every
// byte was read; false on an error or when the file ends first.
bool platformReadAt(FILE* file, uint64_t offset, void* buffer, size_t bytes);

// Opens path for reading once, without following a symbolic link and without waiting on a
// pipe or device, and keeps it open only when the opened file itself is a regular file
// owned by the user who runs the program with one name (a hard link made by another user
// to a file of the user's is not the user's doing): what was checked is what is read,
// whatever is renamed over the path meanwhile. Returns the open file (the caller closes
// it), or null with *refused telling why: false when there is no such file (or it cannot be
// opened), true when the path is a link, not a regular file, another user's file or a file
// with more than one link (then *linked, when given, is true).
FILE* platformOpenOwnRegularFile(const std::string& path, bool* refused, bool* linked = nullptr);
// What platformOpenRegularFileForReading found at a path that is not a regular file.
enum class PlatformFileKind { Regular, Directory, Pipe, CharacterDevice, BlockDevice, Socket, Other };
// Opens path (links followed, as any name the user gives) for reading, as fopen with mode
// would ("r" or "rb"), but keeps it open only when the opened file itself is a regular file:
// the open never waits on a pipe without a writer or on a device, and never takes a
// terminal. Returns the open file (the caller closes it). Null when it cannot be opened,
// *kind then Regular and errno telling why; null with *kind telling what it is (errno EISDIR
// for a directory, EINVAL for the others) when it is no regular file.
FILE* platformOpenRegularFileForReading(const std::string& path, const char* mode, PlatformFileKind* kind);
// True when path names a directory (not a symbolic link) owned by the user who runs the
// program.
bool platformIsOwnDirectory(const std::string& path);
// Opens path for writing from its start, made when missing, as fopen's "w" does, but follows
// a symbolic link only where the link is the user's own (owned by the user who runs the
// program, or by the system's administrator): a link another user planted in a folder both
// may write never decides what is written. Null with errno when it cannot be opened;
// *foreignLink (when given) is then true when another user's link was refused.
FILE* platformOpenForWritingOwnLinks(const std::string& path, bool* foreignLink);
// Removes every entry of the directory at path that is not a directory, following no link:
// the directory itself is opened without following one (a link there is refused), and a
// link inside it is removed as a link, its target untouched. -1 (errno) when the directory
// cannot be opened; otherwise the number of entries that could not be removed, each named
// with its reason in *failures (when given); subdirectories count among them.
int platformRemoveDirectoryFiles(const std::string& path, std::vector<std::string>* failures);

// Gives the file at path the mode a file created there by an ordinary write would take
// (read and write for everyone, less the process's file-creation mask): for a result first
// written into a private temporary file and then moved into place. False when the mode
// cannot be set.
bool platformGiveCreatedFileMode(const std::string& path);

// ---- replacing a file's content --------------------------------------------------------------

// Gives the file at path the permission bits (read, write and execute of owner, group and
// others) of the file at model and, where the system allows it, its owner and group. True
// when the permission bits were set; an owner or group that cannot be given is left as it is.
bool platformCopyFileAccess(const std::string& model, const std::string& path);
// Gives the open file "to" the permission bits of the open file "from", through their
// descriptors. False when the system refuses.
bool platformCopyOpenFileMode(FILE* from, FILE* to);
// Writes bytes at offset of an open file without moving the stream's position or using its
// buffer. True when every byte was written; false (errno telling why) when the system
// refused some of them, such as on a full disk.
bool platformWriteAt(FILE* file, uint64_t offset, const void* buffer, size_t bytes);
// Cuts (or extends) an open file to size bytes, after flushing the stream's buffer. False,
// with errno telling why, when the system refuses.
bool platformTruncateFile(FILE* file, uint64_t size);
// Gives an open file the modification time of a stamp (platformFileStamp), as when a file
// put back as it was must look unchanged. False with errno when the system refuses.
bool platformSetModifiedTime(FILE* file, const PlatformFileStamp& stamp);
