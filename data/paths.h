// Path names of the suite's files: their kinds by extension, their base names and
// directories, and their modification times.
//
// Paths are joined with '/'. Names that come from files may use either separator, so the
// name-splitting routines accept '\\' as well. Path identity is the file system's: two paths
// are the same file when they reach the same device and inode (isSamePath). No routine
// here ends the program or leaves the current directory changed.
#pragma once

#include <ctime>
#include <string>

// ---- names and kinds ---------------------------------------------------------------------------

// 1 when path ends with pattern less its leading '*' (case-insensitive), else 0.
// hasExtension("*.dat", "A.DAT") is 1.
int hasExtension(const char* pattern, const char* path);
// The file a save prompt's answer names: the answer as typed when it already ends with the
// extension (case-insensitive, as file types are told) after at least one character, else the
// answer with the extension appended. "view 5.vue" and "view 5" both give "view 5.vue".
std::string withExtension(const std::string& typed, const std::string& extension);
// The file-type code of the path by its extension, tested in the viewer's order (so
// ".enc.faces" is 35, not 38); 0 when none matches or the path is null.
int getFileType(const char* path);
// The primary-model type of a path: 0 for null, 1 (2D grid), 6 (3D grid), 38 (faces, also
// encrypted faces), else 25 (scattered data).
int getPrimaryType(const char* path);
// The vue extension of a primary type: ".2gvue" (1), ".3gvue" (6), ".dvue" (25), else ".vue".
const char* getVueExtension(int primaryType);
// The part after the last '/', else after the last '\\', else the path itself (a pointer into
// path; "" for null).
const char* getBaseName(const char* path);
std::string getBaseName(const std::string& path);

// ---- directories ---------------------------------------------------------------------------

// The current directory ("" when it cannot be read).
std::string getCurrentDirectory();
// The absolute, physical form of directory taken relative to base (the current directory when
// base is null or empty); "" when it is not a directory that exists.
std::string getAbsoluteDirectory(const char* base, const char* directory);
// The absolute directory of the path's directory part; the current directory when the path
// has none. A directory part that does not exist, or is no directory, is never swapped for
// another: it is made absolute lexically (and outputFolderRefusal says why no file can be
// made there).
std::string getDirectoryPart(const char* path);
// The one rule of every writer for the folder of an output name: "" when a file may be made
// there; else why not, as the status box says it, the folder named as given (the path's
// directory part, the current directory for a bare name):
//   Error: Directory~"<folder>"~does not exist.
//   Error: "<folder>"~is not a directory.
// and, with withWrite, when nothing stands at the name yet and the user may not make a file
// in the folder,
//   Error: Directory~"<folder>"~does not have write~permission.
std::string outputFolderRefusal(const std::string& path, bool withWrite = false);
// A refusal text (such as outputFolderRefusal's) as one line, as a writer's failure gives it
// after the name: without "Error: ", its line breaks '~' as blanks, without the final '.'.
std::string refusalAsReason(const std::string& text);
// The reason in a failure that names the file before it ("...<path>: <reason>", as the one
// writer's failureText gives it): what follows the last "<path>: "; the text itself when it
// does not name path so.
std::string reasonAfterName(const std::string& text, const std::string& path);
// The absolute directory of directory, a '/' (not doubled) and the base name of name. A
// directory that does not exist is made absolute lexically.
std::string joinPath(const char* directory, const char* name);
// 1 when the absolute forms of the two directories are equal, else 0.
int isSameDirectory(const char* a, const char* b);
// The program's one test of "the same file". 1 when both paths name one file: when both
// exist, the same device and inode (so a symbolic link, a hard link or a path through a
// linked directory is the file it reaches); when neither exists, the same base name (letter
// case counts) in the same directory, known by its identity, a dangling symbolic link taken
// for the place it points to (where a write through it lands). 0 when only one of them
// exists, or either is null or empty.
int isSamePath(const char* a, const char* b);

// The name of a file as a message shows it, so that the user can tell it from a namesake:
// the base name, unless that name read in the current directory reaches another file that
// exists; then the path below the current directory for a file beneath it, else the
// absolute path. "" for null or empty.
std::string nameToShow(const char* path);

// ---- files ----------------------------------------------------------------------------------

// 1 and the modification time in seconds when the file exists, else 0.
int getFileTime(const char* path, std::time_t* time);
