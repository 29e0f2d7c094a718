#include "viewer/shell/file_cycle.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/input_file.h"
#include "data/held_files.h"
#include "platform/program_lines.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/state/vue_keywords.h"

namespace fs = std::filesystem;

FileCycle* gFileCycleList = nullptr;
FileCycle* gFileCycle = nullptr;
std::string gScriptName;

// ---- construction ------------------------------------------------------------------------------

FileCycle::FileCycle() : holder_(this), next_(this), end_(this) {}

FileCycle::FileCycle(const char* modelFile, const char* directory) : FileCycle() {
    if (modelFile == nullptr) return;
    modelFile_ = modelFile;
    directory_ = (directory != nullptr && directory[0] != '\0') ? directory : gCurrentDir;
    recompute();
}

FileCycle::~FileCycle() {
    if (!isHolder()) return;
    FileCycle* sentinelObject = sentinel();
    FileCycle* entry = next_;
    while (entry != sentinelObject && entry != this) {
        FileCycle* following = entry->next_;
        entry->holder_ = entry->next_ = entry->end_ = entry;
        delete entry;
        entry = following;
    }
    sentinelObject->holder_ = sentinelObject->next_ = sentinelObject->end_ = sentinelObject;
    delete sentinelObject;
}

void FileCycle::recompute() {
    fileType_ = getFileType(modelFile_.c_str());
    primaryType_ = getPrimaryType(modelFile_.c_str());
    fullPath_ = joinPath(directory_.c_str(), modelFile_.c_str());
}

// ---- the entry ----------------------------------------------------------------------------------

void FileCycle::setModelFile(const char* modelFile, const char* directory) {
    if (modelFile == nullptr && directory == nullptr) return;
    if (modelFile != nullptr) modelFile_ = modelFile;
    if (directory != nullptr) directory_ = directory;
    recompute();
}

void FileCycle::setVueFile(const char* vueFile, const char* directory) {
    if (vueFile == nullptr || directory == nullptr || vueFile[0] == '\0' || directory[0] == '\0') return;
    vuePath_ = directory;
    if (vuePath_.back() != '/') vuePath_ += '/';
    vuePath_ += vueFile;
}

std::string FileCycle::ownVuePath() const {
    if (modelFile_.empty()) return std::string();
    std::string name = modelFile_;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
    name += getVueExtension(primaryType_);
    return joinPath(directory_.c_str(), name.c_str());
}

void FileCycle::setSecondaryFiles(const std::vector<std::string>& names) {
    secondaryFiles_.clear();
    std::vector<std::string> seen;
    for (const std::string& name : names) {
        std::string absolute = joinPath(getDirectoryPart(name.c_str()).c_str(), getBaseName(name.c_str()));
        if (!fullPath_.empty() && isSamePath(absolute.c_str(), fullPath_.c_str())) continue;
        // One file named twice is loaded once. Names that reach no file a reader takes (two
        // links to one device) are each said, so neither is passed over for the other.
        const bool readable = isReadableFile(absolute.c_str()) != 0;
        bool repeated = false;
        for (const std::string& earlier : seen) {
            if (absolute == earlier || (readable && isSamePath(absolute.c_str(), earlier.c_str()))) {
                repeated = true;
                break;
            }
        }
        if (repeated) continue;
        seen.push_back(absolute);
        secondaryFiles_.push_back(name);
    }
}

// ---- the list -----------------------------------------------------------------------------------

void FileCycle::makeList() {
    if (isHolder()) return;
    FileCycle* sentinelObject = new FileCycle();
    sentinelObject->holder_ = this;
    sentinelObject->next_ = this;
    sentinelObject->end_ = this;  // previous of the sentinel: the holder while empty
    holder_ = this;
    next_ = sentinelObject;
    end_ = sentinelObject;
}

void FileCycle::append(FileCycle* entry) {
    if (entry == nullptr || !isHolder()) return;
    FileCycle* sentinelObject = sentinel();
    FileCycle* last = sentinelObject->end_;
    entry->holder_ = this;
    entry->end_ = last;
    entry->next_ = sentinelObject;
    if (last == this) {
        next_ = entry;
    } else {
        last->next_ = entry;
    }
    sentinelObject->end_ = entry;
}

bool FileCycle::remove(FileCycle* entry) {
    if (entry == nullptr || indexOf(entry) < 0) return false;
    FileCycle* previous = entry->end_;
    FileCycle* following = entry->next_;
    if (previous == this) {
        next_ = following;
    } else {
        previous->next_ = following;
    }
    following->end_ = previous;
    entry->holder_ = entry->next_ = entry->end_ = entry;
    delete entry;
    return true;
}

int FileCycle::count() const {
    if (!isHolder()) return 0;
    int n = 0;
    for (const FileCycle* entry = next_; entry != sentinel(); entry = entry->next_) ++n;
    return n;
}

FileCycle* FileCycle::entryAt(int n) const {
    if (!isHolder() || n < 0) return nullptr;
    for (FileCycle* entry = next_; entry != sentinel(); entry = entry->next_) {
        if (n-- == 0) return entry;
    }
    return nullptr;
}

FileCycle* FileCycle::find(const char* modelFile, const char* directory) const {
    if (!isHolder() || modelFile == nullptr || directory == nullptr) return nullptr;
    for (FileCycle* entry = next_; entry != sentinel(); entry = entry->next_) {
        if (entry->modelFile_ == modelFile && entry->directory_ == directory) return entry;
    }
    return nullptr;
}

int FileCycle::indexOf(const FileCycle* entry) const {
    if (!isHolder() || entry == nullptr) return -1;
    int n = 0;
    for (const FileCycle* current = next_; current != sentinel(); current = current->next_, ++n) {
        if (current == entry) return n;
    }
    return -1;
}

FileCycle* FileCycle::nextInCycle(const FileCycle* entry) const {
    if (!isHolder() || next_ == sentinel()) return nullptr;
    if (entry == nullptr || indexOf(entry) < 0) return next_;
    FileCycle* following = entry->next_;
    return following == sentinel() ? next_ : following;
}

FileCycle* FileCycle::previousInCycle(const FileCycle* entry) const {
    if (!isHolder() || next_ == sentinel()) return nullptr;
    FileCycle* last = sentinel()->end_;
    if (entry == nullptr || indexOf(entry) < 0) return last;
    FileCycle* previous = entry->end_;
    return previous == this ? last : previous;
}

// ---- command line -------------------------------------------------------------------------------

std::vector<std::string> splitQuotedGroup(const char* text) {
    std::vector<std::string> names;
    if (text == nullptr) return names;
    const char* p = text;
    bool limitReported = false;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        std::string name;
        if (*p == '\'') {
            // A quoted name may hold blanks; without its closing quote it runs to the end.
            ++p;
            while (*p != '\0' && *p != '\'') name += *p++;
            if (*p == '\'') ++p;
        } else {
            while (*p != '\0' && *p != ' ' && *p != '\t') name += *p++;
        }
        if (name.empty()) continue;
        if (name.size() > kMaxGroupNameLength) {
            platformWriteProgramLinef("file name longer than %zu characters ignored: %.60s...",
                                      kMaxGroupNameLength, name.c_str());
            continue;
        }
        if (names.size() >= kMaxGroupNames) {
            if (!limitReported) {
                platformWriteProgramLinef("more than %zu files in one group; the rest are ignored",
                                          kMaxGroupNames);
                limitReported = true;
            }
            continue;
        }
        names.push_back(name);
    }
    return names;
}

namespace {

// Options whose value is not a file name. Their values are passed over, so that a value
// such as "-vo view.vue" or "-n a.faces" never joins the cycle.
bool takesNonFileValue(const char* argument) {
    static const char* const kOptions[] = {"-dir", "-directory", "-display", "-d",   "-n",
                                           "-ss",  "-si",        "-so",      "-tmpdir", "-vo"};
    for (const char* option : kOptions) {
        if (std::strcmp(argument, option) == 0) return true;
    }
    return false;
}

bool isPrimaryModelType(int type) {
    return type == 1 || type == 6 || type == 25 || type == 35 || type == 38 || type == 69 || type == 71;
}

// The vue-file type that belongs to a primary type.
int vueTypeForPrimary(int primaryType) {
    switch (primaryType) {
        case 1: return 3;
        case 6: return 8;
        case 25: return 32;
        case 38: return 106;
        default: return -1;
    }
}

FileCycle* appendModel(const std::string& path) {
    FileCycle* entry = new FileCycle(getBaseName(path.c_str()), getDirectoryPart(path.c_str()).c_str());
    gFileCycleList->append(entry);
    return entry;
}

FileCycle* gLastCreatedEntry = nullptr;

}  // namespace

namespace {

// What the command line named but the start leaves out, for the status box.
std::vector<std::string> gFileCycleNotices;

// A notice of the start: on standard error and in the log at once, in the status box once
// the start-up shows it (lines of the box split at '~'). What and why come first: several
// notices shown together are cut to one line each, keeping their starts and ends.
void noteAtStart(const std::string& notice, const std::string& line = std::string()) {
    if (line.empty()) {
        writeProgramLine(notice, true);
    } else {
        // The line as it is given: a name in it keeps every character.
        platformWriteProgramLine(line);
        logLine(line.c_str());
    }
    gFileCycleNotices.push_back(notice);
}

// A missing model file leaves the cycle (the file choice follows when nothing remains).
void noteSkippedModel(const char* path) {
    const std::string why = describeUnreadableInput(path);
    noteAtStart(std::string("Cannot read model~\"") + path + "\"",
                std::string("cannot read model file ") + path + (why.empty() ? "" : ": " + why) + "; it is left out");
}

// What the list files said of the names they could not use, one text per list file, until
// the start-up shows them after the first frame.
std::vector<std::string> gListFileNotices;

// The names of one list file that could not be used: the first with its line, and a count.
struct ListFileProblems {
    int count = 0;
    int firstLine = 0;
    std::string firstName;
    std::string firstReason;

    // reason: what the message box says after the name; said: the same for the terminal.
    // The names said one by one; the rest are counted and said in one line at the end.
    static constexpr int kMostSaid = 20;

    // why: the system's reason, or what the name is ("" for none).
    void add(const char* listPath, int line, const std::string& name, const char* reason, const char* said,
             const std::string& why = std::string()) {
        if (count < kMostSaid) {
            const std::string because = why.empty() ? std::string() : ": " + why;
            platformWriteProgramLinef("%s, line %d: %s %s%s; it is left out", listPath, line, said, name.c_str(),
                                      because.c_str());
            logLinef("List file %s, line %d: %s %s%s; it is left out", listPath, line, said, name.c_str(),
                     because.c_str());
        }
        if (count++ == 0) {
            firstLine = line;
            firstName = name;
            firstReason = reason;
        }
    }
    // After the list: how many names were left out beyond those said.
    void sayRest(const char* listPath) const {
        if (count <= kMostSaid) return;
        platformWriteProgramLinef("%s: %d more names are left out", listPath, count - kMostSaid);
        logLinef("List file %s: %d more names are left out", listPath, count - kMostSaid);
    }
    // "Warning: line L of "x.dlist":~"a.faces" cannot be read~and is left out.", or for
    // several the count with the first.
    std::string notice(const char* listPath) const {
        const std::string list = std::string("\"") + getBaseName(listPath) + "\"";
        std::string name = firstName.size() > 26 ? "..." + firstName.substr(firstName.size() - 23) : firstName;
        if (count == 1) {
            return "Warning: line " + std::to_string(firstLine) + " of " + list + ":~\"" + name + "\" " +
                   firstReason + "~and is left out.";
        }
        return "Warning: " + std::to_string(count) + " names in " + list + "~are left out. The first,~\"" + name +
               "\",~on line " + std::to_string(firstLine) + " " + firstReason + ".";
    }
};

// Whether path is the own vue file of an entry that has none of its own choosing.
bool isReadOwnVueFile(const std::string& path) {
    const std::string absolute = joinPath(getDirectoryPart(path.c_str()).c_str(), getBaseName(path.c_str()));
    for (int n = 0; FileCycle* entry = gFileCycleList->entryAt(n); ++n) {
        if (entry->vuePath().empty() && isSamePath(absolute.c_str(), entry->ownVuePath().c_str())) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> takeFileCycleNotices() {
    std::vector<std::string> notices;
    notices.swap(gFileCycleNotices);
    notices.insert(notices.end(), gListFileNotices.begin(), gListFileNotices.end());
    gListFileNotices.clear();
    return notices;
}

void buildFileCycle(int argc, char** argv, bool& scriptGiven) {
    scriptGiven = false;
    gListFileNotices.clear();
    gFileCycleNotices.clear();
    gVueOptionList.clear();
    gScriptName.clear();
    gFileCycle = nullptr;
    gLastCreatedEntry = nullptr;
    delete gFileCycleList;
    gFileCycleList = new FileCycle();
    gFileCycleList->makeList();
    if (argc <= 1 || argv == nullptr) return;

    // A vue file belongs to the model named before it. One with no model of its kind there is
    // not read for any model, unless it is a model's own vue file, which that model reads
    // when it loads without one of its own choosing: only the others are said to be ignored.
    std::vector<std::string> unattachedVueFiles;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) continue;
        if (std::strcmp(argument, "-v") == 0) {
            if (i + 1 >= argc) continue;
            std::string refusal;
            if (!addParsedVueOption(gVueOptionList, argv[++i], &refusal)) {
                // Refused with the words and the place a view's reader gives such a value.
                noteAtStart(!refusal.empty() ? refusal + "~" + kVueOptionPlace
                                             : std::string("No keyword and value,~ignored: -v \"") + argv[i] + "\"");
            } else if (!isVueKeywordToken(gVueOptionList.back().keyword)) {
                // A view file of a later version may hold keywords this one does not know; a
                // keyword typed on the command line is the user's, and a slip is said.
                noteAtStart(std::string("No such vue keyword,~ignored: -v \"") + argv[i] + "\"");
                gVueOptionList.pop_back();
            }
            continue;
        }
        if (std::strcmp(argument, "-symbolFile") == 0 || takesNonFileValue(argument)) {
            ++i;
            continue;
        }
        // The shell's own quoting hands over a name with a blank as one argument: a whole
        // argument that names a file is that one file; the group syntax is for the others.
        std::error_code error;
        std::vector<std::string> names = std::filesystem::exists(argument, error)
                                             ? std::vector<std::string>{argument}
                                             : splitQuotedGroup(argument);
        if (names.empty()) continue;
        const std::string& first = names.front();
        int type = getFileType(first.c_str());
        if (isPrimaryModelType(type)) {
            if (!isReadableFile(first.c_str())) {
                noteSkippedModel(first.c_str());
                continue;
            }
            FileCycle* entry = appendModel(first);
            gLastCreatedEntry = entry;
            entry->setSecondaryFiles(std::vector<std::string>(names.begin() + 1, names.end()));
        } else if (type == 3 || type == 8 || type == 32 || type == 106) {
            if (gLastCreatedEntry != nullptr && vueTypeForPrimary(gLastCreatedEntry->primaryType()) == type) {
                gLastCreatedEntry->setVueFile(getBaseName(first.c_str()), getDirectoryPart(first.c_str()).c_str());
                // Still attached: the view is read when the model loads, which then starts
                // from the defaults.
                if (!isReadableFile(first.c_str()))
                    noteAtStart("Cannot read vue file~\"" + first + "\"");
            } else {
                unattachedVueFiles.push_back(first);
            }
        } else if (type == 29) {
            readFileCycleList(first.c_str());
        } else if (type == 80) {
            gScriptName = first;
            scriptGiven = true;
        } else if (first[0] != '-') {
            // Options this program does not know are passed over without a word, as ever.
            noteAtStart("Of no known kind,~ignored: \"" + std::string(argument) + "\"");
        }
    }
    for (const std::string& vueFile : unattachedVueFiles) {
        if (!isReadOwnVueFile(vueFile)) noteAtStart("No model of its kind,~ignored: \"" + vueFile + "\"");
    }
    if (gFileCycle == nullptr) gFileCycle = gFileCycleList->entryAt(0);
}

bool readFileCycleList(const char* path) {
    if (gFileCycleList == nullptr) {
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
    }
    FILE* file = openLoggedFileQuietly(path, "r");
    if (file == nullptr) {
        const int error = errno;
        const char* name = path != nullptr ? path : "(null)";
        // The box keeps its words; standard error and the log say why as well.
        const std::string notice = std::string("Unable to open~\"") + name + "\"";
        std::string line = std::string("Unable to open \"") + name + "\"";
        if (path != nullptr) line += ": " + describeInputOpenFailure(path, error);
        noteAtStart(notice, line);
        return false;
    }
    holdReadStream(file, path);
    std::string listDirectory = getDirectoryPart(path);
    int line = 1;
    std::string word;
    bool inComment = false;
    bool tooLong = false;
    ListFileProblems problems;
    auto finishWord = [&]() {
        if (word.empty()) return;
        if (tooLong) {
            problems.add(path, line, word + "...", "is too long a name", "name too long:");
        } else if (word[0] == '#') {
            inComment = true;
        } else {
            std::string model = word;
            if (!isReadableFile(model.c_str()) && model[0] != '/') model = listDirectory + "/" + word;
            if (isReadableFile(model.c_str())) {
                FileCycle* entry = appendModel(model);
                gLastCreatedEntry = entry;
            } else {
                problems.add(path, line, word, "cannot be read", "cannot read model file",
                             describeUnreadableInput(model.c_str()));
            }
        }
        word.clear();
        tooLong = false;
    };
    // A line holds a few model names; one longer than this is no list of names to try: it is
    // left out whole, with one word, before any of its words is looked for.
    constexpr size_t kLongestListLine = 64 * 1024;
    std::string text;
    for (InputLine read; (read = readBoundedLine(file, text, kLongestListLine)) != InputLine::End; ++line) {
        if (read == InputLine::TooLong) {
            platformWriteProgramLinef("%s, line %d: longer than %zu characters; the line is left out", path, line,
                                      kLongestListLine);
            logLinef("List file %s, line %d: longer than %zu characters; the line is left out", path, line,
                     kLongestListLine);
            continue;
        }
        word.clear();
        tooLong = false;
        inComment = false;
        for (const char c : text) {
            if (inComment) break;
            if (c == ' ' || c == '\t' || c == '\r') {
                finishWord();
                continue;
            }
            if (word.size() >= kMaxListWordLength) {
                tooLong = true;
            } else {
                word += c;
            }
        }
        if (!inComment) finishWord();
    }
    std::fclose(file);
    problems.sayRest(path);
    if (problems.count > 0) gListFileNotices.push_back(problems.notice(path));
    if (gFileCycle == nullptr) gFileCycle = gFileCycleList->entryAt(0);
    return true;
}

// ---- directory chooser (data side) -----------------------------------------------------------

std::vector<std::string> listSubdirectories() {
    std::vector<std::string> names;
    std::string current = getCurrentDirectory();
    if (current.empty()) return names;
    std::string prefix = current.back() == '/' ? current : current + "/";
    names.push_back(prefix + "..");
    std::error_code error;
    for (fs::directory_iterator it(current, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) names.push_back(prefix + it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<DirectoryRow> buildDirectoryRows(const std::vector<std::string>& names) {
    std::vector<DirectoryRow> rows;
    rows.reserve(names.size() + 2);
    for (size_t i = 0; i < names.size(); ++i) rows.push_back(DirectoryRow{names[i], static_cast<int>(i) + 1});
    rows.push_back(DirectoryRow{"---", kDirectorySeparatorKey});
    rows.push_back(DirectoryRow{"Done", kDirectoryDoneKey});
    return rows;
}

std::string chooseDirectory(const std::function<int(const std::vector<DirectoryRow>&)>& runPopup,
                            const std::function<void()>& onFailure) {
    std::string chosen;
    if (!runPopup) return chosen;
    for (;;) {
        std::vector<std::string> names = listSubdirectories();
        int key = runPopup(buildDirectoryRows(names));
        // "Done", or anything that is not a directory row (a dismissed pop-up), ends the loop.
        if (key == kDirectorySeparatorKey) continue;
        if (key < 1 || key > static_cast<int>(names.size())) break;
        std::error_code error;
        fs::current_path(names[static_cast<size_t>(key) - 1], error);
        if (error) {
            if (onFailure) onFailure();
            continue;
        }
        chosen = getCurrentDirectory();
    }
    return chosen;
}
