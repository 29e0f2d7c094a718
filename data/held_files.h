// The files the program holds: the capture file and the log, which it writes into as it
// goes, and every file it has read and still holds what it read from (models of every
// kind, data sets, overlays, colour files, images, the symbol file, the running script);
// the vue files read are held for the rest of the run.
//
// Such a file is known by what it is (its device and inode), not by its name, so that no
// writer takes it by any spelling of its name: a link, a hard link, a linked directory,
// another directory's way to it, a name with an image file's extension. Each holder (a data
// set, a model, an overlay...) holds the files it read until it lets them go; a file is let
// go when nothing holds it any more. A holder may be the file's own writer (a data set saved
// back into its file, a view written over a view file): then it alone may still write it.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class HeldFile { Capture, Log, DataSet, Read };

// How a holder holds a file it read: as its own writer, which may save what it read back
// into it (nobody else may write it meanwhile), or only as a reader (nobody may write it).
enum class Holding { Writes, Reads };

// Remembers stream, opened on path, as the held file of that kind: the capture file or the
// log (replacing an earlier one; a null stream forgets it), or a file read (DataSet for a
// data set's file, Read for any other), held for the rest of the run and written by nobody.
// A stream that cannot tell what it is open on is known by path.
void holdFile(HeldFile kind, std::FILE* stream, const std::string& path);
// Holds the file path reaches (links followed) as read by holder: kind DataSet or Read.
// holder keeps it held until releaseHeldFileOwner(holder); with holding Writes the holder
// may still write it. A null holder holds it for the rest of the run, written by nobody.
// Nothing when path reaches no file.
void holdReadFile(const std::string& path, HeldFile kind = HeldFile::Read, const void* holder = nullptr,
                  Holding holding = Holding::Writes);
// The same for the file an open stream reads.
void holdReadStream(std::FILE* stream, const std::string& path, HeldFile kind = HeldFile::Read,
                    const void* holder = nullptr, Holding holding = Holding::Writes);
// holder leaves the file path reaches for another (a data set saved under a new name): the
// file is let go when nothing else holds it.
void forgetHeldFile(const std::string& path, const void* holder);
// holder lets go of every file it holds (what it read was dropped or replaced): each is let
// go when nothing else holds it.
void releaseHeldFileOwner(const void* holder);
// Forgets the held file of that kind (the capture file or the log).
void releaseHeldFile(HeldFile kind);

// The file a name reaches, taken before a save that may put a new file in its place.
struct HeldFileMark {
    bool found = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;
};
HeldFileMark markHeldFile(const std::string& path);
// After a save through path: the file now there is held by whatever held the file marked
// before it (a file replaced by a new one renamed over it stays held, as its own writer's).
// When the file marked still stands where it was read (path was a link put in place of a
// link, or another way to it), it stays held and the new file is nobody's.
void followSavedFile(const HeldFileMark& before, const std::string& path);

// 1 and the kind when path reaches a held file that some holder other than owner and
// alsoOwner (when not null) holds, or that they hold only as readers (a path that does not
// exist never does; a dangling link is judged by where it points, which then does not exist
// either), else 0.
int findHeldFile(const char* path, HeldFile* kind = nullptr, const void* owner = nullptr,
                 const void* alsoOwner = nullptr);
// The one check of every writer, before anything is written or asked: the refusal of path
// as the target of a write (or a load that writes) when it reaches a held file that neither
// owner nor alsoOwner may write:
// "Error: "NAME" is~the open capture file:~choose another name.",
// "Error: "NAME" is~the log file:~choose another name.",
// "Error: "NAME" is~loaded as a data set:~choose another name." or
// "Error: "NAME" is~a loaded file:~choose another name.", NAME as messages show it, followed
// by "~(FILE)" when it reaches another file (reachedFileName); "" when path reaches none.
std::string heldFileRefusal(const char* path, const void* owner = nullptr, const void* alsoOwner = nullptr);
// The name of path in a refusal: "NAME" in quotes, as messages show it, then "~(FILE)" when
// it reaches another file (reachedFileName). With asRead, the name by which the holder read
// the file that path reaches: that name is the file's, and nothing is added when path is it.
std::string refusedFileName(const char* path, const std::string& asRead = std::string());
// The refusal of path as a file to load (heldFileRefusal's text) when it reaches the capture
// file or the log, which the program writes into as it goes; "" otherwise: a file read
// before may be read again.
std::string openHeldFileRefusal(const char* path);
// The full path of the file path reaches when it is another file than path's own name
// would lead to lexically (a symbolic link, or a name in a linked directory), or another
// name of a file with more than one (a hard link): the name it was read by when the program
// read it, else another name beside it; "" when path names the file itself (its one name, or
// the name it was read by), or reaches none.
std::string reachedFileName(const std::string& path);
