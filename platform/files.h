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
// Opens path as a log: written from its start, made when missing, but only where nobody but
// the user (and the administrator) decides what the path reaches. The path is walked a
// name at a time without following a link; a link is followed only when it is the user's
// (or the administrator's) in a folder no one else may change, and every folder on the way
// is the user's or the administrator's, not open to others' writes unless sticky with the
// entry the user's. What it reaches must be a new file, a regular file of the user's with
// one name that is empty or begins with logStart (then emptied), or a character device (a
// terminal, /dev/null); the process's own descriptors (/dev/stderr) are taken as they are.
// Never waits on a pipe. Null with errno and *refusal (when given) saying why in a few words
// ("is another user's link", "is a pipe", "is not a log of this program", "cannot be
// written: REASON").
FILE* platformOpenLogForWriting(const std::string& path, const std::string& logStart, std::string* refusal);
// Removes every entry of the directory at path that is not a directory, following no link:
// the directory itself is opened without following one (a link there is refused), and a
// link inside it is removed as a link, its target untouched. -1 (errno) when the directory
// cannot be opened; otherwise the number of entries that could not be removed, each named
// with its reason in *failures (when given); subdirectories count among them.
int platformRemoveDirectoryFiles(const std::string& path, std::vector<std::string>* failures);

// ---- deciding where a write goes ------------------------------------------------------------

// What a name is, looked at without following a link (lstat): whether it exists, its kind,
// owner, link count and identity. The user is the one who runs the program.
struct PlatformNameInfo {
    bool exists = false;
    bool link = false;        // a symbolic link
    bool regular = false;     // a regular file
    bool directory = false;
    bool ownedByUser = false;
    bool ownedBySystem = false;  // by the system's administrator
    uint64_t links = 0;          // its number of names
    uint64_t device = 0, inode = 0;
    unsigned mode = 0;  // permission bits
    unsigned owner = 0, group = 0;
};
// Fills *info from path itself (a link is not followed). False when there is no such name (or
// it cannot be looked at); *info then says it does not exist.
bool platformNameInfo(const std::string& path, PlatformNameInfo* info);
// True when path names another user's entry in a sticky directory (such as /tmp), which only
// its owner may replace: the one writer leaves it alone even where the system would let the
// administrator or the folder's owner replace it.
bool platformIsOthersEntryInStickyDirectory(const std::string& path);
// True when path names, without following a link, the very file the open file is.
bool platformNameIsOpenFile(const std::string& path, FILE* file);
// Gives the open file the permission bits of model and, where the system allows it, its
// owner and group, through its descriptor. True when the permission bits were set.
bool platformGiveOpenFileAccess(FILE* file, const PlatformNameInfo& model);
// Gives the open file back the set-user-ID, set-group-ID and sticky bits of wanted (mode &
// 07000) that a write took away, with its permission bits as they stand, where the system
// lets the user. "" when every one of them stands afterwards; else what does not ("its
// set-user-ID bit, its set-group-ID bit").
std::string platformKeepSpecialBits(FILE* file, unsigned wanted);
// Fills *info from an open file itself (fstat): what the descriptor has open, never a link.
// False when the system cannot say.
bool platformOpenFileInfo(FILE* file, PlatformNameInfo* info);
// Opens path as a write may find it: without following a link, without creating it and
// without waiting on a pipe or device; for reading and writing where the user may write it,
// else for reading alone (*writable then false). Kept open only when, through its
// descriptor, it is a regular file and the very one checked (the same device and inode).
// Null with errno when it cannot be opened (EACCES when the user may neither write nor read
// it), ESTALE when the name now leads to another file, ELOOP when it is a link now.
FILE* platformOpenTargetFile(const std::string& path, const PlatformNameInfo& checked, bool* writable);
// True when no one but the user and the system's administrator may add, remove or rename
// entries of the directory: it is theirs, and neither its group nor others may write it (an
// access list's entries for other users and groups show in the group's bits).
bool platformOnlyUserChangesDirectory(const std::string& directory);
// True when someone other than the user and the system's administrator may rename or remove
// the user's entries of the directory, and so move one of the user's links onto a name in it:
// it is another user's (its owner may always), or its group or others may write it and it is
// not sticky (a group project folder, 2775). False for a folder only the user changes and
// for a sticky one of the user's or the administrator's (such as /tmp).
bool platformOthersMayMoveUserEntries(const std::string& directory);
// Renames from onto to only while nothing stands at to (the system refuses at once, EEXIST,
// when something does). Where the file system cannot refuse so (EINVAL), it renames as
// rename does. False with errno otherwise.
bool platformRenameOntoNoName(const std::string& from, const std::string& to);
// Gives the new file to the access of the file that from has open, through both descriptors: its
// owner and group where the system allows it, then its extended attributes (while the new file is
// still the user's to write), then its permission bits with its access list, then the set-user-ID,
// set-group-ID and sticky bits the user may give (set-user-ID on a file of the same owner, set-
// group-ID in the same group). Never wider than from: when the group cannot be given, the group's
// rights are taken away (and no access list is copied). True when all of it was kept; otherwise
// *lost (when given) says what was not ("its group", "its access list", "its extended attributes",
// "its set-group-ID bit", ...).
bool platformCopyOpenFileAccess(FILE* from, FILE* to, std::string* lost);

// ---- replacing a file's content --------------------------------------------------------------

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
