// Script files: opening with the pre-scan of the first model, the runner with its keys, the
// line commands and the model lines.
#include "viewer/state/script.h"

#include <strings.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <vector>

#include "data/input_file.h"
#include "data/file_name_text.h"
#include "data/held_files.h"
#include "data/integer_text.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/events.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_setting_keywords.h"

ScriptState gScriptState;
int gScriptLine = 0;
int gBenchmarkOn = 0;

namespace {

// Whether the file exists and can be read.
bool isReadable(const std::string& path) {
    return checkFileAccess(path.c_str(), "rf") == (kAccessRead | kAccessExists);
}

// Why the vue file of a "vuefile" line (given as written, path expanded) could not be opened
// (error, the open's errno), in one text: a missing file and one without read permission in
// the access check's words, with the system's reason beside them on standard error; anything
// else (a folder, a pipe, a device, a link loop) as every reader says it. Said on standard
// error; the text for the prompt line is returned.
std::string sayUnopenedScriptVueFile(const std::string& given, const std::string& path, int error) {
    const std::string reason = describeInputOpenFailure(path.c_str(), error);
    const char* modes = error == ENOENT ? "f" : error == EACCES ? "r" : nullptr;
    std::string text;
    if (modes != nullptr) {
        text = accessErrorText(path.c_str(), modes);
        writeFailedLoadLine(text + "~(" + given + ": " + reason + ")");
        return text;
    }
    const std::string what = "it is ";
    text = reason.rfind(what, 0) == 0 ? "\"" + given + "\" is " + reason.substr(what.size()) + ";~it is not read."
                                      : "Error: cannot read~\"" + given + "\":~" + reason + ".";
    writeFailedLoadLine(text);
    return text;
}

// The key of the extra "Resume previous script" choice of the file list.
constexpr int kResumeChoice = 1;
// File type of script files.
constexpr int kScriptFileType = 80;

// ---------------------------------------------------------------------------------------
// The script's lines
// ---------------------------------------------------------------------------------------

// The lines of the running script, read whole when it is opened; gScriptLine is the position.
std::vector<std::string> gLines;
bool gLinesLoaded = false;
// The entry current before the script first switched models (null when none).
FileCycle* gFallbackCycle = nullptr;
std::chrono::steady_clock::time_point gBenchmarkStart;

struct ScriptEntry {
    std::string keyword;
    // The file name of a line that names a file, taken whole (quoted or bare); for the other
    // lines the first word of the rest of the line. "" for none.
    std::string value;
};

// Whether the keyword's value is a file name: the model lines, the vue frames and the names
// of the outputs.
bool takesFileName(const std::string& keyword) {
    return classifyScriptKeyword(keyword) || keyword == "vuefile" || keyword == "screendumpfile" ||
           keyword == "vrmlfile";
}

ScriptEntry parseLine(const std::string& line) {
    ScriptEntry entry;
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return entry;
    size_t end = line.find_first_of(" \t", start);
    entry.keyword = line.substr(start, end == std::string::npos ? end : end - start);
    if (end == std::string::npos) return entry;
    size_t valueStart = line.find_first_not_of(" \t", end);
    if (valueStart == std::string::npos) return entry;
    if (takesFileName(entry.keyword)) {
        // A name with a blank is written quoted, as in the views.
        entry.value = readFileNameText(line.substr(valueStart));
        return entry;
    }
    size_t valueEnd = line.find_first_of(" \t", valueStart);
    entry.value = line.substr(valueStart, valueEnd == std::string::npos ? valueEnd : valueEnd - valueStart);
    return entry;
}

// "Script line too long:~<script> line <n>" (n counted from 1).
std::string lineTooLongMessage(const std::string& script, int line) {
    return "Script line too long:~" + script + " line " + std::to_string(line + 1);
}

// Reads the whole script; false when it cannot be opened.
// The script's lines; false with *why (the system's reason, or what the name is) when it
// cannot be opened.
bool loadLines(const std::string& path, std::string* why) {
    gLines.clear();
    gLinesLoaded = false;
    FILE* file = openLoggedFileQuietly(path.c_str(), "r");
    if (file == nullptr) {
        *why = describeInputOpenFailure(path.c_str(), errno);
        return false;
    }
    // The running script is held from every writer while it runs (the one it replaces is
    // let go).
    releaseHeldFileOwner(&gScriptState);
    holdReadStream(file, path, HeldFile::Read, &gScriptState, Holding::Reads);
    std::string line;
    int c = 0;
    bool pending = false;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            gLines.push_back(line);
            line.clear();
            pending = false;
        } else {
            // A line longer than the format allows ends the script when it is reached; one
            // character past the limit is all that is kept to tell it.
            if (line.size() <= kMaxScriptLine + 1) line += static_cast<char>(c);
            pending = true;
        }
    }
    if (pending) gLines.push_back(line);
    std::fclose(file);
    gLinesLoaded = true;
    return true;
}

bool isFrameKeyword(const std::string& keyword) {
    return classifyScriptKeyword(keyword) || keyword == "vuefile" || keyword == "vrmlfile" ||
           keyword == "screendumpfile" || keyword == "quit";
}

void setMinFrameTime(ScriptState& state, int seconds) {
    state.minFrameTime = seconds;
    gMinimumFrameTime = seconds;
}

// The end of a run: the output switches off, cycling on, nothing running.
void resetRun(ScriptState& state) {
    state.savedMinFrameTime = 0;
    state.autoScreenDump = 0;
    state.autoVrml = 0;
    state.cycle = 1;
    state.running = 0;
    setMinFrameTime(state, 0);
}

// The script is done with: its file is let go.
void forgetScript(ScriptState& state) {
    releaseHeldFileOwner(&state);
    state.path.clear();
}

// "(file <script>, line <n>)" for the line the counter has just passed (n counted from 1), or
// "(file <script>)" without a counter.
std::string scriptLinePlace(const ScriptState& state, const int* lineCounter) {
    return lineCounter != nullptr ? "(file " + state.path + ", line " + std::to_string(*lineCounter) + ")"
                                  : "(file " + state.path + ")";
}

// Ends the script on an error; with a message naming the keyword and where it stands, on the
// prompt line, standard error and the log.
void reportScriptKeyword(ScriptState& state, const std::string& keyword, int withMessage,
                         const int* lineCounter = nullptr) {
    const std::string message =
        "Error: \"" + keyword + "\" not~a valid script keyword!~" + scriptLinePlace(state, lineCounter);
    gLines.clear();
    gLinesLoaded = false;
    resetRun(state);
    state.interrupted = 0;
    forgetScript(state);
    gScriptName.clear();
    if (withMessage) {
        writeFailedLoadLine(message);
        showPrompt(1, message);
    }
}

// The refusals posted since the last frame are said now: at the end of a run, or by a frame
// that has no name of its own to show.
void sayPostedRefusals() {
    if (hasPendingMessage()) postMessage(0, nullptr, -1);
}

// The normal end of a script: the benchmark's time is shown when it ran.
void endScript(ScriptState& state) {
    gLines.clear();
    gLinesLoaded = false;
    forgetScript(state);
    gScriptName.clear();
    if (gBenchmarkOn) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gBenchmarkStart).count();
        char text[64];
        std::snprintf(text, sizeof text, "\nTime:  %f\n", seconds);
        platformMessageBox("Benchmark", text, kBoxOk, kIconInformation);
        gBenchmarkOn = 0;
    }
    resetRun(state);
    sayPostedRefusals();
}

// An integer value of a script line by the one rule of integer settings (scanIntegerText).
// A real, a number beyond an int, a word, inf, nan or no value is refused: said on standard
// error and in the log, and posted (with the refusals of earlier lines not yet said) as
// "Script value refused: <keyword> <value>~<why>~(file <script>, line <n>)" for the next
// frame to say in place of its name; the line is then without effect. A value without a
// number that the keyword still takes as 0 (an output switched off) says so after its why
// (taken, "switched off").
IntegerText readScriptInteger(const std::string& value, const int* lineCounter, const ScriptState& state,
                              const std::string& keyword, int* number, const char* taken = nullptr) {
    const IntegerText read = scanIntegerText(value.c_str(), number);
    if (read == IntegerText::Taken) return read;
    std::string why = integerTextRefusal(read, value.c_str());
    if (taken != nullptr && read == IntegerText::NotANumber) why += std::string(", ") + taken;
    // The counter has already passed the line: it is the line's number counted from 1.
    const std::string place = scriptLinePlace(state, lineCounter);
    const std::string shown = refusedValueText(value);
    const std::string refusal =
        "Script value refused: " + keyword + (shown.empty() ? "" : " " + shown) + "~" + why + "~" + place;
    const std::string earlier = postedMessageText(2);
    postMessage(1, (earlier.empty() ? refusal : joinMessages({earlier, refusal})).c_str(), 2);
    // The box may have to shorten several refusals; the terminal and the log keep each whole.
    writeProgramLine(refusal, true);
    return read;
}

void interruptScript(ScriptState& state) {
    state.savedMinFrameTime = state.minFrameTime;
    setMinFrameTime(state, 0);
    state.running = 0;
    state.interrupted = 1;
    gFallbackCycle = nullptr;
}

// Whether the entry shows the file, however its name is spelled.
bool showsFile(const FileCycle* entry, const std::string& path) {
    if (entry == nullptr) return false;
    return isSamePath(joinPath(entry->directory().c_str(), entry->modelFile().c_str()).c_str(), path.c_str()) != 0;
}

// The rest of a script line after its keyword ("" for none).
std::string restOfLine(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    start = line.find_first_of(" \t", start);
    if (start == std::string::npos) return std::string();
    start = line.find_first_not_of(" \t", start);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// The "pfield" or "zfield" lines after a data model line: see findScriptPfield.
int findScriptFields(const std::string& path, int line, bool property) {
    const char* keyword = property ? "pfield" : "zfield";
    std::string names;
    bool named = false;
    for (int at = line + 1; at < static_cast<int>(gLines.size()); ++at) {
        const std::string& text = gLines[static_cast<size_t>(at)];
        const ScriptEntry entry = parseLine(text);
        if (isFrameKeyword(entry.keyword)) break;
        if (entry.keyword != keyword) continue;
        // A property column is one name (quoted when it holds blanks); Z columns a list of
        // quoted names or words.
        const std::string value = restOfLine(text);
        if (property) {
            const size_t open = value.find('"');
            const size_t close = open == std::string::npos ? open : value.find('"', open + 1);
            names = close != std::string::npos ? value.substr(open + 1, close - open - 1) : entry.value;
        } else {
            names = splitFileNameList(value.c_str());
        }
        named = true;
        break;
    }
    const bool sameFile = gPrimaryDataFile != nullptr &&
                          isSamePath(path.c_str(), gPrimaryDataFile->fullPath.c_str());
    if (sameFile && (!named || dataFileShowsFields(gPrimaryDataFile, property ? names : std::string(),
                                                   property ? std::string() : names))) {
        return 0;
    }
    (property ? gDataFieldSelection.pField : gDataFieldSelection.zFields) = named ? names : std::string();
    return 1;
}

// The field selection of a data model line by the file's type; 1 for other files.
int findScriptFieldSelection(const std::string& path, int line) {
    const int type = getFileType(path.c_str());
    if (type == 71) return findScriptPfield(path, line);
    if (type == 25) return findScriptZfield(path, line);
    return 1;
}

// A new entry for path, appended to the list and made current.
void appendCurrentEntry(const std::string& path) {
    if (gFileCycleList == nullptr) {
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
    }
    FileCycle* entry = new FileCycle(getBaseName(path).c_str(), getDirectoryPart(path.c_str()).c_str());
    gFileCycleList->append(entry);
    gFileCycle = entry;
}

// The frame after a model line: every line up to and including the next "vuefile" line runs
// in order; when another frame line (or the end) comes first, the model is shown as it is
// and the position stays after the model line.
int runLinesToVueFrame(ScriptState& state) {
    int ahead = gScriptLine;
    while (ahead < static_cast<int>(gLines.size())) {
        const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(ahead)]);
        if (entry.keyword == "vuefile") break;
        if (isFrameKeyword(entry.keyword)) {
            ahead = static_cast<int>(gLines.size());
            break;
        }
        ++ahead;
    }
    if (ahead >= static_cast<int>(gLines.size())) {
        redrawModelWindows(-1);
        showMenu(gCurrentMenu, 0);
        if (hasPendingMessage()) {
            sayPostedRefusals();
        } else {
            showPrompt(0, " ");
        }
        return 1;
    }
    while (gScriptLine <= ahead) {
        const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(gScriptLine)]);
        const int result = runScriptCommand(entry.value, &gScriptLine, state, entry.keyword);
        if (result == 0) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------

// Right: to the next frame line; a model line whose frame is a vue file is loaded now and the
// position set to the vue line. False when the step is refused.
bool stepForward(ScriptState& state) {
    const int count = static_cast<int>(gLines.size());
    int p = gScriptLine;
    bool wrapped = false;
    for (;;) {
        if (p >= count) {
            if (!state.cycle || wrapped) return false;
            p = 0;
            wrapped = true;
        }
        const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(p)]);
        if (isFrameKeyword(entry.keyword)) break;
        ++p;
    }
    const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(p)]);
    if (classifyScriptKeyword(entry.keyword)) {
        int vue = p + 1;
        while (vue < count && !isFrameKeyword(parseLine(gLines[static_cast<size_t>(vue)]).keyword)) ++vue;
        if (vue < count && parseLine(gLines[static_cast<size_t>(vue)]).keyword == "vuefile") {
            int status = 0;
            loadScriptModels(entry.value, entry.keyword, p, 0, &status);
            if (status != 0) return false;
            p = vue;
        }
    }
    gScriptLine = p;
    return true;
}

// Left: back over setting lines and model lines of the shown model to a vue line (its model
// loaded when another is shown) or to a model line of another model. False at the first line.
bool stepBack() {
    int p = gScriptLine - 2;
    for (; p >= 0; --p) {
        const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(p)]);
        if (entry.keyword == "vuefile") break;
        if (classifyScriptKeyword(entry.keyword)) {
            const std::optional<std::string> path = expandEnvPath(entry.value.c_str());
            if (path && !showsFile(gFileCycle, *path)) break;
        }
    }
    if (p < 0) return false;
    const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(p)]);
    if (entry.keyword == "vuefile") {
        for (int m = p - 1; m >= 0; --m) {
            const ScriptEntry model = parseLine(gLines[static_cast<size_t>(m)]);
            if (!classifyScriptKeyword(model.keyword)) continue;
            int status = 0;
            loadScriptModels(model.value, model.keyword, m, 0, &status);
            break;
        }
    }
    gScriptLine = p;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------

int findScriptPfield(const std::string& path, int line) { return findScriptFields(path, line, true); }
int findScriptZfield(const std::string& path, int line) { return findScriptFields(path, line, false); }

bool classifyScriptKeyword(const std::string& word) {
    return word == "displayfile" || word == "facesfile" || word == "scatfile" || word == "grid2dfile" ||
           word == "grid3dfile";
}

int runScriptCommand(const std::string& value, int* lineCounter, ScriptState& state, const std::string& keyword) {
    if (lineCounter != nullptr) {
        const int line = *lineCounter;
        if (line >= 0 && line < static_cast<int>(gLines.size()) && gLines[static_cast<size_t>(line)].size() > kMaxScriptLine) {
            beep();
            const std::string message = lineTooLongMessage(state.path, line);
            reportScriptKeyword(state, keyword, 0);
            writeFailedLoadLine(message);
            showPrompt(1, message);
            return 0;
        }
        ++*lineCounter;
    }
    int number = 0;
    const auto readNumber = [&]() { return readScriptInteger(value, lineCounter, state, keyword, &number); };
    if (classifyScriptKeyword(keyword)) return 2;
    if (keyword == "pfield" || keyword == "zfield") return 1;
    if (keyword == "vuefile") {
        const std::optional<std::string> path = expandEnvPath(value.c_str());
        int status = 1;
        // The refusals of the lines before the frame are said beside the read's own, which
        // take the same slot.
        const std::string refusedBefore = postedMessageText(2);
        // Opened here, once, as a regular file: what cannot be read is said with its one
        // true reason, and the read applies the very file opened.
        int openError = 0;
        if (path) {
            FILE* file = openInputFileQuietly(path->c_str(), "r");
            if (file != nullptr) {
                readVueStream(file, path->c_str(), &status, VueRequester::Script);
            } else {
                openError = errno;
            }
        }
        const std::string refusedInRead = postedMessageText(2);
        if (!refusedBefore.empty() && refusedInRead != refusedBefore) {
            const std::string both =
                refusedInRead.empty() ? refusedBefore : joinMessages({refusedBefore, refusedInRead});
            postMessage(1, both.c_str(), 2);
        }
        if (status != 0) {
            // The frame still shows the model as it stands (a model line just before it was
            // loaded without drawing); the error comes after, so the frame does not wipe it.
            redrawModelWindows(-1);
            std::string reason;
            if (path && openError != 0) {
                reason = sayUnopenedScriptVueFile(value, *path, openError);
            } else {
                reason = accessErrorText(path ? path->c_str() : value.c_str(), "rf");
                if (reason.empty()) reason = "Error: cannot read~\"" + value + "\".";
                writeFailedLoadLine(reason);
            }
            showPrompt(1, reason);
        } else {
            // What the read had to say (a data set kept for its unsaved edits, a file that
            // failed to load) outlasts the frame and is shown in place of the frame's name.
            HeldMessages said;
            redrawModelWindows(-1);
            showMenu(gCurrentMenu, 0);
            said.release();
            if (hasPendingMessage()) {
                postMessage(0, nullptr, -1);
            } else {
                showPrompt(0, "vue file: " + getBaseName(*path));
            }
        }
        return 1;
    }
    if (keyword == "sleep") {
        if (readNumber() == IntegerText::Taken) {
            state.sleepSeconds = number;
            // A sleep longer than the centiseconds an int holds (eight months) waits that long.
            if (number > 0) sleepCentiseconds(number > INT_MAX / 100 ? INT_MAX : number * 100);
        }
        return 1;
    }
    if (keyword == "minframetime") {
        if (readNumber() == IntegerText::Taken) {
            setMinFrameTime(state, number);
            state.savedMinFrameTime = number;
            state.lastFrameTime = static_cast<long long>(std::time(nullptr));
            gLastFrameTime = state.lastFrameTime;
        }
        return 1;
    }
    if (keyword == "benchmark") {
        if (readNumber() == IntegerText::Taken) {
            gBenchmarkStart = std::chrono::steady_clock::now();
            gBenchmarkOn = 1;
        }
        return 1;
    }
    if (keyword == "scriptcycle") {
        if (readNumber() == IntegerText::Taken) state.cycle = number != 0 ? 1 : 0;
        return 1;
    }
    // A value without a number switches the outputs off, and is said; a real or a number
    // beyond an int leaves them as they were.
    const auto readSwitchNumber = [&]() {
        return readScriptInteger(value, lineCounter, state, keyword, &number, "switched off");
    };
    if (keyword == "autoscreendump") {
        const IntegerText read = readSwitchNumber();
        if (read == IntegerText::Taken || read == IntegerText::NotANumber) {
            state.autoScreenDump = read == IntegerText::Taken && number != 0 ? 1 : 0;
        }
        return 1;
    }
    if (keyword == "autovrml") {
        const IntegerText read = readSwitchNumber();
        if (read == IntegerText::Taken || read == IntegerText::NotANumber) {
            state.autoVrml = read == IntegerText::Taken && number != 0 ? 1 : 0;
        }
        return 1;
    }
    if (keyword == "screendumpfile") {
        gOutputSettings.presetName = value;
        if (state.autoScreenDump) outputImage();
        return 1;
    }
    if (keyword == "vrmlfile") {
        if (state.autoVrml) saveVrml(value.c_str());
        return 1;
    }
    if (keyword == "interrupt") {
        interruptScript(state);
        sayPostedRefusals();
        return 0;
    }
    if (keyword == "quit") {
        if (mayDropAllDataSets()) exitProgram(0);
        // Unsaved edits keep the program: the script ends with the message that says so.
        endScript(state);
        postMessage(0, nullptr, -1);
        return 0;
    }
    beep();
    if (gFallbackCycle != nullptr) gFileCycle = gFallbackCycle;
    gFallbackCycle = nullptr;
    reportScriptKeyword(state, keyword, 1, lineCounter);
    return 0;
}

void loadScriptModels(const std::string& value, const std::string&, int line, int fromVue, int* status) {
    *status = 0;
    const std::optional<std::string> expanded = expandEnvPath(value.c_str());
    if (!expanded) return;
    const std::string& path = *expanded;
    if (!fromVue) {
        // A data file shown with the fields its frame asks for is not loaded again; shown
        // with others it is.
        if (getPrimaryType(path.c_str()) == 25) {
            if (gScriptState.running && findScriptFieldSelection(path, line) == 0) return;
        } else if (showsFile(gFileCycle, path)) {
            return;
        }
    }
    // The entry on show as it is now, for unsaved edits that keep its models.
    FileCycle* const shown = gFileCycle;
    const std::string shownName = shown != nullptr ? shown->modelFile() : std::string();
    const std::string shownDirectory = shown != nullptr ? shown->directory() : std::string();
    FileCycle* appended = nullptr;
    if (!fromVue) {
        if (gFallbackCycle == nullptr) gFallbackCycle = gFileCycle;
        appendCurrentEntry(path);
        appended = gFileCycle;
    }
    if (isReadable(path) && gFileCycle != nullptr) {
        gFileCycle->setModelFile(getBaseName(path).c_str(), getDirectoryPart(path.c_str()).c_str());
        const int savedMenu = gMenuDrawSuspended, savedRedraw = gRedrawSuppressed;
        gMenuDrawSuspended = 1;
        gRedrawSuppressed = 1;
        reloadModel(gFallbackCycle, 1, status);
        gMenuDrawSuspended = savedMenu;
        gRedrawSuppressed = savedRedraw;
        if (*status == 0) return;
        if (*status == kReloadKeptEdits) {
            // Nothing was loaded: the cycle is as it was, and a running script ends with the
            // message that says why.
            if (appended != nullptr && gFileCycleList != nullptr) gFileCycleList->remove(appended);
            gFileCycle = shown;
            if (shown != nullptr) shown->setModelFile(shownName.c_str(), shownDirectory.c_str());
            if (gScriptState.running) reportScriptKeyword(gScriptState, value, 0);
            postMessage(0, nullptr, -1);
            return;
        }
        if (gFallbackCycle != nullptr) gFileCycle = gFallbackCycle;
    } else {
        *status = 2;
        if (gFallbackCycle != nullptr) gFileCycle = gFallbackCycle;
    }
    if (gScriptState.running) {
        beep();
        reportScriptKeyword(gScriptState, value, 0);
    }
    if (gMenuActionState != -999) {
        reportLoadError(path.c_str(), *status);
        postMessage(0, nullptr, -1);
    }
}

// ---------------------------------------------------------------------------------------
// Opening and running
// ---------------------------------------------------------------------------------------

int openScript() {
    ScriptState& state = gScriptState;
    state.path = gScriptName;
    std::string why;
    if (!loadLines(state.path, &why)) {
        beep();
        writeFailedLoadLine("Unable to open~\"" + state.path + "\":~" + why);
        showPrompt(1, "Unable to open~\"" + state.path + "\"");
        forgetScript(state);
        gScriptName.clear();
        return 0;
    }
    bool found = false;
    int lineNumber = -1;
    // Why the script cannot be used, said on the prompt line: a start-up given a script
    // that names no model otherwise falls back to the file choice without a word.
    const std::string scriptName = getBaseName(state.path);
    std::string refusal = "Error: no model file named~in \"" + scriptName + "\".";
    for (const std::string& line : gLines) {
        ++lineNumber;
        // A line past the format's limit was cut when read: its cut name would be looked for
        // and not found.
        if (line.size() > kMaxScriptLine) {
            refusal = lineTooLongMessage(state.path, lineNumber);
            break;
        }
        const ScriptEntry entry = parseLine(line);
        const std::optional<std::string> value = entry.value.empty() ? std::nullopt : expandEnvPath(entry.value.c_str());
        if (!value) {
            refusal = (entry.value.empty() ? "Error: no value on line " : "Error: unknown variable on~line ") +
                      std::to_string(lineNumber + 1) + (entry.value.empty() ? "~of \"" : " of \"") + scriptName + "\".";
            break;
        }
        if (!classifyScriptKeyword(entry.keyword)) continue;
        found = true;
        if (isReadable(*value)) {
            appendCurrentEntry(*value);
            if (entry.keyword == "scatfile") findScriptFieldSelection(*value, lineNumber);
        } else {
            reportAccessError(value->c_str(), "rf", 1);
        }
        break;
    }
    gLines.clear();
    gLinesLoaded = false;
    if (found && gFileCycle != nullptr) {
        state.running = 1;
        return 1;
    }
    beep();
    if (!found) {
        writeFailedLoadLine(refusal);
        showPrompt(1, refusal);
    }
    forgetScript(state);
    gScriptName.clear();
    return 0;
}

void runScript(int restart) {
    ScriptState& state = gScriptState;
    if (state.path.empty()) return;
    if (restart) {
        gScriptLine = 0;
        state.sleepSeconds = 0;
        resetRun(state);
        state.interrupted = 0;
        gFallbackCycle = nullptr;
        std::string why;
        if (!loadLines(state.path, &why)) {
            beep();
            reportFailedLoad("Unable to open~\"" + state.path + "\":~" + why, 3);
            postMessage(0, nullptr, -1);
            forgetScript(state);
            return;
        }
    }
    if (!gLinesLoaded) return;
    state.interrupted = 0;
    setMinFrameTime(state, state.savedMinFrameTime);
    state.running = 1;
    bool firstRead = true;
    bool paused = false;
    int stepMode = 0;
    for (;;) {
        while (pollInputEvent() != 0) {
            int x = 0, y = 0, code = 0, pressed = 0;
            getInputEvent(&x, &y, &code, &pressed);
            if (pressed) continue;
            if (code == kVkEscape) {
                showPrompt(1, "Vue file scripting ended");
                interruptScript(state);
                return;
            }
            if (code == kVkSpace) {
                paused = !paused;
                stepMode = 0;
            } else if (code == kVkRight || code == kVkLeft) {
                const bool stepped = code == kVkRight ? stepForward(state) : stepBack();
                if (!state.running) return;
                if (stepped) {
                    stepMode = code == kVkRight ? 1 : 2;
                } else {
                    beep();
                }
            }
        }
        if (paused && stepMode == 0) {
            sleepCentiseconds(1);
            continue;
        }
        if (gScriptLine >= static_cast<int>(gLines.size())) {
            if (firstRead || !state.cycle) {
                endScript(state);
                return;
            }
            gScriptLine = 0;
        }
        firstRead = false;
        const ScriptEntry entry = parseLine(gLines[static_cast<size_t>(gScriptLine)]);
        const int result = runScriptCommand(entry.value, &gScriptLine, state, entry.keyword);
        if (result == 0) return;
        if (result == 2) {
            int status = 0;
            loadScriptModels(entry.value, entry.keyword, gScriptLine - 1, 0, &status);
            if (status != 0 || !state.running) return;
            if (runLinesToVueFrame(state) == 0 || !state.running) return;
        }
        stepMode = 0;
    }
}

void runScriptFromMenu() {
    if (!gScriptState.path.empty() && !gScriptState.interrupted) {
        runScript(1);
        return;
    }
    const char* const extra[1] = {"Resume previous script"};
    int answer = 0;
    const std::string chosen = chooseFileFromDirectory(nullptr, gScriptState.interrupted ? 1 : 0,
                                                       gScriptState.interrupted ? extra : nullptr, &answer, 0,
                                                       kScriptFileType);
    if (gScriptState.interrupted && answer == kResumeChoice) {
        runScript(0);
        return;
    }
    if (chosen.empty() || answer == -100 || answer == -101) return;
    gScriptState.path = chosen;
    gScriptState.interrupted = 0;
    if (isMenuBuilt(13)) {
        initMenu(-1, 0);
        if (gCurrentMenu == 13) showMenu(13, 0);
    }
    runScript(1);
}

void resumeScript() {
    if (gScriptState.path.empty()) {
        beep();
        postMessage(1, "Scripting not active.~Resume script not allowed.", 1);
        postMessage(0, nullptr, -1);
        return;
    }
    if (gScriptState.interrupted) runScript(0);
}

int getAnimationButton(int which) {
    constexpr int kAnimationMenu = 13;
    if (which < 0 || which > 1 || !isMenuBuilt(kAnimationMenu)) return -1;
    return gAnimationToggles[which];
}
