// Start-up sequence, main loop and program end.
#include "viewer/shell/startup.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "data/header_problems.h"
#include "data/file_types.h"
#include "data/input_file.h"
#include "data/paths.h"
#include "data/sv_alloc.h"
#include "grid/xform_grids.h"
#include "krtdev/krtdev.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/private_directory.h"
#include "platform/program_lines.h"
#include "platform/window.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/scene_furniture.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/commands/data_edit_commands.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/banner.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/windows.h"
#include "viewer/state/script.h"
#include "viewer/state/socket_sync.h"
#include "viewer/state/sync.h"
#include "viewer/state/well_toolbox.h"
#include "viewer/state/vue_reader.h"

IdentityStrings gIdentity;
int gLastEventCode = -1;

const char* const kColorDepthRefusal =
    "Quarry does not function in 256 color mode.\nPlease change your monitor settings to True Color "
    "(recommended) or 16-bit color and restart Quarry";

namespace {

StartupStepHook gStepHook = nullptr;
ExitEndHook gExitEndHook = nullptr;
bool gExiting = false;
// A window of the program was asked to close while data sets hold unsaved edits: the main
// loop offers to save and ends the program.
bool gExitRequested = false;
// Why -vo writes nothing, said at the start beside the other start notices.
std::string gAfterRedrawVueStartNotice;

// A file's name with its folder resolved now, once, as the folder it names at the start (a
// later change of directory does not move it); a folder that does not resolve is kept as
// named, to be said.
std::string resolvedName(const std::string& name) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    if (error) return name;
    const std::filesystem::path folder = std::filesystem::canonical(absolute.parent_path(), error);
    return error ? absolute.string() : (folder / absolute.filename()).string();
}

// Ends the process (or hands the status to the tests' hook).
[[noreturn]] void endProcess(int status) {
    if (gExitEndHook != nullptr) gExitEndHook(status);
    std::fflush(stdout);
    std::fflush(stderr);
    closeLog();
    platformEndProcessNow(status);
}

// The file choice of a start without files (or after a failed load): banner, then the
// file-type lists until a primary model is chosen.
void chooseFirstModel() {
    drawBanner();
    int done = chooseModelFiles(1, 1);
    while (!done || gFileCycle == nullptr) done = chooseModelFiles(0, 1);
}

// The banner stands in the main window while the models named at the start load, so the
// program starts on it as a start without files does. What drawing it sets (the colours of
// a first banner, the logo kind) is put back: the loaded view is the same as without it.
void showBannerWhileLoading() {
    const BackgroundColors colours = gBackgroundColors;
    const int logo = gDisplaySettings.logo;
    drawBanner();
    gBackgroundColors = colours;
    gDisplaySettings.logo = logo;
}

// Whether the file of -symbolFile has been said as one that cannot be read (by the start, or
// by the kernel when symbols were drawn): it is said once.
static bool gSymbolFileSaid = false;

// What the start had to say about the command line (files left out, sync directories):
// posted with the message already waiting (a load error) as one text, so that neither
// hides the other. Nothing is shown here.
// The symbol file of -symbolFile is read only when a symbol is first drawn: it is looked at
// at the start, so that a file that cannot be read, or holds nothing to read, is said then
// with its name and why, as every other file given is (on standard error at once). "" when
// there is nothing to say, or it was said already.
std::string symbolFileNotice() {
    static bool checked = false;
    const std::string& given = gCommandLine.symbolFile;
    if (checked || given.empty() || gSymbolFileSaid) return "";
    checked = true;
    const std::optional<std::string> path = expandEnvPath(given.c_str());
    const std::string name = path ? *path : given;
    std::string text = unreadableLoadText(given, name);
    if (text.empty()) {
        // Read by the kernel's own reader, as the first symbol drawn will read it: a fatal
        // error in it, or no symbol at all, is said now.
        std::string reason;
        const int defined = krtCheckSymbolFile(given.c_str(), &reason);
        if (defined > 0) return "";
        if (defined < 0) {
            text = "Error: the symbol file~\"" + given + "\":~" + reason + ".";
        } else {
            std::error_code error;
            const uintmax_t bytes = std::filesystem::file_size(name, error);
            const char* what = bytes == 0 ? "is empty" : holdsOnlyNulBytes(name) ? "holds only NUL bytes"
                                                                                 : "holds no symbol";
            text = "Error: the symbol file~\"" + given + "\" " + what + ":~no symbols read.";
        }
    }
    beep();
    writeFailedLoadLine(text);
    gSymbolFileSaid = true;
    return text;
}

// What the start said of the symbol file: on standard error as soon as the files given are
// looked at (a script may end the program before the start's notices are shown), in the
// status box with the start's other notices.
std::string gSymbolFileNotice;

void noteSymbolFileAtStart() {
    if (gSymbolFileNotice.empty()) gSymbolFileNotice = symbolFileNotice();
}

void postStartNotices() {
    std::vector<std::string> notices = takeFileCycleNotices();
    if (!gAfterRedrawVueStartNotice.empty()) notices.push_back(gAfterRedrawVueStartNotice);
    gAfterRedrawVueStartNotice.clear();
    for (const std::string& notice : takeSyncStartNotices()) notices.push_back(notice);
    noteSymbolFileAtStart();
    std::string symbols;
    symbols.swap(gSymbolFileNotice);
    if (!symbols.empty()) notices.push_back(symbols);
    if (notices.empty()) return;
    // What the start's view refused (its -v values, its view file's) is said as the notices
    // are: each one of the list, which then counts every notice it cannot show, rather than
    // one text of several lines among them (or covered by them once it had been shown).
    const std::vector<std::string> refused = vueReadRefusals();
    const std::string refusedText = refused.empty() ? std::string() : joinMessages(refused);
    std::vector<std::string> before;
    int kind = 1;
    bool waiting = false;
    for (int slot = 3; slot >= 1 && !waiting; --slot) {
        const MessageSlot& posted = gMessageSlots[slot - 1];
        if (!posted.filled) continue;
        waiting = true;
        kind = std::max(kind, posted.kind);
        before = posted.text == refusedText ? refused : std::vector<std::string>{posted.text};
    }
    if (!waiting && !refusedText.empty() && standingFailure() == refusedText) before = refused;
    const bool refusalsTaken = !refused.empty() && before == refused;
    notices.insert(notices.begin(), before.begin(), before.end());
    // A symbol file left out, or a refused value, stands as every failed load does.
    if (!symbols.empty() || refusalsTaken) postStandingMessage(kind, joinMessages(notices), 3);
    else postMessage(kind, joinMessages(notices).c_str(), 3);
}

const char* vuePathOf(const FileCycle* entry) {
    return entry != nullptr && !entry->vuePath().empty() ? entry->vuePath().c_str() : nullptr;
}

// What largestFileNamed found at the start.
uintmax_t gStartupFileBytes = 0;

// The kinds whose reading takes about three times the file: faces files, grids and data sets.
// Overlays, colour files, views and lists are read line by line or in small pieces.
bool isModelKind(const std::string& name) {
    switch (getFileType(name.c_str())) {
    case 1: case 6: case 25: case 35: case 38: case 69: case 71: case 99: return true;
    default: return false;
    }
}

}  // namespace

uintmax_t largestFileNamed(int argc, char** argv) {
    uintmax_t largest = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        // A -v value is a setting: a file it names is read when the setting is.
        if (std::string(argv[i]) == "-v") {
            ++i;
            continue;
        }
        if (argv[i][0] == '-') continue;
        std::istringstream names(argv[i]);
        std::string name;
        while (names >> name) {
            std::error_code error;
            if (!isModelKind(name) || !std::filesystem::is_regular_file(name, error)) continue;
            const uintmax_t bytes = std::filesystem::file_size(name, error);
            if (!error) largest = std::max(largest, bytes);
        }
    }
    return largest;
}

// ---- identity and steps ----------------------------------------------------------------------

void setIdentityStrings() {
    gIdentity.programTitle = kProgramTitle;
    gIdentity.bannerTitle = kProgramTitle;
    gIdentity.version = kProgramVersion;
    gIdentity.buildDate = getBuildDate();
    gIdentity.vueVersion = kVueFileVersion;
}

void setStartupStepHook(StartupStepHook hook) { gStepHook = hook; }

void noteStartupStep(const char* step) {
    if (gStepHook != nullptr) gStepHook(step);
}

bool isScreenDepthRefused(int bitsPerPixel) { return bitsPerPixel == 8; }

void logPlatformLine(const char* line, bool expected) {
    logLine(line);
    // A window another program destroyed explains its own errors; anything else may be a
    // fault of ours, and the user should see it even without a log.
    if (!expected) platformWriteProgramLine(line);
}

// ---- entry -------------------------------------------------------------------------------------

void dropRelativePathEntries() {
    std::string systemPath;
    const std::vector<std::string> dropped = platformDropRelativePathEntries(&systemPath);
    if (dropped.empty()) return;
    std::string named;
    for (const std::string& entry : dropped) {
        if (!named.empty()) named += ", ";
        named += entry.empty() ? std::string("\"\" (empty: the current directory)") : "\"" + entry + "\"";
    }
    // With nothing left, PATH is the system's default path: said in the same line.
    const std::string instead =
        systemPath.empty() ? std::string() : "; no absolute entry was left, so PATH is the system's default " + systemPath;
    platformWriteProgramLinef("PATH entries that are not absolute were dropped, so that no program is run from the "
                              "current directory: %s%s",
                              named.c_str(), instead.c_str());
}

int quarryMain(int argc, char** argv) {
    // Before any library starts (SDL's audio and input start D-Bus, which runs programs found
    // on PATH) and before any helper: no program is ever run from the start folder.
    dropRelativePathEntries();
    if (isScreenDepthRefused(platformScreenBitsPerPixel())) {
        platformMessageBox("Quarry", kColorDepthRefusal, kBoxOk, kIconError);
        return 0;
    }
    runQuarry(argc, argv);
}

// What reading a loaded file's header left to say (the "Header problem(s):" report, one
// problem a line with its file and line), for every loader of a file with a data object:
// one "quarry: " line on standard error, and a warning that stands in the status box through
// the frames the load brings, its lines as the box's line breaks.
static void sayLoadedFileHeaderProblems(const std::string& text) {
    std::string lines = text;
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    std::replace(lines.begin(), lines.end(), '\n', '~');
    if (isBlankMessage(lines)) return;
    writeFailedLoadLine(lines);
    postStandingMessage(0, lines, 2);
}

// A symbol file that cannot be opened, or a fatal error in it, met when symbols are first
// drawn, is said as every failed load is: with the file's name and the reason. The file of
// -symbolFile said already (by the start, which could not read it either) is not said again.
void sayFailedSymbolFile(const char* path, const char* reason) {
    const std::string& given = gCommandLine.symbolFile;
    if (!given.empty()) {
        if (gSymbolFileSaid) return;
        gSymbolFileSaid = true;
    }
    const std::string name = !given.empty() ? given : path;
    reportFailedLoad("Error: the symbol file~\"" + name + "\":~" + reason + ".", 3);
}

void installProgramHooks() {
    // The symbol file's errors reach the status box.
    krtSetSymbolErrorHook(sayFailedSymbolFile);
    // What a loaded file's header left to say (overlays, annotation, patterns, fault files).
    setHeaderProblemsHook(sayLoadedFileHeaderProblems);
    // The scene's calls into the shell, the colour key and the scene's drawing layers.
    installSceneHooks();
    installSceneFurniture();
    // Vue files: the reader's and writer's connections, with the synchronisation writers.
    installVueState();
    installOffscreenRendering();
    installDrapeImages();
    installPlanarAnnotation();
    installScreenAnnotation();
    installAnimation();
    installGrid3dModel();
    installSlicingCommands();
    installOverlayLines();
    // Conformal 3D grids get their transform grids whenever a grid file is read.
    installGridFileHooks();
    // Scattered data reaches the prompts, the pointer and the fonts through its hooks.
    installScatterHooks();
    installDataEditHooks();
    installCommandHooks();
    // The menus' painters and prompts, and the menu elements the shell and the vue reader
    // keep in step.
    connectMenuSystem();
    installColorEditor();
}

void runQuarry(int argc, char** argv) {
    // The terminal the program was started from is its console already.
    noteStartupStep("console");
    noteStartupStep("setIdentityStrings");
    setIdentityStrings();

    noteStartupStep("parseCommandLine");
    std::string displayName;
    int status = parseCommandLine(argc, argv, displayName);
    if (status != kContinueStartup) exitProgram(status);
    // Folders that killed runs left: the capture folders and the well toolbox's in the
    // temporary directory, the TCP link's in the start folder.
    removeStaleOutputTempDirectories();
    removeStaleToolboxHomes();
    removeStaleSyncDirs();
    installProgramHooks();
    // The colour tables' maker files and log (which needs the log file opened above).
    initSceneColorTables();
    platformSetLogSink(logPlatformLine);
    // -vo's file after every redraw: its folder is opened now and held for the run (a later
    // change of directory, or another user's rename, does not move it); one that does not
    // exist is said, and no view is written.
    if (!gCommandLine.afterRedrawVue.empty()) {
        // The folder as the user named it is judged by every writer's one rule first, so that
        // the refusal names it as typed.
        std::string refusal = outputFolderRefusal(gCommandLine.afterRedrawVue);
        if (!refusal.empty() || !setAfterRedrawVue(resolvedName(gCommandLine.afterRedrawVue).c_str(), &refusal)) {
            writeProgramLine("-vo: " + refusal, true);
            gAfterRedrawVueStartNotice = refusal;
        }
    }
    // -si and -so: checked now, so that the first picture is already written.
    startDirectorySync(gCommandLine.syncInputDir, gCommandLine.syncOutputDir);
    gWindowLayout.sideBySideStereo = gCommandLine.sideBySideStereo;
    gWindowLayout.stereoMonitors = gCommandLine.stereoLayout == 3 ? 3 : 2;
    gWindowLayout.dualScreen = gCommandLine.dualScreen;
    gWindowLayout.menuOnLeft = gCommandLine.menuOnLeft;
    gWindowLayout.menuShown = gCommandLine.menuShown;

    gStartupFileBytes = largestFileNamed(argc, argv);
    noteStartupStep("initWindows");
    initWindows(1, displayName);
    noteStartupStep("resetViewState");
    resetViewState(1);
    noteStartupStep("resetMenus");
    resetMenus();
    // The main window's first picture, held back since its creation, is shown now that the
    // menu window's context (which shares the main one's) is made: the X server takes it in
    // while the menu panel draws.
    showMainWindowFirstPicture();
    noteStartupStep("showMenu");
    showMenu(gCurrentMenu, 0);

    noteStartupStep("buildFileCycle");
    bool scriptOpen = false;
    buildFileCycle(argc, argv, scriptOpen);
    noteSymbolFileAtStart();
    if (scriptOpen) {
        noteStartupStep("openScript");
        scriptOpen = openScript() != 0;
    }
    bool haveEntry = gFileCycleList != nullptr && gFileCycleList->count() > 0 && gFileCycle != nullptr;
    if (!haveEntry && !scriptOpen) {
        // Why nothing loads stands beside the file choice.
        postStartNotices();
        if (hasPendingMessage()) postMessage(0, nullptr, 0);
        noteStartupStep("chooseModelFiles");
        chooseFirstModel();
    }

    noteStartupStep("loadCycleEntry");
    if (haveEntry) showBannerWhileLoading();
    showPrompt(0, "Please  wait...");
    int error = 0;
    loadCycleEntry(gFileCycle, vuePathOf(gFileCycle), 1, 1, &error);
    while (error) {
        postMessage(0, nullptr, 0);
        if (gFileCycle != nullptr) {
            std::string directory = gFileCycle->directory();
            std::string modelFile = gFileCycle->modelFile();
            toggleFileInCycle(directory.c_str(), modelFile.c_str());
        }
        chooseFirstModel();
        showPrompt(0, "Please  wait...");
        error = 0;
        loadCycleEntry(gFileCycle, vuePathOf(gFileCycle), 1, 1, &error);
    }

    noteStartupStep("setupModelRanges");
    setupModelRanges(1, 0);
    initMenu(-1, 0);

    if (scriptOpen) {
        // The start's view, as without a script: the defaults, the model's own view and the
        // -v options (applied, their refusals said, the files they name read); the script
        // then runs from there.
        noteStartupStep("readVueFile");
        int vueStatus = 0;
        readVueFile(vuePathOf(gFileCycle), 0, 1, &vueStatus, VueRequester::StartUp);
        // What loading the first model left to say is said by the script's first frame, as
        // the start says it by its own; a script that cycles never comes back to say it.
        releaseLoadMessages();
        noteStartupStep("runScriptFromMenu");
        runScriptFromMenu();
    } else {
        noteStartupStep("readVueFile");
        int vueStatus = 0;
        readVueFile(vuePathOf(gFileCycle), 0, 1, &vueStatus, VueRequester::StartUp);
        if (gCommandLine.stereoAtStart) {
            gCommandLine.stereoAtStart = false;
            startStereo(1);
        } else {
            redrawModelWindows(-1);
        }
        showMenu(gCurrentMenu, 0);
        releaseLoadMessages();
        postStartNotices();
        if (hasPendingMessage()) postMessage(0, nullptr, 0);
        else showPrompt(0, " ");
    }

    // After a script: what the start had to say is shown now.
    postStartNotices();
    if (hasPendingMessage()) postMessage(0, nullptr, 0);
    noteStartupStep("mainLoop");
    runMainLoop(takeInputEvent);
    exitProgram(0);
}

// ---- windows, view state and menus ----------------------------------------------------------

void initWindows(int first, const std::string&) {
    if (!first) {
        makeWindowCurrent(gMainWindowId);
        updateWindowSize(gMainWindowId);
        setDrawBuffer(1);
        clearColorAndDepth();
        setDrawBuffer(0);
        if (isLogging()) logGlInfo();
        return;
    }
    if (!platformInitialize()) fatalError("Unable to open the display: " + platformLastError());
    // The GL driver's set-up, the menus' first drawing and a small model's first frame take
    // about 32 MB of fresh heap, and a model about three times its file (see readFacesFile):
    // mapped ahead on another thread while the driver loads, so that it is ready before the
    // model's first frame.
    platformWarmHeap((size_t{32} << 20) + static_cast<size_t>(std::min<uintmax_t>(gStartupFileBytes, SIZE_MAX / 4) * 3));
    // The menus' and the banner's fonts are rasterised meanwhile too.
    prepareTableFonts();
    int x = 0, y = 0, width = 0, height = 0;
    platformGetWorkArea(x, y, width, height);
    setWorkArea(x + width, y + height);
    allocWindowRecords();
    setModelWindowGeometry(gWindowRecords[0]);
    gTwoButtonMouse = 0;
    int status = 0;
    readVueFile(nullptr, 3, 1, &status, VueRequester::StartUp);
    createMainModelWindow(true);
    resetFonts(-1);
    if (gWindowLayout.sideBySideStereo) {
        setStereoWindowGeometry(gWindowRecords[1]);
        createStereoModelWindow();
    } else {
        gStereoWindowId = kStereoWindowId;
    }
    if (isLogging()) logGlInfo();
}

void resetViewState(int full) {
    if (full) {
        gRedrawSuppressed = 0;
        gMenuDrawSuspended = 0;
        gDeferredMode = 0;
        gFullScreen = 0;
        gShowPreviousFrame = 0;
    }
    DisplaySettings& d = gDisplaySettings;
    for (int* off : {&d.chairmode, &d.chairshells, &d.dataeditfullline, &d.tubecap, &d.datapointclip,
                     &d.datapointcap, &d.annfollowz, &d.vfaults, &d.vfltcurtain, &d.plydata, &d.plycurtain,
                     &d.revzonecolors, &d.revzcolors, &d.outputimgsize, &d.logo, &d.volumetrics,
                     &d.chairaxmarkers, &d.lattice, &d.local, &d.xcaptiondpy, &d.ycaptiondpy, &d.zcaptiondpy,
                     &d.eqaxes, &d.flowvectors}) {
        *off = 0;
    }
    for (int* on : {&d.chairfreeze, &d.perspective, &d.lineclipdashed, &d.slicemarkers, &d.volumeunits, &d.axes,
                    &d.axesrot, &d.axeslabels, &d.eqplanes}) {
        *on = 1;
    }
    d.outputformat = 57;
    d.lineantialias = isLineAntialiasingSupported();
    for (int& flag : gChangeFlags) flag = 1;
    gFrameDrawn = 1;
    // OUTPUT's choices: the whole image, to a file, not to the printer.
    gOutputSettings.partial = 0;
    gOutputSettings.toFile = 1;
    gOutputSettings.toPrinter = 0;
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) setWindowNeedsSetup(id, 0);
}

void resetMenus() {
    clearMenuSelection();
    gCurrentMenu = 0;
    gLastEventCode = -1;
    gMenuActionState = -1;
    resetMenuPanelCounters();
    setMenuColors();
    connectMenuSystem();
    initMenu(0, 0);
    if (gWindowLayout.menuShown) {
        createMenuWindow();
        if (gWindowLayout.sideBySideStereo && gWindowLayout.stereoMonitors == 2) createMenuTwinWindow();
    }
}

void logGlInfo() {
    if (!isLogging()) return;
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value != nullptr ? reinterpret_cast<const char*>(value) : "";
    };
    logLine(" ");
    logLinef("GL_VENDOR = %s", text(GL_VENDOR));
    logLinef("GL_RENDERER = %s", text(GL_RENDERER));
    logLinef("GL_VERSION = %s", text(GL_VERSION));
    logLinef("GL_EXTENSIONS = %s", text(GL_EXTENSIONS));
    logLine(" ");
}

// ---- main loop ---------------------------------------------------------------------------------

MainLoopAction classifyMainLoopEvent(const InputEvent& event, bool inModelWindow) {
    if (event.code >= -3 && event.code <= -1) {
        if (!event.pressed) return MainLoopAction::None;
        if (inModelWindow) return MainLoopAction::ModelWindowButton;
        if (event.code == -3) return MainLoopAction::MenuRightClick;
        if (event.code == -2) return MainLoopAction::MenuMiddleClick;
        return MainLoopAction::MenuLeftClick;
    }
    if (event.code > 0 && event.pressed) return MainLoopAction::MenuKey;
    return MainLoopAction::None;
}

MainLoopAction handleMainLoopEvent(InputEvent event) {
    bool inModelWindow = isModelWindow(getWindowIdOfHandle(event.window));
    MainLoopAction action = classifyMainLoopEvent(event, inModelWindow);
    switch (action) {
    case MainLoopAction::ModelWindowButton:
        dispatchModelWindowButton(event.x, event.y, event.code);
        break;
    case MainLoopAction::MenuRightClick:
        locateMenuElement(&event.x, &event.y);
        if (handleMenuRightClick(event.x, event.y) == -1 && gTwoButtonMouse) handleMenuMiddleClick(event.x, event.y);
        break;
    case MainLoopAction::MenuMiddleClick:
        locateMenuElement(&event.x, &event.y);
        handleMenuMiddleClick(event.x, event.y);
        break;
    case MainLoopAction::MenuLeftClick:
        locateMenuElement(&event.x, &event.y);
        handleMenuLeftClick(event.x, event.y);
        break;
    case MainLoopAction::MenuKey:
        handleMenuKey(event.code, -1, -1, -1);
        break;
    case MainLoopAction::None:
        break;
    }
    bool buttonRelease = event.code < 0 && !event.pressed;
    if (!buttonRelease && event.code != 0) gLastEventCode = event.code;
    return action;
}

namespace {
// Set while the main loop waits for its next event.
bool gMainLoopWaiting = false;
}  // namespace

void runMainLoop(EventSource source) {
    InputEvent event;
    for (;;) {
        answerExitRequest();
        // What a redraw of the action just handled noted for the box, after what it said.
        showNoticesAfterAction();
        gMainLoopWaiting = true;
        const bool taken = source(event);
        gMainLoopWaiting = false;
        if (!taken) return;
        handleMainLoopEvent(event);
    }
}

bool isMainLoopWaiting() { return gMainLoopWaiting; }

bool takeInputEvent(InputEvent& event) {
    event.window = getInputEvent(&event.x, &event.y, &event.code, &event.pressed);
    return true;
}

// ---- program end -------------------------------------------------------------------------------

void exitProgram(int status) {
    // A second call (a fatal error while the program ends) ends at once.
    if (gExiting) endProcess(status);
    gExiting = true;
    // The log says that the program ended, and how: what the user gave up on the way out
    // (the edits of "Exit without save") is logged before this.
    if (status == 0) logLine("3D Ivevuz ended.");
    else logLinef("3D Ivevuz ended with status %d.", status);
    noteStartupStep("freeFacesModel");
    freeFacesModel();
    noteStartupStep("removeGeneratedWellDisplay");
    removeGeneratedWellDisplay();
    noteStartupStep("stopLinks");
    if (isWellToolboxLinked()) stopWellToolbox();
    if (isSocketSyncInputActive() || isSocketSyncOutputActive()) disconnectSocketSync();
    removeOutputTempDirectory();
    noteStartupStep("closeWindows");
    // The windows' destruction does not come back here: gExiting is set.
    closeWindow(kMenuWindowId);
    if (getWindowHandle(kMenuTwinWindowId) != nullptr) closeWindow(kMenuTwinWindowId);
    if (getWindowHandle(gStereoWindowId) != nullptr) closeWindow(gStereoWindowId);
    closeWindow(gMainWindowId);
    noteStartupStep("end");
    endProcess(status);
}

bool isExitingProgram() { return gExiting; }

void requestProgramExit() {
    gExitRequested = true;
    platformWakeMainQueue();
}

bool isProgramExitRequested() { return gExitRequested; }

void answerExitRequest() {
    if (!gExitRequested) return;
    gExitRequested = false;
    exitAfterSaveOffer(*getWindowRecord(gMainWindowId));
}

void exitAfterSaveOffer(const WindowRecord& record) {
    if (!mayDropAllDataSets()) return;
    if (getWindowHandle(record.overlaySlot) != nullptr) clearWindow(record.overlaySlot);
    if (platformCurrentContext() != nullptr) glFlush();
    exitProgram(0);
}

void setExitEndHook(ExitEndHook hook) { gExitEndHook = hook; }

void resetExitStateForTests() { gExiting = false; }

void closeCurrentWindow() {
    WindowRecord* record = getEventWindowRecord();
    int id = record->id;
    if (isCloneWindow(id) && getWindowHandle(id) != nullptr) {
        makeWindowCurrent(id);
        closeWindow(id);
        makeWindowCurrent(gMainWindowId);
        return;
    }
    if (isGridAnimationPaused()) {
        // The indices are the ANIMATION menu's: only its panel shows them.
        constexpr int kAnimationMenu = 13;
        if (gCurrentMenu == kAnimationMenu) {
            menuRedrawButton(getAnimationButton(0), 0, kMenuKindToggle);
            menuRedrawButton(getAnimationButton(1), 0, kMenuKindToggle);
        }
        runGridAnimation(0);
        return;
    }
    exitAfterSaveOffer(*record);
}
