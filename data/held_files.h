// The files the program holds: the capture file and the log, which it writes into as it
// goes, and every file it has read in this run (models of every kind, data sets, overlays,
// colour files, images, scripts, vue files).
//
// Such a file is known by what it is (its device and inode), not by its name, so that no
// writer takes it by any spelling of its name: a link, a hard link, a linked directory,
// another directory's way to it, a name with an image file's extension. A file read is held
// for the rest of the run, whatever became of what was read from it. Main thread only.
#pragma once

#include <cstdio>
#include <string>

enum class HeldFile { Capture, Log, DataSet, Read };

// Remembers stream, opened on path, as the held file of that kind: the capture file or the
// log (replacing an earlier one; a null stream forgets it), or a file read (DataSet for a
// data set's file, Read for any other), held from now on. A stream that cannot tell what it
// is open on is known by path.
void holdFile(HeldFile kind, std::FILE* stream, const std::string& path);
// Holds the file path reaches (links followed) as read in this run: kind DataSet or Read.
// With an owner, that owner (a data set, a colour table kind) may still write the file: a
// save of what it read back into its own file. Nothing when path reaches no file.
void holdReadFile(const std::string& path, HeldFile kind = HeldFile::Read, const void* owner = nullptr);
// The same for the file an open stream reads.
void holdReadStream(std::FILE* stream, const std::string& path, HeldFile kind = HeldFile::Read,
                    const void* owner = nullptr);
// Owner leaves the file path reaches for another (a data set saved under a new name): the
// file is forgotten when owner alone held it.
void forgetHeldFile(const std::string& path, const void* owner);
// Owner gives up every file it owns: they stay held, written by nobody.
void releaseHeldFileOwner(const void* owner);
// Forgets the held file of that kind (the capture file or the log).
void releaseHeldFile(HeldFile kind);
// 1 and the kind when path reaches a held file that neither owner nor alsoOwner (when not
// null) may write (a path that does not exist never does; a dangling link is judged by
// where it points, which then does not exist either), else 0.
int findHeldFile(const char* path, HeldFile* kind = nullptr, const void* owner = nullptr,
                 const void* alsoOwner = nullptr);
// The one check of every writer, before anything is written or asked: the refusal of path
// as the target of a write (or a load that writes) when it reaches a held file that neither
// owner nor alsoOwner may write:
// "Error: "NAME" is~the open capture file:~choose another name.",
// "Error: "NAME" is~the log file:~choose another name.",
// "Error: "NAME" is~loaded as a data set:~choose another name." or
// "Error: "NAME" is~a loaded file:~choose another name.", NAME as messages show it; ""
// when path reaches none.
std::string heldFileRefusal(const char* path, const void* owner = nullptr, const void* alsoOwner = nullptr);
// The refusal of path as a file to load (heldFileRefusal's text) when it reaches the capture
// file or the log, which the program writes into as it goes; "" otherwise: a file read
// before may be read again.
std::string openHeldFileRefusal(const char* path);
// The full path of the file path reaches when it is another file than path's own name
// would lead to lexically (a symbolic link, or a name in a linked directory), or another
// name of a file with more than one (a hard link); "" when path names the file itself and
// it has one name, or reaches none.
std::string reachedFileName(const std::string& path);
