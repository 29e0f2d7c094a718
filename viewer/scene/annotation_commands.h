// Annotation over the model: one annotation file (.ann) plotted once per load through the
// plotting kernel into the annotation device, then shown on every redraw as a horizontal
// sheet just above the model's top, below its bottom, or both (following the Z slices when
// asked), or draped as a texture over chosen zones of a faces model. Also the four
// annotation commands of the POST DATA menu.
//
// Settings live where the vue files read them: the planar display and its position in
// gDisplaySettings (annotation, annpos, annfollowz), the drape zones in
// gFacesDisplaySettings.zoneAnnotationDrape. Main thread only; drawing needs the model
// window's GL context.
#pragma once

#include <string>

struct DataObject;
struct DrapeImage;
struct WindowRecord;

struct PlanarAnnotationState {
    std::string path;               // the loaded file ("" none)
    DataObject* object = nullptr;   // its annotation object
    int metric = -1;                // plotting units: 1 centimetres, 0 others, -1 not given
    double fileScale = 1e20;        // the file's scale (1e20 none)
    double plotScale = 0;           // model units per plotting unit, set before each plot
    bool needsPlot = false;         // set by a load, cleared once the tree was plotted
    bool draping = false;           // while the drape bitmap is drawn
    DrapeImage* drape = nullptr;    // the rendered drape, or none
    int listGeneration = 0;         // raised whenever the primitive lists change
};
extern PlanarAnnotationState gPlanarAnnotation;

// Installs the scene layer, the drape hooks and the VRML source (start-up).
void installPlanarAnnotation();

// ---- loading -----------------------------------------------------------------------------

// Loads the file named by gPlanarAnnotation.path: 1, or 0 with "Error opening \"%s\"" in
// message slot 3 (the previous annotation is gone either way).
int loadPlanarAnnotation();
// Reads the annotation file again when it is shown (planar or draped), as a change of the
// background colours asks; a file that can no longer be read is forgotten (its name cleared).
void reloadShownAnnotation();
// The secondary loader of annotation files: 1 already loaded (the same canonical path given
// without a directory part), 0 loaded, 2 failed (the name forgotten). show switches the
// planar display on (and frees an old drape).
int loadSecondaryAnnotation(const std::string& path, int show);
// Frees the object, the path, the drape; planar display off, position top.
void clearPlanarAnnotation();
// Frees the drape texture, clears the drape zones, switches the planar display off.
void freeAnnotationDrape();
// Whether an annotation file is loaded.
int isAnnotationFileLoaded();

// ---- plotting and drawing -----------------------------------------------------------------

// The kernel's set-up before a plot: plot scale, page, window, grid, view, default widths
// (QLI_DEFAULT_LINE_WIDTH, QLI_DEFAULT_BOLD_WIDTH). false (with a message in slot 1) when
// the model has no X or Y extent.
bool setAnnotationDefaults();
// Draws the stored primitives at height (relative to the model centre); withColor 0 is the
// depth pass; vrmlSide is handed to the VRML writer while the scene is captured.
void drawAnnotationPrimitives(double height, int withColor, int vrmlSide);
// The planar sheets (the scene layer).
void drawPlanarAnnotation();
// The annotation at the middle of the z range, in its own colours (the drape bitmap).
void drawDrapedAnnotation();
// Renders the drape texture for the window (null: the main window).
void renderAnnotationDrape(WindowRecord* record);

// ---- menu commands ------------------------------------------------------------------------

void selectAnnotationFile();
void setPlanarAnnotation();
void setDrapedAnnotation();
void toggleAnnotationFollowsSlices(int state);
