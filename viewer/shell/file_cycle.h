// The file cycle: the primary models the viewer was given, one entry each.
//
// The viewer shows one primary model at a time; the cycle lists them with their directory,
// their vue file and the secondary files that go with them, and the user steps through it
// with the file-cycling keys and the file menus. The list is built once at start-up from
// the command line (plain names, double-quoted groups of a primary model and its secondary
// files, vue files, .dlist list files, a .script file) and changed later by the file menus.
//
// One FileCycle object serves as the list holder, one as the end sentinel and one per
// primary model as entry, chained holder -> first -> ... -> last -> sentinel -> holder.
// The holder owns its entries and its sentinel.
#pragma once

#include <functional>
#include <string>
#include <vector>

class FileCycle {
public:
    // ---- construction ----------------------------------------------------------------------

    // An empty object whose links point to itself.
    FileCycle();
    // An entry for modelFile (a name without directory) in directory (the start directory
    // gCurrentDir when null or empty); full path, file type and primary type computed.
    FileCycle(const char* modelFile, const char* directory);
    // A holder also deletes its entries and its sentinel.
    virtual ~FileCycle();
    FileCycle(const FileCycle&) = delete;
    FileCycle& operator=(const FileCycle&) = delete;

    // ---- the entry -------------------------------------------------------------------------

    // Replaces what is given (null keeps the old value); a new model file recomputes the
    // types, either recomputes the full path.
    void setModelFile(const char* modelFile, const char* directory);
    // vuePath = directory + "/" + vueFile; nothing when either is missing.
    void setVueFile(const char* vueFile, const char* directory);
    // Copies of the names that neither name the entry's own model file nor repeat an
    // earlier name (compared as absolute paths). An empty result clears the list.
    void setSecondaryFiles(const std::vector<std::string>& names);

    const std::string& modelFile() const { return modelFile_; }
    const std::string& directory() const { return directory_; }
    const std::string& fullPath() const { return fullPath_; }
    const std::string& vuePath() const { return vuePath_; }
    // The model's own vue file: its name with the vue extension of its primary type, in its
    // directory; read when the model loads without a vue file of its own choosing.
    std::string ownVuePath() const;
    int fileType() const { return fileType_; }
    int primaryType() const { return primaryType_; }
    const std::vector<std::string>& secondaryFiles() const { return secondaryFiles_; }
    int secondaryCount() const { return static_cast<int>(secondaryFiles_.size()); }

    // ---- the list (called on the holder) -------------------------------------------------

    // Turns this object into an empty list holder with a new sentinel.
    void makeList();
    bool isHolder() const { return holder_ == this && end_ != this; }
    // Inserts entry before the sentinel; the list takes ownership.
    void append(FileCycle* entry);
    // Unlinks and deletes entry; false when it is not in this list.
    bool remove(FileCycle* entry);
    // The number of entries.
    int count() const;
    // The entry n steps after the first (0 is the first); null past the end or for n < 0.
    FileCycle* entryAt(int n) const;
    // The first entry whose directory and model file equal the given ones exactly (file
    // names are case-sensitive here); null when none or either is null.
    FileCycle* find(const char* modelFile, const char* directory) const;
    // The entry's position from 0; -1 when it is not in this list.
    int indexOf(const FileCycle* entry) const;
    // The entry after (before) entry, wrapping round; null for an empty list. A null entry
    // gives the first (last) entry.
    FileCycle* nextInCycle(const FileCycle* entry) const;
    FileCycle* previousInCycle(const FileCycle* entry) const;

    FileCycle* holder() const { return holder_; }

private:
    FileCycle* sentinel() const { return end_; }
    void recompute();

    std::string modelFile_;
    std::string directory_;
    std::string fullPath_;
    std::string vuePath_;
    int fileType_ = 0;
    int primaryType_ = 0;
    std::vector<std::string> secondaryFiles_;
    FileCycle* holder_;
    FileCycle* next_;
    FileCycle* end_;  // in the holder: the sentinel; elsewhere: the previous object
};

// The viewer's list (holder), the current entry (null before a model is chosen) and the
// script file named on the command line ("" for none).
extern FileCycle* gFileCycleList;
extern FileCycle* gFileCycle;
extern std::string gScriptName;

// Longest name in a quoted group and most names in one group.
constexpr size_t kMaxGroupNameLength = 1000;
constexpr size_t kMaxGroupNames = 1024;
// Longest word of a list file.
constexpr size_t kMaxListWordLength = 259;

// The names of one command-line argument: names are separated by blanks or tabs; a name
// that starts with a single quote runs to the next single quote (or the end of the text)
// and may hold blanks. Over-long names and names past the limit are refused with a
// message on standard error.
std::vector<std::string> splitQuotedGroup(const char* text);

// Builds gFileCycleList from the command line (missing primary models are left out); the
// first entry becomes current. An argument that names an existing file is that one file,
// blanks and all; any other is a group (splitQuotedGroup). scriptGiven is set when a .script file was named (its name is
// kept in gScriptName). Also rebuilds the -v option list. What was named but left out (a
// model or vue file that cannot be read, a list file that does not open, a vue file that
// follows no model of its kind, a name of no known kind, a -v text without a value or whose
// keyword the vue table does not hold) is said on standard error and kept for
// takeFileCycleNotices.
void buildFileCycle(int argc, char** argv, bool& scriptGiven);
// The notices of the last buildFileCycle, one message text each ('~' between lines), those
// of the list files (names left out, with the list file and the line of the first) after
// the others; taken once: the start-up shows them in the status box.
std::vector<std::string> takeFileCycleNotices();

// Appends the models named in a list file to gFileCycleList: blank-separated paths, "#"
// starts a comment to the end of the line. A relative path is taken from the current
// directory, else from the list file's directory. A name that cannot be read (or is too
// long) is left out, with the list file and line on standard error and in the log, and a
// notice for the message box kept for takeFileCycleNotices. Returns false when the file
// cannot be opened (a notice then says so).
bool readFileCycleList(const char* path);

// ---- directory chooser (data side) -----------------------------------------------------------

// Full paths of the subdirectories of the current directory, ".." included, sorted in
// byte order.
std::vector<std::string> listSubdirectories();

// One row of the directory pop-up: its label and the key it returns.
struct DirectoryRow {
    std::string label;
    int key;
};
constexpr int kDirectorySeparatorKey = -100;
constexpr int kDirectoryDoneKey = -101;
// The rows of the "Directories" pop-up: each name with keys 1..count, then "---" (-100)
// and "Done" (-101).
std::vector<DirectoryRow> buildDirectoryRows(const std::vector<std::string>& names);

// The chooser loop: lists and sorts the subdirectories, lets runPopup pick a row (it gets
// the rows and returns the chosen key), changes into a chosen directory (a failed change
// calls onFailure, e.g. a beep) and repeats until "Done". Returns the last directory
// changed into, "" for none.
std::string chooseDirectory(const std::function<int(const std::vector<DirectoryRow>&)>& runPopup,
                            const std::function<void()>& onFailure);
