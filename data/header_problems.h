// What reading a loaded file's header left to say.
//
// A data object keeps the warning its header reader left (the "Header problem(s):" report,
// one problem a line, each ending "(file %s, line %d)") in its messages. Every loader of a
// file with a data object says them once, when it takes the file, through one hook that the
// program installs at start-up (the status box and standard error).
#pragma once

#include <string>

struct DataObject;

// Where the text of an object's messages is said.
using HeaderProblemsHook = void (*)(const std::string& text);
// Installed by the program at start-up; null leaves the problems unsaid.
void setHeaderProblemsHook(HeaderProblemsHook hook);
HeaderProblemsHook headerProblemsHook();
// Says what reading the object's header left (its messages) through the hook. Nothing for a
// null object or one whose header read cleanly.
void sayHeaderProblems(const DataObject* object);
// The warning a grid file's reader left in the last-error store when the file was written by a
// newer version of the suite ("Grid file `%s' was written by a future version of sv."): the
// grid still loads, and its loader says the text once it has taken the grid. "" when no such
// warning stands.
std::string gridFileWarning();
// Says a loaded file's warning through the same hook; nothing for "".
void sayLoadedFileWarning(const std::string& text);
