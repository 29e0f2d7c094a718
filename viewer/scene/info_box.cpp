// The info box: key block, title and property lines, status lines, label cache.
#include "viewer/scene/info_box.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "color/color_tables.h"
#include "data/space.h"
#include "data/strings.h"
#include "data/units.h"
#include "platform/text_encoding.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/orientation_triad.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

namespace {

// ---- the label cache -----------------------------------------------------------------------

// Texts that change rarely, formatted once until their change flag is raised. The view
// angles belong to one window: they are made again for another window.
struct InfoLabelCache {
    // An empty zExaggeration, azimuth, frontCut or chairCut means "not formatted yet" and makes
    // the next draw that needs it format it. The two file labels can't use that test, because the
    // active edit label is rightly empty when no file is active; filesMade stands for them.
    std::string primary, activeEdit, zExaggeration;
    std::string azimuth, inclination;
    // The id of the window whose angles are held; another id makes both angles be formatted again,
    // even with no change flag raised.
    int anglesWindow = -1;
    std::string frontCut[3], chairCut[3];
    bool filesMade = false;
    // What the file lines were formatted from: the lines follow a change of the primary or
    // the active edit file whichever command made it.
    std::string primarySource, activeEditSource;
    // Only compared with gActiveEditFile, never followed, so it does no harm if that model has
    // since been deleted.
    const Model* activeEditModel = nullptr;
};
// The one cache behind every draw of the box; infoBoxCutLabel hands out its cut texts and
// clearInfoLabelCache empties it.
InfoLabelCache gCache;

// Flags used here: 1 the file labels, 4 the exaggeration, 5 and 6 the angles, 7 to 9 the front
// cuts, 10 to 12 the chair cuts. Drawing the box only reads them, so a flag left raised has its
// text formatted at every draw.
bool changed(int flag) { return gChangeFlags[flag] != 0; }

// A cut position in the box: 8 significant digits, then exactly one decimal.
std::string cutText(double value) { return fixDecimals(formatReal(value, 8).c_str(), 1); }

// 0 when there is no file cycle; drawStatusLines then shows no primary line, since 0 is none of
// the types it tests for.
int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }
int dataFileCount() { return gDataFileList != nullptr ? gDataFileList->count() : 0; }

// ---- the box's drawing state -------------------------------------------------------------------

// What every part of the box needs: its corner, the running line position, the scales and
// the standard font.
struct BoxPen {
    // The box's lower left corner in panel units, that is window pixels divided by the scales.
    int X = 0, Y = 0;
    // Height above Y of the running line. It starts at the box's height and each part lowers it by
    // what it used, so the parts must be drawn from top to bottom.
    int u = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    // The vertical scale of the window itself, which chooses the fonts and the key's rows
    // (scaleY without a picture's magnification).
    float windowScaleY = 1.0f;
    // Font 3, or 1 in a window whose own vertical scale is below 1.
    int standardFont = 3;
    RgbColor foreground{255, 255, 255};
    RgbColor background{0, 0, 0};

    // Width of a text in the current font, in panel units.
    int width(const std::string& text) const {
        // The measured width is in pixels, so it is divided by the scale: 90 pixels at scale 1.5
        // are 60 units. The fraction is cut off.
        return static_cast<int>(static_cast<float>(getTextWidth(0, text)) / scaleX);
    }
    // A line's text at x, its baseline 8 below the running position.
    void text(const std::string& line, int x) const {
        // Callers lower u for the new line first and then draw, so u is already the line's own
        // position here.
        drawGlText(line, static_cast<float>(x), static_cast<float>(Y + u - 8));
    }
    void useForeground() const { setColorRgb(foreground.red, foreground.green, foreground.blue); }
    void useBackground() const { setColorRgb(background.red, background.green, background.blue); }
};

std::string keyTitle(int keyType) {
    switch (keyType) {
    case kKeyProperty: return "Property color key";
    case kKeyZone: return gFacesDisplaySettings.applyZoneColors ? "Zone(FB) color key" : "Zone color key";
    case kKeyZ: return "Z color key";
    case kKeyFeature: return "Feature color key";
    case kKeyTime: return "Time color key";
    case kKeyUniformData: return "Uniform data color key";
    default: return std::string();
    }
}

// The data files in list order.
std::vector<Model*> dataFiles() {
    // The list is a ring closed by its sentinel, so the walk ends there and not at null. The order
    // matters: barColor and makeKeyLabels both index the uniform data key by it.
    std::vector<Model*> files;
    if (gDataFileList == nullptr) return files;
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) files.push_back(file);
    return files;
}

// ---- the key block --------------------------------------------------------------------------

RgbColor barColor(int keyType, int i, int n) {
    // Bar i counts from the bottom of the key, 0 to n - 1. The order chosen here has to agree with
    // makeKeyLabels, or texts stand beside the wrong colours.
    switch (keyType) {
    case kKeyProperty: {
        const PropertyDisplayState& state = gPropertySet.mirror;
        // A continuous key takes bar i's colour straight from the table; a discrete one asks the
        // property set which colour its level i has. An index outside the table falls back to
        // entry 0.
        int index = state.continuous ? i : gPropertySet.colorIndex(gPropertySet.activeName(), i);
        if (index < 0 || index >= kColorTableSize) index = 0;
        return state.colorTable[index];
    }
    case kKeyZone: {
        // With zone colours applied the key runs downwards: of 5 bars the bottom one (i = 0) takes
        // entry 4, which makeKeyLabels numbers 5.
        const int entry = gFacesDisplaySettings.applyZoneColors ? n - 1 - i : i;
        return entry >= 0 && entry < kZoneColorTableSize ? gZoneColorTable[entry] : RgbColor{0, 0, 0};
    }
    case kKeyZ: {
        // With a depth unit the bars are turned over; makeKeyLabels turns the boundary texts over
        // in the same case.
        const int j = isDepthZUnit() ? n - 1 - i : i;
        return gZColorTable[getKeyEntryColorIndex(2, j)];
    }
    case kKeyFeature:
        return gFeatureColorTable[getKeyEntryColorIndex(3, getFeatureCodeAt(i))];
    case kKeyTime:
        return i < kColorTableSize ? gTimeColorTable[i] : RgbColor{0, 0, 0};
    case kKeyUniformData: {
        const std::vector<Model*> files = dataFiles();
        // Entry 0 is used when the hook isn't set or there are fewer files than bars.
        int index = 0;
        if (i < static_cast<int>(files.size()) && gSceneHooks.dataFileUniformColorIndex != nullptr) {
            index = gSceneHooks.dataFileUniformColorIndex(files[i]);
        }
        if (index < 0 || index >= kColorTableSize) index = 0;
        return gUniformColorTable[index];
    }
    default:
        return RgbColor{0, 0, 0};
    }
}

// Three lines of a bracket at x from ya to yb.
void drawBracket(int x, int ya, int yb) {
    drawLine2d(x + 5, ya, x, ya);
    drawLine2d(x, ya, x, yb);
    drawLine2d(x, yb, x + 5, yb);
}

// The texts of a key's rows or boundaries, and how they stand.
struct KeyLabels {
    // True: one text per row, centred in it. False: the texts stand on the boundaries between
    // rows, so n rows have n - 1 of them.
    bool rowCentred = true;
    int step = 1;                      // every second boundary label with many entries
    std::vector<std::string> numbers;  // at the number column, per row (may be empty)
    std::vector<std::string> names;    // at the name column, per row or boundary
};

KeyLabels makeKeyLabels(int keyType, int n) {
    KeyLabels labels;
    const ColorKeyLabels& texts = gColorKeyLabels;
    // The tables may be shorter than the key; an index outside gives an empty text, which
    // drawKeyBlock doesn't draw.
    auto nameAt = [](const std::vector<std::string>& table, int index) {
        return index >= 0 && index < static_cast<int>(table.size()) ? table[index] : std::string();
    };
    switch (keyType) {
    case kKeyProperty: {
        const PropertyDisplayState& state = gPropertySet.mirror;
        bool ownTexts = gFacesModel != nullptr && gDisplaySettings.keypropstrs;
        if (ownTexts) {
            const std::string& active = gPropertySet.activeName();
            // The label table belongs to one property, so its texts are used only when that name
            // equals the active one, letter case aside. The casts to unsigned char are needed
            // because tolower is undefined for negative char values.
            ownTexts = active.size() == texts.propertyName.size();
            for (size_t c = 0; ownTexts && c < active.size(); ++c) {
                ownTexts = std::tolower(static_cast<unsigned char>(active[c])) ==
                           std::tolower(static_cast<unsigned char>(texts.propertyName[c]));
            }
        }
        // A table with nothing but empty texts for these n rows counts as no table, and the level
        // labels are shown instead.
        bool anySet = false;
        for (int i = 0; ownTexts && i < n; ++i) anySet = anySet || !nameAt(gModelTables.propertyLabels, i).empty();
        if (ownTexts && anySet) {
            for (int i = 0; i < n; ++i) labels.names.push_back(nameAt(gModelTables.propertyLabels, i));
        } else {
            // Level labels mark limits between bars: text i stands at the top edge of bar i, and
            // the top bar has none above it.
            labels.rowCentred = false;
            for (int i = 0; i + 1 < n && i < static_cast<int>(state.labels.size()); ++i) {
                labels.names.push_back(state.labels[i]);
            }
        }
        break;
    }
    case kKeyZone:
        for (int i = 0; i < n; ++i) {
            if (gFacesDisplaySettings.applyZoneColors) {
                // Numbers fall from bottom to top here: with n = 5, row 0 gets number 5 and block
                // label 4, the same entry whose colour barColor gives it.
                labels.numbers.push_back(std::to_string(n - i));
                const std::string name = nameAt(gModelTables.blockLabels, n - 1 - i);
                labels.names.push_back(name.empty() ? "(empty)" : name);
            } else {
                labels.numbers.push_back(std::to_string(i + 1));
                labels.names.push_back(nameAt(gModelTables.zoneNames, i));
            }
        }
        break;
    case kKeyZ:
    case kKeyTime: {
        labels.rowCentred = false;
        // From 33 entries on only texts 0, 2, 4 and so on are drawn, to keep neighbours from
        // running into each other.
        labels.step = n >= 33 ? 2 : 1;
        const bool depth = keyType == kKeyZ && isDepthZUnit();
        const std::vector<std::string>& table = keyType == kKeyZ ? texts.zLevel : texts.timeLevel;
        // For depth the boundaries are reversed: with n = 10 there are 9 texts, and boundary 0 at
        // the bottom takes text 8.
        for (int i = 0; i + 1 < n; ++i) labels.names.push_back(nameAt(table, depth ? n - 2 - i : i));
        break;
    }
    case kKeyFeature:
        for (int i = 0; i < n; ++i) {
            // Found by the same call as the bar's colour, so number, name and colour all speak of
            // one feature. The number shown counts from 1.
            const int code = getKeyEntryColorIndex(3, getFeatureCodeAt(i));
            labels.numbers.push_back(std::to_string(code + 1));
            labels.names.push_back(nameAt(gModelTables.featureLabels, code));
        }
        break;
    case kKeyUniformData:
        for (Model* file : dataFiles()) labels.names.push_back(getBaseName(file->path));
        break;
    default:
        break;
    }
    return labels;
}

// ---- the continuous key of the 3D grid ------------------------------------------------------

// The 3D grid whose levels a continuous property key shows, or null (then the key shows
// 64 plain bars).
ModelGrid3d* continuousKeyGrid(int keyType) {
    // At least two levels are required because drawGridBands and the label placing divide by the
    // level count less one.
    ModelGrid3d* grid = gGrid3dModel;
    if (keyType != kKeyProperty || !gPropertySet.mirror.continuous || grid == nullptr) return nullptr;
    return grid->display().levelCount() >= 2 ? grid : nullptr;
}

// Bands between consecutive levels, each in strips a unit high coloured by the grid's
// colour of the value the strip stands for.
void drawGridBands(ModelGrid3d& grid, int X, int B, int height) {
    const std::vector<double>& levels = grid.display().levels;
    const int m = static_cast<int>(levels.size());
    // Every band gets the same height whatever its span of values. With 6 levels on 100 units, s
    // is 20, k is 20 and each strip is 1 unit high; a band under one unit still gets one strip.
    const double s = static_cast<double>(height) / (m - 1);
    const int k = std::max(1, static_cast<int>(s));
    const double strip = s / k;
    for (int j = 0; j + 1 < m; ++j) {
        for (int q = 0; q < k; ++q) {
            // q stays below s, so the value runs from level j towards level j + 1 without reaching
            // it.
            const RgbColor colour = grid.colorOfValue(levels[j] + q * (levels[j + 1] - levels[j]) / s);
            setColorRgb(colour.red, colour.green, colour.blue);
            const int y0 = B + static_cast<int>(j * s + q * strip);
            const int y1 = B + static_cast<int>(j * s + (q + 1) * strip);
            // At least one unit high, so that a strip whose two ends round to the same unit is
            // still painted.
            fillRect(X + 28, y0, X + 48, std::max(y1, y0 + 1));
        }
    }
}

// Where a value stands on the banded bars: between the levels around it, linearly.
int placeOnGridLevels(const std::vector<double>& levels, double value, int B, int T) {
    // Finds the first level above the value and interpolates in the band below it. With levels 0,
    // 10, 30 between B = 100 and T = 200, s is 50; value 20 lies halfway in the second band and
    // gives 100 + 50 + 25 = 175. A value below the first level gives B, one at or above the last
    // gives T. Comparing as float lets values that differ only beyond float precision count as
    // equal.
    const int m = static_cast<int>(levels.size());
    const double s = static_cast<double>(T - B) / (m - 1);
    int i = 0;
    while (i < m && !(static_cast<float>(levels[i]) > static_cast<float>(value))) ++i;
    if (i == m) return T;
    if (i == 0) return B;
    const double span = levels[i] - levels[i - 1];
    const double f = span != 0.0 ? (value - levels[i - 1]) / span : 0.0;
    return B + static_cast<int>((i - 1) * s + f * s);
}

// A tick from X + 52 to X + 57 at y and the text at X + 67 centred on it.
void drawGridKeyLabel(int X, int y, int ascent, const std::string& text) {
    // The text starts half the ascent below the tick, which puts the middle of its letters on it.
    drawLine2d(X + 52, y, X + 57, y);
    drawGlText(text, static_cast<float>(X + 67), static_cast<float>(y - ascent / 2));
}

void drawGridKeyLabels(ModelGrid3d& grid, const BoxPen& pen, int X, int B, int T) {
    const PropertyDisplayState& state = gPropertySet.mirror;
    const std::vector<double>& levels = grid.display().levels;
    const int m = static_cast<int>(levels.size());
    // The font is chosen before measuring, because the ascent is that of the current font.
    selectFont(pen.standardFont);
    int ascent = 0, descent = 0;
    getTextAscentDescent(&ascent, &descent);
    if (state.explicitLevels) {
        // Each level gets its label at the band edge drawGridBands gives it: 5 levels on 200 units
        // put the inner three at 50, 100 and 150. The ends carry "<=" and ">=" because they also
        // stand for the values beyond them.
        if (state.initialContinuous) {
            drawGridKeyLabel(X, B + 3, ascent, "<=  " + formatReal(levels.front(), 6));
            for (int i = 1; i + 1 < m; ++i) {
                drawGridKeyLabel(X, B + static_cast<int>(static_cast<double>(i) * (T - B) / (m - 1)), ascent,
                                 formatReal(levels[i], 6));
            }
            drawGridKeyLabel(X, T, ascent, ">=  " + formatReal(levels.back(), 6));
        } else {
            // The saved levels may differ from those the bands show, so each is placed among the
            // present levels by its value. The last saved level gets no label.
            const std::vector<double>& initial = grid.display().savedLevels;
            for (size_t i = 0; i + 1 < initial.size(); ++i) {
                drawGridKeyLabel(X, placeOnGridLevels(levels, initial[i], B, T), ascent, formatReal(initial[i], 6));
            }
        }
        return;
    }
    // Without explicit levels, round values are placed linearly between the grid's minimum and
    // maximum: with a range of 0 to 50 on 100 units, 20 stands at B + 40. When the range is empty
    // the fraction is 0, which avoids dividing by zero.
    const double low = grid.gridMinimum, high = grid.gridMaximum;
    std::vector<double> nice;
    computeNiceLevels(low, high, 10, nice);
    for (double value : nice) {
        const double f = high > low ? (value - low) / (high - low) : 0.0;
        drawGridKeyLabel(X, B + static_cast<int>(f * (T - B)), ascent, formatReal(value, 6));
    }
}

// Draws bars, frames, range brackets and labels in that order. It doesn't move the pen;
// drawInfoBox lowers u by the key's height afterwards.
void drawKeyBlock(const BoxPen& pen, int keyType, int n, int r) {
    const int X = pen.X;
    const int T = pen.Y + pen.u - 23;
    // B is the foot of the lowest bar and T the top of the highest, n rows of r units apart;
    // everything in the block is placed from these two.
    const int B = T - n * r;
    const PropertyDisplayState& state = gPropertySet.mirror;

    // Bars, counted from the bottom; a continuous property key shows the 3D grid's bands.
    ModelGrid3d* grid = continuousKeyGrid(keyType);
    if (grid != nullptr) {
        drawGridBands(*grid, X, B, n * r);
    } else {
        for (int i = 0; i < n; ++i) {
            const RgbColor colour = barColor(keyType, i, n);
            setColorRgb(colour.red, colour.green, colour.blue);
            fillRect(X + 28, B + i * r, X + 48, B + (i + 1) * r);
        }
    }
    // Frames.
    pen.useBackground();
    // Drawn after the bars, because its right side lies on their edge at X + 48. This inner frame
    // in the background colour sets the bars off from the outer one.
    drawRectOutline(X + 27, B - 1, X + 48, T + 1);
    pen.useForeground();
    drawRectOutline(X + 26, B - 2, X + 49, T + 2);

    // The property's shown range: level indices on a discrete key, values placed among the
    // 3D grid's levels on a continuous one.
    if (keyType == kKeyProperty && (!state.continuous || grid != nullptr)) {
        // The indices name row boundaries: with r = 12, lowerIndex 2 and upperIndex 7 give B + 24
        // and B + 84.
        int lower = B + state.lowerIndex * r;
        int upper = B + state.upperIndex * r;
        if (grid != nullptr) {
            const std::vector<double>& levels = grid->display().levels;
            // The limits are first held to the grid's own range, so an open limit far outside it
            // marks the end of the data.
            lower = placeOnGridLevels(levels, std::max<double>(grid->gridMinimum, state.lowerValue), B, T);
            upper = placeOnGridLevels(levels, std::min<double>(grid->gridMaximum, state.upperValue), B, T);
        }
        // One bracket spans the part between the two limits; otherwise two brackets mark the parts
        // below and above them.
        if (state.isoSurfaceSide) {
            drawBracket(X + 12, lower, upper);
        } else {
            drawBracket(X + 12, B, lower);
            drawBracket(X + 12, upper, T);
        }
    }
    if (grid != nullptr) {
        drawGridKeyLabels(*grid, pen, X, B, T);
        return;
    }
    // Reached by a continuous key without a usable grid: its bars are drawn, but it has no texts.
    if (keyType == kKeyProperty && state.continuous) return;

    // Labels: a smaller font for long discrete property, zone and feature keys.
    const bool longList = n >= 33 && (keyType == kKeyProperty || keyType == kKeyZone || keyType == kKeyFeature);
    // The window's own scale decides, so a magnified picture makes the same choice as the window.
    selectFont(longList ? (pen.windowScaleY < 1.0f ? 5 : 7) : pen.standardFont);
    int ascent = 0, descent = 0;
    getTextAscentDescent(&ascent, &descent);
    const KeyLabels labels = makeKeyLabels(keyType, n);
    // A number of one digit is moved right by one digit's width, so that 7 lines up under the 2 of
    // 12.
    const int twoWidth = static_cast<int>(static_cast<float>(getTextWidth(0, "2")) / pen.scaleX);
    // The baseline of row 0. A text taller than its row can't be centred and starts one unit above
    // the row's foot.
    const int firstRow = ascent <= r ? B + (r - ascent) / 2 + descent : B + 1;
    for (size_t i = 0; i < labels.names.size(); i += static_cast<size_t>(labels.step)) {
        const int index = static_cast<int>(i);
        const int y = labels.rowCentred ? firstRow + index * r : B + r - ascent / 2 + index * r;
        if (index < static_cast<int>(labels.numbers.size())) {
            const std::string& number = labels.numbers[i];
            const int x = X + 3 + (number.size() == 1 ? twoWidth : 0);
            drawGlText(number, static_cast<float>(x), static_cast<float>(y));
        }
        if (!labels.names[i].empty()) {
            drawGlText(labels.names[i], static_cast<float>(X + 66), static_cast<float>(y));
        }
    }
    // The status lines measure and draw in the current font, so the standard one has to be back
    // before they start.
    selectFont(pen.standardFont);
}

// ---- status lines ------------------------------------------------------------------------------

void refreshFileLabels(const WindowRecord& record, const BoxPen& pen) {
    // Outlives the call and gives the two references below something to refer to when there is no
    // file.
    static const std::string kNone;
    const std::string& primaryFile = gFileCycle != nullptr ? gFileCycle->modelFile() : kNone;
    const std::string& activePath = gActiveEditFile != nullptr ? gActiveEditFile->path : kNone;
    // The sources are compared besides the flag, so a file changed without raising flag 1 still
    // renews its label.
    if (!changed(1) && gCache.filesMade && gCache.activeEditModel == gActiveEditFile &&
        gCache.activeEditSource == activePath && gCache.primarySource == primaryFile)
        return;
    const bool borders = record.infoLines[kInfoBorders] != 0;
    auto measure = [](const std::string& text) { return getTextWidth(0, text); };
    gCache.primary = fitFileLabel("Primary:  ", primaryFile, borders, measure, pen.scaleX);
    // The active edit file shows its base name only; the primary label takes the model file's name
    // as the cycle gives it.
    gCache.activeEdit = gActiveEditFile != nullptr
                            ? fitFileLabel("Active Edit:  ", getBaseName(activePath), borders, measure, pen.scaleX)
                            : std::string();
    gCache.primarySource = primaryFile;
    gCache.activeEditSource = activePath;
    gCache.activeEditModel = gActiveEditFile;
    gCache.filesMade = true;
}

void drawStatusLines(BoxPen& pen, const WindowRecord& record) {
    const int* on = record.infoLines;
    const int X = pen.X;
    // The values' column, measured in the current font, so the caller must have selected the
    // standard font.
    const int V = 10 + pen.width("Z front cut:   ");
    const int dash = pen.width("-");
    // A leading minus is put left of the column, so the digits of "-12.5" and "12.5" start at the
    // same place.
    auto value = [&](const std::string& text) {
        const int x = X + V - (!text.empty() && text[0] == '-' ? dash : 0);
        pen.text(text, x);
    };
    auto line = [&](const char* label, const std::string& text) {
        pen.u -= 16;
        pen.text(label, X + 10);
        value(text);
    };

    pen.u -= 16;
    if (on[kInfoFileNames]) {
        refreshFileLabels(record, pen);
        const int type = primaryType();
        // Type 25 shows the primary line only with exactly one data file. With several, the active
        // edit line below stands in its place.
        if (type == 38 || type == 6 || type == 1 || (type == 25 && dataFileCount() == 1)) {
            pen.u -= 16;
            pen.text(gCache.primary, X + 10);
        }
        // Left out for type 25 with a single data file, where the primary line is already shown.
        if (gActiveEditFile != nullptr && (dataFileCount() > 1 || type != 25)) {
            pen.u -= 16;
            pen.text(gCache.activeEdit, X + 10);
        }
    }
    pen.u -= 9;

    const Space* space = gModelTransform.space();
    // Without a space the unit name is asked for with -1.
    if (on[kInfoXyUnits]) line("XY  units:", getUnitName(space != nullptr ? space->xyUnits : -1));
    if (on[kInfoZUnits]) line("Z  units:", getUnitName(space != nullptr ? space->zUnits : -1));
    if (on[kInfoZExaggeration]) {
        if (changed(4) || gCache.zExaggeration.empty()) {
            gCache.zExaggeration =
                formatFloat(static_cast<float>(gModelBounds.zExaggeration * getXyToZUnitRatio()));
        }
        line("Z  exag:", gCache.zExaggeration);
    }
    // Both angles are formatted together, even when their lines are off. Drawing two windows in
    // turn formats them each time, because the cache holds one window's pair.
    if (changed(5) || changed(6) || gCache.anglesWindow != record.id || gCache.azimuth.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", record.azimuth);
        gCache.azimuth = text;
        std::snprintf(text, sizeof text, "%.2f", record.inclination);
        gCache.inclination = text;
        gCache.anglesWindow = record.id;
    }
    if (on[kInfoAzimuth]) line("Azimuth:", gCache.azimuth);
    if (on[kInfoInclination]) line("Inclination:", gCache.inclination);
    // The gap before the cuts is taken only when at least one line of this group was drawn.
    if (on[kInfoXyUnits] || on[kInfoZUnits] || on[kInfoZExaggeration] || on[kInfoAzimuth] || on[kInfoInclination]) {
        pen.u -= 9;
    }

    static const char* const kFront[3] = {"X front cut:", "Y front cut:", "Z front cut:"};
    static const char* const kChair[3] = {"X chair cut:", "Y chair cut:", "Z chair cut:"};
    // While MANIPULATE acts on the 3D grid the cuts shown are the grid's own slices.
    const ModelGrid3d* grid = gSliceTargetGrid ? gGrid3dModel : nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        // Side 2 shows no front cut on this axis, side 1 the upper cut, any other the lower one.
        const int side = record.cutSide[axis];
        if (side == 2) continue;
        // Formatted before the line's switch is tested, so infoBoxCutLabel has the text even while
        // the line is hidden. Chair cuts, below, are formatted only when shown.
        if (changed(7 + axis) || gCache.frontCut[axis].empty()) {
            if (grid != nullptr) {
                // The grid keeps nine slice places: 0 to 2 lower, 3 to 5 upper, 6 to 8 chair, each
                // in X, Y, Z order. The upper Y cut is number 4.
                gCache.frontCut[axis] = cutText(grid->sliceLocation[side == 1 ? axis + 3 : axis]);
            } else {
                // Cuts are kept relative to the model's centre, which is added back for display:
                // 120 with a centre at 500 reads 620.0.
                const double cut = side == 1 ? gGridCut.upper[axis] : gGridCut.lower[axis];
                gCache.frontCut[axis] = cutText(cut + gModelBounds.center[axis]);
            }
        }
        if (on[kInfoFrontCutX + axis]) line(kFront[axis], gCache.frontCut[axis]);
    }
    if (gDisplaySettings.chairmode) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!on[kInfoChairCutX + axis]) continue;
            if (changed(10 + axis) || gCache.chairCut[axis].empty()) {
                gCache.chairCut[axis] = cutText(grid != nullptr ? grid->sliceLocation[axis + 6]
                                                                : gGridCut.chair[axis] + gModelBounds.center[axis]);
            }
            line(kChair[axis], gCache.chairCut[axis]);
        }
    }
}

}  // namespace

// ---- the box --------------------------------------------------------------------------------------

void drawInfoBox(int keyType, int toFront, int windowId) {
    // Leaves before the panel scale is pushed, so there is nothing to undo.
    if (isSmallMainWindow(windowId)) return;
    pushPanelScale();
    // A picture in fonts k times the window's lays the box out in k times the pixels per
    // panel unit: its sizes, rows and label places grow with the texts.
    const int k = layoutMagnification();
    // Must stand between the push and the pop of the panel scale, so that the magnification lasts
    // for this box only.
    gScreenScaleX *= static_cast<float>(k);
    gScreenScaleY *= static_cast<float>(k);
    const bool front = toFront && windowId != -1;
    int previous = 0;
    if (front) {
        // The window is made current first, because the record read below is the current window's.
        // Without toFront the box goes to whichever window is current already.
        makeWindowCurrent(windowId);
        previous = switchToFrontBuffer(windowId, 1);
    }
    const int n = keyEntryCount(keyType);
    WindowRecord& record = *getCurrentWindowRecord();
    // The size has to be set first, since placing and clamping the box work on its present size.
    setInfoBoxSize(n, record);
    // In a picture at its own size, at the picture's edges the window has it at.
    placeBoxInPicture(record.infoBox, record);
    // Kept inside the window as every box is, wherever a drag or a view put it.
    record.infoBox.clampToWindow(record);

    BoxPen pen;
    // The scales are divisors from here on; 1 replaces a zero or negative one.
    pen.scaleX = gScreenScaleX > 0.0f ? gScreenScaleX : 1.0f;
    pen.scaleY = gScreenScaleY > 0.0f ? gScreenScaleY : 1.0f;
    pen.X = static_cast<int>(static_cast<float>(record.infoBox.x) / pen.scaleX);
    pen.Y = static_cast<int>(static_cast<float>(record.infoBox.y) / pen.scaleY);
    const int H = static_cast<int>(static_cast<float>(record.infoBox.height) / pen.scaleY);
    // Takes the magnification out again: a window scale of 0.8 with k = 2 gives scaleY 1.6, but
    // 0.8 here, and so font 1 as in the window.
    pen.windowScaleY = pen.scaleY / static_cast<float>(k);
    pen.standardFont = pen.windowScaleY < 1.0f ? 1 : 3;
    pen.foreground = gBackgroundColors.foreground;
    pen.background = gBackgroundColors.background;
    // The projection spans the window in panel units, so everything drawn until it is popped uses
    // the pen's coordinates.
    pushOverlayProjection(-0.5f, static_cast<float>(record.width) / pen.scaleX + 0.5f, -0.5f,
                          static_cast<float>(record.height) / pen.scaleY + 0.5f);
    setLineWidth(1);
    const int* on = record.infoLines;

    // The filled ground covers the scene and must come before any text. Without borders the lines
    // stand directly on the picture.
    if (on[kInfoBorders]) {
        pen.useBackground();
        fillRect(pen.X, pen.Y, pen.X + gInfoBoxWidth, pen.Y + H - 2);
        pen.useForeground();
        setLineWidth(2);
        drawRectOutline(pen.X, pen.Y, pen.X + gInfoBoxWidth, pen.Y + H - 2);
        // Back to width 1, or the title's underline and the key's brackets would be drawn thick
        // too.
        setLineWidth(1);
    }

    pen.u = H;
    pen.useForeground();
    selectFont(pen.standardFont);
    if (on[kInfoKeyTitle]) {
        pen.u -= 12;
        const std::string title = keyTitle(keyType);
        pen.text(title, pen.X + 10);
        const int underline = pen.Y + pen.u - 11;
        drawLine2d(pen.X + 10, underline, pen.X + 10 + pen.width(title), underline);
        pen.u -= 6;
    }
    if (keyType == kKeyProperty && on[kInfoActiveProperty] && gPropertySet.mirror.levelCount() >= 1) {
        // With a single property its name is left out and only the units line is shown.
        if (gPropertySet.count() > 1) {
            pen.u -= 16;
            pen.text("Active P:  " + gPropertySet.activeLabel(), pen.X + 10);
        }
        pen.u -= 16;
        const std::string& units = gPropertySet.unitLabel;
        pen.text("P Units:  " + (units.empty() ? std::string("unknown") : units), pen.X + 10);
    }
    // The row height follows the window's scale without magnification; the larger panel scale
    // already enlarges the rows.
    const int r = keyRowHeight(n, keyType, pen.windowScaleY);
    if (on[kInfoColorTable]) {
        drawKeyBlock(pen, keyType, n, r);
        pen.u -= n * r + 5;
    }
    pen.useForeground();
    drawStatusLines(pen, record);

    popOverlayProjection();
    // Drawn after the overlay projection is gone but while the panel scale still holds, as the
    // pen's corner is in panel units.
    if (on[kInfoTriad]) drawOrientationTriad(pen.X, pen.Y, record);
    // The draw buffer found at the start is put back only when this call switched it.
    if (front) restoreDrawBuffer(windowId, previous);
    popPanelScale();
}

// Drops letters from the end until the label fits between margins of 10 units: in a box 200 wide,
// until it measures at most 180. It stops at 10 characters even if that is still too wide, which
// keeps the whole of "Primary:  ". Without borders there is no edge to fit and the label stays
// whole. The width comes from the caller's function, in pixels.
std::string fitFileLabel(const std::string& prefix, const std::string& name, bool borders,
                         const std::function<int(const std::string&)>& widthInPixels, float scaleX) {
    std::string label = prefix + name;
    if (!borders) return label;
    const float scale = scaleX > 0.0f ? scaleX : 1.0f;
    bool shortened = false;
    while (textCharacterCount(label) > 10 &&
           10 + static_cast<int>(static_cast<float>(widthInPixels(label)) / scale) + 10 > gInfoBoxWidth) {
        // A letter goes as a whole, and the rest reads as the label did.
        eraseLastTextCharacter(label);
        shortened = true;
    }
    if (shortened) label += "...";
    return label;
}

// Also resets filesMade and the window id, so the next draws format every text they need whatever
// the flags say.
void clearInfoLabelCache() { gCache = InfoLabelCache(); }

// Returns the text as last formatted by drawStatusLines, without bringing it up to date; it is
// empty before the first time and for an axis outside 0 to 2. The reference points into the cache,
// so its text changes with later draws.
const std::string& infoBoxCutLabel(int axis, bool chair) {
    static const std::string kNone;
    if (axis < 0 || axis > 2) return kNone;
    return chair ? gCache.chairCut[axis] : gCache.frontCut[axis];
}

// In side by side stereo the main and the stereo window keep their boxes at the same corner, so
// moving either moves both. Any other window's box moves alone. Nothing is clamped here;
// drawInfoBox does that when it draws.
void placeInfoBox(WindowRecord& record, int x, int y) {
    record.infoBox.setCorner(x, y);
    if (!gWindowLayout.sideBySideStereo || (record.id != gMainWindowId && record.id != gStereoWindowId)) return;
    // The partner may have no record, in which case only the given box is moved.
    WindowRecord* other = getWindowRecord(record.id == gMainWindowId ? gStereoWindowId : gMainWindowId);
    if (other != nullptr && other != &record) other->infoBox.setCorner(x, y);
}
