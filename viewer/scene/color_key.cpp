// The colour keys: counts, colours, labels, Z contour levels and the info box's size.
#include "viewer/scene/color_key.h"

#include <cmath>

#include "color/color_tables.h"
#include "data/space.h"
#include "data/strings.h"
#include "model/faces.h"
#include "viewer/commands/commands.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

// Keeps the number of entries of each colour key and derives from it the colours, labels, row
// heights and info box size. The order matters for Z: the contour levels are set first, then the
// entries are counted, then colours are spread over them and labels built, as the full Z reset
// does. Z levels are stored relative to the model centre, which is added back for labels. The last
// function registers the counting, colour and contour routines as hooks, which is how the colour
// table, scene and view-restoring code reach them.
int gColorKey[kColorKeyTypeCount] = {0, 0, 0, 0, 0, 0};
ColorKeyLabels gColorKeyLabels;
FeatureCodesInUse gFeatureCodes;
std::vector<double> gZContourLevels;
std::vector<float> gTimeLevelValues;
int gInfoBoxWidth = 191;

// The label lists get their full size once, so the label builder can assign by index and clears
// the strings without shrinking the lists.
ColorKeyLabels::ColorKeyLabels() : zLevel(kMaxKeyLevels), timeLevel(kMaxKeyLevels) {}

namespace {

int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }

int dataFileCount() { return gDataFileList != nullptr ? gDataFileList->count() : 0; }

bool isPropertyContinuous() { return gPropertySet.mirror.continuous != 0; }

int zEntryCount() { return gColorKey[kKeyZ]; }

}  // namespace

// ---- counting and choosing ---------------------------------------------------------------

void countColorKeyEntries(int keyType) {
    switch (keyType) {
    case kKeyProperty: {
        const int levels = gPropertySet.mirror.levelCount();
        // Levels are boundaries between colours, so 10 levels make 11 entries; without levels
        // there is no key at all.
        gColorKey[kKeyProperty] = levels > 0 ? levels + 1 : 0;
        break;
    }
    case kKeyZone:
        gColorKey[kKeyZone] = gZoneSwitches.zoneCount;
        break;
    case kKeyZ: {
        // Unlike the property key, Z keeps one entry even when there are no contour levels.
        const int count = static_cast<int>(gZContourLevels.size()) + 1;
        if (gDisplaySettings.revzcolors) {
            // The reversal works on the entries of the old count; put it back, recount, and
            // reverse the new entries.
            reorderColorTable(kColorKindZ);
            gColorKey[kKeyZ] = count;
            reorderColorTable(kColorKindZ);
        } else {
            gColorKey[kKeyZ] = count;
        }
        break;
    }
    case kKeyFeature: {
        // Cleared first, so codes used only by files since removed do not linger. The loop then
        // merges the codes of all data files that report counts.
        gFeatureCodes = FeatureCodesInUse();
        if (gDataFileList != nullptr && gSceneHooks.dataFileFeatureCounts != nullptr) {
            for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
                int counts[kMaxKeyFeatures] = {};
                if (!gSceneHooks.dataFileFeatureCounts(file, counts)) continue;
                for (int code = 0; code < kMaxKeyFeatures; ++code) {
                    if (counts[code] > 0) gFeatureCodes.inUse[code] = 1;
                }
            }
        }
        int count = 0;
        for (int code = 0; code < kMaxKeyFeatures; ++code) {
            // Packs the used codes in ascending order: with 2, 5 and 9 in use, the first three
            // slots hold 2, 5, 9 and the count is 3.
            if (gFeatureCodes.inUse[code]) gFeatureCodes.codes[count++] = code;
        }
        gColorKey[kKeyFeature] = count;
        break;
    }
    case kKeyUniformData:
        gColorKey[kKeyUniformData] = dataFileCount();
        break;
    default:
        break;
    }
}

int getDefaultColorKeyType() {
    switch (primaryType()) {
    case 25: {
        // Stays -1 without an active edit file or a hook to ask, which leads to the Z key, as does
        // any mode not listed.
        int mode = -1;
        if (gActiveEditFile != nullptr && gSceneHooks.dataFileColorMode != nullptr) {
            mode = gSceneHooks.dataFileColorMode(gActiveEditFile);
        }
        switch (mode) {
        case 0: return kKeyFeature;
        case 1: return kKeyProperty;
        case 3: return kKeyTime;
        case 4: return kKeyUniformData;
        default: return kKeyZ;
        }
    }
    case 38: {
        const char* tag = gFacesFromType.empty() ? nullptr : gFacesFromType.c_str();
        // Fenced, flown and sequenced models: bits of "fenc", "fly", "flyf", "seq".
        if (hasFileKindTag(tag, 1 | 32 | 64 | 128)) return kKeyZone;
        if (gFacesModel == nullptr || FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) == 0) return kKeyZone;
        return kKeyProperty;
    }
    case 1:
        return kKeyZone;
    default:
        return kKeyProperty;
    }
}

// The number of rows to draw, which can differ from the stored count: a continuous property key
// has 64 rows whatever its levels, and applied zone colours count blocks instead of zones, up to
// the label limit.
int keyEntryCount(int keyType) {
    switch (keyType) {
    case kKeyProperty:
        return isPropertyContinuous() ? 64 : gColorKey[kKeyProperty];
    case kKeyZone:
        if (gFacesDisplaySettings.applyZoneColors) return std::min(gZoneSwitches.blockCount, kMaxKeyZoneLabels);
        return gColorKey[kKeyZone];
    case kKeyZ:
    case kKeyFeature:
    case kKeyTime:
    case kKeyUniformData:
        return gColorKey[keyType];
    default:
        return 0;
    }
}

// ---- colours -------------------------------------------------------------------------------

void spreadColors(int n, int tableSize, int* step, int* first) {
    if (tableSize < 1) tableSize = 1;
    if (n <= 1) {
        // One entry has no spacing to spread: it takes the middle of the table.
        *step = 1;
        *first = (tableSize - 1) / 2 + 1;
        return;
    }
    // This is the largest step for which n - 1 steps are still shorter than the table. With more
    // entries than colours it becomes 0 and all entries share one colour.
    int s = (tableSize + (n - 1) - 1) / (n - 1) - 1;  // ceil(T / (n - 1)) - 1
    if (s < 0) s = 0;
    int start = (tableSize - (n - 1) * s - 1) / 2 + 1;
    if (start < 1) start = 1;
    *step = s;
    *first = start;
}

int getKeyEntryColorIndex(int tableKind, int entry) {
    switch (tableKind) {
    case 1:
    case 4:
    case 7:
    case 8:
        return entry;
    case 2: {
        // Depth units run the key the other way: with 13 entries, entry 0 takes the colour of
        // entry 12.
        const int j = isDepthZUnit() ? zEntryCount() - 1 - entry : entry;
        // The start counts from 1 and the result from 0, hence the - 1. With step 5 and start 2,
        // entry 0 gives 1 and entry 12 gives 61.
        int index = (j * gFacesDisplaySettings.contourColorStep + gFacesDisplaySettings.contourColorStart - 1) % 64;
        // The remainder of a negative number is negative in C++, so -4 has to be brought round to
        // 60.
        if (index < 0) index += 64;
        return index;
    }
    case 3:
        return std::max(0, std::min(63, entry));
    default:
        return 0;
    }
}

int getFeatureCodeAt(int i) {
    // Outside the key the answer is 0, which a caller cannot tell from a real code 0.
    if (i < 0 || i >= gColorKey[kKeyFeature] || i >= kMaxKeyFeatures) return 0;
    return gFeatureCodes.codes[i];
}

// ---- Z contours and labels ---------------------------------------------------------------------

void setZContourInterval(double interval, int* status) {
    const double centre = gModelBounds.center[2];
    const double zmin = gFacesDisplaySettings.contourMin + centre;
    const double zmax = gFacesDisplaySettings.contourMax + centre;
    const double range = zmax - zmin;
    // Written as a negation so that a NaN interval is refused too.
    if (!(interval > 0.0)) {
        *status = 3;
        return;
    }
    if (interval > range) {
        *status = 2;
        return;
    }
    if (range / interval > 63.0) {
        *status = 1;
        return;
    }
    *status = 0;
    // Takes only multiples strictly inside the limits. From -250 to 100 at interval 50, lo is -4
    // and hi is 1, giving levels -200 to 50; the limits themselves get no contour.
    const long long lo = static_cast<long long>(std::floor(zmin / interval + 1.0));
    const long long hi = static_cast<long long>(std::ceil(zmax / interval - 1.0));
    gZContourLevels.clear();
    for (long long k = lo; k <= hi && gZContourLevels.size() < static_cast<size_t>(kMaxKeyLevels); ++k) {
        // Multiples are found in true coordinates so that labels are round numbers, then stored
        // relative to the centre: with centre -75, level -200 is kept as -125.
        gZContourLevels.push_back(static_cast<double>(k) * interval - centre);
    }
}

void resetZContours() {
    FacesDisplaySettings& d = gFacesDisplaySettings;
    // The limits must be set before the interval call, which reads them to place the levels.
    d.contourMin = gModelBounds.minusHalfRange[2];
    d.contourMax = gModelBounds.plusHalfRange[2];
    d.contourInterval = getNiceInterval(definedRange(gModelBounds.range[2]), 12);
    int status = 0;
    setZContourInterval(d.contourInterval, &status);
    // Has to follow the new levels and precede the spreading and the labels, since both read this
    // count.
    countColorKeyEntries(kKeyZ);
    int step = 1, first = 1;
    spreadColors(gColorKey[kKeyZ], kMaxKeyLevels, &step, &first);
    d.contourColorStart = first;
    d.contourColorStep = step;
    buildColorKeyLabels(kKeyZ);
    gZContours.minimum = d.contourMin;
    gZContours.maximum = d.contourMax;
    gZContours.interval = d.contourInterval;
}

void buildColorKeyLabels(int keyType) {
    if (keyType == kKeyZ) {
        for (std::string& label : gColorKeyLabels.zLevel) label.clear();
        // Labels belong to the boundaries, one fewer than the entries. A count of 0 gives -1 here
        // and the loop does not run.
        const int count = std::min(zEntryCount() - 1, static_cast<int>(gZContourLevels.size()));
        for (int i = 0; i < count && i < kMaxKeyLevels; ++i) {
            gColorKeyLabels.zLevel[i] = formatReal(gZContourLevels[i] + gModelBounds.center[2], 10);
        }
    } else if (keyType == kKeyTime) {
        for (std::string& label : gColorKeyLabels.timeLevel) label.clear();
        // Time values label the entries themselves, so there is no - 1 as for Z.
        const int count = std::min(gColorKey[kKeyTime], static_cast<int>(gTimeLevelValues.size()));
        for (int i = 0; i < count && i < kMaxKeyLevels; ++i) {
            gColorKeyLabels.timeLevel[i] = formatFloat(gTimeLevelValues[i]);
        }
    }
}

// ---- info-box switches and size ----------------------------------------------------------------

void resetInfoLineFlags(WindowRecord& record) {
    static const int kDefaults[kInfoBoxSwitchCount] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < kInfoBoxSwitchCount; ++i) record.infoLines[i] = kDefaults[i];
    const Space* space = gModelTransform.space();
    if (space == nullptr) return;
    const int xy = space->xyUnits;
    // Drops the depth flag so that the same unit used for depth and for XY compares equal. Only
    // positive values are masked, because masking would change the -1 tested below.
    const int z = space->zUnits > 0 ? (space->zUnits & ~kDepthUnitFlag) : space->zUnits;
    // The unit and exaggeration lines are switched on only if both units are known and differ.
    const int mixed = xy != -1 && z != -1 && xy != z ? 1 : 0;
    record.infoLines[kInfoXyUnits] = mixed;
    record.infoLines[kInfoZUnits] = mixed;
    record.infoLines[kInfoZExaggeration] = mixed;
}

// Rows get lower as the key gets longer, with other thresholds below a scale of 1: 40 entries get
// height 11 at scale 1 and 12 at a smaller scale.
int keyRowHeight(int n, int keyType, float scaleY) {
    if (keyType == kKeyProperty && isPropertyContinuous()) return 5;
    if (scaleY >= 1.0f) {
        if (n <= 31) return 14;
        if (n <= 33) return 13;
        if (n <= 36) return 12;
        if (n <= 46) return 11;
        if (n <= 57) return 10;
        return 9;
    }
    if (n <= 31) return 14;
    if (n <= 36) return 13;
    if (n <= 50) return 12;
    if (n <= 56) return 11;
    if (n <= 60) return 10;
    return 9;
}

namespace {

// The "Primary:" line shows for faces, 3D and 2D grids, and a single data file.
bool showsPrimaryLine(const WindowRecord& record) {
    if (!record.infoLines[kInfoFileNames]) return false;
    const int type = primaryType();
    return type == 38 || type == 6 || type == 1 || (type == 25 && dataFileCount() == 1);
}

// The "Active Edit:" line shows with an active edit file beside another primary model or
// among several data files.
bool showsActiveEditLine(const WindowRecord& record) {
    return record.infoLines[kInfoFileNames] && gActiveEditFile != nullptr &&
           (dataFileCount() > 1 || primaryType() != 25);
}

}  // namespace

// Starts from a panel with everything on and subtracts each part that is off, in unscaled units.
// With 13 rows of height 14 and no chair cut, the start is 12 * 14 + 425 = 593.
int infoBoxPanelHeight(int n, int rowHeight, const WindowRecord& record) {
    const int* on = record.infoLines;
    const bool chair = gDisplaySettings.chairmode != 0;
    // The chair cut adds 57, exactly what its three lines take away again when all are off: 25 +
    // 16 + 16.
    int h = (n - 1) * rowHeight + (chair ? 482 : 425);
    if (!on[kInfoKeyTitle]) h -= 13;
    if (!showsPrimaryLine(record)) h -= 16;
    if (!showsActiveEditLine(record)) h -= 16;
    const bool propertyLines = record.colorKeyType == kKeyProperty && on[kInfoActiveProperty];
    if (!(propertyLines && gPropertySet.mirror.levelCount() >= 1)) h -= 16;
    // The second property line needs more than one property to choose from, while the first needs
    // only a level.
    if (!(propertyLines && gPropertySet.count() > 1)) h -= 16;
    // Removes all the rows, so the height no longer depends on n: for row height 14 the 593 above
    // becomes 400, and so would any other count.
    if (!on[kInfoColorTable]) h -= n * rowHeight + 11;
    for (int line : {kInfoXyUnits, kInfoZUnits, kInfoZExaggeration, kInfoAzimuth, kInfoInclination}) {
        if (!on[line]) h -= 16;
    }
    // The cut lines share one gap: the first line missing takes it with its own height.
    auto cutLines = [&](int first) {
        bool gapTaken = false;
        for (int line = first; line < first + 3; ++line) {
            if (on[line]) continue;
            h -= gapTaken ? 16 : 25;
            gapTaken = true;
        }
    };
    cutLines(kInfoFrontCutX);
    if (chair) cutLines(kInfoChairCutX);
    if (!on[kInfoTriad]) h -= 125;
    return h;
}

// With n of -1 the height stays as it was and only the width is renewed.
void setInfoBoxSize(int n, WindowRecord& record) {
    if (n != -1) {
        // The rows the window has, also in a picture laid out in larger fonts.
        const int row = keyRowHeight(n, record.colorKeyType, gScreenScaleY / static_cast<float>(layoutMagnification()));
        const int h = infoBoxPanelHeight(n, row, record);
        // The panel is measured unscaled and scaled once here; the cast drops the fraction, so 593
        // at scale 1.5 gives 889.
        record.infoBox.height = static_cast<int>(static_cast<float>(h) * gScreenScaleY);
    }
    // The global keeps the unscaled width, and the record gets the scaled one.
    gInfoBoxWidth = gWorkAreaWidth < 1280 ? 204 : 191;
    record.infoBox.width = static_cast<int>(static_cast<float>(gInfoBoxWidth) * gScreenScaleX);
}

// Answers 1 only for the main window when it is narrower than 600 and automatic removal is on; -1
// stands for the current model window.
int isSmallMainWindow(int windowId) {
    if (!gModelSettings.autoRemoveInfoBoxes) return 0;
    const int id = windowId == -1 ? getCurrentModelWindowId() : windowId;
    if (id != gMainWindowId) return 0;
    return getWindowRecord(id)->width < 600 ? 1 : 0;
}

// ---- installation ------------------------------------------------------------------------------

namespace {

// Only the zone and Z tables report entries to reverse; other kinds get 0.
int reversalEntryCount(int kind) {
    if (kind == kColorKindZone) return keyEntryCount(kKeyZone);
    if (kind == kColorKindZ) return zEntryCount();
    return 0;
}

}  // namespace

void installColorKey() {
    ColorKeyMapping mapping;
    mapping.entryCount = reversalEntryCount;
    mapping.entryColorIndex = getKeyEntryColorIndex;
    setColorKeyMapping(mapping);
    gSceneHooks.countColorKeyEntries = countColorKeyEntries;
    gVueApplyHooks.countColorKeyEntries = countColorKeyEntries;
    gVueApplyHooks.buildColorKeyLabels = buildColorKeyLabels;
    // The hook returns its status, so the wrapper turns the output parameter into a return value.
    gVueApplyHooks.setZContourInterval = [](double interval) {
        int status = 0;
        setZContourInterval(interval, &status);
        return status;
    };
}
