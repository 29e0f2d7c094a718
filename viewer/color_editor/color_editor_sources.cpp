// What the colour editor reads of the loaded models: used entries and row labels.
#include "viewer/color_editor/color_editor_sources.h"

#include <algorithm>

#include "data/strings.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/view_params.h"

namespace {

// The colour-table index of each entry of the property's key: levels + 1 entries, one
// fewer with continuous colouring.
std::vector<int> propertyEntryIndices() {
    std::vector<int> indices;
    // With no property set there is no active name to ask colours for, so nothing counts as used.
    if (gPropertySet.count() == 0) return indices;
    const PropertyDisplayState& s = gPropertySet.mirror;
    // The levels cut the value range into one more interval than there are levels: 4 levels give
    // entries 0 to 4. Without levels the count stays 0 instead of becoming 1.
    int n = s.levelCount() > 0 ? s.levelCount() + 1 : 0;
    // In continuous colouring an entry stands for a level itself, not for an interval, so 4 levels
    // give 4 entries. tableRowLabelParts must count the same way or labels and brackets drift
    // apart.
    if (s.continuous && n > 0) --n;
    for (int i = 0; i < n; ++i) indices.push_back(gPropertySet.colorIndex(gPropertySet.activeName(), i));
    return indices;
}

// Puts a label on a row; a row that already carries one gets "..." after it instead.
void putLabel(std::vector<RowLabel>& rows, int row, const RowLabel& label) {
    // The rows come from colour indices, which may lie outside the page's rows; such labels are
    // dropped.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    RowLabel& target = rows[row];
    // The first label put on a row stays. A range counts as present even when its lower text is
    // empty, while a single label with empty text leaves the row free for the next one.
    if (!target.lower.empty() || target.isRange) {
        target.more = true;
        return;
    }
    target = label;
}

// The braces fill RowLabel by member order (lower, upper, isRange, more), so reordering the struct
// changes what these two helpers build.
RowLabel single(const std::string& text) { return RowLabel{text, std::string(), false, false}; }
RowLabel range(const std::string& lower, const std::string& upper) { return RowLabel{lower, upper, true, false}; }

}  // namespace

int colorEditorZoneColorsOnBlocks() { return gFacesDisplaySettings.applyZoneColors ? 1 : 0; }

std::vector<Model*> loadedDataFiles() {
    std::vector<Model*> files;
    if (gDataFileList == nullptr) return files;
    // The list is walked from the element after its head until the sentinel comes round, so the
    // sentinel itself is never returned. The vector borrows the pointers and is valid only while
    // the files stay in the list.
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) files.push_back(file);
    return files;
}

int dataFileUniformIndex(const Model* file, int position) {
    // The hook's answer takes precedence and position is then ignored; callers still have to pass
    // the file's place in loadedDataFiles() for the fallback.
    if (gSceneHooks.dataFileUniformColorIndex != nullptr) return gSceneHooks.dataFileUniformColorIndex(file);
    return position;
}

std::vector<int> usedTableEntries(int kind) {
    std::vector<int> used;
    switch (kind) {
        case kEditorProperty:
            used = propertyEntryIndices();
            break;
        case kEditorZone:
        case kEditorTime: {
            // These use their first entries, in order.
            const int n = kind == kEditorZone ? keyEntryCount(kKeyZone) : gColorKey[kKeyTime];
            for (int i = 0; i < n && i < kMaxEditorTable; ++i) used.push_back(i);
            break;
        }
        case kEditorZ:
            // Z entries reach their colours through the key, so the indices can come out of order
            // or repeat; the sort at the end deals with both.
            for (int i = 0; i < gColorKey[kKeyZ]; ++i) used.push_back(getKeyEntryColorIndex(kColorKindZ, i));
            break;
        case kEditorFeature:
            for (int i = 0; i < gColorKey[kKeyFeature]; ++i) {
                // Feature colours are looked up by feature code, not by the place in the key, so i
                // is translated first.
                used.push_back(getKeyEntryColorIndex(kColorKindFeature, getFeatureCodeAt(i)));
            }
            break;
        case kEditorUniform: {
            const std::vector<Model*> files = loadedDataFiles();
            // The last file's index sets the count, and every entry below it is taken as used.
            // With three files and no hook the last index is 2, giving entries 0 to 2. The empty
            // check must come first because back() needs an element.
            const int n = files.empty() ? 0 : dataFileUniformIndex(files.back(), static_cast<int>(files.size()) - 1) + 1;
            for (int i = 0; i < n && i < kColorTableSize; ++i) used.push_back(i);
            break;
        }
        default:
            break;
    }
    // Sorting has to precede unique, which removes only neighbouring repeats: 5, 2, 5 becomes 2,
    // 5, 5 and then 2, 5.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

std::vector<RowLabel> tableRowLabelParts(int kind, int page, std::string titles[2]) {
    // All rows exist, empty, from the start, so the cases below may index them directly, and an
    // unknown kind returns a full page of blank rows with blank titles.
    std::vector<RowLabel> rows(kRowsPerPage);
    titles[0].clear();
    titles[1].clear();
    switch (kind) {
        case kEditorZone: {
            const bool blocks = colorEditorZoneColorsOnBlocks() != 0;
            titles[0] = blocks ? "Zone (FB)" : "Zone";
            titles[1] = "Values";
            const std::vector<std::string>& names = blocks ? gModelTables.blockLabels : gModelTables.zoneNames;
            const int count = keyEntryCount(kKeyZone);
            for (int row = 0; row < kRowsPerPage; ++row) {
                // Zones are the kind that uses the page: row 5 of page 2 with 64 rows is entry
                // 133.
                const int entry = page * kRowsPerPage + row;
                // The key's entry count and the name list can differ in length, so both are
                // checked before a name is read; a zone without a name leaves its row blank.
                if (entry < count && entry < static_cast<int>(names.size()) && !names[entry].empty()) {
                    rows[row] = single(names[entry]);
                }
            }
            break;
        }
        case kEditorZ: {
            titles[1] = "Z Values";
            // Entry i spans the Z contour levels i - 1 and i, the first from the contour
            // range's minimum, the last to its maximum (absolute Z).
            const double centre = gModelBounds.center[2];
            const int n = gColorKey[kKeyZ];
            // n entries have n - 1 levels between them, capped by the levels at hand. With 3
            // entries and levels A and B the rows read minimum to A, A to B and B to maximum.
            const int levels = std::min(n - 1, static_cast<int>(gZContourLevels.size()));
            for (int i = 0; i < n; ++i) {
                // Without levels each entry gets the whole contour range. The inner min keeps the
                // index on the last level when the key has more entries than the levels account
                // for.
                const double lower = i == 0 || levels <= 0 ? gFacesDisplaySettings.contourMin + centre
                                            : gZContourLevels[std::min(i - 1, levels - 1)] + centre;
                const double upper = i >= levels ? gFacesDisplaySettings.contourMax + centre : gZContourLevels[i] + centre;
                putLabel(rows, getKeyEntryColorIndex(kColorKindZ, i), range(formatReal(lower, 8), formatReal(upper, 8)));
            }
            break;
        }
        case kEditorTime: {
            titles[0] = "Time";
            titles[1] = "Values";
            const int n = std::min(gColorKey[kKeyTime], static_cast<int>(gColorKeyLabels.timeLevel.size()));
            // Time labels fill one page at most and go by entry number, the same order in which
            // usedTableEntries lists them.
            for (int i = 0; i < n && i < kRowsPerPage; ++i) rows[i] = single(gColorKeyLabels.timeLevel[i]);
            break;
        }
        case kEditorUniform: {
            titles[0] = "Data File";
            titles[1] = "Names";
            const std::vector<Model*> files = loadedDataFiles();
            // Files that share a uniform colour meet on one row: the first in list order gives the
            // name, later ones only add the "...".
            for (size_t i = 0; i < files.size(); ++i) {
                putLabel(rows, dataFileUniformIndex(files[i], static_cast<int>(i)), single(getBaseName(files[i]->path)));
            }
            break;
        }
        case kEditorProperty: {
            titles[0] = "Property";
            titles[1] = "Values";
            // Leaving here keeps the two titles and returns blank rows.
            if (gPropertySet.count() == 0) break;
            const PropertyDisplayState& s = gPropertySet.mirror;
            const std::string& name = gPropertySet.activeName();
            if (s.continuous) {
                // Continuous colours label the 3D grid's levels; without a grid there are none.
                if (gGrid3dModel == nullptr) break;
                for (int i = 0; i < s.levelCount(); ++i) {
                    putLabel(rows, gPropertySet.colorIndex(name, i), single(formatReal(s.levels[i], 6)));
                }
                break;
            }
            const int n = s.levelCount();
            if (n == 0) break;
            // The label text supplied with a level is preferred; a level beyond the end of the
            // labels is formatted from its number.
            auto labelOf = [&](int i) {
                return i < static_cast<int>(s.labels.size()) ? s.labels[i] : formatReal(s.levels[i], 6);
            };
            // n levels label n + 1 entries: with levels 10 and 20, entry 0 reads "< 10", entry 1
            // is the range 10 to 20 and entry 2 reads "> 20". The n == 0 exit above keeps
            // labelOf(0) and labelOf(n - 1) within the levels.
            putLabel(rows, gPropertySet.colorIndex(name, 0), single("< " + labelOf(0)));
            for (int i = 1; i < n; ++i) putLabel(rows, gPropertySet.colorIndex(name, i), range(labelOf(i - 1), labelOf(i)));
            putLabel(rows, gPropertySet.colorIndex(name, n), single("> " + labelOf(n - 1)));
            break;
        }
        default:
            break;
    }
    return rows;
}
