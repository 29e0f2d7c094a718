// Raster images in the scene: draped over the zone surfaces of the faces model (the zone
// drape) or shown as a textured rectangle on an X, Y or Z plane through the model.
//
// An image registration file names an SGI image and up to three control points, each a
// world X, Y and the pixel column and row it ties to (counted from 0 at the first column and
// the bottom row). Three points register the image; fewer tie its corners to the model box
// (zone drape) or to the plane's corners. The image becomes a power-of-two texture whose
// texture coordinates the GL generates from object coordinates through two planes (S and T)
// solved from the three points, so no surface stores texture coordinates.
//
// The same machinery turns the annotation, drawn off-screen into a 512 x 512 bitmap, into a
// drape (black pixels transparent). Main thread only; GL calls need the model window's
// context (which shares its textures with every model window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Space;
struct Texture;
struct WindowRecord;

// Which image: the zone drape, then the X, Y and Z planar images.
enum : int { kDrapeZone = 0, kDrapePlaneX = 1, kDrapePlaneY = 2, kDrapePlaneZ = 3, kDrapeSlots = 4 };

struct DrapeImage {
    int flags = 0;                  // bit 0: registered by three control points
    double control[3][4] = {};      // world X, world Y, column, row (1-based, after scaling)
    double placement[16] = {};      // row-major; half the model's lengths on the diagonal
    Texture* texture = nullptr;     // the texels with the S and T planes
    int internalFormat = 0;         // GL internal format chosen for the texture
};

extern DrapeImage* gDrapeImages[kDrapeSlots];
// The registration files of the X and Y planes (the zone drape's and the Z plane's are the
// vue settings imregfile and imregzplanefile); a file that does not load leaves the slot
// its image before, named again by its file (or none).
const std::string& drapeImagePath(int slot);
void setDrapeImagePath(int slot, const std::string& path);
// The name of a registration file as it is kept and written: absolute (a relative name
// taken from the current directory), so that a saved view finds it from any directory.
std::string registrationFilePath(const std::string& name);
// Plane settings of X, Y, Z (index 0..2): shown, transparent, position relative to the model
// centre. The Z plane's are the vue settings imagezplanar, imagezplanartrans, imagezpos.
int isPlanarImageOn(int plane);

// What the annotation owner draws into the 512 x 512 bitmap (orthographic projection over
// the model's centred X and Y extent already set). Null: nothing.
struct DrapeHooks {
    void (*drawDrapedAnnotation)() = nullptr;
    int (*isAnnotationDraped)() = nullptr;
    void (*freeAnnotationDrape)() = nullptr;
    void (*renderAnnotationDrape)(WindowRecord* record) = nullptr;
};
extern DrapeHooks gDrapeHooks;

// ---- reading -------------------------------------------------------------------------------

// Reads the registration file and its image into *image (reused when there is one). 0 read;
// 1 failed (with report: "Error: Unable to open~%s!" with the registration file, or "Error:
// Unable to read~%s!" with the image it names and the reader's reason, said).
int readDrapeImageFile(const std::string& path, DrapeImage** image, int report);
// Why a registration file's image was not read: the image it names ("" for none) and the
// reason (the image reader's own text, or why the file cannot be read or textured).
struct DrapeReadFailure {
    std::string image;
    std::string reason;
};
// Reads what follows the open registration file (its text) into image. status 0 read, 1
// failed (no image named, a missing or unreadable image, no texture size), 3 scaled; size the
// image's final size; failure, when given, says why a read failed.
DrapeImage* readRegistrationFile(DrapeImage* image, const std::string& text, int size[2], int* status,
                                 DrapeReadFailure* failure = nullptr);
// "Error: Unable to read~%s!" with the image (the registration file path when it names
// none), then the reason on its own line.
std::string drapeReadFailureText(const std::string& path, const DrapeReadFailure& failure);
// Status 1: the failure said (beep, the status box and standard error); 2 and 3: the
// warning of a clipped or scaled image.
void reportDrapeReadStatus(const int size[2], const std::string& path, int status,
                           const DrapeReadFailure& failure = DrapeReadFailure());

// Power-of-two texture size for the image, halving both sides while the driver refuses the
// size. status 0 unscaled (scale 1, the pixels go to the corner of the texture), 3 scaled to
// the texture size (the pixels replaced, "Scaling image [%d, %d]~to [%d, %d]" on the prompt
// line), 1 no texture of more than one texel a side is possible.
void scaleToTextureSize(int* status, double scale[2], int textureSize[2], int imageSize[2],
                        std::vector<uint32_t>* pixels, int alpha, int* format);
// The first internal format the driver takes for a texture of that size (proxy textures):
// RGBA with alpha, else RGB, RGB8, R3_G3_B2. 0 found, 1 none.
int findTextureFormat2d(int width, int height, int alpha, int* format);
int findTextureFormat1d(int width, int alpha, int* format);

// ---- images and textures -------------------------------------------------------------------

// A texture of textureSize holding the pixels (imageSize) in its corner, the rest grey.
void createDrapeImage(const int textureSize[2], const std::string& path, DrapeImage* image,
                      const std::vector<uint32_t>& pixels, const int imageSize[2], int format);
// Fills the texels with grey (160, 160, 160, 255) and copies the pixels from (border,
// border); alpha 255 for an image from a file (path given) or a pixel that is not black.
void copyPixelsToImage(DrapeImage* image, const std::string& path, const int imageSize[2],
                       const std::vector<uint32_t>& pixels, int border);
void resetDrapeImage(DrapeImage* image);
void freeDrapeTexture(DrapeImage* image);
// A drape from a bitmap (alpha on, black transparent, default registration). status as in
// readRegistrationFile.
DrapeImage* makeDrapeImageFromPixels(DrapeImage* image, const std::vector<uint32_t>& pixels, const int size[2],
                                     int* status);
// Texture planes and placement for mode 0, 1, 2 (X, Y, Z plane) or 3 (zone drape), with the
// control points taken into unit coordinates of space. 0, or 1 when the points are collinear.
int buildDrapeTexture(DrapeImage* image, const Space& space, int mode);

// ---- loading and drawing -------------------------------------------------------------------

// 1 loaded, 0 not (path then names the image the slot still holds, or is empty).
int loadZoneDrapeImage(int windowId, std::string& path);
int loadPlanarImage(int windowId, std::string& path, int plane);
// Before a window is drawn when its reload flag is set, and by off-screen capture.
void reloadDrapedImages(WindowRecord& record);
// Frees every drape and planar image and forgets the paths and the per-zone drape flags.
void freeDrapedImages();
// Takes one image off the scene and forgets its registration file: the zone drape leaves the
// faces model (no zone is draped with it any more), a planar image leaves its plane (the
// Z plane's switches, imagezplanar and imagezplanartrans, go off with it).
void removeDrapeImage(int slot);
void bindDrapeTexture(DrapeImage* image);
void applyDrapePlacement(const DrapeImage* image);
// The Z plane's position (the model's Z less its centre Z, as imagezpos keeps it) at the
// top of the model: its shallow end when Z is depth, its highest elevation otherwise.
double zPlaneTopPosition();
// The four corners of the plane (0 X, 1 Y, 2 Z) in -1..1 coordinates at its position, in the
// upward frame the faces model is drawn in (a depth Z mirrored about the centre).
void planarQuadCorners(float corners[4][3], int plane);
// The scene layer of a planar image (plane 0..2).
void drawPlanarImage(int plane);
// The annotation drawn off-screen into a 512 x 512 bitmap (pixel words of the SGI layout).
std::vector<uint32_t> renderAnnotationBitmap(int size[2]);

// Installs the frame's reload hook, the IMAGE menu's refresh after each frame and the
// planar-image layers of the scene (start-up).
void installDrapeImages();

// The vue keywords of the images (imregfile, imregzplanefile, imagetrans, imagedrapezone,
// imagezplanar, imagezplanartrans, imagezpos, and imageplanar, imageplanartrans): 1 when key
// is one of them (its value stored; the images are loaded before each window's next frame),
// else 0. A registration keyword without its value changes nothing; "null" takes its image
// off (removeDrapeImage), as the writer writes "null" for no image. When the frame loads a
// named image, the zone drape goes on every zone and the Z-plane image is shown
// (imagezplanar 1), unless "imagedrapezone" or "imagezplanar" was read after the name; a
// file that does not load changes nothing: the image shown before, and its name, stay.
// "imagezplanar" and "imagezplanartrans" act only beside a Z-plane image, loaded or named.
// "imageplanar" 1 names the drape's registration file (when there is one) for the Z plane
// too and shows the Z plane, 0 hides it; "imageplanartrans" is "imagezplanartrans".
int applyImageVueKeyword(const std::string& key, const std::string& value);

// ---- IMAGE menu ------------------------------------------------------------------------------

// The zone flags chosen through a check list (flags by zone index: zone number n is
// flags[n - 1]; a single zone flips without a list); 1 when a redraw happened with
// immediate update.
int chooseDrapeZones(const char* title, int* flags, void (*callback)(int windowId));
// "Zone surface" (3), "Z plane" (2), or 0 for nothing chosen.
int chooseRegistrationType();
void onSelectRegistrationFile();
// After the registration file is chosen: stores and loads it for the zone drape (3) or the Z
// plane (2).
void applyRegistrationFile(int kind, const std::string& path);
void onImageDrapeDisplay();
void onTransparentImage(int on);
void setZPlanarImage(int on);
void onZPlanarTransparency(int on);
void onZPlanarLocation(double z);
// The images the IMAGE menu's rows depend on, as loaded now: bit 0 (kImageMenuZoneDrape) the
// zone drape, bit 1 (kImageMenuZPlane) the Z-plane image.
constexpr int kImageMenuZoneDrape = 1;
constexpr int kImageMenuZPlane = 2;
int loadedMenuImages();
// Builds the IMAGE menu again, and draws it again when it is on show, when the images loaded
// are not those it was last built with (gImageMenuImages): the images a vue read names are
// loaded by the next frame, after the read built the menus, and an image also leaves through
// a failed load, a "null" read, the annotation drape or a reset. Nothing while the menu is not
// built. Runs after every frame.
void refreshImageMenu();
