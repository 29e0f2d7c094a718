// The vue reader: passes, tokens, values, dispatch and the after-read application.
#include "viewer/state/vue_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "color/color_tables.h"
#include "data/input_file.h"
#include "data/held_files.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "data/strings.h"
#include "platform/files.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/state/script.h"
#include "viewer/state/socket_sync.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_keywords.h"
#include "viewer/state/vue_writer.h"
#include "viewer/state/well_toolbox.h"

int gVueReadActive = 0;
int gVueReadStop = 0;
VueApplyHooks gVueApplyHooks;

namespace {

// Reads under way that nobody watches (see isUnattendedVueRead); nested reads count too.
int gUnattendedReads = 0;

VueReadContext* gContext = nullptr;

// The open file readVueStream hands to pass 2, until that pass takes it.
FILE* gGivenPassFile = nullptr;

// The shape of the wait cursor.
constexpr int kWaitCursor = 20;

// ---------------------------------------------------------------------------------------
// Reading a pass's file
// ---------------------------------------------------------------------------------------

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void closePassFile(VueReadContext& context) {
    if (context.file != nullptr) std::fclose(context.file);
    context.file = nullptr;
    if (context.heldFile != nullptr) std::fclose(context.heldFile);
    context.heldFile = nullptr;
}

// The longest token kept: every keyword is far shorter, so a longer word is no keyword and is
// passed over without being kept.
constexpr size_t kLongestVueToken = 259;

// Passes over the rest of the current line, keeping nothing. False when the file ended
// before any character.
bool skipRestOfLine(FILE* file) {
    std::string nothing;
    return readBoundedLine(file, nothing, 0) != InputLine::End;
}

// -1 a comment, 0 the end of the pass, 1 a keyword token (renamed).
int readVueToken(VueReadContext& context, std::string& token) {
    token.clear();
    if (context.pass == 3) {
        if (context.currentOption >= gVueOptionList.size()) {
            if (context.readType == 0) gVueOptionList.clear();
            return 0;
        }
        token = gVueOptionList[context.currentOption].keyword;
        renameOldVueKeyword(token);
        return 1;
    }
    if (context.file == nullptr) return 0;
    int c = std::fgetc(context.file);
    while (c != EOF && isBlank(c)) c = std::fgetc(context.file);
    if (c == EOF) {
        closePassFile(context);
        return 0;
    }
    while (c != EOF && !isBlank(c)) {
        if (token.size() <= kLongestVueToken) token.push_back(static_cast<char>(c));
        c = std::fgetc(context.file);
    }
    // The blank that ended the token stays, so that a line break ends an empty value.
    if (c != EOF) std::ungetc(c, context.file);
    if (token[0] == '#') {
        skipRestOfLine(context.file);
        return -1;
    }
    renameOldVueKeyword(token);
    return 1;
}

// Drops the value of a keyword that is not applied. False when the file ended.
bool skipVueValue(VueReadContext& context) {
    if (context.pass == 3) {
        ++context.currentOption;
        return true;
    }
    if (context.file == nullptr || !skipRestOfLine(context.file)) {
        closePassFile(context);
        return false;
    }
    return true;
}

// The model file of the current file-cycle entry; "" when there is none.
std::string currentModelPath() {
    if (gFileCycle == nullptr || gFileCycle->modelFile().empty()) return std::string();
    return joinPath(gFileCycle->directory().c_str(), gFileCycle->modelFile().c_str());
}

// The models whose loading is under way (ModelLoadUnderWay), innermost last.
std::vector<std::string> gModelsUnderWay;

// The file of the model of the current file-cycle entry with its vue extension.
std::string modelVuePath() {
    return gFileCycle != nullptr ? gFileCycle->ownVuePath() : std::string();
}

// Opens a pass; false when it is skipped.
bool openVuePass(VueReadContext& context, int pass, const std::string& path) {
    context.pass = pass;
    context.path = path;
    if (pass == 3) {
        context.version = kVueFileVersion;
        context.currentOption = 0;
        return true;
    }
    // Property settings gathered before this file give way to it, even when it is missing.
    freeVueEntries(context);
    if (pass == 2 && gGivenPassFile != nullptr) {
        if (isLogging()) gLog->logOpen(path.c_str(), "r");
        context.file = gGivenPassFile;
        context.givenFile = true;
        gGivenPassFile = nullptr;
    } else {
        if (path.empty()) return false;
        context.file = openLoggedFile(path.c_str(), "r");
    }
    if (context.file == nullptr) return false;
    std::string version;
    context.version = readVersionHeader(context.file, version) ? version : std::string(kVueFileVersion);
    if (compareVersions(context.version.c_str(), "7.0.1") < 0) startOldVueEntry(context);
    return true;
}

// Reads one pass keyword by keyword.
void runVuePass(VueReadContext& context) {
    std::string token;
    for (;;) {
        int kind = readVueToken(context, token);
        if (kind == 0) break;
        if (kind < 0) continue;
        int position = lookupVueKeyword(token);
        if (position < 0 || !isVueKeywordAdmitted(context.readType, position)) {
            if (!skipVueValue(context)) break;
            continue;
        }
        int code = vueKeywordCode(position);
        VueInterpreter interpreter = gVueInterpreters[vueInterpreterSlot(code)];
        if (interpreter != nullptr) {
            interpreter(context.readType, code, token, context.pass, context.path);
        } else {
            std::string value;
            readVueValueLine(token.c_str(), value);
        }
        if (gVueReadStop) break;
        context.dispatched = 1;
    }
    closePassFile(context);
}

void rebuildAllMenus() {
    bool exist = gVueApplyHooks.menusExist != nullptr ? gVueApplyHooks.menusExist() != 0 : isMenuBuilt(0) != 0;
    if (!exist) return;
    if (gVueApplyHooks.rebuildMenus != nullptr) {
        gVueApplyHooks.rebuildMenus();
    } else {
        initMenu(-1, 0);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The context
// ---------------------------------------------------------------------------------------

const void* vueFilesOwner() {
    static const char owner = 0;
    return &owner;
}

VueReadContext* getVueReadContext() { return gContext; }

ModelLoadUnderWay::ModelLoadUnderWay(const std::string& path) { gModelsUnderWay.push_back(path); }

ModelLoadUnderWay::~ModelLoadUnderWay() { gModelsUnderWay.pop_back(); }

bool isModelLoadUnderWay(const std::string& path) {
    if (path.empty()) return false;
    PlatformFileStamp named;
    const bool exists = platformPathStamp(path, &named);
    for (const std::string& loading : gModelsUnderWay) {
        if (loading.empty()) continue;
        if (loading == path) return true;
        PlatformFileStamp stamp;
        if (exists && platformPathStamp(loading, &stamp) && stamp.device == named.device && stamp.inode == named.inode)
            return true;
    }
    return false;
}

bool isUnattendedVueRead() { return gUnattendedReads > 0; }

VueReadContext* detachVueReadContext() {
    VueReadContext* context = gContext;
    gContext = nullptr;
    return context;
}

void restoreVueReadContext(VueReadContext* context) {
    if (gContext != nullptr && gContext != context) {
        closePassFile(*gContext);
        delete gContext;
    }
    gContext = context;
}

int suspendVuePass() {
    if (gContext == nullptr || gContext->file == nullptr) return 0;
    if (gContext->givenFile) {
        gContext->heldFile = gContext->file;
        gContext->file = nullptr;
        return 1;
    }
    gContext->suspendedAt = std::ftell(gContext->file);
    closePassFile(*gContext);
    return 1;
}

int resumeVuePass() {
    if (gContext != nullptr && gContext->heldFile != nullptr) {
        gContext->file = gContext->heldFile;
        gContext->heldFile = nullptr;
        return 1;
    }
    if (gContext == nullptr || gContext->suspendedAt < 0 || gContext->path.empty()) return 0;
    gContext->file = openInputFile(gContext->path, "r");
    if (gContext->file == nullptr) return 0;
    if (std::fseek(gContext->file, gContext->suspendedAt, SEEK_SET) != 0) {
        closePassFile(*gContext);
        return 0;
    }
    gContext->suspendedAt = -1;
    return 1;
}

void installVueState() {
    installVueDataFiles();
    gFrameHooks.writeVueFile = writeVueStream;
    // The writers of the synchronisation peers and of the well toolbox each check that
    // their output is on; until it is they write nothing.
    gFrameHooks.isSyncOutputActive = isSyncOutputActive;
    gFrameHooks.writeSyncOutput = writeSyncOutput;
    gFrameHooks.writeSocketSyncOutput = writeSocketSyncOutput;
    gFrameHooks.writeToolboxVue = writeToolboxVue;
    gFrameHooks.isScriptRunning = [] { return gScriptState.running; };
    gSceneHooks.isReadingVueFile = []() { return gVueReadActive; };
    gSceneHooks.takeVueModelBounds = [](double extents[6]) {
        if (gContext == nullptr || !gContext->boundsValid) return 0;
        // Into the order min x, max x, min y, max y, min z, max z.
        for (int axis = 0; axis < 3; ++axis) {
            extents[2 * axis] = gContext->bounds[axis];
            extents[2 * axis + 1] = gContext->bounds[axis + 3];
        }
        gContext->boundsValid = 0;
        return 1;
    };
}

// ---------------------------------------------------------------------------------------
// Passes and values
// ---------------------------------------------------------------------------------------

std::string getVuePassPath(int pass) {
    switch (pass) {
    case 0: {
        std::string etc = getEtcDirectory();
        return etc.empty() ? std::string() : etc + "defaults.vue";
    }
    case 1:
        return joinPath(gCurrentDir.c_str(), "defaults.vue");
    case 2:
        return modelVuePath();
    default:
        return std::string();
    }
}

int readVueValueLine(const char* token, std::string& value) {
    value.clear();
    if (gContext == nullptr) return 0;
    VueReadContext& context = *gContext;
    if (context.pass == 3) {
        if (context.currentOption >= gVueOptionList.size()) return 0;
        value = gVueOptionList[context.currentOption].value;
        ++context.currentOption;
        return 1;
    }
    if (context.file == nullptr) return 0;
    // One character beyond the longest value is kept, so that the rule every road shares sees
    // the line too long; the rest of a longer line is passed over, never kept.
    if (readBoundedLine(context.file, value, kLongestVueValue + 1) == InputLine::End) return 0;
    if (const std::string refusal = vueValueRefusal(token != nullptr ? token : "", value); !refusal.empty()) {
        // Refused as a value its keyword rejects; the keyword is not applied and reading
        // goes on with the next line.
        value.clear();
        refuseVueValue(refusal);
        return 0;
    }
    if (context.logging) logLinef("%s%s", token != nullptr ? token : "", value.c_str());
    if (!value.empty() && value.back() == '\\') {
        value.pop_back();
        return 2;
    }
    return 1;
}

std::string describeVueValuePlace() {
    if (gContext == nullptr) return std::string();
    VueReadContext& context = *gContext;
    if (context.pass == 3) return kVueOptionPlace;
    if (context.file == nullptr) return "(file " + context.path + ")";
    // The value's line is the one the reader has just finished: the line breaks before the
    // position, and one more when the file ended without its last line break. Counting goes
    // on from where the last count of this pass stopped.
    const long position = std::ftell(context.file);
    VueReadContext::LineCount& count = context.lineCount;
    if (count.pass != context.pass || count.position > position) count = VueReadContext::LineCount{context.pass};
    if (position < 0 || std::fseek(context.file, count.position, SEEK_SET) != 0) return "(file " + context.path + ")";
    for (; count.position < position; ++count.position) {
        const int c = std::fgetc(context.file);
        if (c == EOF) break;
        if (c == '\n') ++count.lines;
        count.last = c;
    }
    std::fseek(context.file, position, SEEK_SET);
    const int line = count.lines + (count.last != '\n' ? 1 : 0);
    return "(file " + context.path + ", line " + std::to_string(line) + ")";
}

std::vector<std::string> vueReadRefusals() {
    std::vector<std::string> said;
    if (gContext == nullptr) return said;
    said = gContext->refusals;
    if (gContext->refusalsLeftOut > 0) said.push_back(std::to_string(gContext->refusalsLeftOut) + " more vue values refused.");
    return said;
}

void refuseVueValue(const std::string& text) {
    // A message box holds five lines: more refusals than these are counted, not kept.
    constexpr size_t kMostRefusalsSaid = 4;
    if (gContext == nullptr) return;
    VueReadContext& context = *gContext;
    const std::string refusal = text + "~" + describeVueValuePlace();
    // Said on the terminal whatever road the value came by (the start's views and -v options,
    // a view read from the menus, a script's, a peer's), as a file that fails to load is; the
    // log keeps each refusal whole, the box may have to shorten several.
    writeProgramLine(refusal, true);
    if (context.refusals.size() >= kMostRefusalsSaid) {
        ++context.refusalsLeftOut;
    } else {
        context.refusals.push_back(refusal);
    }
    // Standing in the box through the frames that follow the read, until something else is said.
    postStandingMessage(1, joinMessages(vueReadRefusals()), 2);
}

void reportUnreadableColorFile(const std::string& name) {
    std::string text = "\"" + getBaseName(name) + "\" cannot be read!";
    if (getErrorCode() != 0) text += std::string("~") + getErrorText();
    reportFailedLoad(text, 1);
}

void sayUnusableColorFile(const std::string& given, const std::string& path) {
    if (given.empty() || path.empty()) return;
    for (const char* name : {"defaults", "propdefaults", "seisdefaults"}) {
        if (isEqualNoCase(given.c_str(), name)) return;
    }
    // A start file of the current folder stands for the defaults when it is not there, as
    // the tables read it.
    const bool startFile = given.find('/') == std::string::npos && given.size() > 4 &&
                           isEqualNoCase(given.substr(0, 4).c_str(), "cf0.");
    std::error_code error;
    if (startFile && !std::filesystem::is_regular_file(path, error)) return;
    // A peer's views name the same file again and again: one found as it was found before
    // (the same thing at the name, of the same size and time) is neither read nor said again.
    static std::map<std::string, std::string> lookedAt;
    const std::string why = describeUnreadableInput(path.c_str());
    std::string state = why;
    if (why.empty()) {
        const auto size = std::filesystem::file_size(path, error);
        const auto time = std::filesystem::last_write_time(path, error);
        state = std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    }
    auto [known, added] = lookedAt.emplace(path, state);
    if (!added && known->second == state) return;
    known->second = state;
    // What cannot be opened is said by what it is before its extension is asked; the rest is
    // read as the tables of these keywords read it, into a table nothing shows.
    if (refuseUnreadableLoad(given, path, 1)) return;
    RgbColor scratch[kColorTableSize] = {};
    clearErrors();
    if (readColorFile(path.c_str(), scratch, nullptr, kColorTableSize) == 0) return;
    beep();
    reportUnreadableColorFile(given);
}

bool isVueKeywordAdmitted(int readType, int position) {
    if (position < 0 || position >= kVueKeywordCount) return false;
    const char* keyword = gVueKeywordTable[position].keyword;
    auto among = [keyword](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (std::strcmp(keyword, name) == 0) return true;
        }
        return false;
    };
    switch (readType) {
    case 0: return true;
    case 1: return among({"keyprop", "blocklbl", "keyzone"});
    case 2: return among({"pfield", "zfield", "xminbound", "yminbound", "zminbound", "xmaxbound", "ymaxbound", "zmaxbound"});
    case 3: return among({"winxmin", "winymin", "winxsize", "winysize", "twobuttonmouse"});
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// The read
// ---------------------------------------------------------------------------------------

void readVueFile(const char* path, int readType, int useDefaults, int* status, VueRequester requester) {
    // 1. The wait cursor while a model-related read runs.
    const bool waitCursor = readType >= 0 && readType <= 2;
    const int savedCursor = getCursorShape();
    if (waitCursor) setCursorShape(kWaitCursor);

    // The data set being edited as the user saw it before the read.
    Model* const activeBefore = gActiveEditFile;

    // 3. Nothing is drawn meanwhile.
    const int savedRedraw = gRedrawSuppressed;
    const int savedMenuDraw = gMenuDrawSuspended;
    gRedrawSuppressed = 1;
    gMenuDrawSuspended = 1;

    // 4. The primary data file is the current one.
    if (gDataFileList != nullptr && gPrimaryDataFile != nullptr) setCurrentDataFile(gPrimaryDataFile, 0);

    // 5. A new context.
    restoreVueReadContext(nullptr);
    gContext = new VueReadContext();
    VueReadContext* context = gContext;
    context->requester = requester;
    context->readType = readType;
    context->logging = isLogging() && hasDebugWord("vuefile") ? 1 : 0;

    const bool unattended = requester == VueRequester::Script || requester == VueRequester::Synchronisation ||
                            requester == VueRequester::Peer;
    if (unattended) ++gUnattendedReads;

    // 6. Every coordinate of a vue file is absolute.
    const int savedActive = gVueReadActive;
    gVueReadActive = 1;
    gVueReadStop = 0;
    // Local mode's switch stays as it is, so that a file without "local" keeps it.
    const bool wasLocal = localExtentsShifted();
    leaveLocalFrame();
    menuClearHighlight();

    // 7. The passes.
    for (int pass = 0; pass <= 3 && !gVueReadStop; ++pass) {
        if ((pass == 0 || pass == 1 || pass == 3) && !useDefaults) continue;
        if (pass == 2 && readType == 3) continue;
        std::string passPath;
        if (pass == 2) {
            passPath = path != nullptr && path[0] != '\0' ? std::string(path) : getVuePassPath(2);
        } else if (pass < 2) {
            passPath = getVuePassPath(pass);
            if (pass == 0 && passPath.empty()) {
                freeVueEntries(*context);
                continue;
            }
        }
        const bool logged = pass < 3 && context->logging;
        if (logged) logLinef("Reading vuefile: %s", passPath.c_str());
        if (openVuePass(*context, pass, passPath)) {
            // A vue file read is held from every writer of another kind, for the run: a view
            // may be written over it. The files exchanged with peers and sync folders are
            // theirs.
            const bool exchanged = requester == VueRequester::Synchronisation || requester == VueRequester::Peer;
            if (pass < 3 && !exchanged) holdReadStream(context->file, passPath, HeldFile::Read, vueFilesOwner());
            if (pass == 2 && status != nullptr) *status = 0;
            // The model's own view belongs to its load.
            const bool ownView = pass == 2 && (path == nullptr || path[0] == '\0');
            ModelLoadUnderWay loading(ownView ? currentModelPath() : std::string());
            runVuePass(*context);
            context = gContext;
        }
        if (logged) logLine(" ");
    }

    // 8. The settings that need the whole read, and the menus.
    if (!gVueReadStop && context->dispatched && (readType == 0 || readType == 1)) {
        applyVueSettings(readType);
        rebuildAllMenus();
    } else if (gDataFileList != nullptr && gPrimaryDataFile != nullptr) {
        rebuildAllMenus();
    }
    // Local mode as the files left it, whatever the read type; the menus that show
    // coordinates are built again only when the mode changed.
    const bool local = gDisplaySettings.local != 0;
    if (local) enterLocalFrame();
    if (local != wasLocal) showLocalModeChange();

    // 9. The -v options take part up to the first read of type 0.
    if (readType == 0) gVueOptionList.clear();

    // 10. Back as before.
    if (unattended) --gUnattendedReads;
    gVueReadActive = savedActive;
    gRedrawSuppressed = savedRedraw;
    gMenuDrawSuspended = savedMenuDraw;
    if (waitCursor) setCursorShape(savedCursor);
    // Full screen switched on by the read, held while nothing was drawn.
    applyPendingFullScreen();
    // The titles the read placed, kept inside the window it leaves.
    if (!gVueReadActive) placeTitlesInWindow();

    // 11. A read that named the data set to edit, or left another one active, has EDIT DATA
    // and POST DATA show it at once: its name, its edit mode and what it has to undo. The
    // menu on show is drawn again now that drawing is back.
    const bool editFileRead = context != nullptr && !context->editFileName.empty();
    if ((readType == 0 || readType == 1) && (editFileRead || gActiveEditFile != activeBefore)) {
        rebuildMenu(kMenuEditData, 0);
        rebuildMenu(kMenuPostData, 0);
    }
}

void readVueStream(FILE* file, const char* path, int* status, VueRequester requester) {
    if (file == nullptr) return;
    gGivenPassFile = file;
    readVueFile(path, 0, 0, status, requester);
    // A read that never reached its file still closes it.
    if (gGivenPassFile != nullptr) std::fclose(gGivenPassFile);
    gGivenPassFile = nullptr;
}

// ---------------------------------------------------------------------------------------
// The after-read application
// ---------------------------------------------------------------------------------------

void applyVueSettings(int readType) {
    if (gContext == nullptr) return;
    VueReadContext& context = *gContext;
    const VueApplyHooks& hooks = gVueApplyHooks;

    // 1. Properties.
    if (!context.entries.empty() && gPropertySet.count() > 0) {
        applyVueEntries(context);
        chooseVueActiveProperty(context);
    }
    sayUnusedVueColorFiles(context);

    // 2. Z contours.
    FacesDisplaySettings& contours = gFacesDisplaySettings;
    if (context.fitContours) {
        if (hooks.fitZContourInterval != nullptr) hooks.fitZContourInterval();
        if (hooks.buildColorKeyLabels != nullptr) hooks.buildColorKeyLabels(2);
    } else if (context.contoursRead) {
        int result = hooks.setZContourInterval != nullptr ? hooks.setZContourInterval(contours.contourInterval) : 0;
        if (result == 0) {
            if (hooks.countColorKeyEntries != nullptr) hooks.countColorKeyEntries(2);
            if (hooks.buildColorKeyLabels != nullptr) hooks.buildColorKeyLabels(2);
        } else {
            contours.contourMin = gModelBounds.minusHalfRange[2];
            contours.contourMax = gModelBounds.plusHalfRange[2];
            contours.contourInterval = getNiceInterval(definedRange(gModelBounds.range[2]), 12);
        }
    }

    // 3. An unsliced faces file is sliced again at the cuts read (never for a peer: it
    // starts no program here).
    const int primaryType = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    if (context.cutsRead && primaryType == 38 && !gSliceState.unslicedSource.empty() &&
        context.requester != VueRequester::Peer) {
        int sliced = hooks.sliceAndReloadFaces != nullptr ? hooks.sliceAndReloadFaces() : 1;
        if (sliced == 0 && hooks.resetSlicePlanes != nullptr) hooks.resetSlicePlanes(1, 0);
    }

    // 4. The slice target.
    if (context.sliceTargetChanged) {
        if (gGrid3dModel != nullptr && primaryType != 6) {
            setSliceTarget(context.sliceTarget, 0);
        } else {
            setSliceTarget(0, 0);
        }
    }

    // 5. Data files.
    if (gDataFileList != nullptr) {
        refreshDataFileKeys();
        if (hooks.setDataFileDisplays != nullptr) {
            hooks.setDataFileDisplays(context.pointSizeFactor, context.pointDisplay, context.dipDisplay);
        }
    }

    // 6. Older files apply the data file's colour-key word only now.
    if (compareVersions(context.version.c_str(), "7.0") < 0 && !context.colorKeyWord.empty() &&
        hooks.applyColorKeyType != nullptr) {
        hooks.applyColorKeyType(context.colorKeyWord);
    }

    // 7. Lighting.
    if (context.lightingChanged) applyLightingAllWindows();

    // 8. Local coordinates (the menus are rebuilt after this).
    if (gDisplaySettings.local) enterLocalFrame();

    // 9. The main model window moves to the geometry read.
    if (context.windowRead && readType != 3) {
        if (gFullScreen) switchFullScreen(0);
        const int savedDeferred = gDeferredMode;
        gDeferredMode = 1;
        if (getWindowHandle(gMainWindowId) != nullptr) placeMainWindow();
        gDeferredMode = savedDeferred;
    }

    // 10. The look point at the model's centre.
    if (context.lookPointInit) {
        centerLookPoint(gMainWindowId);
        resetZoom();
    }

    // 11. Everything is drawn anew.
    for (int& flag : gChangeFlags) flag = 1;
    setDisplayListRebuild(-1, 1);
}
