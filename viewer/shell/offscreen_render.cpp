// Off-screen rendering over the platform's targets, printing through lp, and the program's
// temporary directory for captures.
#include "viewer/shell/offscreen_render.h"

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "data/sv_alloc.h"
#include "model/sgi_image.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/offscreen.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "scatter/data_drawing.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

namespace {

OffscreenTarget* gTarget = nullptr;
// The font set the window drew in before the target, which it draws in again afterwards.
int gWindowFontSet = -1;
PlatformPrivateDirectory gOutputTempDirectory;

const char* const kDocumentName = "Quarry: Printing Screen Image";

int begin(int width, int height, bool makeCurrent) {
    endOffscreenRender();
    gWindowFontSet = gFonts.largeSet;
    // The target shares display lists with the main window's context, which must be current.
    makeWindowCurrent(gMainWindowId);
    std::string reason;
    gTarget = createOffscreenTarget(width, height, true, &reason);
    if (gTarget == nullptr) {
        logLinef("Off-screen rendering at %d x %d: %s", width, height, reason.c_str());
        platformMessageBox("Error", "The pixel format of the memory DC is not set properly", kBoxOk, kIconError);
        return 0;
    }
    setPrintContextOverride(offscreenWindow(gTarget), offscreenContext(gTarget));
    if (makeCurrent) makeWindowCurrent(gMainWindowId);
    return 1;
}

// A print that fails is said in the status box and on standard error (the box's text reaches
// the log as it is shown), as an image output's failure is.
void postError(const std::string& text) {
    beep();
    writeProgramLine(text, false);
    postMessage(1, text.c_str(), 1);
    postMessage(0, nullptr, -1);
}

}  // namespace

// ---------------------------------------------------------------- targets

int isOffscreenRenderActive() { return gTarget != nullptr ? 1 : 0; }

int beginOffscreenRender() {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    return begin(main.width > 0 ? main.width : 1, main.height > 0 ? main.height : 1, false);
}

int beginOffscreenRenderSized(int width, int height) { return begin(width, height, true); }

void endOffscreenRender() {
    if (gTarget == nullptr) return;
    setPrintContextOverride(nullptr, nullptr);
    destroyOffscreenTarget(gTarget);
    gTarget = nullptr;
    if (getWindowHandle(gMainWindowId) != nullptr) makeWindowCurrent(gMainWindowId);
    // The fonts' lists are made again for the window's context, in the set it drew in (a
    // picture may have drawn in another).
    resetFonts(gWindowFontSet >= 0 ? gWindowFontSet : -1);
    gWindowFontSet = -1;
}

void endOffscreenCapture() {
    endOffscreenRender();
    if (gFrameHooks.reloadDrapedImages != nullptr && !gWindowRecords.empty()) {
        gFrameHooks.reloadDrapedImages(*getWindowRecord(gMainWindowId));
    }
}

int offscreenRenderWidth() { return offscreenWidth(gTarget); }
int offscreenRenderHeight() { return offscreenHeight(gTarget); }

int readOffscreenRender(int x, int y, int width, int height, std::vector<unsigned char>* rgba) {
    return readOffscreenPixels(gTarget, x, y, width, height, rgba);
}

void installOffscreenRendering() { gFrameHooks.isOffscreenActive = isOffscreenRenderActive; }

// ---------------------------------------------------------------- temporary directory

namespace {

const char* const kOutputFolderPrefix = "quarry-";
// The names the program writes in its folder: the capture and what the converters make of it,
// the picture to print, the VRML scene. Only these go when a killed run's folder is removed.
const std::vector<std::string> kOutputFolderNames = {"capture.*", "converted.*", "print.*", "scene.*"};

std::string temporaryBase() { return gTempDir.empty() ? std::string("/tmp") : gTempDir; }

}  // namespace

PlatformPrivateDirectory* outputTempDirectory() {
    // Kept for the run, whatever is renamed over its name; made again only when it has been
    // removed (a cleaner of the temporary directory), since nothing can be made in it then.
    if (gOutputTempDirectory.isOpen() && !gOutputTempDirectory.isRemoved()) return &gOutputTempDirectory;
    gOutputTempDirectory.close();
    if (!gOutputTempDirectory.make(temporaryBase(), kOutputFolderPrefix + std::to_string(platformProcessId()) + "-",
                                   true)) {
        logLine(gOutputTempDirectory.failureText().c_str());
        return nullptr;
    }
    return &gOutputTempDirectory;
}

void removeOutputTempDirectory() {
    if (!gOutputTempDirectory.isOpen()) return;
    const std::string path = gOutputTempDirectory.path();
    if (!gOutputTempDirectory.removeAll()) logLinef("Removing %s: %s", path.c_str(), gOutputTempDirectory.failureText().c_str());
}

void removeStaleOutputTempDirectories() {
    std::vector<std::string> removed, left;
    platformRemoveStaleDirectories(temporaryBase(), kOutputFolderPrefix, kOutputFolderNames, &removed, &left);
    for (const std::string& path : removed) logLinef("Removed %s, left by a run that has ended", path.c_str());
    // A folder of the form the program cannot prove its own may be the user's, renamed there
    // by someone else: it stays, and the log says why.
    for (const std::string& why : left) logLinef("Left %s", why.c_str());
}

// ---------------------------------------------------------------- printing

std::vector<std::string> printCommand(const std::string& lpPath, const std::string& picture) {
    std::vector<std::string> arguments = {lpPath};
    const char* printer = std::getenv("QLIPRINTER");
    if (printer != nullptr && *printer != '\0') {
        arguments.push_back("-d");
        arguments.push_back(printer);
    }
    arguments.push_back("-t");
    arguments.push_back(kDocumentName);
    arguments.push_back(picture);
    return arguments;
}

int printModelView() {
    if (gTarget == nullptr) return 0;
    const std::string lp = locateProgram("lp");
    if (lp.empty()) {
        postError("Error: \"lp\" program not~found, and is required~for printing.");
        return 0;
    }
    const std::string convert = locateProgram("convert");
    if (convert.empty()) {
        postError("Error: \"convert\" program not~found, and is required~for printing.");
        return 0;
    }
    WindowRecord& main = *getWindowRecord(gMainWindowId);
    makeWindowCurrent(gMainWindowId);
    glEnable(GL_DEPTH_TEST);
    const RgbColor& background = gBackgroundColors.background;
    glClearColor(background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_NORMALIZE);
    setupPrintLighting();
    if (gFrameHooks.reloadDrapedImages != nullptr) gFrameHooks.reloadDrapedImages(main);
    const int width = offscreenWidth(gTarget), height = offscreenHeight(gTarget);
    const int keepWidth = main.width, keepHeight = main.height;
    main.width = width;
    main.height = height;
    // Printed data lines come out one pixel wider, so that they stay visible on paper.
    const int keepLineWidth = gDataDraw.lineWidth;
    gDataDraw.lineWidth = keepLineWidth + 1;
    drawMonoFrame(main);
    gDataDraw.lineWidth = keepLineWidth;
    main.width = keepWidth;
    main.height = keepHeight;
    glFlush();

    std::vector<unsigned char> rgba;
    PlatformPrivateDirectory* directory = outputTempDirectory();
    if (directory == nullptr || readOffscreenPixels(gTarget, 0, 0, width, height, &rgba) == 0) {
        postError("Error: The picture could not~be read for printing.");
        return 0;
    }
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = sgiPixel(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
    }
    // Made, converted and printed inside the program's folder, reached through its
    // descriptor: convert and lp work there and are given the names inside it.
    const char* const capture = "print.rgb";
    const char* const picture = "print.png";
    directory->remove(capture);
    directory->remove(picture);
    std::string error;
    if (longstoimage(words.data(), directory->createFile(capture), width, height, 3, &error) != 0) {
        logLine(error.c_str());
        directory->remove(capture);
        postError("Error: Can't open file~for writing!");
        return 0;
    }
    const int descriptor = directory->descriptor();
    int status = platformRunProcessIn(convert, {convert, std::string("sgi:") + capture, std::string("png:") + picture},
                                      descriptor);
    directory->remove(capture);
    FILE* printed = status == 0 ? directory->openFile(picture) : nullptr;
    if (printed != nullptr) std::fclose(printed);
    if (printed == nullptr) {
        directory->remove(picture);
        postError("Failed to create~" + directory->pathOf(picture) + "!");
        return 0;
    }
    status = platformRunProcessIn(lp, printCommand(lp, picture), descriptor);
    directory->remove(picture);
    if (status != 0) {
        postError("Error: Printing failed~(lp ended with status " + std::to_string(status) + ").");
        return 0;
    }
    return 1;
}
