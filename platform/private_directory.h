// Folders of the program's own in a shared temporary directory.
//
// A private folder is made for the user alone (mkdtemp, then opened without following a
// link and confirmed through its descriptor to be the user's own directory) and worked in
// through that descriptor from its making to its removal: files are made, opened, renamed
// and removed with openat, renameat and unlinkat, helpers start with it as their working
// directory (platformStartProcessIn) and are given names inside it. Another user who may
// write the temporary directory can rename the folder away and put a link or a folder of
// his own at its name: nothing the program does in the folder follows the name, so nothing
// of anyone's outside it is written, read or deleted. Its removal is a walk that never
// follows a link, and the folder itself goes only while its name still is it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A folder held by its descriptor from the moment it is named: every later look, open, make,
// rename and removal in it goes through the descriptor (openat, renameat, unlinkat), never
// through its path again, so that a folder another user renames away is still the folder
// held, and nothing put at its name is reached.
class PlatformHeldFolder {
public:
    PlatformHeldFolder() = default;
    PlatformHeldFolder(const PlatformHeldFolder&) = delete;
    PlatformHeldFolder& operator=(const PlatformHeldFolder&) = delete;
    // Lets the descriptor go; the folder stays.
    virtual ~PlatformHeldFolder() { close(); }

    // Opens the folder a user named (links in the name followed, as the user gave it) and
    // holds it. False, with errno and failureText telling why, when there is none: ENOENT
    // ("does not exist"), ENOTDIR ("is not a directory") or what the system said.
    bool hold(const std::string& path);
    bool isOpen() const { return descriptor_ >= 0; }
    // The descriptor held on the folder (-1 when none).
    int descriptor() const { return descriptor_; }
    // The folder's name as named or made: for messages and the log only, never to reach it.
    const std::string& path() const { return path_; }
    // A name inside the folder as a path, for messages.
    std::string pathOf(const std::string& name) const { return path_ + "/" + name; }
    // A path that reaches the folder itself through the descriptor (the process's own
    // descriptor table), whatever is renamed over its name, for code that must be given a
    // path: "/proc/self/fd/N".
    std::string heldPath() const;
    // Whether the folder held has been removed (by anyone): nothing can be made in it.
    bool isRemoved() const;

    // Makes the new file name inside it exclusively, following no link, open for reading and
    // writing ("w+b") with the permission bits of mode less the file-creation mask. Null
    // with errno when it cannot be made (EEXIST when the name is taken).
    FILE* createFile(const std::string& name, int mode = 0600) const;
    // Opens name inside it for reading, without following a link and without waiting on a
    // pipe; kept only when it is a regular file (null, errno EINVAL, otherwise).
    FILE* openFile(const std::string& name) const;
    // Renames from onto to, both inside it.
    bool rename(const std::string& from, const std::string& to) const;
    // Removes name inside it: a file or a link as itself, a directory with everything in it
    // by a walk that never follows a link. True when it is gone (or was never there).
    bool remove(const std::string& name) const;
    // Lets the descriptor go without removing anything.
    void close();

    const std::string& failureText() const { return failure_; }

protected:
    int descriptor_ = -1;
    std::string path_;
    unsigned long long device_ = 0, inode_ = 0;
    std::string failure_;
};

class PlatformPrivateDirectory : public PlatformHeldFolder {
public:
    PlatformPrivateDirectory() = default;

    // Makes a new folder in base named prefix + six unique characters, for the user alone.
    // With marked, the program's mark is written inside it through its descriptor at once
    // (nobody else can write into it), so that a later run may know it for one of the
    // program's own when this run ends without removing it (platformRemoveStaleDirectories).
    // False, with errno and failureText telling why, when none can be made, the folder
    // opened is not the one made (a link, another user's directory) or the mark cannot be
    // written (the folder is then removed again).
    bool make(const std::string& base, const std::string& prefix, bool marked = false);
    // Makes the directory name inside it, for the user alone.
    bool makeDirectory(const std::string& name) const;
    // Removes everything in the folder (as remove does), then the folder as removeFolder
    // does. True when the folder is gone.
    bool removeAll();
    // Removes the folder itself when it is empty (but for its mark, which goes with it) and
    // its name still is it (a folder another user renamed away is left where he put it, and
    // whatever stands at its name is not touched), and lets the descriptor go. True when the
    // folder is gone.
    bool removeFolder();
};

// The name of the mark a marked private folder carries ("make" with marked): the folder's name
// as made, the host (gethostname) and the boot (the kernel's boot id) it was made on.
extern const char* const kPlatformFolderMark;

// Removes what a killed run left in base: folders named prefix + a process id + the prefix's
// last character ("-" or "_") + six characters whose run has ended on this host (made in an
// earlier boot of it, or in this boot by a process that is gone), and only those the
// program can prove it made: the user's own directory (no link) for the user alone, holding
// the mark the run wrote inside it when it made it, naming the folder by the name it stands
// at (a marked folder renamed into another's place is not taken). Inside, only the names the
// program writes there go: ownNames lists them, an entry ending in '*' standing for every
// name that begins with what comes before it; a regular file of the user's with one name is
// removed, never followed. An entry "folder/pattern" names a folder the program makes inside
// (the user's own, for the user alone, no link) and the names written in it: its files of
// those names go as above, and the folder with them when nothing else is left in it.
// The folder and its mark go when nothing else is left in it. Another user's folder, a link,
// a folder without the mark (a folder of the user's that another user renamed to such a
// name), a name of another form, the folder of a running process, a folder whose mark names
// another host (a machine that shares the folder: its process ids mean nothing here) and one
// whose mark names no host (made by an older run, which may have been on another machine)
// stay whole. The paths
// removed go to *removed, and each folder of the form left with why to *left (when given).
// Returns how many were removed.
int platformRemoveStaleDirectories(const std::string& base, const std::string& prefix,
                                   const std::vector<std::string>& ownNames,
                                   std::vector<std::string>* removed = nullptr,
                                   std::vector<std::string>* left = nullptr);

// Drops the entries of the process's own PATH that are not absolute (".", "bin", and an empty
// entry, which means the current directory), so that no library and no child started from now
// on runs a program from the start folder. Returns the entries dropped (an empty entry as "");
// PATH is left as it was when there are none. PATH never ends up empty (to execvp an empty
// PATH is the current directory): with no absolute entry left it becomes the system's default
// path (confstr's _CS_PATH), which goes to *systemPath (when given; "" otherwise).
std::vector<std::string> platformDropRelativePathEntries(std::string* systemPath = nullptr);
