// The redraw frame of the model windows, stereo buffers, minimum frame time and the
// after-redraw hooks.
#include "viewer/shell/redraw.h"

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "data/replacing_file.h"
#include "data/sv_error.h"
#include "data/held_files.h"
#include "data/paths.h"
#include "platform/gl_buffers.h"
#include "platform/private_directory.h"
#include "platform/program_lines.h"
#include "viewer/menus/menu_system.h"
#include "model/model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/commands/commands.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_reader.h"

int gChangeFlags[kChangeFlagCount] = {};
int gFrameDrawn = 1;
int gRedrawSuppressed = 0;
int gManipulationFrame = 0;
int gDeferredMode = 0;
int gShowPreviousFrame = 0;
int gMinimumFrameTime = 0;
long long gLastFrameTime = 0;
FrameHooks gFrameHooks;

namespace {

std::string gAfterRedrawVuePath;
// -vo's folder, held by its descriptor from the start: every view is written there through
// it, whatever another user renames over the folder's path; and the file's name in it.
PlatformHeldFolder gAfterRedrawVueFolder;
std::string gAfterRedrawVueName;
bool gAfterRedrawVueActive = false;
// The refusal of -vo's file was said (once for each file named).
bool gAfterRedrawVueRefusalSaid = false;
// The last reason -vo wrote nothing for, said on the terminal once.
std::string gAfterRedrawVueFailureSaid;
// What the writer last said of a write of -vo's file, said once.
std::string gAfterRedrawVueNoticeSaid;

bool answers(int (*query)()) { return query != nullptr && query() != 0; }

// A message drawn at the start of a frame and wiped at its end is seen only when the frame
// lasts at least a display refresh. Drawing it costs two switches to the menu window and
// two copies of its front buffer, more than a quick frame itself under a software
// renderer, so "Rendering..." is drawn when the previous frame lasted this long or longer
// (and on the first frame); it is posted and logged on every frame either way.
constexpr double kSeenFrameSeconds = 1.0 / 60.0;
// What a frame says while it draws.
const char* const kRenderingMessage = "Rendering...";
double gPreviousFrameSeconds = -1.0;  // none yet

bool gPromptHeld = false;
// Pictures under way whose frames write no view (holdViewWritersForPicture).
int gViewWritersHeld = 0;

// "Rendering..." and its clearing blank are left out while a script or an animation runs,
// and while the prompt line is held.
bool showsRenderingMessage() {
    return !gPromptHeld && !answers(gFrameHooks.isScriptRunning) && !answers(gFrameHooks.isDataAnimationRunning) &&
           !answers(gFrameHooks.isGridAnimationRunning);
}

int dataModelCount() { return gDataFileList != nullptr ? gDataFileList->count() : 0; }

// A window that can be drawn: on screen with its GL context.
bool hasWindow(int id) { return getWindowHandle(id) != nullptr && getGlContext(id) != nullptr; }

}  // namespace

// ---- the frame -----------------------------------------------------------------------------------

bool holdPromptThroughFrames(bool hold) {
    const bool was = gPromptHeld;
    gPromptHeld = hold;
    return was;
}

void holdViewWritersForPicture(bool hold) { gViewWritersHeld += hold ? 1 : gViewWritersHeld > 0 ? -1 : 0; }

int redrawModelWindows(int id) {
    if (gRedrawSuppressed) return 0;
    if (gDeferredMode) endDeferredMode();
    // A pick result is removed by the next plain redraw.
    if (gFrameDrawn) gOverlayBoxes[kBoxDataQuery].visible = 0;
    const auto frameStart = std::chrono::steady_clock::now();
    const bool message = showsRenderingMessage();
    const bool messageSeen = gPreviousFrameSeconds < 0.0 || gPreviousFrameSeconds >= kSeenFrameSeconds;
    // What was said before the frame (a file a view named that could not be read) is said
    // after it: the frame's "Rendering..." and the blank that ends it would replace it unseen.
    std::optional<HeldMessages> saidBefore;
    if (message && hasPendingMessage()) saidBefore.emplace();
    const std::string standing = standingFailure();
    if (message) {
        postMessage(0, kRenderingMessage, 1);
        if (messageSeen)
            postMessage(0, nullptr, -1);
        else
            passPostedMessage();
    }

    if (id == kMenuWindowId || id == kMenuTwinWindowId) id = gMainWindowId;
    std::vector<WindowRecord*> records = listWindowsToDraw(id);
    const bool sideBySide = gWindowLayout.sideBySideStereo;
    // Side by side, each window shows its own eye unless one eye is chosen for all of them
    // (a stereo pair's output draws each eye in turn).
    const int eyeSelector = gStereo.eyeMask;
    for (size_t index = 0; index < records.size(); ++index) {
        WindowRecord& record = *records[index];
        prepareWindowFrame(record);
        if (record.reloadImages) {
            if (gFrameHooks.reloadDrapedImages != nullptr) gFrameHooks.reloadDrapedImages(record);
            record.reloadImages = 0;
        }
        copyViewToGlobals(record.id);
        if (sideBySide) {
            gStereo.eyeMask = eyeSelector == 1 || eyeSelector == 2 ? eyeSelector : index == 0 ? 1 : 2;
            drawStereoFrame(record);
            gStereo.eyeMask = eyeSelector;
        } else {
            if (gStereo.mode != 0) {
                drawStereoFrame(record);
            } else {
                drawMonoFrame(record);
            }
            if (record.id != gMainWindowId) setCloneWindowTitle(record);
        }
    }
    if (sideBySide) {
        // Both eyes are shown together, after both are drawn.
        for (WindowRecord* record : records) {
            makeWindowCurrent(record->id);
            if (record->doubleBuffered) {
                swapBuffers();
            } else {
                glFlush();
            }
        }
    }
    records.clear();
    copyViewToGlobals(gMainWindowId);

    if (gMinimumFrameTime > 0) waitMinimumFrameTime();
    if (gFrameDrawn) markOverlayBoxesStale();
    gFrameDrawn = 1;

    // A frame of a picture is no frame of the windows: the views written after a frame would
    // carry the state the picture is drawn in.
    if (gViewWritersHeld == 0) {
        runAfterRedrawHooks();
        if (isAfterRedrawVueActive()) writeAfterRedrawVue();
        if (isWellToolboxLinked() && !gManipulationFrame && gFrameHooks.writeToolboxVue != nullptr) {
            gFrameHooks.writeToolboxVue();
        }
    }

    gShowPreviousFrame = 0;
    gManipulationFrame = 0;
    for (int& flag : gChangeFlags) flag = 0;
    if (message && hasPendingMessage()) {
        // What the frame had to say (an overlay read at its first frame) stays in place of the
        // blank.
        postMessage(0, nullptr, 0);
    } else if (message && (!standing.empty() || !standingFailure().empty())) {
        // A file that failed to load (before the frame, or in it: an image read at its first
        // frame) stays said in place of the blank, unless the frame said something else.
        const std::string last = shownMessageText();
        const std::string& failure = standingFailure().empty() ? standing : standingFailure();
        if (last == kRenderingMessage || isBlankMessage(last) || last == failure)
            showStandingFailure(failure);
    } else if (message) {
        postMessage(0, " ", 3);
        // Unless "Rendering..." was drawn, a box whose last message is a blank shows it still.
        if (!messageSeen && messageBoxShowsBlank())
            passPostedMessage();
        else
            postMessage(0, nullptr, -1);
    }
    if (saidBefore) {
        saidBefore->release();
        postMessage(0, nullptr, 0);
    }
    gPreviousFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    refreshViewSliders();
    // The images are loaded in the frame (a vue read leaves only their paths): the IMAGE
    // menu's rows follow them now.
    if (gFrameHooks.refreshImageMenu != nullptr) gFrameHooks.refreshImageMenu();
    setViewChanged(0, id);
    return 1;
}

void endDeferredMode() {
    if (gFrameHooks.applyFullScreen != nullptr) gFrameHooks.applyFullScreen();
    gDeferredMode = 0;
    if (!gFullScreen) showMenu(gCurrentMenu, 0);
}

std::vector<WindowRecord*> listWindowsToDraw(int id) {
    std::vector<WindowRecord*> records;
    if (gWindowRecords.empty()) return records;
    if (gWindowLayout.sideBySideStereo) {
        for (int window : {gMainWindowId, gStereoWindowId}) {
            if (hasWindow(window)) records.push_back(getWindowRecord(window));
        }
        return records;
    }
    for (int window = gMainWindowId; window != -1; window = getNextModelWindow(window)) {
        if ((id == -1 || id == window) && hasWindow(window)) records.push_back(getWindowRecord(window));
    }
    return records;
}

void prepareWindowFrame(WindowRecord& record) {
    if (!record.needsSetup) {
        makeWindowCurrent(record.id);
        return;
    }
    if (record.firstFrameClear) {
        makeWindowCurrent(record.id);
        if (record.doubleBuffered) glDrawBuffer(GL_FRONT);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (record.doubleBuffered) glDrawBuffer(GL_BACK);
        if (record.baseSlot == 0) gMainWindowId = record.id;
        setupLighting(-1);
        setDisplayListRebuild(record.id, 1);
        setImageReloadFlag(record.id, 1);
    } else {
        makeWindowCurrent(record.id);
        glDrawBuffer(record.doubleBuffered ? GL_BACK : GL_FRONT);
        record.drawingToFront = record.doubleBuffered ? 0 : 1;
    }
    record.needsSetup = 0;
}

void drawMonoFrame(WindowRecord& record) {
    if (beginStereoBuffers(gStereo.mode, getCurrentWindow())) {
        setStereoDrawBuffer(0, record.width, record.height);
        clearEyeScissor(record.width, record.height);
        setWindowViewports(record);
        clearWindow(record.overlaySlot);
        makeWindowCurrent(record.id);
    }
    if (!gManipulationFrame) setCursorShape(20);
    glViewport(0, 0, record.width, record.height);
    drawScene();
    if (record.doubleBuffered && !answers(gFrameHooks.isOffscreenActive)) {
        // With the menu panel hidden (or out of sight in full-screen mode) the message box
        // and the prompt are drawn into this window's front buffer after every frame, which
        // must hold the new picture around them. Otherwise the copy waits for the first
        // drawing into the front (a pick's mark, the data query box): copying every frame
        // costs more than the frame itself under a software renderer.
        if ((!gWindowLayout.menuShown || gFullScreen) && record.id == gMainWindowId) {
            platformCopyBackToFront(getWindowHandle(record.id));
            record.frontBehind = 0;
        } else {
            record.frontBehind = 1;
        }
        swapBuffers();
    }
    drawWindowOverlays(record);
    if (!answers(gFrameHooks.isDataAnimationRunning)) setCursorShape(0);
}

void drawStereoFrame(WindowRecord& record) {
    beginStereoBuffers(gStereo.mode, getCurrentWindow());
    const bool perEyeSwap =
        gStereo.perEyeSwap && record.doubleBuffered && !answers(gFrameHooks.isOffscreenActive);
    if (!gManipulationFrame) setCursorShape(20);
    for (int eye : {1, -1}) {
        if (!(gStereo.eyeMask & (eye == 1 ? 1 : 2))) continue;
        setStereoDrawBuffer(eye, record.width, record.height);
        setEyeViewport(0.0f, 0.0f, 1.0f, 1.0f);
        drawScene();
        if (perEyeSwap) swapBuffers();
    }
    if (!perEyeSwap && !gStereo.oneBuffer) swapStereoBuffers();
    glFlush();
    // As after a mono frame: the front is brought up to this picture by the first drawing
    // into it (the stereo box, a pick's mark), not on every frame.
    if (record.doubleBuffered && !answers(gFrameHooks.isOffscreenActive)) record.frontBehind = 1;
    if (!answers(gFrameHooks.isDataAnimationRunning)) setCursorShape(0);
}

void drawWindowOverlays(WindowRecord& record) {
    if (dataModelCount() > 1) drawDataQueryBoxAfterFrame(record.id);
    glFlush();
}

// ---- stereo buffers ------------------------------------------------------------------------------

namespace {
int gStereoContextWindow = -1;
bool gStereoModeKnown = false;
}  // namespace

bool beginStereoBuffers(int mode, int id) {
    (void)id;
    gStereoContextWindow = gMainWindowId;
    bool changed = gStereoModeKnown && mode != gStereo.previousMode;
    gStereoModeKnown = true;
    gStereo.previousMode = mode;
    gStereo.mode = mode;
    return gStereo.layoutPath ? false : changed;
}

void setStereoDrawBuffer(int eye, int width, int height) {
    gStereo.eye = eye;
    gStereo.width = width;
    gStereo.height = height;
    if (gStereo.oneBuffer) return;
    if (gStereo.mode == 1) {
        glDrawBuffer(eye == 1 ? GL_BACK_LEFT : GL_BACK_RIGHT);
    } else {
        glDrawBuffer(GL_BACK);
    }
}

void swapStereoBuffers() {
    if (gStereo.oneBuffer || gStereoContextWindow < 0 || !hasWindow(gStereoContextWindow)) return;
    int previous = getCurrentWindow();
    if (previous != gStereoContextWindow) makeWindowCurrent(gStereoContextWindow);
    swapBuffers();
    if (previous != gStereoContextWindow && hasWindow(previous)) makeWindowCurrent(previous);
}

void setEyeViewport(float x0, float y0, float widthFraction, float heightFraction) {
    if (gStereo.oneBuffer) return;
    float y = 0.0f, height = 0.0f;
    if (gStereo.mode == 4) {
        y = y0 * 452.0f + (gStereo.eye == 1 ? 532.0f : 0.0f);
        height = heightFraction * 452.0f;
    } else {
        y = y0 * static_cast<float>(gStereo.height);
        height = heightFraction * static_cast<float>(gStereo.height);
    }
    int x = static_cast<int>(x0 * static_cast<float>(gStereo.width));
    int width = static_cast<int>(widthFraction * static_cast<float>(gStereo.width));
    glViewport(x, static_cast<int>(y), width, static_cast<int>(height));
    glScissor(x, static_cast<int>(y), width, static_cast<int>(height));
    glEnable(GL_SCISSOR_TEST);
}

void clearEyeScissor(int width, int height) {
    if (gStereo.oneBuffer) return;
    glScissor(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
}

namespace {

void loadStereoFrustum(float fieldOfView, float aspect, double nearPlane, double farPlane, double eyeSeparation,
                       double focus) {
    double shift = 0.5 * gStereo.eye * eyeSeparation;
    double t = std::tan(fieldOfView * 3.14159265358979323846 / 180.0);
    double f = focus != 0.0 ? focus : 1.0;
    glFrustum(aspect * nearPlane * (shift / f - t), aspect * nearPlane * (shift / f + t), -nearPlane * t,
              nearPlane * t, nearPlane, farPlane);
}

}  // namespace

void setStereoPerspective(float fieldOfView, float aspect, double nearPlane, double farPlane, double eyeSeparation,
                          double focus) {
    if (focus < nearPlane) focus = nearPlane;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    loadStereoFrustum(fieldOfView, aspect, nearPlane, farPlane, eyeSeparation, focus);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.5 * gStereo.eye * eyeSeparation, 0.0, 0.0);
}

void setStereoFrustum(float fieldOfView, float aspect, double nearPlane, double farPlane, double eyeSeparation,
                      double focus) {
    loadStereoFrustum(fieldOfView, aspect, nearPlane, farPlane, eyeSeparation, focus);
}

// ---- timing and hooks ----------------------------------------------------------------------------

int minimumFrameSleepCentiseconds(long long now) {
    long long elapsed = now - gLastFrameTime;
    if (gMinimumFrameTime <= 0 || elapsed >= gMinimumFrameTime) return 0;
    return static_cast<int>((gMinimumFrameTime - elapsed) * 100);
}

void waitMinimumFrameTime() {
    int sleep = minimumFrameSleepCentiseconds(static_cast<long long>(std::time(nullptr)));
    if (sleep > 0) sleepCentiseconds(sleep);
    gLastFrameTime = static_cast<long long>(std::time(nullptr));
}

void runAfterRedrawHooks() {
    if (gManipulationFrame) return;
    if (answers(gFrameHooks.isSyncOutputActive) && gFrameHooks.writeSyncOutput != nullptr) {
        gFrameHooks.writeSyncOutput();
    }
    if (isSocketSyncOutputActive() && gSyncState == 1 && gFrameHooks.writeSocketSyncOutput != nullptr) {
        gFrameHooks.writeSocketSyncOutput();
    }
}

int isAfterRedrawVueActive() { return gAfterRedrawVueActive ? 1 : 0; }

bool setAfterRedrawVue(const char* path, std::string* refusal) {
    if (refusal != nullptr) refusal->clear();
    gAfterRedrawVuePath = path != nullptr ? path : "";
    gAfterRedrawVueActive = false;
    gAfterRedrawVueRefusalSaid = false;
    gAfterRedrawVueNoticeSaid.clear();
    gAfterRedrawVueFailureSaid.clear();
    gAfterRedrawVueFolder.close();
    gAfterRedrawVueName.clear();
    if (gAfterRedrawVuePath.empty()) return true;
    // The folder is opened now, once, and held: a folder that does not exist, or is no
    // folder, is said, and nothing is written (no other folder is taken for it).
    const std::filesystem::path named(gAfterRedrawVuePath);
    const std::string folder = named.has_parent_path() ? named.parent_path().string() : std::string(".");
    const std::string name = named.filename().string();
    std::string said;
    if (name.empty() || name == "." || name == "..") {
        said = unwritableNameText(gAfterRedrawVuePath, "a folder");
    } else if (!gAfterRedrawVueFolder.hold(folder)) {
        // Said as every writer says a folder that cannot take the file.
        said = outputFolderRefusal(gAfterRedrawVuePath);
        if (said.empty()) said = "Error: Directory~\"" + folder + "\"~" + gAfterRedrawVueFolder.failureText() + ".";
    }
    if (!said.empty()) {
        if (refusal != nullptr) *refusal = said;
        return false;
    }
    gAfterRedrawVueName = name;
    gAfterRedrawVueActive = true;
    return true;
}

void writeAfterRedrawVue() {
    if (!gAfterRedrawVueActive || gFrameHooks.writeVueFile == nullptr) return;
    // The name in the folder held, reached through its descriptor.
    const std::string reached = gAfterRedrawVueFolder.heldPath() + "/" + gAfterRedrawVueName;
    // A file held (the view's name may reach it by a link, a hard link or another
    // directory's way), the capture file or the log is never written over: said once, and
    // nothing is written while it is one of them. A vue file read is the view writer's own.
    std::string refused = heldFileRefusal(reached.c_str(), vueFilesOwner());
    // Said by the name the user gave (the file reached through the folder held is judged).
    if (!refused.empty()) {
        if (const std::string byName = heldFileRefusal(gAfterRedrawVuePath.c_str(), vueFilesOwner()); !byName.empty())
            refused = byName;
    }
    if (!refused.empty()) {
        if (!gAfterRedrawVueRefusalSaid) {
            gAfterRedrawVueRefusalSaid = true;
            std::string text = refused;
            for (char& c : text) {
                if (c == '~') c = ' ';
            }
            platformWriteProgramLinef("-vo: %s", text.c_str());
            logLinef("-vo: %s", text.c_str());
        }
        return;
    }
    clearErrors();
    // Written as "<name>.tmp" (made anew beside the target, following no link) and renamed
    // onto the name, or, where the name is the user's own file with other names, over that
    // file in place: the one writer decides, for every writer alike. The user's own link to
    // the user's own file is followed, as every save follows it: the file it names is
    // written, and the link stays.
    ReplacingOptions options;
    options.plainTemporaryName = true;
    ReplacingFile output;
    // Said on the terminal too, once for each reason: nothing is written while it holds.
    // What stands at the name being no file (a pipe, a device, a folder) is said as every
    // writer says it, in the status box too.
    auto sayNothingWritten = [&output] {
        const std::string failure = output.failureText();
        if (failure == gAfterRedrawVueFailureSaid) return;
        gAfterRedrawVueFailureSaid = failure;
        if (const std::string refusal = output.refusalText(); !refusal.empty()) {
            writeProgramLine("-vo: " + refusal, false);
            postStandingMessage(1, refusal, 1);
            return;
        }
        platformWriteProgramLinef("-vo: nothing written: %s", failure.c_str());
    };
    if (!output.open(gAfterRedrawVueFolder, gAfterRedrawVueName, options)) {
        logLinef("Unable to write %s", output.failureText().c_str());
        sayNothingWritten();
        clearErrors();
        return;
    }
    const std::string temporary = output.shownPath(output.temporaryPath());
    const HeldFileMark before = markHeldFile(reached);
    // Only a file the writer reports written may replace the target.
    if (gFrameHooks.writeVueFile(output.file(), temporary.c_str(), 0) == 0) {
        logLinef("Unable to write %s", temporary.c_str());
        output.abandon();
    } else if (!output.commit()) {
        logLinef("Copying %s to %s", temporary.c_str(), gAfterRedrawVuePath.c_str());
        logLinef("%s", output.failureText().c_str());
        sayNothingWritten();
    } else {
        // A vue file read and written over is still held from other writers.
        followSavedFile(before, reached);
        gAfterRedrawVueFailureSaid.clear();
        // Said once: the view is written again at every redraw.
        const std::string notice = output.notice().text();
        if (notice != gAfterRedrawVueNoticeSaid) {
            gAfterRedrawVueNoticeSaid = notice;
            if (!notice.empty()) writeNotice("-vo: " + notice);
        }
    }
    clearErrors();
}

void refreshViewSliders() {
    if (getEventWindow() == gMainWindowId && isViewChanged(gMainWindowId)) {
        if (gViewMenuHooks.refreshSliceSliders != nullptr) gViewMenuHooks.refreshSliceSliders();
        const WindowRecord& main = *getWindowRecord(gMainWindowId);
        if (gViewMenuHooks.setLookField != nullptr) {
            for (int axis = 0; axis < 3; ++axis) gViewMenuHooks.setLookField(axis, getLookCoordinate(main, axis));
        }
        if (gViewMenuHooks.setDialAngle != nullptr) {
            gViewMenuHooks.setDialAngle(0, 90.0f - main.azimuth, 1);
            gViewMenuHooks.setDialAngle(1, main.inclination, 1);
        }
    }
    if (gFrameHooks.refreshCursorTickFields != nullptr) gFrameHooks.refreshCursorTickFields();
}

// ---- start ---------------------------------------------------------------------------------------

