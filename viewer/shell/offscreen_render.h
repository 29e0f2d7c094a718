// Off-screen rendering of the main model view, and printing it.
//
// Image output at a size other than the window's, stereo eyes and printing draw the main
// model view once more into an off-screen target of the platform (platform/offscreen.h): a
// GL context of its own that shares display lists with the model windows. While a target
// is active, makeWindowCurrent of the main model window makes the target current instead,
// so the ordinary redraw draws into it, and the frame does not swap buffers.
//
// Printing writes the picture as a PNG (through ImageMagick's convert) into the program's
// temporary directory and hands it to the system's lp, with -d from QLIPRINTER when that is
// set. Main thread only; one target at a time.
#pragma once

#include <string>
#include <vector>

// Whether off-screen rendering is active (gFrameHooks.isOffscreenActive answers this).
int isOffscreenRenderActive();
// Off-screen rendering at the main model window's client size; the target is made but not
// current. 1, or 0 after the box "The pixel format of the memory DC is not set properly"
// (titled "Error") when no target can be made: the caller stops.
int beginOffscreenRender();
// The same at width x height pixels, and made current.
int beginOffscreenRenderSized(int width, int height);
// Frees the target; the main model window is current again and the fonts are made anew.
void endOffscreenRender();
// endOffscreenRender, then the main window's draped images reloaded.
void endOffscreenCapture();
// Size of the active target (0 when none).
int offscreenRenderWidth();
int offscreenRenderHeight();
// Reads a rectangle of the active target as RGBA bytes, bottom row first. Pixel count, or 0.
int readOffscreenRender(int x, int y, int width, int height, std::vector<unsigned char>* rgba);

// Draws the main model view into the active target (begun by the caller) and prints it.
// 1 when lp took the picture; 0 after a posted message ("lp" missing, a failed convert or lp).
int printModelView();
// The argument vector that prints a picture file: lp, -d and QLIPRINTER when it is set, -t
// and the document name "Quarry: Printing Screen Image", the file.
std::vector<std::string> printCommand(const std::string& lpPath, const std::string& picture);

// The program's own folder for captures and converter files: made on first use inside the
// temporary directory as "quarry-<pid>-XXXXXX", for the user alone, and worked in only
// through the descriptor held on it (another user who may write the temporary directory can
// swap its name for a link; nothing the program does there follows the name). Null when it
// cannot be made. Removed with everything in it by removeOutputTempDirectory (at exit).
class PlatformPrivateDirectory;
PlatformPrivateDirectory* outputTempDirectory();
void removeOutputTempDirectory();
// Removes the capture folders in the temporary directory that runs ended by a kill left
// behind: the user's own folders of that name whose process is gone (start-up).
void removeStaleOutputTempDirectories();

// Installs the off-screen query of the redraw frame (start-up).
void installOffscreenRendering();
