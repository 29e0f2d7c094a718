// Screen dumps: the main model window saved as an image file, printed, or both.
//
// Every capture is read back from the window (or from an off-screen target when the image
// is rendered at another size) and written first as an SGI file into the program's own
// temporary directory. The chosen format then decides: SGI files are moved into place; TIFF,
// GIF and JPEG files are made by the system's converters (ImageMagick's convert, then cjpeg
// for JPEG) into a temporary file beside the target, which replaces the target only when
// the converter ended with status 0 and left a readable file. A failure leaves the old
// target as it was and posts what went wrong.
//
// The OUTPUT menu's callbacks set what the next output does; animation writes numbered
// sequences through dumpAnimationFrame. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File types of the image formats (the output format of gDisplaySettings).
enum : int { kFormatGif = 45, kFormatJpeg = 57, kFormatSgi = 78, kFormatSgiAlt = 85, kFormatTiff = 93 };
// The largest image side any size mode gives.
constexpr int kMaxOutputSide = 8192;

struct OutputSettings {
    int partial = 0;                          // partial image: the swept area only
    int area[4] = {0, 0, 0, 0};               // x0, x1, y0, y1 in screen pixels, y up
    int toFile = 1;
    int toPrinter = 0;
    int stereoPair = 0;                       // the next output writes a left and a right image
    std::string presetName;                   // the next output's name (script "screendumpfile")
    std::string outputName;                   // the name being written, for messages
    int renderingForOutput = 0;               // set while the scene is drawn at image size
};
extern OutputSettings gOutputSettings;
// The whole main window as the next output's area, at the window's present place and size
// (after the window was placed or resized).
void resetOutputArea();

// A numbered image sequence of an animation.
struct ImageSequence {
    std::string base = "animate";
    int start = 1;
};

// ---- names and formats -------------------------------------------------------------------------

// "GIF", "JPEG", "SGI rgb" (78 and 85), "TIFF", else "None".
const char* getOutputFormatName(int format);
// ".gif", ".jpg", ".rgb", ".tiff" ("" for another format).
const char* getOutputFormatExtension(int format);
// Whether the path ends in one of the image extensions (.rgb, .sgi, .tiff, .gif, .jpg).
int isImageFileName(const std::string& path);
// The left and right names of a stereo pair: the path less its last four characters, then
// "_l.rgb" and "_r.rgb" (view.rgb gives view_l.rgb and view_r.rgb).
void makeStereoImageNames(const std::string& path, std::string* left, std::string* right);
// "%s_%d%s": the base name, start + n - 1 and the chosen format's extension.
std::string sequenceFileName(const ImageSequence& sequence, int n);

// ---- converters ----------------------------------------------------------------------------------

// 1 when the programs the format needs are found; else 0 with *message naming the first
// missing one ("Error: \"convert\" program not~found, and is required for~gif output.").
int checkConverters(int format, std::string* message);
// Runs the program (found first) with the arguments and waits, working in the program's
// private folder (the arguments name files inside it): 1 when it ended with status 0 and
// the output file inside the folder is a regular file with something in it, else 0 with
// *error "Failed to create~<path>!".
class PlatformPrivateDirectory;
int runConverter(const PlatformPrivateDirectory& folder, const std::vector<std::string>& arguments,
                 const std::string& output, std::string* error);

// ---- capture -------------------------------------------------------------------------------------

// Reverses the four bytes of every pixel (GL's RGBA bytes become SGI pixel words).
void reorderPixelBytes(uint32_t* pixels, size_t count);
// Reads the rectangle (pixel bounds in the main window, or in the off-screen target while
// one is active), writes the SGI capture and makes path from it by its type. An empty path
// writes only the capture (printer-only output). 1, or 0 with *error the message.
int writeScreenImage(const std::string& path, int x0, int x1, int y0, int y1, std::string* error);
// How many times the window's the texts of a picture drawn at width x height are: 2 when it
// is more than 2000 pixels wide and at least twice the main window's size both ways (its
// titles and boxes, laid out grown by it, then fit in it as the window's fit in the window),
// else 1.
int pictureMagnification(int width, int height);
// The font set of a picture drawn at width x height: the picture set (2) with magnification
// 2, else 0 up to 800 pixels wide and above that the window's own set (1, or 0 on a screen
// up to 768 pixels high).
int pictureFontSet(int width, int height);
// Draws the main model view off-screen at width x height. 1, or 0 with *error when no target
// could be made (the off-screen rendering is then not active).
int renderAtImageSize(int width, int height, std::string* error);
// Captures and writes one image (or the stereo pair) and prints when printing is on.
// resize 0: the bounds (window pixels) of the main window as drawn, not drawn again (each
// eye of a stereo pair is drawn in the window and read); 1: draw the scene off-screen at
// x1 - x0 by y1 - y0; kOutputWindowPart: draw it off-screen at the main window's size and
// write the bounds of it. The eyes of a stereo pair are those stereo viewing shows, with
// stereo switched on for them when it is off and everything put back after (StereoPairScope).
// 1 on success; on failure the message is posted and 0 returned.
constexpr int kOutputWindowPart = 2;
int saveScreenImage(const std::string& path, int resize, int x0, int x1, int y0, int y1);
// The " Send output" action.
void outputImage();
// One frame of an animation saved as sequence frame n: the whole window as drawn (also in
// partial mode), read without drawing it again; "%s~(%s saved)" with the text and the name
// on the prompt line. 1 when written; 0 when it cannot be (its number beyond the integers,
// its name refused, the disk full): beeped, said on standard error and posted in slot 1, not
// shown yet, so that the animation, which ends there, shows it once its own clean-up (the
// hint taken away, the menu drawn again) is over, the same way whichever animation it is.
int dumpAnimationFrame(const ImageSequence& sequence, int n, const char* text);
// Why frames 1..frames of a sequence starting at start cannot all be numbered (the last
// number beyond the largest integer), "" when they can.
std::string animationIndexRefusal(int start, long long frames);
// The output area outlined over the main model window.
void drawOutputArea();

// ---- OUTPUT menu ---------------------------------------------------------------------------------

// " Entire image" (0) and " Partial image" (1).
void onImageExtent(int partial);
// " Specify image size": the size choice, then applyImageSizeChoice.
void onSpecifyImageSize();
// Size mode 0 actual window, 1 maximum allowed, 2 user defined (asks for the size); posts
// what will be used.
void applyImageSizeChoice(int mode);
void onOutputToFile(int on);
void onOutputToPrinter(int on);
// " File format": the format choice, then setOutputFormat.
void onSelectImageFormat();
// Sets the format (78, 93, 45, 57) and posts "%s selected as~output image format.".
void setOutputFormat(int format);
// " JPEG quality": 25..95, only with JPEG chosen.
void onJpegQuality(int quality);
// " Sweep area": the user presses the left button in the main model window and drags; a
// band follows the pointer (drawn exclusive-or in the front buffer, so the picture shows
// through) and the rectangle at the release becomes the output area, partial image mode
// on. Another key or press cancels ("Sweep area cancelled"), as does an area under 2 pixels
// wide or high. Refused unless the image size is the window's own.
void onSweepArea();
// " Clear box": the whole window is the output area again, partial image mode off.
void onClearBox();
// A message box saying the feature is not available on this platform.
void onFeatureNotAvailable();
