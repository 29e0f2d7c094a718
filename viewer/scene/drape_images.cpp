// Draped and planar images: registration files, textures, the planes, the annotation bitmap
// and the IMAGE menu's callbacks.
#include "viewer/scene/drape_images.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "data/file_name_text.h"
#include "data/held_files.h"
#include "data/runtime.h"
#include "data/space.h"
#include "model/face_draw.h"
#include "model/faces.h"
#include "model/image.h"
#include "model/sgi_image.h"
#include "model/texture.h"
#include "platform/dialogs.h"
#include "platform/offscreen.h"
#include "viewer/commands/command_lists.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_setting_keywords.h"
#include "data/input_file.h"
#include "data/integer_text.h"
#include "platform/text_encoding.h"

DrapeImage* gDrapeImages[kDrapeSlots] = {nullptr, nullptr, nullptr, nullptr};
DrapeHooks gDrapeHooks;

namespace {

std::string gPlanePaths[2];  // X and Y planes
int gPlaneOn[2] = {0, 0};
int gPlaneTransparent[2] = {0, 0};
double gPlanePosition[2] = {0.0, 0.0};

constexpr uint32_t kGreyTexel = 0xFFA0A0A0u;  // bytes 160, 160, 160, 255

// An image that could not be read, said at once.
void postError(const std::string& text) {
    beep();
    reportFailedLoad(text, 1);
    postMessage(0, nullptr, -1);
}

// Reads "%lf %lf" from a line (the whole line: a number is never cut at a buffer's end);
// true with both numbers.
bool twoNumbers(const std::string& line, double* a, double* b) {
    return std::sscanf(line.c_str(), "%lf %lf", a, b) == 2 && std::isfinite(*a) && std::isfinite(*b);
}

// A control point's world X and Y lie within the coordinates the program holds for a model;
// its pixel column and row within what a pixel index holds. Beyond them the texture's planes
// overflow, and the image is drawn nowhere.
constexpr double kLargestControlCoordinate = 1e15;
constexpr double kLargestControlPixel = 2147483647.0;
// The longest field a refusal quotes whole, in characters.
constexpr size_t kLongestFieldShown = 24;

// A bound as it is read: a whole number in its digits, a larger one with its exponent.
std::string boundText(double bound) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(bound) < 1e12 ? "%.0f" : "%g", bound);
    return text;
}

// What is wrong with one control point line (the world line, or with pixels set the pixel
// line): "" when its first two fields are numbers the registration takes, else why, with
// the field as written (cut when long). A field is read as every reader of reals reads one
// (a number too small for a double is its nearest, 0), and refused in the same words.
std::string controlLineRefusal(const std::string& line, bool pixels) {
    // A NUL byte ends the text a number is read from: "67<NUL>x" would be taken as 67, and
    // what follows it never looked at.
    if (line.find('\0') != std::string::npos) return "holds a NUL byte";
    const char* at = line.c_str();
    for (int field = 0; field < 2; ++field) {
        while (*at == ' ' || *at == '\t') ++at;
        const char* start = at;
        while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\r') ++at;
        std::string written(start, at);
        if (textCharacterCount(written) > kLongestFieldShown) written = textPrefix(written, kLongestFieldShown) + "...";
        if (written.empty()) return "holds one number, not two";
        const std::string fieldText(start, at);
        char* end = nullptr;
        const double value = std::strtod(fieldText.c_str(), &end);
        if (end != fieldText.c_str() + fieldText.size() || !std::isfinite(value))
            return "holds \"" + written + "\", " + numberTextRefusal(fieldText.c_str());
        const double largest = pixels ? kLargestControlPixel : kLargestControlCoordinate;
        if (std::fabs(value) > largest) {
            return "holds \"" + written + "\", outside " + boundText(-largest) + " to " + boundText(largest);
        }
    }
    return "";
}

// The texel of an SGI pixel word: bytes red, green, blue, alpha.
uint32_t texelOf(uint32_t word, bool opaque) {
    const unsigned r = sgiByte(word, 3), g = sgiByte(word, 2), b = sgiByte(word, 1);
    const unsigned a = (opaque || r != 0 || g != 0 || b != 0) ? 255u : 0u;
    return r | g << 8 | b << 16 | a << 24;
}

int smallestPowerOfTwo(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

int proxyFormat(GLenum target, GLenum format, int width, int height) {
    if (target == GL_PROXY_TEXTURE_1D) {
        glTexImage1D(GL_PROXY_TEXTURE_1D, 0, static_cast<GLint>(format), width, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    GLint got = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &got);
    while (glGetError() != GL_NO_ERROR) {
    }
    return got;
}

}  // namespace

// ---------------------------------------------------------------- settings

std::string registrationFilePath(const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return error ? name : absolute.lexically_normal().string();
}

const std::string& drapeImagePath(int slot) {
    static const std::string none;
    switch (slot) {
        case kDrapeZone: return gDisplaySettings.imregfile;
        case kDrapePlaneX: return gPlanePaths[0];
        case kDrapePlaneY: return gPlanePaths[1];
        case kDrapePlaneZ: return gDisplaySettings.imregzplanefile;
        default: return none;
    }
}

void setDrapeImagePath(int slot, const std::string& path) {
    switch (slot) {
        case kDrapeZone: gDisplaySettings.imregfile = path; break;
        case kDrapePlaneX: gPlanePaths[0] = path; break;
        case kDrapePlaneY: gPlanePaths[1] = path; break;
        case kDrapePlaneZ: gDisplaySettings.imregzplanefile = path; break;
        default: break;
    }
}

int isPlanarImageOn(int plane) {
    if (plane == 2) return gFacesDisplaySettings.imageZPlanar;
    return plane >= 0 && plane < 2 ? gPlaneOn[plane] : 0;
}

namespace {
int isPlaneTransparent(int plane) {
    if (plane == 2) return gFacesDisplaySettings.imageZPlanarTransparent;
    return plane >= 0 && plane < 2 ? gPlaneTransparent[plane] : 0;
}
double planePosition(int plane) {
    if (plane == 2) return gDisplaySettings.imagezpos;
    return plane >= 0 && plane < 2 ? gPlanePosition[plane] : 0.0;
}
}  // namespace

// ---------------------------------------------------------------- texture sizes

int findTextureFormat2d(int width, int height, int alpha, int* format) {
    if (alpha) {
        *format = GL_RGBA;
        return 0;
    }
    for (GLenum candidate : {GLenum(GL_RGB), GLenum(GL_RGB8), GLenum(GL_R3_G3_B2)}) {
        if (proxyFormat(GL_PROXY_TEXTURE_2D, candidate, width, height) == static_cast<GLint>(candidate)) {
            *format = static_cast<int>(candidate);
            return 0;
        }
    }
    return 1;
}

int findTextureFormat1d(int width, int alpha, int* format) {
    const GLenum plain[3] = {GL_RGB, GL_RGB8, GL_R3_G3_B2};
    const GLenum withAlpha[3] = {GL_RGBA, GL_RGBA8, GL_RGB5_A1};
    for (GLenum candidate : alpha ? withAlpha : plain) {
        if (proxyFormat(GL_PROXY_TEXTURE_1D, candidate, width, 1) == static_cast<GLint>(candidate)) {
            *format = static_cast<int>(candidate);
            return 0;
        }
    }
    return 1;
}

void scaleToTextureSize(int* status, double scale[2], int textureSize[2], int imageSize[2],
                        std::vector<uint32_t>* pixels, int alpha, int* format) {
    int w = smallestPowerOfTwo(imageSize[0]);
    int h = smallestPowerOfTwo(imageSize[1]);
    int halvings = 0;
    while (w > 1) {
        if (h <= 1 || findTextureFormat2d(w, h, alpha, format) == 0) break;
        w /= 2;
        h /= 2;
        ++halvings;
    }
    scale[0] = scale[1] = 1.0;
    textureSize[0] = w;
    textureSize[1] = h;
    if (w <= 1 || h <= 1) {
        *status = 1;
        pixels->clear();
        return;
    }
    if (halvings == 0) {
        *status = 0;
        return;
    }
    scale[0] = static_cast<double>(w) / imageSize[0];
    scale[1] = static_cast<double>(h) / imageSize[1];
    char text[200];
    std::snprintf(text, sizeof text, "Scaling image [%d, %d]~to [%d, %d]", imageSize[0], imageSize[1], w, h);
    showPrompt(1, text);
    // GLU scales bytes; the words keep their byte order through the scaling.
    std::vector<uint32_t> scaled(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluScaleImage(GL_RGBA, imageSize[0], imageSize[1], GL_UNSIGNED_BYTE, pixels->data(), w, h, GL_UNSIGNED_BYTE,
                  scaled.data());
    pixels->swap(scaled);
    imageSize[0] = w;
    imageSize[1] = h;
    *status = 3;
}

// ---------------------------------------------------------------- images

void copyPixelsToImage(DrapeImage* image, const std::string& path, const int imageSize[2],
                       const std::vector<uint32_t>& pixels, int border) {
    if (image == nullptr || image->texture == nullptr) return;
    Image* texels = TexImageForWrite(image->texture);
    uint32_t* data = static_cast<uint32_t*>(texels->data);
    const int tw = texels->size[0], th = texels->size[1];
    for (size_t i = 0; i < static_cast<size_t>(tw) * th; ++i) data[i] = kGreyTexel;
    const bool opaque = !path.empty();
    const int width = std::min(imageSize[0], tw - 2 * border), height = std::min(imageSize[1], th - 2 * border);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            data[static_cast<size_t>(y + border) * tw + x + border] =
                texelOf(pixels[static_cast<size_t>(y) * imageSize[0] + x], opaque);
        }
    }
}

void createDrapeImage(const int textureSize[2], const std::string& path, DrapeImage* image,
                      const std::vector<uint32_t>& pixels, const int imageSize[2], int format) {
    const int32_t sizes[2] = {textureSize[0], textureSize[1]};
    Image texels;
    ImageCreate(&texels, path.empty() ? "bitmap" : path.c_str(), kImageRaster, kPixelInt, sizes, 2, 1);
    image->texture = TexCreate(nullptr, &texels, nullptr);
    image->texture->flags = kTexLinear;
    image->texture->texelSize = format;
    image->internalFormat = format;
    copyPixelsToImage(image, path, imageSize, pixels, 0);
}

void resetDrapeImage(DrapeImage* image) {
    if (image == nullptr) return;
    // The files it was read from are let go with it.
    releaseHeldFileOwner(image);
    image->flags = 0;
    if (image->texture != nullptr) {
        // The faces drawing holds the zone drape's texture; it lets go first.
        FaceDrawStyle* style = facesDrawStyle();
        if (style->texture2d == image->texture) style->texture2d = nullptr;
        TexDelete(image->texture);
        image->texture = nullptr;
    }
    MatrixIdentity(image->placement);
}

void freeDrapeTexture(DrapeImage* image) {
    resetDrapeImage(image);
    delete image;
}

namespace {

// Default registration: pixel (1, 1), (width, 1), (1, height).
void defaultRegistration(DrapeImage* image, const int size[2]) {
    const double pixels[3][2] = {{1.0, 1.0}, {static_cast<double>(size[0]), 1.0}, {1.0, static_cast<double>(size[1])}};
    for (int i = 0; i < 3; ++i) {
        image->control[i][2] = pixels[i][0];
        image->control[i][3] = pixels[i][1];
    }
}

DrapeImage* freshImage(DrapeImage* image) {
    if (image != nullptr) {
        resetDrapeImage(image);
        return image;
    }
    image = new DrapeImage;
    MatrixIdentity(image->placement);
    return image;
}

}  // namespace

DrapeImage* readRegistrationFile(DrapeImage* image, const std::string& text, int size[2], int* status,
                                 DrapeReadFailure* failure) {
    *status = 1;
    image = freshImage(image);
    std::istringstream in(text);
    // The image's name is the whole first line: it may hold blanks.
    std::string firstLine;
    std::getline(in, firstLine);
    const std::string imagePath = readFileNameText(firstLine);
    auto fail = [&](const std::string& reason) {
        if (failure != nullptr) {
            failure->image = imagePath;
            failure->reason = reason;
        }
        return image;
    };
    if (imagePath.empty()) return fail("it names no image");
    if (!isReadableFile(imagePath.c_str())) {
        const std::string why = describeUnreadableInput(imagePath.c_str());
        return fail(why.empty() ? "it cannot be read" : why);
    }
    SgiImage picture;
    std::string error;
    if (!longimagedata(imagePath, &picture, &error)) return fail(error);
    // The image shown is held from every writer, as its registration file is.
    holdReadFile(imagePath, HeldFile::Read, image, Holding::Reads);
    int imageSize[2] = {picture.width, picture.height};
    double scale[2];
    int textureSize[2];
    int format = 0;
    int scaleStatus = 0;
    scaleToTextureSize(&scaleStatus, scale, textureSize, imageSize, &picture.pixels, 0, &format);
    if (scaleStatus == 1) {
        return fail("no texture of its " + std::to_string(imageSize[0]) + " x " + std::to_string(imageSize[1]) +
                    " pixels can be made");
    }
    createDrapeImage(textureSize, imagePath, image, picture.pixels, imageSize, format);

    int points = 0;
    std::string world, pixel;
    while (points < 3 && std::getline(in, world) && std::getline(in, pixel)) {
        double x, y, column, row;
        if (!twoNumbers(world, &x, &y) || !twoNumbers(pixel, &column, &row)) break;
        image->control[points][0] = x;
        image->control[points][1] = y;
        image->control[points][2] = scale[0] * column + 1.0;
        image->control[points][3] = scale[1] * row + 1.0;
        ++points;
    }
    if (points == 3) {
        image->flags |= 1;
    } else {
        defaultRegistration(image, imageSize);
    }
    size[0] = imageSize[0];
    size[1] = imageSize[1];
    *status = scaleStatus;
    return image;
}

namespace {

// The warning of a read's status 2 or 3 ("" for the others).
std::string drapeStatusWarning(const int size[2], int status) {
    char text[1200];
    switch (status) {
        case 2:
            std::snprintf(text, sizeof text, "Warning: Image size exceeded~machine limit. Image clipped to~%d by %d.",
                          size[0], size[1]);
            return text;
        case 3:
            std::snprintf(text, sizeof text, "Warning: Image size exceeded~machine limit. Image scaled to~%d by %d.",
                          size[0], size[1]);
            return text;
        default: return std::string();
    }
}

}  // namespace

std::string drapeReadFailureText(const std::string& path, const DrapeReadFailure& failure) {
    // The image the registration file names, and why the reader refused it; the registration
    // file itself when it names none.
    const std::string named = failure.image.empty() ? path : failure.image;
    std::string text = "Error: Unable to read~" + named + "!";
    if (!failure.reason.empty()) text += "~" + failure.reason;
    return text;
}

void reportDrapeReadStatus(const int size[2], const std::string& path, int status, const DrapeReadFailure& failure) {
    if (status == 1) {
        postError(drapeReadFailureText(path, failure));
        return;
    }
    const std::string text = drapeStatusWarning(size, status);
    if (text.empty()) return;
    postMessage(0, text.c_str(), 1);
    postMessage(0, nullptr, -1);
}

int readDrapeImageFile(const std::string& path, DrapeImage** image, int report) {
    logLinef("Opening %s", path.c_str());
    // A load that says its failure says why with it, on its one line.
    FILE* file = report ? openInputFileQuietly(path.c_str(), "r") : openInputFile(path, "r");
    if (file == nullptr) {
        const int error = errno;
        if (report) postError("Error: Unable to open~" + path + "!~" + describeInputOpenFailure(path.c_str(), error));
        return 1;
    }
    // The image's name and three pairs of control point lines are all the file says; each
    // line is read within the record readers' bound, and a longer one is refused with its
    // place.
    constexpr int kRegistrationLines = 7;
    std::string text, line;
    int number = 0;
    bool pointsEnded = false;
    // The blank line that ended the control points, and whether a line after it holds
    // something: those points are not read, and that is said.
    int blankLine = 0;
    bool passedOver = false;
    for (InputLine read; number < kRegistrationLines && (read = readBoundedLine(file, line, kLongestRecordLine)) !=
                                                            InputLine::End;) {
        ++number;
        if (read == InputLine::TooLong) {
            std::fclose(file);
            if (report) {
                postError("Error: line " + std::to_string(number) + " of~" + path + "~is longer than " +
                          std::to_string(kLongestRecordLine) + " characters!");
            }
            return 1;
        }
        // The control points' lines, up to the first blank one: each holds two numbers the
        // registration takes, or the file is refused with its place.
        const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
        if (number > 1 && blank && !pointsEnded) {
            pointsEnded = true;
            blankLine = number;
        } else if (pointsEnded && !blank) {
            passedOver = true;
        }
        if (number == 1 && line.find('\0') != std::string::npos) {
            // The image's name would end at the NUL byte: another file's name.
            std::fclose(file);
            if (report) postError("Error: line 1 of~" + path + "~holds a NUL byte (image file name)!");
            return 1;
        }
        if (number > 1 && !pointsEnded) {
            const std::string why = controlLineRefusal(line, number % 2 == 1);
            if (!why.empty()) {
                std::fclose(file);
                if (report) {
                    postError("Error: line " + std::to_string(number) + " of~" + path + "~" + why +
                              (number % 2 == 1 ? " (pixel column and row)!" : " (world X and Y)!"));
                }
                return 1;
            }
        }
        text += line;
        text += '\n';
    }
    std::fclose(file);
    const int cursor = getCursorShape();
    setCursorShape(20);
    int size[2] = {0, 0};
    int status = 1;
    DrapeReadFailure failure;
    *image = readRegistrationFile(*image, text, size, &status, &failure);
    // Unreported, the reason still reaches the log with the file.
    if (status == 1 && !report) logLine(drapeReadFailureText(path, failure).c_str());
    if (status != 1) holdReadFile(path, HeldFile::Read, *image, Holding::Reads);
    setCursorShape(cursor);
    // Control points after a blank line are passed over, as the list ends there; with
    // nothing after it the blank line is no more than the file's end.
    if (report && status != 1 && passedOver) {
        const std::string warning = "Warning: line " + std::to_string(blankLine) + " of~" + path +
                                    "~is blank: the control points~after it are not read.";
        writeFailedLoadLine(warning);
        const std::string statusWarning = drapeStatusWarning(size, status);
        postStandingMessage(0, statusWarning.empty() ? warning : joinMessages({warning, statusWarning}), 1);
        postMessage(0, nullptr, -1);
    } else if (report) {
        reportDrapeReadStatus(size, path, status, failure);
    }
    return status == 1 ? 1 : 0;
}

DrapeImage* makeDrapeImageFromPixels(DrapeImage* image, const std::vector<uint32_t>& pixels, const int size[2],
                                     int* status) {
    image = freshImage(image);
    std::vector<uint32_t> copy = pixels;
    int imageSize[2] = {size[0], size[1]};
    double scale[2];
    int textureSize[2];
    int format = 0;
    scaleToTextureSize(status, scale, textureSize, imageSize, &copy, 1, &format);
    if (*status == 1) return image;
    createDrapeImage(textureSize, "", image, copy, imageSize, format);
    defaultRegistration(image, imageSize);
    return image;
}

int buildDrapeTexture(DrapeImage* image, const Space& space, int mode) {
    if (image == nullptr || image->texture == nullptr) return 1;
    double P[3][2];
    if ((image->flags & 1) || mode == 3) {
        double x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = image->control[i][0];
            y[i] = image->control[i][1];
        }
        if (!(image->flags & 1)) {
            // The default corners of the model box.
            x[0] = space.xmin; y[0] = space.ymin;
            x[1] = space.xmax; y[1] = space.ymin;
            x[2] = space.xmin; y[2] = space.ymax;
        }
        if (SpacePointsToUnit(&space, x, y, nullptr, 3) != 0) return 1;
        for (int i = 0; i < 3; ++i) {
            P[i][0] = 2.0 * (x[i] - 0.5);
            P[i][1] = 2.0 * (y[i] - 0.5);
        }
    } else {
        const double corners[3][2] = {{-1.0, -1.0}, {1.0, -1.0}, {-1.0, 1.0}};
        std::memcpy(P, corners, sizeof P);
    }
    const Image& texels = image->texture->image;
    const double W = texels.size[0], H = texels.size[1];
    // M (P, 1) = T for the three points: M = T A^-1 with A the columns (P, 1).
    double a[9] = {P[0][0], P[1][0], P[2][0], P[0][1], P[1][1], P[2][1], 1.0, 1.0, 1.0};
    double inverse[9];
    if (MatrixInvertD(inverse, a, 3) != 0) return 1;
    double T[2][3];
    for (int i = 0; i < 3; ++i) {
        T[0][i] = (image->control[i][2] - 0.5) / W;
        T[1][i] = (image->control[i][3] - 0.5) / H;
    }
    double m[2][3];
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) m[r][c] = T[r][0] * inverse[c] + T[r][1] * inverse[3 + c] + T[r][2] * inverse[6 + c];
    }
    for (const auto& row : m) {
        for (double v : row) {
            if (!std::isfinite(v)) return 1;
        }
    }
    float params[16] = {};
    float* s = params;
    float* t = params + 4;
    auto put = [](float* plane, double x, double y, double z, double w) {
        plane[0] = static_cast<float>(x);
        plane[1] = static_cast<float>(y);
        plane[2] = static_cast<float>(z);
        plane[3] = static_cast<float>(w);
    };
    if (mode == 0) {
        put(s, 0.0, m[0][0], m[0][1], m[0][2]);
        put(t, 0.0, m[1][0], m[1][1], m[1][2]);
    } else if (mode == 1) {
        put(s, m[0][1], 0.0, m[0][0], m[0][2]);
        put(t, m[1][1], 0.0, m[1][0], m[1][2]);
    } else {
        put(s, m[0][0], m[0][1], 0.0, m[0][2]);
        put(t, m[1][0], m[1][1], 0.0, m[1][2]);
    }
    TexSetParams(image->texture, params);
    MatrixIdentity(image->placement);
    image->placement[0] = (space.xmax - space.xmin) / 2.0;
    image->placement[5] = (space.ymax - space.ymin) / 2.0;
    image->placement[10] = (space.zmax - space.zmin) / 2.0;
    return 0;
}

// ---------------------------------------------------------------- loading

namespace {

// A Space whose box is the model box.
Space modelBoxSpace() {
    Space space;
    SpaceReset(&space);
    const ModelBounds& b = gModelBounds;
    SpaceSetBox(&space, b.minimum[0], b.maximum[0], b.minimum[1], b.maximum[1], b.minimum[2], b.maximum[2], false);
    return space;
}

// The registration file of the image each slot holds ("" for none): a file named later
// that does not load leaves that image, and its name, as they were.
std::string gLoadedPaths[kDrapeSlots];

// After a load that failed: the slot keeps the image it had, named by its file again.
void keepLoadedImage(int slot, std::string& path) {
    path = gLoadedPaths[slot];
    setDrapeImagePath(slot, path);
}

// The Z-plane switches stand only beside a Z-plane image: with none they are off, so that
// the IMAGE menu's greyed toggles and the next saved view show none.
void clearZPlaneSwitches() {
    FacesDisplaySettings& f = gFacesDisplaySettings;
    // The IMAGE menu is built again after the frame with its toggles off.
    if (f.imageZPlanar || f.imageZPlanarTransparent) gImageMenuImages = -1;
    f.imageZPlanar = 0;
    f.imageZPlanarTransparent = 0;
    gSceneSwitches.planarImageShown[2] = 0;
}

// A vue read names a registration file but the image loads only with the next frame, so what
// a successful load brings waits here: the zone drape on every zone, the Z-plane image shown.
// A later "imagedrapezone" or "imagezplanar" of the read sets those itself and drops the
// wait, so a written view reads back as written; a failed load, or the image taken off, drops
// it too.
bool gDrapeAllZonesOnLoad = false;
bool gShowZPlaneOnLoad = false;

bool* loadWait(int slot) {
    if (slot == kDrapeZone) return &gDrapeAllZonesOnLoad;
    return slot == kDrapePlaneZ ? &gShowZPlaneOnLoad : nullptr;
}

void waitForLoad(int slot) {
    if (bool* wait = loadWait(slot)) *wait = true;
}

void dropLoadWait(int slot) {
    if (bool* wait = loadWait(slot)) *wait = false;
}

// After the frame's load of the slot's image: what waited for it, when it loaded.
void settleLoadWait(int slot, bool loaded) {
    // A Z-plane image named but not loaded leaves no image to switch on.
    if (slot == kDrapePlaneZ && !loaded && gDrapeImages[kDrapePlaneZ] == nullptr) clearZPlaneSwitches();
    bool* wait = loadWait(slot);
    if (wait == nullptr || !*wait) return;
    *wait = false;
    if (!loaded) return;
    if (slot == kDrapeZone) {
        for (int& zone : gFacesDisplaySettings.zoneImageDrape) zone = 1;
        setDisplayListRebuild(-1, 1);
    } else {
        gFacesDisplaySettings.imageZPlanar = 1;
        gSceneSwitches.planarImageShown[2] = 1;
    }
    // The IMAGE menu is built again after the frame, its toggles as the load left them.
    gImageMenuImages = -1;
}

}  // namespace

// The reading and building of a zone drape or planar image, without the window.
static int readZoneDrapeImage(std::string& path);
static int readPlanarImage(std::string& path, int plane);

namespace {

// The window's model projection set up again, its context current, as a frame leaves it;
// nothing for a window that is not open.
void setUpModelProjectionOf(int windowId) {
    if (windowId < 0 || getWindowHandle(windowId) == nullptr || getGlContext(windowId) == nullptr) return;
    setupModelProjection(windowId, 1, 1);
}

// Runs load with the window's model projection set up before and after it.
template <typename Load>
int withModelProjection(int windowId, const Load& load) {
    setUpModelProjectionOf(windowId);
    const int result = load();
    setUpModelProjectionOf(windowId);
    return result;
}

}  // namespace

int loadZoneDrapeImage(int windowId, std::string& path) {
    if (path.empty() || gFacesModel == nullptr) return 0;
    // A model whose Z is depth is drawn mirrored: the window is left as its frames need it.
    if (isDepthZUnit()) return withModelProjection(windowId, [&] { return readZoneDrapeImage(path); });
    return readZoneDrapeImage(path);
}

// Reads the registration file into a new image placed for mode (buildDrapeTexture); null,
// with the refusal posted, when it does not load.
static DrapeImage* readNewDrapeImage(const std::string& path, const Space& space, int mode) {
    DrapeImage* fresh = nullptr;
    if (readDrapeImageFile(path, &fresh, 1) == 0 && buildDrapeTexture(fresh, space, mode) == 0) return fresh;
    if (fresh != nullptr) {
        // Collinear control points register nothing: refused like an unreadable image.
        if (fresh->texture != nullptr) postError("Error: Unable to read~" + path + "!");
        freeDrapeTexture(fresh);
    }
    return nullptr;
}

static int readZoneDrapeImage(std::string& path) {
    DrapeImage* fresh = readNewDrapeImage(path, gFacesModel->space, 3);
    if (fresh == nullptr) {
        keepLoadedImage(kDrapeZone, path);
        return 0;
    }
    DrapeImage*& image = gDrapeImages[kDrapeZone];
    if (image != nullptr) freeDrapeTexture(image);
    image = fresh;
    gLoadedPaths[kDrapeZone] = path;
    facesDrawStyle()->texture2d = image->texture;
    gFacesDisplaySettings.drapeImageLoaded = 1;
    return 1;
}

int loadPlanarImage(int windowId, std::string& path, int plane) {
    if (path.empty() || plane < 0 || plane > 2) return 0;
    return withModelProjection(windowId, [&] { return readPlanarImage(path, plane); });
}

static int readPlanarImage(std::string& path, int plane) {
    const int slot = kDrapePlaneX + plane;
    DrapeImage* fresh = readNewDrapeImage(path, modelBoxSpace(), plane);
    if (fresh == nullptr) {
        keepLoadedImage(slot, path);
        return 0;
    }
    DrapeImage*& image = gDrapeImages[slot];
    if (image != nullptr) freeDrapeTexture(image);
    image = fresh;
    gLoadedPaths[slot] = path;
    gSceneSwitches.planarImageShown[plane] = isPlanarImageOn(plane);
    return 1;
}

void reloadDrapedImages(WindowRecord& record) {
    bool loaded = false;
    if (gFacesModel != nullptr) {
        std::string path = drapeImagePath(kDrapeZone);
        const bool zoneLoaded = !path.empty() && loadZoneDrapeImage(record.id, path) != 0;
        settleLoadWait(kDrapeZone, zoneLoaded);
        loaded |= zoneLoaded;
        for (int plane = 0; plane < 3; ++plane) {
            std::string planePath = drapeImagePath(kDrapePlaneX + plane);
            const bool planeLoaded = !planePath.empty() && loadPlanarImage(record.id, planePath, plane) != 0;
            settleLoadWait(kDrapePlaneX + plane, planeLoaded);
            loaded |= planeLoaded;
        }
        if (loaded) {
            if (gDrapeImages[kDrapeZone] != nullptr) facesDrawStyle()->texture2d = gDrapeImages[kDrapeZone]->texture;
            record.rebuildDisplayList = 1;
            record.reloadImages = 0;
        } else if (gDrapeHooks.isAnnotationDraped != nullptr && gDrapeHooks.isAnnotationDraped() &&
                   gDrapeHooks.renderAnnotationDrape != nullptr) {
            gDrapeHooks.renderAnnotationDrape(&record);
        }
    }
    // The grid's textures and lists are made again with the images.
    if (gGrid3dModel != nullptr) gGrid3dModel->requestRebuild();
}

void freeDrapedImages() {
    for (DrapeImage*& image : gDrapeImages) {
        if (image != nullptr) freeDrapeTexture(image);
        image = nullptr;
    }
    for (int slot = 0; slot < kDrapeSlots; ++slot) {
        setDrapeImagePath(slot, "");
        gLoadedPaths[slot].clear();
        dropLoadWait(slot);
    }
    for (int& zone : gFacesDisplaySettings.zoneImageDrape) zone = 0;
    gFacesDisplaySettings.drapeImageLoaded = 0;
    for (int& shown : gSceneSwitches.planarImageShown) shown = 0;
    clearZPlaneSwitches();
}

void removeDrapeImage(int slot) {
    if (slot < 0 || slot >= kDrapeSlots) return;
    DrapeImage*& image = gDrapeImages[slot];
    if (image != nullptr) freeDrapeTexture(image);
    image = nullptr;
    setDrapeImagePath(slot, "");
    gLoadedPaths[slot].clear();
    dropLoadWait(slot);
    if (slot == kDrapeZone) {
        gFacesDisplaySettings.drapeImageLoaded = 0;
        for (int& zone : gFacesDisplaySettings.zoneImageDrape) zone = 0;
    } else if (slot == kDrapePlaneZ) {
        clearZPlaneSwitches();
    } else {
        gSceneSwitches.planarImageShown[slot - kDrapePlaneX] = 0;
    }
    // The faces' display lists hold the drape's texture coordinates.
    setDisplayListRebuild(-1, 1);
}

// ---------------------------------------------------------------- drawing

void bindDrapeTexture(DrapeImage* image) {
    if (image == nullptr || image->texture == nullptr) return;
    TexBind(image->texture);
    glEnable(GL_TEXTURE_2D);
}

void applyDrapePlacement(const DrapeImage* image) {
    double columnMajor[16];
    MatrixTranspose(columnMajor, image->placement);
    glMultMatrixd(columnMajor);
}

double zPlaneTopPosition() {
    return isDepthZUnit() ? gModelBounds.minusHalfRange[2] : gModelBounds.plusHalfRange[2];
}

void planarQuadCorners(float corners[4][3], int plane) {
    const int axis = plane;
    const double range = gModelBounds.range[axis] > 0.0 ? gModelBounds.range[axis] : 1.0;
    // The position is a Z as the model gives it, while the plane is drawn in the faces
    // model's upward frame: a depth lies that far below the centre, not above it.
    const double position = plane == 2 && isDepthZUnit() ? -planePosition(plane) : planePosition(plane);
    const float at = static_cast<float>(2.0 * position / range);
    const float a[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    for (int i = 0; i < 4; ++i) {
        if (plane == 0) {
            corners[i][0] = at; corners[i][1] = a[i][0]; corners[i][2] = a[i][1];
        } else if (plane == 1) {
            corners[i][0] = a[i][0]; corners[i][1] = at; corners[i][2] = a[i][1];
        } else {
            corners[i][0] = a[i][0]; corners[i][1] = a[i][1]; corners[i][2] = at;
        }
    }
}

void drawPlanarImage(int plane) {
    if (plane < 0 || plane > 2) return;
    DrapeImage* image = gDrapeImages[kDrapePlaneX + plane];
    if (image == nullptr || image->texture == nullptr) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applyDrapePlacement(image);
    float corners[4][3];
    planarQuadCorners(corners, plane);
    bindDrapeTexture(image);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const bool transparent = isPlaneTransparent(plane) != 0;
    if (transparent) setPolygonStipple(1);
    glColor3f(1.0f, 1.0f, 1.0f);
    const float normals[3][3] = {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    glNormal3fv(normals[plane]);
    glBegin(GL_QUADS);
    for (const auto& corner : corners) glVertex3fv(corner);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    TexGenOff();
    if (transparent) setPolygonStipple(0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

std::vector<uint32_t> renderAnnotationBitmap(int size[2]) {
    size[0] = size[1] = 512;
    std::vector<uint32_t> pixels;
    makeWindowCurrent(gMainWindowId);
    std::string reason;
    OffscreenTarget* target = createOffscreenTarget(512, 512, true, &reason);
    if (target == nullptr || !makeOffscreenCurrent(target)) {
        logLinef("Annotation bitmap: %s", reason.c_str());
        platformMessageBox("Error", "The pixel format of the memory DCis not set properly", kBoxOk, kIconError);
        destroyOffscreenTarget(target);
        makeWindowCurrent(gMainWindowId);
        return pixels;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const double hx = gModelBounds.range[0] / 2.0, hy = gModelBounds.range[1] / 2.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-hx - 0.5, hx + 0.5, -hy - 0.5, hy + 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (gDrapeHooks.drawDrapedAnnotation != nullptr) gDrapeHooks.drawDrapedAnnotation();
    std::vector<unsigned char> rgba;
    readOffscreenPixels(target, 0, 0, 512, 512, &rgba);
    pixels.resize(512 * 512);
    for (size_t i = 0; i < pixels.size() && 4 * i + 3 < rgba.size(); ++i) {
        pixels[i] = sgiPixel(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
    }
    destroyOffscreenTarget(target);
    makeWindowCurrent(gMainWindowId);
    return pixels;
}

namespace {
void drawPlaneX(int) { drawPlanarImage(0); }
void drawPlaneY(int) { drawPlanarImage(1); }
void drawPlaneZ(int) { drawPlanarImage(2); }
}  // namespace

void installDrapeImages() {
    gFrameHooks.reloadDrapedImages = reloadDrapedImages;
    gFrameHooks.refreshImageMenu = refreshImageMenu;
    gSceneLayers.draw[static_cast<int>(SceneLayer::PlanarImageX)] = drawPlaneX;
    gSceneLayers.draw[static_cast<int>(SceneLayer::PlanarImageY)] = drawPlaneY;
    gSceneLayers.draw[static_cast<int>(SceneLayer::PlanarImageZ)] = drawPlaneZ;
}

// ---------------------------------------------------------------- IMAGE menu

namespace {

void rebuildAllWindows() {
    setDisplayListRebuild(-1, 1);
    setImageReloadFlag(-1, 1);
}

// A toggle of the IMAGE menu that cannot be switched on.
void refuse(const char* text) {
    beep();
    postMessage(1, text, 1);
    postMessage(0, nullptr, -1);
}

int zoneCount() { return std::min(gZoneSwitches.zoneCount, kMaxZoneSwitches); }

}  // namespace

int chooseDrapeZones(const char* title, int* flags, void (*callback)(int windowId)) {
    // The flags are kept by zone index, as the zone switches are: zone number n is flags[n - 1].
    const int zones = zoneCount();
    if (zones <= 1) {
        flags[0] ^= 1;
        setDisplayListRebuild(-1, 1);
        if (callback != nullptr) callback(gMainWindowId);
        return 0;
    }
    int immediate = 0;
    bool redrew = false;
    // The flags as last applied: a change of a shown zone's drape needs the display lists
    // made again, and the windows are redrawn (the callback first) whenever a window needs
    // that, with each choice while immediate update is on and at the end.
    std::vector<int> applied(flags, flags + zones);
    auto apply = [&] {
        bool changed = false;
        for (int zone = 0; zone < zones; ++zone) {
            if (flags[zone] != applied[static_cast<size_t>(zone)] && gZoneSwitches.zoneShown[zone]) changed = true;
            applied[static_cast<size_t>(zone)] = flags[zone];
        }
        if (changed) setDisplayListRebuild(-1, 1);
        bool rebuild = false;
        for (int id = gMainWindowId; id != -1 && !rebuild; id = getNextModelWindow(id)) {
            rebuild = needsDisplayListRebuild(id) != 0;
        }
        if (!rebuild) return;
        if (callback != nullptr) callback(gMainWindowId);
        redrawModelWindows(-1);
        redrew = true;
    };
    // A pop-up when the rows fit one page, else a scrolling list with the command rows fixed
    // under the zones (and no separator).
    int page = 0;
    const bool popup = popupFitsPage(zones + 5, &page) != 0;
    for (;;) {
        // Check rows: each zone's row shows whether it is draped, as does immediate update.
        PopupMenu* menu = popup ? popupCreate(title) : nullptr;
        ScrollMenu* scroll = popup ? nullptr : scrollMenuCreate(title);
        if (menu != nullptr) menu->multiSelect = 1;
        if (scroll != nullptr) {
            scroll->visibleRows = page;
            scroll->multiSelect = 1;
        }
        char row[160];
        for (int zone = zones; zone >= 1; --zone) {
            const std::vector<std::string>& names = gModelTables.zoneNames;
            const std::string name = zone - 1 < static_cast<int>(names.size()) ? names[zone - 1] : std::string();
            if (name.empty()) {
                std::snprintf(row, sizeof row, "   %d)", zone);
            } else {
                std::snprintf(row, sizeof row, "   %d)     %s", zone, name.c_str());
            }
            if (menu != nullptr) popupAddItem(menu, row, flags[zone - 1] ? 1 : 0, zone);
            else scrollMenuAddItem(scroll, row, flags[zone - 1] ? 1 : 0, zone);
        }
        int choice = -101;
        if (menu != nullptr) {
            popupAddItem(menu, "---", -1, -100);
            popupAddItem(menu, "   Immediate update", immediate, -113);
            popupAddItem(menu, "Drape on all zones", -1, -104);
            popupAddItem(menu, "Remove all draping", -1, -105);
            popupAddItem(menu, "No more selections", -1, -101);
            choice = popupRunAtPointer(menu);
        } else {
            scrollMenuAddFixedItem(scroll, "   Immediate update", immediate, -113);
            scrollMenuAddFixedItem(scroll, "Drape on all zones", -1, -104);
            scrollMenuAddFixedItem(scroll, "Remove all draping", -1, -105);
            scrollMenuAddFixedItem(scroll, "No more selections", -1, -101);
            choice = scrollMenuRun(scroll, getCursorPositionNow(0), getCursorPositionNow(1));
            scrollMenuFree(scroll);
        }
        if (choice == -101 || choice == -100) break;
        if (choice == -113) {
            immediate ^= 1;
        } else if (choice == -104 || choice == -105) {
            for (int zone = 1; zone <= zones; ++zone) flags[zone - 1] = choice == -104 ? 1 : 0;
        } else if (choice >= 1 && choice <= zones) {
            flags[choice - 1] ^= 1;
        }
        if (immediate) apply();
    }
    apply();
    return redrew && immediate ? 1 : 0;
}

int chooseRegistrationType() {
    PopupMenu* menu = popupCreate("Select registration type");
    popupAddItem(menu, "Zone surface", -1, 3);
    popupAddItem(menu, "Z plane", -1, 2);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "No selection", -1, -101);
    const int choice = popupRunAtPointer(menu);
    return choice == 2 || choice == 3 ? choice : 0;
}

void onSelectRegistrationFile() {
    const int kind = chooseRegistrationType();
    if (kind == 0) return;
    if (kind == 3 && gDrapeHooks.isAnnotationDraped != nullptr && gDrapeHooks.isAnnotationDraped()) {
        std::string answer;
        const char* question =
            "Warning: Annotation draping must~be disabled before draping~image. Disable annotation?~(y/n) [y] >";
        const int answered = promptText(question, 0, promptLineY(question), kMenuWindowId, nullptr, 1, &answer);
        if (answered && !answer.empty() && answer[0] != 'y') return;
        if (gDrapeHooks.freeAnnotationDrape != nullptr) gDrapeHooks.freeAnnotationDrape();
    }
    int answer = 0;
    const std::string path = chooseFileFromDirectory(nullptr, 0, nullptr, &answer, 0, 53);
    if (path.empty() || answer == -100 || answer == -101) return;
    applyRegistrationFile(kind, path);
}

void applyRegistrationFile(int kind, const std::string& path) {
    std::string stored = registrationFilePath(path);
    setCursorShape(20);
    showPrompt(1, "Draping image...");
    if (kind == 3) {
        setDrapeImagePath(kDrapeZone, stored);
        if (loadZoneDrapeImage(gMainWindowId, stored)) {
            for (int zone = 0; zone <= kMaxZoneSwitches; ++zone) gFacesDisplaySettings.zoneImageDrape[zone] = 1;
            rebuildAllWindows();
        }
    } else {
        setDrapeImagePath(kDrapePlaneZ, stored);
        if (loadPlanarImage(gMainWindowId, stored, 2)) {
            gFacesDisplaySettings.imageZPlanar = 1;
            gSceneSwitches.planarImageShown[2] = 1;
        }
    }
    showPrompt(1, " ");
    setCursorShape(0);
    redrawModelWindows(-1);
    // The menu shows the toggles set here, and the image loaded or lost, on show or not.
    rebuildMenu(kMenuImage, 0);
}

void onImageDrapeDisplay() {
    if (gDrapeImages[kDrapeZone] == nullptr) {
        refuse("No image loaded for model!");
        return;
    }
    if (chooseDrapeZones("Image drape zones: ", gFacesDisplaySettings.zoneImageDrape, nullptr)) redrawModelWindows(-1);
}

void onTransparentImage(int on) {
    if (gDrapeImages[kDrapeZone] == nullptr) {
        gFacesDisplaySettings.imageTransparent = 0;
        refuse("No image loaded for model!");
        return;
    }
    gFacesDisplaySettings.imageTransparent = on ? 1 : 0;
    setDisplayListRebuild(-1, 1);
    redrawModelWindows(-1);
}

void setZPlanarImage(int on) {
    if (gDrapeImages[kDrapePlaneZ] == nullptr) {
        gFacesDisplaySettings.imageZPlanar = 0;
        gSceneSwitches.planarImageShown[2] = 0;
        refuse("Please select image~registration file");
        return;
    }
    gFacesDisplaySettings.imageZPlanar = on ? 1 : 0;
    gSceneSwitches.planarImageShown[2] = gFacesDisplaySettings.imageZPlanar;
    redrawModelWindows(-1);
}

void onZPlanarTransparency(int on) {
    if (gDrapeImages[kDrapePlaneZ] == nullptr) {
        gFacesDisplaySettings.imageZPlanarTransparent = 0;
        refuse("Please select image~registration file");
        return;
    }
    gFacesDisplaySettings.imageZPlanarTransparent = on ? 1 : 0;
    redrawModelWindows(-1);
}

void onZPlanarLocation(double z) {
    gDisplaySettings.imagezpos = z - gModelBounds.center[2];
    if (gDrapeImages[kDrapePlaneZ] != nullptr) redrawModelWindows(-1);
}

int loadedMenuImages() {
    return (gDrapeImages[kDrapeZone] != nullptr ? kImageMenuZoneDrape : 0) |
           (gDrapeImages[kDrapePlaneZ] != nullptr ? kImageMenuZPlane : 0);
}

void refreshImageMenu() {
    if (gImageMenuImages != loadedMenuImages()) rebuildMenu(kMenuImage, 0);
}

// ---------------------------------------------------------------- vue keywords

namespace {

// A Z-plane image is loaded, or named for the next frame to load.
bool zPlaneImageNamed() { return !drapeImagePath(kDrapePlaneZ).empty(); }

// A registration file a vue names: kept, and its image loaded before each window's next
// frame; what the load brings (the drape on every zone, the Z plane shown) waits for it.
void nameRegistrationFile(int slot, const std::string& path) {
    setDrapeImagePath(slot, path);
    setImageReloadFlag(-1, 1);
    waitForLoad(slot);
}

// "imagezplanar" as a vue sets it: only beside a Z-plane image, loaded or named (a named
// image that then does not load leaves the switch off); it stands in place of what the load
// would bring.
void setZPlaneShownByVue(int on) {
    if (!zPlaneImageNamed()) return;
    dropLoadWait(kDrapePlaneZ);
    gFacesDisplaySettings.imageZPlanar = on ? 1 : 0;
    gSceneSwitches.planarImageShown[2] = on && gDrapeImages[kDrapePlaneZ] != nullptr ? 1 : 0;
}

}  // namespace

int applyImageVueKeyword(const std::string& key, const std::string& value) {
    std::istringstream in(value);
    std::string word;
    in >> word;
    // A switch is read by the one rule of integer settings: "1x" is on, "0.5" refused.
    auto integer = [&word](int* out) {
        int v = 0;
        if (!readVueInteger(word, v)) return false;
        *out = v != 0 ? 1 : 0;
        return true;
    };
    FacesDisplaySettings& f = gFacesDisplaySettings;
    if (key == "imregfile" || key == "imregzplanefile") {
        // A line without its value changes nothing. "null" is what the writer writes when
        // there is no image: reading it takes the image off, so that a saved view read back
        // shows what it was saved from, and the picture never keeps an image the next saved
        // view would not name.
        const int slot = key == "imregfile" ? kDrapeZone : kDrapePlaneZ;
        const std::string name = readFileNameText(value);
        if (name == "null") {
            removeDrapeImage(slot);
        } else if (!name.empty()) {
            nameRegistrationFile(slot, registrationFilePath(name));
        }
    } else if (key == "imagetrans") {
        integer(&f.imageTransparent);
        setDisplayListRebuild(-1, 1);
    } else if (key == "imagezplanar") {
        int on = 0;
        if (integer(&on)) setZPlaneShownByVue(on);
    } else if (key == "imageplanar") {
        // The drape's registration file shown on the Z plane as well. Without one the Z
        // plane keeps its own image (clearing its name would leave an image on show that
        // the next saved view does not name).
        int on = 0;
        if (!integer(&on)) return 1;
        if (on && !gDisplaySettings.imregfile.empty()) nameRegistrationFile(kDrapePlaneZ, gDisplaySettings.imregfile);
        setZPlaneShownByVue(on);
    } else if (key == "imagezplanartrans" || key == "imageplanartrans") {
        int on = 0;
        if (integer(&on) && zPlaneImageNamed()) f.imageZPlanarTransparent = on;
    } else if (key == "imagezpos") {
        double z = 0.0;
        if (readVueReal(word, z)) {
            z = std::max(gModelBounds.minimum[2], std::min(gModelBounds.maximum[2], z));
            gDisplaySettings.imagezpos = z - gModelBounds.center[2];
        }
    } else if (key == "imagedrapezone") {
        bool read = false;
        for (size_t i = 0; i < word.size() && i <= static_cast<size_t>(kMaxZoneSwitches); ++i) {
            if (word[i] == '0' || word[i] == '1') {
                f.zoneImageDrape[i] = word[i] - '0';
                read = true;
            }
        }
        if (read) dropLoadWait(kDrapeZone);
        setDisplayListRebuild(-1, 1);
    } else {
        return 0;
    }
    return 1;
}
