// The contents of the information overlay boxes: the 3D cursor and surface query, the data
// query, the stereo settings, the time animation, the enclosed volume and the well
// extension (boxes 0, 1, 3, 4, 5, 6 of viewer/scene/overlay_boxes.h).
//
// Each drawer draws its box only into the main model window or its stereo partner (other
// window ids return at once), clamped into the window, in the window's pixel projection:
// a background fill, a double one-pixel frame and the text in the foreground colour, font 1.
// With toFront set the box goes straight into the window's front buffer and the drawing
// buffer is put back afterwards. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ModelData;
class DataPoint;

// "Stereo eye offset: %f" and "Stereo eye focus: %f" with the stereo eye separation and
// focus offset of the window's view; the box's contents are then no longer stale.
void drawStereoInfoBox(int toFront, int windowId);

// The 3D cursor box: the cursor's coordinates, the marks and their values, or the surface
// query under the cursor.
void drawSurfaceQueryBox(int windowId);
// The enclosed volumes of the faces model and the 3D grid.
void drawVolumeBox(int toFront, int windowId);
// The well extension's bit, target, direction and distance.
void drawWellExtensionBox(int windowId);
// The picked data point's values (gDataEditPick); nothing while no point is picked. With
// the box's option set the screen under its last place is put back and the screen under
// its new place kept first (the box is then drawn over a finished frame).
void drawDataQueryBox(int toFront, int windowId);
// The time range of the active data file and, while its time animation runs, the current
// time on a scale; nothing unless the active data file has a time column.
void drawAnimationInfoBox(int toFront, int windowId);

// ---- layouts ------------------------------------------------------------------------------------

// A box's contents, positions in pixels from the box's lower-left corner.
struct BoxText {
    std::string text;
    int x = 0, y = 0;  // the baseline's start
    int font = 1;
};
struct BoxRule {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// A filled rectangle in its own colour, drawn before the rules and texts.
struct BoxFill {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned char rgb[3] = {0, 0, 0};
};
struct BoxPicture {
    int width = 0, height = 0;
    std::vector<BoxText> texts;
    std::vector<BoxRule> rules;
    std::vector<BoxFill> fills;
    // The text at index (tests look texts up by their order).
    bool hasText(const std::string& text) const;
};
// The width in pixels of a text in a font (the shell's getTextWidth on screen).
using BoxTextMeasure = std::function<int(int font, const std::string& text)>;

// The 3D cursor box for the current cursor, marks and surface query, at least the given
// size. Widths of its columns only grow between calls until resetWidths is set.
BoxPicture layoutSurfaceQueryBox(const BoxTextMeasure& measure, int width, int height, bool resetWidths);
// The volume box for the given volumes (negative: unavailable; hasFaces, hasGrid: which
// models are loaded).
BoxPicture layoutVolumeBox(const BoxTextMeasure& measure, int width, int height, bool hasFaces, double facesVolume,
                           bool hasGrid, double gridVolume);
// The well extension box for gWellExtension.
BoxPicture layoutWellExtensionBox(const BoxTextMeasure& measure, int width, int height);

// One line of the data query box: the column's name with ":" and the value's text.
using DataQueryRow = std::pair<std::string, std::string>;
// The lines of a point of model for its Z value zIndex: the columns chosen for picking,
// vector components (then "magnitude" and "direction"), four-corner values, x, y, the Z
// value (always when the file has no vector or four-corner columns, else when chosen), the
// z column, property, line id, symbol attributes, time (unless it is the property
// column), feature, disk, focal mechanism (only with focalShown), well deviation and the
// unclaimed columns, each as its role formats it (coordinates in world coordinates).
std::vector<DataQueryRow> dataQueryRows(const ModelData& model, const DataPoint& point, int zIndex, bool focalShown);
// The data query box of rows under the header "File:   <fileName>": rows x 17 + 51 high,
// at least as wide as the header + 30 and the widest label + widest value + 50; values
// aligned on the right (a leading "-" stands one "-" further left).
BoxPicture layoutDataQueryBox(const BoxTextMeasure& measure, const std::string& fileName,
                              const std::vector<DataQueryRow>& rows);
// The time animation box of at least width x height: "Time Data Values", the time range
// under "Time Min" and "Time Max", the current time under "Current" and the scale's bar
// up to it only while running (the bar is clamped into the scale). With a magnification k
// (a picture in fonts k times the window's) every place and length is k times the window's,
// the texts measured as they are.
BoxPicture layoutAnimationInfoBox(const BoxTextMeasure& measure, int width, int height, float timeMin,
                                  float timeMax, bool running, float currentTime, int magnification = 1);

// The property line's level range for property volume index (-1 none) among the level
// texts: "< L0", "> Ln-1", "Li-1 to Li", or "" for -1 or no levels.
std::string propertyRangeText(int index, const std::vector<std::string>& levels);
// A volume's text: "Unavailable" when negative; else converted to the chosen distance unit
// cubed (unitRatio: Z units per XY unit; unitsKnown false gives "(unknown units)"), times
// factor, "%f" with allPrecision else 10 significant digits, its decimal point and thousands
// grouped with the number marks unless it is in exponent form, then a blank and the unit.
// cubed is set when the exponent "3" belongs after the text.
std::string formatValueWithUnits(double volume, bool unitsKnown, double unitRatio, int zUnitsChosen,
                                 const char* xyAbbrev, const char* zAbbrev, double factor, bool allPrecision,
                                 char decimalMark, char thousandsMark, bool* cubed);
