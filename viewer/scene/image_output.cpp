// Screen dumps, converters, stereo pairs, sequences and the OUTPUT menu's callbacks.
#include "viewer/scene/image_output.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "color/color_tables.h"
#include "data/sv_alloc.h"
#include "data/paths.h"
#include "data/sv_error.h"
#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/integer_text.h"
#include "model/sgi_image.h"
#include "scatter/data_drawing.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gl_buffers.h"
#include "platform/keys.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

OutputSettings gOutputSettings;

namespace {

const char* const kImageNameQuestion = "Please enter image file name~to save, then press <return>:";

// Posts an error in slot 1 (or the given slot) with a beep and shows it.
void postError(const std::string& text, int slot = 1) {
    beep();
    postMessage(1, text.c_str(), slot);
    postMessage(0, nullptr, -1);
}

// A name the output refuses, typed or preset by a script: said in the box and on standard
// error, so that a script run without a window learns why nothing was written.
void refuseOutputName(const std::string& text) {
    postError(text);
    sayWriteFailure(text);
}

void postNote(const std::string& text, int kind = 1) {
    postMessage(kind, text.c_str(), 1);
    postMessage(0, nullptr, -1);
}

std::string quotedBase(const std::string& path) { return "\"" + getBaseName(path) + "\""; }

int formatOfPath(const std::string& path) {
    const int type = getFileType(path.c_str());
    switch (type) {
        case kFormatGif:
        case kFormatJpeg:
        case kFormatSgi:
        case kFormatSgiAlt:
        case kFormatTiff: return type;
        default: return 0;
    }
}

// The main window's client rectangle on the screen, y up.
void mainWindowRectangle(int area[4]) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!getClientRectOnScreen(gMainWindowId, &x, &y, &width, &height)) {
        const WindowRecord& main = *getWindowRecord(gMainWindowId);
        x = main.x;
        y = main.y;
        width = main.width;
        height = main.height;
    }
    area[0] = x;
    area[1] = x + width;
    area[2] = y;
    area[3] = y + height;
}

// The largest image the main context renders (at most kMaxOutputSide a side); with fit,
// reduced to the window's aspect ratio.
void maximumImageSize(int size[2], bool fit) {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    const float aspect = main.height > 0 ? static_cast<float>(main.width) / static_cast<float>(main.height) : 1.0f;
    getMaxImageSize(size, aspect, fit ? 1 : 0);
    for (int axis = 0; axis < 2; ++axis) {
        if (size[axis] > kMaxOutputSide) {
            if (fit) {
                const double shrink = static_cast<double>(kMaxOutputSide) / size[axis];
                size[0] = static_cast<int>(size[0] * shrink);
                size[1] = static_cast<int>(size[1] * shrink);
            } else {
                size[axis] = kMaxOutputSide;
            }
        }
    }
}

// Puts a finished result (open for reading from the program's folder) in place of the
// target through the one writer (which gives it the replaced file's mode, else a new file's);
// on failure the reason (another user's file in a shared folder, a full disk) is logged.
bool replaceTarget(FILE* result, const std::string& name, const std::string& target, std::string* error) {
    if (result != nullptr && copyOpenFileReplacing(result, name.c_str(), target.c_str())) return true;
    // The file and why, where the user looks: the status box and standard error. What stands
    // at the name being no file is said as every writer says it.
    const std::string reason = result == nullptr ? name + ": " + std::strerror(errno) : lastWriteFailure();
    logLine(result == nullptr ? reason.c_str() : getErrorText());
    if (error) *error = result != nullptr && !lastWriteRefusal().empty() ? lastWriteRefusal()
                                                                         : "Failed to create~" + target + "!~" + reason;
    return false;
}

// The main window's picture held for the output under way (width 0: none).
struct HeldPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // GL's RGBA bytes, bottom row first
};
HeldPicture gHeldPicture;

// A model window's pixels as it shows them: the last frame presented, with whatever was
// drawn into its front buffer over it since (a pick's box, the growing lines, the time box).
// Nothing is drawn again. A frame shown by the swap alone is first brought into the front
// buffer, which a renderer may keep apart from the window.
void readWindowAsDrawn(int windowId, int x0, int y0, int width, int height, uint32_t* pixels) {
    makeWindowCurrent(windowId);
    WindowRecord& record = *getWindowRecord(windowId);
    if (record.doubleBuffered && record.frontBehind) {
        platformCopyBackToFront(getWindowHandle(windowId));
        record.frontBehind = 0;
    }
    glFinish();
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(x0, y0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    glReadBuffer(static_cast<GLenum>(readBuffer));
}

// Holds the whole main window as drawn for the output under way; releaseWindowPicture lets
// it go.
void holdWindowPicture() {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    gHeldPicture = HeldPicture();
    if (getWindowHandle(gMainWindowId) == nullptr || main.width <= 0 || main.height <= 0) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(main.width) * main.height);
    readWindowAsDrawn(gMainWindowId, 0, 0, main.width, main.height, pixels.data());
    gHeldPicture.pixels = std::move(pixels);
    gHeldPicture.width = main.width;
    gHeldPicture.height = main.height;
}

void releaseWindowPicture() { gHeldPicture = HeldPicture(); }

}  // namespace

// ---------------------------------------------------------------- names and formats

int pictureMagnification(int width, int height) {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    return width > 2000 && width >= 2 * main.width && height >= 2 * main.height ? 2 : 1;
}

int pictureFontSet(int width, int height) {
    if (pictureMagnification(width, height) == 2) return kPictureFontSet;
    if (width <= 800) return 0;
    // A picture laid out at the window's magnification is drawn in the window's fonts: on a
    // screen that gives the window the small set, a wider picture's texts in the large set
    // would outgrow the boxes laid out for the window's.
    return chooseLargeFontSet(-1, platformDisplayHeight());
}

const char* getOutputFormatName(int format) {
    switch (format) {
        case kFormatGif: return "GIF";
        case kFormatJpeg: return "JPEG";
        case kFormatSgi:
        case kFormatSgiAlt: return "SGI rgb";
        case kFormatTiff: return "TIFF";
        default: return "None";
    }
}

const char* getOutputFormatExtension(int format) {
    switch (format) {
        case kFormatGif: return ".gif";
        case kFormatJpeg: return ".jpg";
        case kFormatSgi: return ".rgb";
        case kFormatSgiAlt: return ".sgi";
        case kFormatTiff: return ".tiff";
        default: return "";
    }
}

int isImageFileName(const std::string& path) { return formatOfPath(path) != 0 ? 1 : 0; }

void makeStereoImageNames(const std::string& path, std::string* left, std::string* right) {
    const std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
    if (left) *left = stem + "_l.rgb";
    if (right) *right = stem + "_r.rgb";
}

std::string sequenceFileName(const ImageSequence& sequence, int n) {
    return sequence.base + "_" + std::to_string(static_cast<long long>(sequence.start) + n - 1) +
           getOutputFormatExtension(gDisplaySettings.outputformat);
}

// ---------------------------------------------------------------- converters

int checkConverters(int format, std::string* message) {
    const char* kind = nullptr;
    std::vector<const char*> programs;
    switch (format) {
        case kFormatGif: kind = "gif"; programs = {"convert"}; break;
        case kFormatTiff: kind = "tiff"; programs = {"convert"}; break;
        case kFormatJpeg: kind = "jpeg"; programs = {"convert", "cjpeg"}; break;
        default: return 1;
    }
    for (const char* program : programs) {
        if (locateProgram(program).empty()) {
            if (message) {
                *message = std::string("Error: \"") + program + "\" program not~found, and is required for~" + kind +
                           " output.";
            }
            return 0;
        }
    }
    return 1;
}

int runConverter(const PlatformPrivateDirectory& folder, const std::vector<std::string>& arguments,
                 const std::string& output, std::string* error) {
    std::string command;
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n", command.c_str());
    logLine(command.c_str());
    const std::string program = arguments.empty() ? std::string() : locateProgram(arguments[0].c_str());
    std::vector<std::string> vector = arguments;
    if (!vector.empty()) vector[0] = program;
    const int status = program.empty() ? -1 : platformRunProcessIn(program, vector, folder.descriptor());
    if (status != 0) logLinef("%s ended with status %d", arguments.empty() ? "" : arguments[0].c_str(), status);
    bool empty = true;
    if (FILE* made = folder.openFile(output)) {
        PlatformFileStamp stamp;
        empty = !platformFileStamp(made, &stamp) || stamp.size == 0;
        std::fclose(made);
    }
    if (status != 0 || empty) {
        const std::string name = arguments.empty() ? std::string() : arguments[0];
        const std::string reason = program.empty() ? "\"" + name + "\" was not found"
                                   : status != 0   ? name + " ended with status " + std::to_string(status)
                                                   : name + " made an empty file";
        if (error) *error = "Failed to create~" + folder.pathOf(output) + "!~" + reason;
        return 0;
    }
    if (error) error->clear();
    return 1;
}

// ---------------------------------------------------------------- capture

void reorderPixelBytes(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = pixels[i];
        pixels[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
}

namespace {

// writeScreenImage of a model window's pixels (the main window's when the picture is held
// or drawn off-screen).
int writeWindowImage(int windowId, const std::string& path, int x0, int x1, int y0, int y1, std::string* error) {
    // Every picture written passes here: a typed name, a script's screen dump, each eye of a
    // stereo pair and each frame of an animation. None is written over a file read in this
    // run (whatever its name or extension), the capture file or the log, nor into or over a
    // pipe, a device or a folder: said before anything is read or converted.
    if (!path.empty()) {
        std::string refused = heldFileRefusal(path.c_str());
        if (const std::string kind = lookAtOutputName(path).refusedKind; refused.empty() && !kind.empty())
            refused = unwritableNameText(path, kind);
        if (!refused.empty()) {
            if (error) *error = refused;
            return 0;
        }
    }
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) {
        if (error) *error = "Error: Can't allocate~memory for glReadPixels!";
        return 0;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (gHeldPicture.width > 0 && !isOffscreenRenderActive()) {
        // The window as it was shown when the output began (the picture on show before a
        // prompt or the swept area's outline was drawn over it).
        if (x0 < 0 || y0 < 0 || x1 > gHeldPicture.width || y1 > gHeldPicture.height) {
            if (error) *error = "Error: Can't allocate~memory for glReadPixels!";
            return 0;
        }
        for (int row = 0; row < height; ++row) {
            const uint32_t* from = gHeldPicture.pixels.data() + static_cast<size_t>(y0 + row) * gHeldPicture.width + x0;
            std::memcpy(pixels.data() + static_cast<size_t>(row) * width, from, static_cast<size_t>(width) * 4);
        }
    } else if (isOffscreenRenderActive()) {
        std::vector<unsigned char> rgba;
        if (readOffscreenRender(x0, y0, width, height, &rgba) == 0) {
            if (error) *error = "Error: Can't allocate~memory for glReadPixels!";
            return 0;
        }
        std::memcpy(pixels.data(), rgba.data(), rgba.size());
    } else {
        readWindowAsDrawn(windowId, x0, y0, width, height, pixels.data());
    }
    // GL's bytes R, G, B, A in memory become the words of the SGI layout.
    reorderPixelBytes(pixels.data(), pixels.size());

    PlatformPrivateDirectory* folder = outputTempDirectory();
    if (folder == nullptr) {
        if (error) *error = "Error: Can't open file~for writing!";
        return 0;
    }
    // The converters work inside the program's own folder, reached through the descriptor
    // held on it and given the names inside it: nothing another user renames or links in the
    // temporary directory reaches them. The finished picture then goes into place through
    // the one writer.
    const char* const capture = "capture.rgb";
    const char* const ppm = "capture.ppm";
    const std::string converted = std::string("converted") + getOutputFormatExtension(formatOfPath(path));
    for (const std::string& name : {std::string(capture), std::string(ppm), converted}) folder->remove(name);
    std::string diagnostic;
    FILE* captureFile = folder->createFile(capture);
    const int written = longstoimage(pixels.data(), captureFile, width, height, 3, &diagnostic);
    if (written != 0) {
        if (captureFile == nullptr) diagnostic += ": " + folder->pathOf(capture) + ": " + std::strerror(errno);
        logLine(diagnostic.c_str());
        if (error) *error = written == 1 ? "Error: Can't open file~for writing!" : "longstoimage: not enough~space for image!";
        folder->remove(capture);
        return 0;
    }
    if (path.empty()) {
        // Printer only: the picture is printed from its own rendering; no file is left.
        folder->remove(capture);
        return 1;
    }

    const int format = formatOfPath(path);
    bool done = false;
    if (format == kFormatSgi || format == kFormatSgiAlt) {
        done = folder->rename(capture, converted);
        if (!done && error) *error = "Failed to create~" + path + "!~" + folder->pathOf(capture) + ": " + std::strerror(errno);
    } else if (format == kFormatGif || format == kFormatTiff) {
        const char* prefix = format == kFormatGif ? "gif:" : "tiff:";
        done = runConverter(*folder, {"convert", std::string("sgi:") + capture, prefix + converted}, converted, error);
    } else if (format == kFormatJpeg) {
        done = runConverter(*folder, {"convert", std::string("sgi:") + capture, std::string("ppm:") + ppm}, ppm, error);
        if (done) {
            done = runConverter(*folder,
                                {"cjpeg", "-outfile", converted, "-quality", std::to_string(gModelSettings.outputquality), ppm},
                                converted, error);
        }
        folder->remove(ppm);
    } else if (error) {
        *error = "Error: " + quotedBase(path) + " is not an~image file name.";
    }
    folder->remove(capture);
    if (done) done = replaceTarget(folder->openFile(converted), folder->pathOf(converted), path, error);
    folder->remove(converted);
    if (!done) {
        if (error && error->empty()) *error = "Failed to create~" + path + "!";
        return 0;
    }
    return 1;
}

}  // namespace

int writeScreenImage(const std::string& path, int x0, int x1, int y0, int y1, std::string* error) {
    return writeWindowImage(gMainWindowId, path, x0, x1, y0, y1, error);
}

namespace {

// Everything a picture drawn at its own size is laid out in, and the window's state given
// back when it goes, before anything reads or writes it: the main window's record has the
// picture's size, the largest picture draws its lines one pixel wider, the titles and boxes
// stand at the picture's edges (TitlesForPicture), and the frame's bookkeeping (the
// changed-since-last-frame flags, the view's changed flag, the previous-frame switch) is the
// window's again afterwards.
// No view is written after the picture's frame (holdViewWritersForPicture).
class PictureScope {
public:
    PictureScope(int width, int height)
        : record_(*getWindowRecord(gMainWindowId)), keepWidth_(record_.width), keepHeight_(record_.height),
          keepAxes_(gModelSettings.axespixwid), keepRotationAxes_(gRotationAxesLineWidth),
          keepLabels_(gModelSettings.axeslabpixwid), keepDataLines_(gDataDraw.lineWidth),
          viewChanged_(isViewChanged(gMainWindowId)), showPreviousFrame_(gShowPreviousFrame) {
        std::copy(std::begin(gChangeFlags), std::end(gChangeFlags), changeFlags_);
        holdViewWritersForPicture(true);
        const int magnification = pictureMagnification(width, height);
        // The largest picture draws its lines one pixel wider, so that they keep their weight
        // among its many more pixels.
        if (gDisplaySettings.outputimgsize == 1) {
            ++gModelSettings.axespixwid;
            ++gRotationAxesLineWidth;
            ++gModelSettings.axeslabpixwid;
            ++gDataDraw.lineWidth;
        }
        record_.width = width;
        record_.height = height;
        titles_.emplace(keepWidth_, keepHeight_, magnification);
    }
    ~PictureScope() {
        titles_.reset();
        record_.width = keepWidth_;
        record_.height = keepHeight_;
        gModelSettings.axespixwid = keepAxes_;
        gRotationAxesLineWidth = keepRotationAxes_;
        gModelSettings.axeslabpixwid = keepLabels_;
        gDataDraw.lineWidth = keepDataLines_;
        std::copy(std::begin(changeFlags_), std::end(changeFlags_), gChangeFlags);
        setViewChanged(viewChanged_, gMainWindowId);
        gShowPreviousFrame = showPreviousFrame_;
        holdViewWritersForPicture(false);
    }
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;

private:
    WindowRecord& record_;
    const int keepWidth_, keepHeight_;
    const int keepAxes_, keepRotationAxes_, keepLabels_, keepDataLines_;
    const int viewChanged_, showPreviousFrame_;
    int changeFlags_[kChangeFlagCount] = {};
    std::optional<TitlesForPicture> titles_;
};

}  // namespace

int renderAtImageSize(int width, int height, std::string* error) {
    gOutputSettings.renderingForOutput = 1;
    setCursorShape(20);
    if (!beginOffscreenRenderSized(width, height)) {
        gOutputSettings.renderingForOutput = 0;
        if (error) *error = "Error: The picture cannot be~drawn at " + std::to_string(width) + " x " + std::to_string(height) + ".";
        return 0;
    }
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    const RgbColor& background = gBackgroundColors.background;
    glClearColor(background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f, 0.0f);
    glEnable(GL_NORMALIZE);
    setupLighting(-1);
    resetFonts(pictureFontSet(width, height));
    setImageReloadFlag(gMainWindowId, 1);
    setDisplayListRebuild(-1, 1);
    {
        const PictureScope picture(width, height);
        redrawModelWindows(gMainWindowId);
        glFlush();
    }
    gOutputSettings.renderingForOutput = 0;
    setImageReloadFlag(gMainWindowId, 1);
    setDisplayListRebuild(-1, 1);
    return 1;
}

namespace {

// The picture drawn off-screen and the part of it written: the whole picture at the bounds'
// size, or (kOutputWindowPart) the picture at the window's size and the bounds within it.
int renderAndWrite(const std::string& path, int resize, int x0, int x1, int y0, int y1, std::string* error) {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    const bool part = resize == kOutputWindowPart;
    int done = part ? renderAtImageSize(main.width, main.height, error) : renderAtImageSize(x1 - x0, y1 - y0, error);
    if (done) done = part ? writeScreenImage(path, x0, x1, y0, y1, error) : writeScreenImage(path, 0, x1 - x0, 0, y1 - y0, error);
    endOffscreenCapture();
    return done;
}

// The window whose picture is the eye's: side by side the right eye is the partner
// window's, drawn as that window draws it (with the boxes a small main window leaves out);
// otherwise both eyes are the main window's.
int eyeWindow(int eyeMask) {
    return eyeMask == 2 && gWindowLayout.sideBySideStereo && getWindowHandle(gStereoWindowId) != nullptr
               ? gStereoWindowId
               : gMainWindowId;
}

// One eye of a stereo pair (the eye selector 1 left, 2 right) written to name: drawn
// off-screen at the image size with resize, else drawn in the eye's window, which is then
// read as drawn: the bounds (main window pixels) there, or the whole partner window where
// they are the whole main window.
int renderStereoEye(int eyeMask, int resize, int x0, int x1, int y0, int y1, const std::string& name,
                    std::string* error) {
    const int keepMode = gStereo.mode, keepOneBuffer = gStereo.oneBuffer, keepMask = gStereo.eyeMask;
    gStereo.mode = 1;
    gStereo.oneBuffer = 1;
    gStereo.eyeMask = eyeMask;
    setCursorShape(20);
    int done = 0;
    if (resize) {
        done = renderAndWrite(name, resize, x0, x1, y0, y1, error);
    } else {
        // Each eye is drawn into whole windows (one buffer), at their sizes.
        for (const WindowRecord* record : listWindowsToDraw(gMainWindowId)) {
            makeWindowCurrent(record->id);
            glViewport(0, 0, record->width, record->height);
        }
        // The eye's frame writes no view: stereo is on for it alone.
        holdViewWritersForPicture(true);
        redrawModelWindows(gMainWindowId);
        holdViewWritersForPicture(false);
        glFlush();
        const int id = eyeWindow(eyeMask);
        if (id != gMainWindowId) {
            const WindowRecord& main = *getWindowRecord(gMainWindowId);
            const WindowRecord& eye = *getWindowRecord(id);
            if (x0 <= 0 && y0 <= 0 && x1 >= main.width && y1 >= main.height) {
                x0 = 0;
                y0 = 0;
                x1 = eye.width;
                y1 = eye.height;
            } else {
                x1 = std::min(x1, eye.width);
                y1 = std::min(y1, eye.height);
            }
        }
        done = writeWindowImage(id, name, x0, x1, y0, y1, error);
    }
    gStereo.mode = keepMode;
    gStereo.oneBuffer = keepOneBuffer;
    gStereo.eyeMask = keepMask;
    return done;
}

// Why a picture may not be written under name: the name itself, or, when the next output
// is a stereo pair, its left or right name reaches a file read in this run, the capture
// file or the log. "" when it may.
std::string pictureNamesRefusal(const std::string& name) {
    std::string refused = heldFileRefusal(name.c_str());
    if (refused.empty() && gOutputSettings.stereoPair) {
        std::string left, right;
        makeStereoImageNames(name, &left, &right);
        refused = heldFileRefusal(left.c_str());
        if (refused.empty()) refused = heldFileRefusal(right.c_str());
    }
    return refused;
}

}  // namespace

int saveScreenImage(const std::string& path, int resize, int x0, int x1, int y0, int y1) {
    std::string error;
    int done = 0;
    if (!gOutputSettings.stereoPair || (gOutputSettings.toPrinter && !gOutputSettings.toFile)) {
        setCursorShape(20);
        if (resize) {
            done = renderAndWrite(path, resize, x0, x1, y0, y1, &error);
        } else {
            done = writeScreenImage(path, x0, x1, y0, y1, &error);
        }
    } else {
        std::string left, right;
        makeStereoImageNames(path, &left, &right);
        // Neither eye is written when either name reaches a held file.
        error = heldFileRefusal(left.c_str());
        if (error.empty()) error = heldFileRefusal(right.c_str());
        if (error.empty()) {
            // Each eye as the window shows it with stereo on, whether it is on or off now.
            StereoPairScope stereoOn;
            done = renderStereoEye(1, resize, x0, x1, y0, y1, left, &error);
            if (done) done = renderStereoEye(2, resize, x0, x1, y0, y1, right, &error);
        }
        gOutputSettings.stereoPair = 0;
        // The window drew the eyes one by one: it shows its own frame again.
        if (!resize && getWindowHandle(gMainWindowId) != nullptr) redrawModelWindows(gMainWindowId);
    }
    if (!done) {
        postError(error.empty() ? "Failed to create~" + path + "!" : error);
        sayWriteFailure(error.empty() ? "Failed to create~" + path + "!" : error);
        setCursorShape(0);
        return 0;
    }
    if (gOutputSettings.toPrinter) {
        const int printed = beginOffscreenRender() ? printModelView() : 0;
        endOffscreenCapture();
        if (!printed) {
            setCursorShape(0);
            return 0;
        }
    }
    if (!path.empty()) {
        char text[1200];
        std::snprintf(text, sizeof text, "Image saved to~%s.", gOutputSettings.outputName.c_str());
        showPrompt(1, text);
    }
    if (getWindowHandle(gMainWindowId) != nullptr) makeWindowCurrent(gMainWindowId);
    setCursorShape(0);
    return 1;
}

void outputImage() {
    OutputSettings& o = gOutputSettings;
    if (!o.toFile && !o.toPrinter) {
        postError("Error: Select output to~either file or printer.", 3);
        return;
    }
    const int format = gDisplaySettings.outputformat;
    std::string problem;
    if (o.toFile && !checkConverters(format, &problem)) {
        postError(problem, 3);
        return;
    }
    if (!o.partial) mainWindowRectangle(o.area);
    std::string name = o.presetName;
    o.presetName.clear();
    // At the window's size the picture written is the window as it is drawn now, held before
    // the area's outline or a prompt is drawn over it. A stereo pair draws its eyes instead.
    const bool windowPicture = gDisplaySettings.outputimgsize != 1 && gDisplaySettings.outputimgsize != 2 &&
                               !(o.stereoPair && !(o.toPrinter && !o.toFile));
    if (windowPicture) holdWindowPicture();
    // The picture the window shows again when the output ends: the outline of a partial
    // area, or the blank a full screen is cleared to, is no part of it.
    struct ShowWindowAgain {
        bool cleared = false;
        ~ShowWindowAgain() {
            releaseWindowPicture();
            // What the output said (cancelled, refused) stays on show through that frame.
            if (cleared && getWindowHandle(gMainWindowId) != nullptr)
                redrawKeepingMessage([] { redrawModelWindows(gMainWindowId); });
        }
    } showAgain;
    showAgain.cleared = o.partial != 0;
    if (o.partial) drawOutputArea();

    std::string message;
    if (o.toFile && name.empty()) {
        std::string typed;
        if (!promptFileName(kImageNameQuestion, getOutputFormatExtension(format), &typed)) {
            o.outputName.clear();
            clearWindow(gMainWindowId);
            postNote("Output file cancelled", 0);
            return;
        }
        name = withExtension(typed, getOutputFormatExtension(format));
        if (!expandUserPath(name.c_str(), &name, &problem)) {
            refuseOutputName(problem);
            return;
        }
        // No file read in this run, nor the capture file or the log, is written over with
        // a picture: neither the name nor, for a stereo pair, either eye's name.
        if (const std::string refused = pictureNamesRefusal(name); !refused.empty()) {
            refuseOutputName(refused);
            return;
        }
        if (!(checkFileAccess(name.c_str(), "w") & kAccessWrite)) {
            reportAccessError(name.c_str(), "w", 1);
            return;
        }
        if (!confirmOverwrite(name, kMenuWindowId)) {
            postNote(" ", 0);
            return;
        }
        if (o.stereoPair) {
            std::string left, right;
            makeStereoImageNames(name, &left, &right);
            message = "Output saved to~" + quotedBase(left) + " and ~" + quotedBase(right);
        } else {
            message = "Output saved to~" + quotedBase(name);
        }
        if (gFullScreen) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            clearWindow(gMainWindowId);
            showAgain.cleared = true;
        }
    } else if (!name.empty()) {
        if (!expandUserPath(name.c_str(), &name, &problem)) {
            refuseOutputName(problem);
            return;
        }
        // A preset name must say which image it is.
        if (!isImageFileName(name)) {
            refuseOutputName("Error: " + quotedBase(name) +
                             " has none~of the image extensions~.rgb, .sgi, .tiff, .gif, .jpg.");
            return;
        }
        if (const std::string refused = pictureNamesRefusal(name); !refused.empty()) {
            refuseOutputName(refused);
            return;
        }
        message = "Output saved to~" + quotedBase(name);
    } else {
        message = " ";  // printer only: no file
    }
    if (!o.toFile) {
        name.clear();
        message = " ";
    }
    o.outputName = name;

    makeWindowCurrent(gMainWindowId);
    if (o.partial) clearWindow(gMainWindowId);
    int done = 0;
    switch (gDisplaySettings.outputimgsize) {
        case 1: {
            int size[2];
            maximumImageSize(size, true);
            done = saveScreenImage(name, 1, 0, size[0], 0, size[1]);
            break;
        }
        case 2: {
            const int width = std::min(gDisplaySettings.outputimgxsize, kMaxOutputSide);
            const int height = std::min(gDisplaySettings.outputimgysize, kMaxOutputSide);
            done = saveScreenImage(name, 1, 0, width, 0, height);
            break;
        }
        default: {
            // The window's own size: the window as drawn, read from its buffers (which hold its
            // whole picture also where other windows cover it), never drawn again; a partial
            // image is the swept area of it.
            const WindowRecord& main = *getWindowRecord(gMainWindowId);
            done = saveScreenImage(name, 0, o.area[0] - main.x, o.area[1] - main.x, o.area[2] - main.y, o.area[3] - main.y);
            break;
        }
    }
    o.outputName.clear();
    if (!done) return;
    if (isBlankMessage(message)) {
        postNote(message, 0);
        return;
    }
    // The window is drawn again once the output ends (a partial area's outline taken away):
    // what was saved stands through that frame and those that follow, as a VRML scene's does.
    postStandingMessage(0, message, 1);
    postMessage(0, nullptr, -1);
}

std::string animationIndexRefusal(int start, long long frames) {
    if (frames < 1) frames = 1;
    if (static_cast<long long>(start) + frames - 1 <= INT_MAX) return std::string();
    char text[300];
    // Each line fits the status box: the number is not cut from its front.
    std::snprintf(text, sizeof text, "Error: Images' start index~%d leaves no number~for %lld images~(largest %d).",
                  start, frames, INT_MAX);
    return text;
}

int dumpAnimationFrame(const ImageSequence& sequence, int n, const char* text) {
    // A frame beyond the last number an index holds ends the animation (frames stepped by
    // hand are not counted ahead).
    if (const std::string refused = animationIndexRefusal(sequence.start, n); !refused.empty()) {
        beep();
        postMessage(1, refused.c_str(), 1);
        return 0;
    }
    const int printing = gOutputSettings.toPrinter;
    gOutputSettings.toPrinter = 0;
    const std::string name = sequenceFileName(sequence, n);
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    gOutputSettings.outputName = name;
    std::string error;
    setCursorShape(20);
    // The frame as the window shows it, over the whole window also in partial mode: what the
    // animation added to it since the frame was drawn (the growing lines, the time box) is in
    // it, and nothing is drawn or stepped again.
    const int done = writeScreenImage(name, 0, main.width, 0, main.height, &error);
    setCursorShape(0);
    gOutputSettings.outputName.clear();
    gOutputSettings.toPrinter = printing;
    if (!done) {
        beep();
        postMessage(1, error.c_str(), 1);
        sayWriteFailure(error);
        return 0;
    }
    char line[1200];
    std::snprintf(line, sizeof line, "%s~(%s saved)", text != nullptr ? text : "", name.c_str());
    showPrompt(1, line);
    return 1;
}

namespace {

// Lines drawn exclusive-or in white, two pixels wide, in window pixels, into the front buffer of
// a model window over the picture it shows (brought up to the frame last shown first): a line
// drawn twice is gone again, and the picture is left as it was. For the scope's life.
class XorOverPicture {
public:
    explicit XorOverPicture(const WindowRecord& record) : id_(record.id), previous_(getCurrentWindow()) {
        makeWindowCurrent(id_);
        previousFront_ = switchToFrontBuffer(id_, 1);
        pushOverlayProjection(-0.5f, static_cast<float>(record.width) + 0.5f, -0.5f,
                              static_cast<float>(record.height) + 0.5f);
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        glColor3ub(255, 255, 255);
        glLineWidth(2.0f);
    }
    XorOverPicture(const XorOverPicture&) = delete;
    XorOverPicture& operator=(const XorOverPicture&) = delete;
    ~XorOverPicture() {
        glPopAttrib();
        popOverlayProjection();
        glFlush();
        restoreDrawBuffer(id_, previousFront_);
        if (previous_ >= 0 && getWindowHandle(previous_) != nullptr) makeWindowCurrent(previous_);
    }

private:
    int id_;
    int previous_;
    int previousFront_ = 0;
};

}  // namespace

void drawOutputArea() {
    if (getWindowHandle(gMainWindowId) == nullptr) return;
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    // Over the picture the window shows, the way the swept band was drawn: while the name is
    // asked the user sees the model and the part of it that is written. The picture itself is
    // held before.
    const XorOverPicture over(main);
    const int* a = gOutputSettings.area;
    drawRectOutline(a[0] - main.x, a[2] - main.y, a[1] - main.x, a[3] - main.y);
}

// ---------------------------------------------------------------- OUTPUT menu

namespace {

// A refused " Partial image": the setting and OUTPUT's radio group go back to " Entire
// image", and the refusal stays on the prompt line in place of the radio's done message.
void refusePartialImage() {
    constexpr int kOutputMenu = 9;
    gOutputSettings.partial = 0;
    menuShowRadioChoice(kOutputMenu, 0, 0);
    gMenuActionState = -999;
}

}  // namespace

void onImageExtent(int partial) {
    // Partial images are chosen over the window's overlay planes, which this platform lacks.
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    if (partial && getWindowHandle(main.overlaySlot) == nullptr) {
        beep();
        postNote("Overlay rendering required~for this feature.");
        refusePartialImage();
        return;
    }
    if (partial && gDisplaySettings.outputimgsize != 0) {
        beep();
        showPrompt(1, "First select \"Actual window~size\" for \"Image Size\".");
        refusePartialImage();
        return;
    }
    if (partial) {
        gOutputSettings.partial = 1;
        return;
    }
    if (gOutputSettings.partial) clearWindow(gMainWindowId);
    mainWindowRectangle(gOutputSettings.area);
    gOutputSettings.partial = 0;
}

// What " Specify image size" says is left in its slot for the end of the menu action: while a
// slot is filled the button's own blank done message does not replace it, and the action's
// flush then shows it (shown at once it would be wiped by that message).
namespace {
void leaveForActionEnd(const char* text) { postMessage(1, text, 1); }
}  // namespace

void onSpecifyImageSize() {
    if (gOutputSettings.partial) {
        beep();
        leaveForActionEnd("First select \"Entire image\"~for \"Image Extent\".");
        return;
    }
    const int mode = gDisplaySettings.outputimgsize;
    PopupMenu* menu = popupCreate("Specify image sizes");
    popupAddItem(menu, "    Actual window size", mode == 0 ? 1 : 0, 0);
    popupAddItem(menu, "    Maximum allowed", mode == 1 ? 1 : 0, 1);
    popupAddItem(menu, "    User defined", mode == 2 ? 1 : 0, 2);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "No selection", -1, -101);
    const int choice = popupRunAtPointer(menu);
    if (choice >= 0 && choice <= 2) applyImageSizeChoice(choice);
}

void applyImageSizeChoice(int mode) {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    char text[400];
    if (mode == 0) {
        gDisplaySettings.outputimgsize = 0;
        std::snprintf(text, sizeof text, "Actual window size will be~used for image size,~currently %d x %d.", main.width,
                      main.height);
    } else if (mode == 1) {
        gDisplaySettings.outputimgsize = 1;
        int size[2];
        maximumImageSize(size, true);
        std::snprintf(text, sizeof text,
                      "Maximum allowed image size~will be used, retaining window~aspect ratio, currently~%d x %d.", size[0],
                      size[1]);
    } else {
        int limit[2];
        maximumImageSize(limit, false);
        int values[2] = {gDisplaySettings.outputimgxsize, gDisplaySettings.outputimgysize};
        const char* questions[2] = {"Please enter desired~image width:", "Please enter desired~image height:"};
        const char* refusals[2] = {"Maximum allowed image width~is %d! Please reenter value:",
                                   "Maximum allowed image height~is %d! Please reenter value:"};
        for (int axis = 0; axis < 2; ++axis) {
            std::string question = questions[axis];
            for (;;) {
                std::string answer;
                if (!promptText(question.c_str(), 0, promptLineY(question.c_str()), kMenuWindowId, nullptr, 0, &answer)) {
                    leaveForActionEnd("Image sizing cancelled.");
                    return;
                }
                // A size reads as every integer reads ("7e" is 7): "640.5" or "6e2" is asked
                // again, not cut; a number no int holds is past the largest size.
                int parsed = 0;
                const IntegerText read = scanIntegerText(answer.c_str(), &parsed);
                if (read == IntegerText::NotANumber || read == IntegerText::NotWhole) {
                    beep();
                    question = std::string("Size must be~a whole number! ") + questions[axis];
                    continue;
                }
                const int value = read == IntegerText::AboveRange || parsed > limit[axis] ? limit[axis] + 1
                                  : read == IntegerText::BelowRange || parsed < 1         ? 0
                                                                                          : parsed;
                if (value > limit[axis]) {
                    beep();
                    char again[200];
                    std::snprintf(again, sizeof again, refusals[axis], limit[axis]);
                    question = again;
                    continue;
                }
                if (value < 1) continue;
                values[axis] = value;
                break;
            }
        }
        gDisplaySettings.outputimgsize = 2;
        gDisplaySettings.outputimgxsize = values[0];
        gDisplaySettings.outputimgysize = values[1];
        std::snprintf(text, sizeof text, "X and Y image size of~%d x %d will be used.", values[0], values[1]);
    }
    leaveForActionEnd(text);
}

void onOutputToFile(int on) { gOutputSettings.toFile = on ? 1 : 0; }
void onOutputToPrinter(int on) { gOutputSettings.toPrinter = on ? 1 : 0; }

void onSelectImageFormat() {
    PopupMenu* menu = popupCreate("Select image format");
    popupAddItem(menu, "SGI rgb", -1, kFormatSgi);
    popupAddItem(menu, "TIFF", -1, kFormatTiff);
    popupAddItem(menu, "GIF", -1, kFormatGif);
    popupAddItem(menu, "JPEG", -1, kFormatJpeg);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "No selection", -1, -101);
    const int choice = popupRunAtPointer(menu);
    if (choice > 0) setOutputFormat(choice);
}

void setOutputFormat(int format) {
    gDisplaySettings.outputformat = format;
    if (isMenuBuilt(9)) {
        initMenu(9, 0);
        showMenu(gCurrentMenu, 0);
    }
    char text[200];
    std::snprintf(text, sizeof text, "%s selected as~output image format.", getOutputFormatName(format));
    postNote(text);
}

void onJpegQuality(int quality) {
    if (gDisplaySettings.outputformat != kFormatJpeg) {
        beep();
        postNote("Please select JPEG as~file format first!");
        return;
    }
    if (quality < 25 || quality > 95) {
        beep();
        postNote("Error: Please enter value~between 25 (worst) and~95 (best)!");
        return;
    }
    gModelSettings.outputquality = quality;
}

// ---------------------------------------------------------------- the swept output area

namespace {

constexpr int kOutputMenu = 9;
const char* const kSweepPrompt = "Press the left mouse button~in the model window and drag~to sweep out the output area.";
const char* const kSweepCancelled = "Sweep area cancelled";

// The band between two corners (window pixels); drawn exclusive-or, a second drawing takes it
// away again.
void drawBand(int x0, int y0, int x1, int y1) {
    drawRectOutline(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    glFlush();
}

// Waits for the press that starts the sweep: true for a left press in the main window,
// false for any other press or key (modifier keys aside).
bool waitForSweepStart(int* pressX, int* pressY) {
    for (;;) {
        int x = 0, y = 0, code = 0, pressed = 0;
        const PlatformWindow window = getInputEvent(&x, &y, &code, &pressed);
        if (code == 0 || !pressed) continue;
        if (code == kVkShift || code == kVkControl || code == kVkMenu) continue;
        if (code != -1 || window == nullptr || getWindowIdOfHandle(window) != gMainWindowId) return false;
        const WindowRecord& main = *getWindowRecord(gMainWindowId);
        *pressX = x - main.x;
        *pressY = y - main.y;
        return true;
    }
}

// The pointer in the main window's pixels, kept inside the window.
void pointerInMainWindow(const WindowRecord& main, int* x, int* y) {
    *x = std::clamp(getCursorPosition(0) - main.x, 0, main.width);
    *y = std::clamp(getCursorPosition(1) - main.y, 0, main.height);
}

// Follows the pointer with the band from the press until the left button is released. The
// band is drawn exclusive-or into the front buffer over the picture, and drawn once more at
// the release, which takes it away: the picture is left as it was, for a partial image to be
// written from. The corner at the release in *endX, *endY.
void followSweep(const WindowRecord& main, int pressX, int pressY, int* endX, int* endY) {
    const XorOverPicture over(main);
    int lastX = pressX, lastY = pressY;
    drawBand(pressX, pressY, lastX, lastY);
    for (;;) {
        int x = 0, y = 0;
        pointerInMainWindow(main, &x, &y);
        if (x != lastX || y != lastY) {
            drawBand(pressX, pressY, lastX, lastY);
            drawBand(pressX, pressY, x, y);
            lastX = x;
            lastY = y;
        }
        if (pollInputEvent() != 0) {
            int eventX = 0, eventY = 0, code = 0, pressed = 0;
            getInputEvent(&eventX, &eventY, &code, &pressed);
            if (code == -1 && !pressed) break;
            continue;
        }
        platformSleepMilliseconds(2);
    }
    // The release is where the button went up: the band follows it there.
    int x = 0, y = 0;
    pointerInMainWindow(main, &x, &y);
    drawBand(pressX, pressY, lastX, lastY);
    *endX = x;
    *endY = y;
}

void cancelSweep() {
    showPrompt(1, kSweepCancelled);
    gMenuActionState = -999;
}

}  // namespace

void onSweepArea() {
    if (getWindowHandle(gMainWindowId) == nullptr) return;
    // The area is a part of the window's own picture.
    if (gDisplaySettings.outputimgsize != 0) {
        beep();
        showPrompt(1, "First select \"Actual window~size\" for \"Image Size\".");
        gMenuActionState = -999;
        return;
    }
    showPrompt(1, kSweepPrompt);
    int pressX = 0, pressY = 0;
    if (!waitForSweepStart(&pressX, &pressY)) {
        cancelSweep();
        return;
    }
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    int endX = pressX, endY = pressY;
    followSweep(main, pressX, pressY, &endX, &endY);
    const int x0 = std::min(pressX, endX), x1 = std::max(pressX, endX);
    const int y0 = std::min(pressY, endY), y1 = std::max(pressY, endY);
    if (x1 - x0 < 2 || y1 - y0 < 2) {
        redrawModelWindows(gMainWindowId);
        cancelSweep();
        return;
    }
    OutputSettings& o = gOutputSettings;
    o.area[0] = main.x + x0;
    o.area[1] = main.x + x1;
    o.area[2] = main.y + y0;
    o.area[3] = main.y + y1;
    o.partial = 1;
    menuShowRadioChoice(kOutputMenu, 0, 1);
    char text[160];
    std::snprintf(text, sizeof text, "Partial image mode~has been set~(%d x %d).", x1 - x0, y1 - y0);
    showPrompt(1, text);
    gMenuActionState = -999;
}

void onClearBox() {
    OutputSettings& o = gOutputSettings;
    if (o.partial && getWindowHandle(gMainWindowId) != nullptr) redrawModelWindows(gMainWindowId);
    o.partial = 0;
    mainWindowRectangle(o.area);
    menuShowRadioChoice(kOutputMenu, 0, 0);
}

void onFeatureNotAvailable() {
    platformMessageBox("Quarry", "This feature is not currently available on the Windows NT 3D Ivevuz");
}

void resetOutputArea() {
    gOutputSettings.partial = 0;
    mainWindowRectangle(gOutputSettings.area);
}
