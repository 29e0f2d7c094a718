// Property settings of a vue read: gathering into entries and applying them afterwards.
#include "viewer/state/vue_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "data/file_name_text.h"
#include "data/integer_text.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "model/faces.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_setting_keywords.h"

namespace {

// Keywords of a view are collected as a list of entries in the read context, one per property,
// each with items per file kind, and are pushed into gPropertySet only after the read. Property
// keywords write to the last entry or its last item, so the group keywords must come before the
// settings they govern. Files below 7.0.1 get entries seeded from the current property, the pField
// name or the loaded grid, and their grid keywords find an entry by name and group. Applying
// entries moves the active property about, so the final choice of the active one has to follow it.
constexpr int kKindGrid = 6;
constexpr int kKindFaces = 38;
constexpr int kKindPropertyData = 71;

// The faces model offers property volumes (volume type 2).
bool facesHasPropertyVolumes() {
    return gFacesModel != nullptr && FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) > 0;
}

// The first word of a value (after blanks), or "".
std::string firstWord(const std::string& value) {
    // Newline is not among the blanks here, unlike in appendVueLevels. For example " inside x"
    // gives "inside", and a value of blanks alone gives "".
    size_t start = value.find_first_not_of(" \t\r");
    if (start == std::string::npos) return std::string();
    size_t end = value.find_first_of(" \t\r", start);
    return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// An integer by the rule of every integer setting (a real is refused and said).
bool readInteger(const std::string& value, int& out) { return readVueInteger(value, out); }

// A real of the first word, refused and said as every real of a view is (readVueReal).
bool readReal(const std::string& value, double& out) { return readVueReal(firstWord(value), out); }

// "min" gives 0, "max" the largest integer, else an integer.
bool readLevelIndex(const std::string& value, int& out) {
    std::string word = firstWord(value);
    if (isEqualNoCase(word.c_str(), "min")) {
        out = 0;
        return true;
    }
    if (isEqualNoCase(word.c_str(), "max")) {
        // The largest integer goes on to the level setter unchanged; it is not cut to the real
        // level count here. Both "min" and "max" are non-negative, so applyVueEntries does not
        // take them for an unset index.
        out = std::numeric_limits<int>::max();
        return true;
    }
    return readInteger(value, out);
}

// "min" gives minus infinity, "max" plus infinity, else a real.
bool readLevelValue(const std::string& value, double& out) {
    std::string word = firstWord(value);
    if (isEqualNoCase(word.c_str(), "min")) {
        out = -HUGE_VAL;
        return true;
    }
    if (isEqualNoCase(word.c_str(), "max")) {
        out = HUGE_VAL;
        return true;
    }
    return readReal(value, out);
}

// "7.0.1" itself already counts as a newer file.
bool isOldVueFile(const VueReadContext& context) { return compareVersions(context.version.c_str(), "7.0.1") < 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Entry operations
// ---------------------------------------------------------------------------------------

VueEntry& appendVueEntry(VueReadContext& context, const std::string& name, int seismic) {
    // No search for an equal entry is made, so the same property may appear twice. The callers
    // here finish with the returned reference before another entry is appended.
    context.entries.emplace_back();
    VueEntry& entry = context.entries.back();
    entry.name = name;
    entry.seismic = seismic;
    return entry;
}

// The name is compared without case but the group must be equal. With duplicates the earliest
// entry wins, while the property keywords write to the latest one.
VueEntry* findVueEntry(VueReadContext& context, const std::string& name, int seismic) {
    for (VueEntry& entry : context.entries) {
        if (entry.seismic == seismic && isEqualNoCase(entry.name.c_str(), name.c_str())) return &entry;
    }
    return nullptr;
}

VueEntryItem* findVueEntryItem(VueEntry& entry, int fileKind) {
    for (VueEntryItem& item : entry.items) {
        if (item.fileKind == fileKind) return &item;
    }
    return nullptr;
}

VueEntry* lastVueEntry(VueReadContext& context) { return context.entries.empty() ? nullptr : &context.entries.back(); }

// Looks only at the last entry: once a new property group opens, item settings have no target
// until a file kind follows it, even if earlier entries have items.
VueEntryItem* lastVueEntryItem(VueReadContext& context) {
    VueEntry* entry = lastVueEntry(context);
    return entry == nullptr || entry->items.empty() ? nullptr : &entry->items.back();
}

void setVueEntryName(VueEntry& entry, const std::string& name) { entry.name = name; }

// colorFileWeighed means the entry's colour file was either considered while applying or already
// reported. It is set here as well, so a second call says nothing twice. Only the expanded path is
// kept in an entry, hence the same text for both arguments.
void sayUnusedVueColorFiles(VueReadContext& context) {
    for (VueEntry& entry : context.entries) {
        if (entry.colorFile.empty() || entry.colorFileWeighed) continue;
        entry.colorFileWeighed = true;
        sayUnusableColorFile(entry.colorFile, entry.colorFile);
    }
}

void freeVueEntries(VueReadContext& context) {
    // Settings that give way to a later file were never applied; their files are looked at.
    sayUnusedVueColorFiles(context);
    context.entries.clear();
}

// ---------------------------------------------------------------------------------------
// Keyword values
// ---------------------------------------------------------------------------------------

bool parseVuePropertyGroup(const std::string& value, std::string& name, int& seismic) {
    // Example: "group(Porosity) seismic" has '(' at 5 and ')' at 14, so the name is the 8
    // characters from 6 and seismic becomes 1. Any other word after the bracket, or none, gives 0.
    // On false both outputs are left untouched.
    size_t open = value.find('(');
    if (open == std::string::npos) return false;
    size_t close = value.find(')', open + 1);
    if (close == std::string::npos) return false;
    name = value.substr(open + 1, close - open - 1);
    seismic = firstWord(value.substr(close + 1)) == "seismic" ? 1 : 0;
    return true;
}

// The words are matched with exact case. 0 stands for an unknown kind, and callers test for it
// before they store anything.
int parseVueFileKindWord(const std::string& value) {
    std::string word = firstWord(value);
    if (word == "faces") return kKindFaces;
    if (word == "3grd") return kKindGrid;
    if (word == "pdat") return kKindPropertyData;
    return 0;
}

void appendVueLevels(const std::string& text, std::vector<double>& levels) {
    size_t position = 0;
    // The limit counts levels already in the vector, so all continued lines of one list share it.
    // Once it is reached, the rest of the text is neither read nor reported.
    while (position < text.size() && static_cast<int>(levels.size()) < kMaxVueLevels) {
        size_t start = text.find_first_not_of(" \t,\r\n", position);
        if (start == std::string::npos) break;
        size_t end = text.find_first_of(" \t,\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        position = end;
        char* stop = nullptr;
        // The number must use up the whole token and be finite. From "10, 2x, 30" the levels 10
        // and 30 are kept and "2x" is reported; "1e999" overflows to infinity and is refused too.
        // Refused tokens do not count towards the limit.
        double level = std::strtod(token.c_str(), &stop);
        // A token that is not a number stands for no level, and is said.
        if (stop != token.c_str() + token.size() || !std::isfinite(level)) {
            refuseKeywordValue(token, numberTextRefusal(token.c_str()));
            continue;
        }
        levels.push_back(level);
    }
}

// The remainder keeps the sign of the value: 70 gives 6, 64 gives 0 and -65 gives -1. A negative
// step is therefore possible, and "unset" needs a marker of its own (kVueStepUnset).
int vueColorStepOf(int value) { return value % 64; }

// Returns true when the keyword belongs here, even if its value was refused or no entry could take
// it; false leaves the keyword to the caller. Keywords are matched with exact case, and a null
// keyword matches none.
bool applyVuePropertyKeyword(VueReadContext& context, const char* keyword, const std::string& value, int more,
                             int (*readMore)(std::string& value)) {
    const std::string key = keyword != nullptr ? keyword : "";
    // Both pointers are looked up anew on each call. The branch that appends an entry does not use
    // them afterwards, as growing the list may move what they point to.
    VueEntry* entry = lastVueEntry(context);
    VueEntryItem* item = lastVueEntryItem(context);
    int integer = 0;
    double real = 0.0;

    if (key == "pfieldgroup") {
        std::string name;
        int seismic = 0;
        if (parseVuePropertyGroup(value, name, seismic)) appendVueEntry(context, name, seismic);
    } else if (key == "pfilegroup") {
        int kind = parseVueFileKindWord(value);
        if (entry != nullptr && kind != 0) {
            VueEntryItem added;
            added.fileKind = kind;
            entry->items.push_back(added);
            // The rename covers the whole entry, including items added earlier, because
            // selectActive is later given the entry's name for each of its items.
            if (kind == kKindFaces && facesHasPropertyVolumes()) setVueEntryName(*entry, gFacesPropertyName);
        }
    } else if (key == "plist") {
        // The list goes on over continued lines; every line is read even when no entry
        // takes the levels.
        std::vector<double> levels;
        appendVueLevels(value, levels);
        // A value of 2 means another line continues the list. 0 from readMore ends it without
        // using the text; any other value means the line just read is the last one, and its levels
        // are still taken.
        while (more == 2 && readMore != nullptr) {
            std::string next;
            more = readMore(next);
            if (more == 0) break;
            appendVueLevels(next, levels);
        }
        if (entry != nullptr) {
            // "30 10 20" is stored as 10, 20, 30; equal levels are kept. A later list replaces an
            // earlier one, and an empty list leaves the property's own levels alone when the entry
            // is applied.
            std::sort(levels.begin(), levels.end());
            entry->levels = levels;
        }
    } else if (key == "pcontinuous") {
        if (entry != nullptr && readInteger(value, integer) && (integer == 0 || integer == 1)) {
            entry->continuous = integer;
            // Both fields are set, so "pcontinuousinit" has an effect of its own only when it
            // comes after "pcontinuous"; before it, its value is overwritten.
            entry->initialContinuous = integer;
        }
    } else if (key == "pcontinuousinit") {
        if (entry != nullptr && readInteger(value, integer) && (integer == 0 || integer == 1)) {
            entry->initialContinuous = integer;
        }
    } else if (key == "propcolorfile") {
        // A path whose variable is unset is passed over.
        std::string word = readFileNameText(value);
        std::optional<std::string> expanded = expandEnvPath(word.c_str());
        if (!word.empty() && expanded) {
            // Without a property group before it, no property takes the file.
            if (entry != nullptr) entry->colorFile = *expanded;
            else sayUnusableColorFile(word, *expanded);
        }
    } else if (key == "propctstart") {
        if (entry != nullptr && readInteger(value, integer) && integer >= 1 && integer <= 64) entry->colorStart = integer;
    } else if (key == "propctstep") {
        if (entry != nullptr && readInteger(value, integer)) entry->colorStep = vueColorStepOf(integer);
    } else if (key == "revpropcolors") {
        // Any integer is accepted; applyVueEntries only looks at whether it is zero.
        if (entry != nullptr && readInteger(value, integer)) entry->reversed = integer;
    } else if (key == "isosurfinout") {
        std::string word = firstWord(value);
        if (item != nullptr) item->isoSide = (word == "inside" || word == "all") ? 1 : 0;
    } else if (key == "isosurfminlev") {
        if (item != nullptr && readLevelIndex(value, integer)) item->lowerIndex = integer;
    } else if (key == "isosurfmaxlev") {
        if (item != nullptr && readLevelIndex(value, integer)) item->upperIndex = integer;
    } else if (key == "isosurfmindata") {
        if (item != nullptr && readLevelValue(value, real)) item->lowerValue = real;
    } else if (key == "isosurfmaxdata") {
        if (item != nullptr && readLevelValue(value, real)) item->upperValue = real;
    } else if (key == "pfieldactive") {
        std::string name;
        int seismic = 0;
        if (parseVuePropertyGroup(value, name, seismic)) {
            // Only remembered here, with the last one winning. The selection waits for
            // chooseVueActiveProperty, since applying the entries would change it again.
            context.activeProperty = name;
            context.activeSeismic = seismic;
        }
    } else if (key == "pfileactive") {
        int kind = parseVueFileKindWord(value);
        if (kind != 0) context.activeFileKind = kind;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Files older than "7.0.1"
// ---------------------------------------------------------------------------------------

void startOldVueEntry(VueReadContext& context) {
    // Seeds the list from the current property, so that settings with no property group before
    // them have an entry and an item to land in. Without a current property nothing is added.
    int group = 0, kind = 0;
    std::string name = getCurrentProperty(group, kind);
    if (name.empty() || kind == 0) return;
    // The entry carries the property's own group, so that it finds the property again when
    // it is applied (the property's kind is its item's).
    VueEntry& entry = appendVueEntry(context, name, group);
    VueEntryItem item;
    item.fileKind = kind;
    entry.items.push_back(item);
}

// pField names a new entry only when the list is empty. Otherwise the first entry gains a property
// data item and keeps its name, save for the "Face" case below.
void applyOldVuePField(VueReadContext& context, const std::string& pField) {
    const bool facesPrimary = gFileCycle != nullptr && gFileCycle->primaryType() == kKindFaces;
    if (!context.entries.empty()) {
        VueEntry& first = context.entries.front();
        // The new kind's record starts as a copy of the first entry's first one.
        VueEntryItem copy;
        if (!first.items.empty()) copyPropertyRangeNode(copy, first.items.front());
        // Set after the copy, so the new kind stands whatever the copy brought over. Building the
        // record outside the list also means that the push cannot disturb the item being copied.
        copy.fileKind = kKindPropertyData;
        first.items.push_back(copy);
        if (facesPrimary && first.name == "Face") {
            context.pField = gFacesPropertyName;
            setVueEntryName(first, gFacesPropertyName);
        }
    } else {
        VueEntry& entry = appendVueEntry(context, pField, 0);
        VueEntryItem item;
        item.fileKind = kKindPropertyData;
        entry.items.push_back(item);
    }
    if (gPropertySet.count() > 0) {
        gPropertySet.gatherProperties();
    } else {
        gPropertySet.refresh();
    }
}

void applyOldVueGridLoaded(VueReadContext& context) {
    const ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) return;
    const std::string name = grid->propertyName();
    bool named = false;
    for (const VueEntry& entry : context.entries) named = named || isEqualNoCase(entry.name.c_str(), name.c_str());
    if (named) {
        VueEntry& first = context.entries.front();
        // The new kind's record starts as a copy of the first entry's first one.
        VueEntryItem copy;
        if (!first.items.empty()) copyPropertyRangeNode(copy, first.items.front());
        copy.fileKind = kKindGrid;
        first.items.push_back(copy);
    } else {
        // The entry takes the grid's own group because applyOldVueGridKeyword later searches by
        // both name and group.
        VueEntry& entry = appendVueEntry(context, name, grid->group());
        VueEntryItem item;
        item.fileKind = kKindGrid;
        entry.items.push_back(item);
    }
    // Beside a faces model the grid shows the faces model's levels and colours.
    if (gFileCycle != nullptr && gFileCycle->primaryType() == kKindFaces && gPropertySetState.levelCount() > 0) {
        // This goes straight to the grid and not through an entry, so it takes effect during the
        // read. The level count test keeps an empty faces state from replacing the grid's levels.
        const PropertyDisplayState& faces = gPropertySetState;
        gGrid3dModel->setLevels(faces.levels, faces.colorTable, faces.colorFile, faces.colorStart, faces.colorStep);
    }
    if (gPropertySet.count() > 0) {
        gPropertySet.gatherProperties();
    } else {
        gPropertySet.refresh();
    }
}

// Returns false only for a keyword outside the list; a listed one is taken even when its value is
// refused or nothing can use it. Colour file, start, step and continuous values equal to the
// grid's own are generally not stored, so applying the entry leaves them as they are.
bool applyOldVueGridKeyword(VueReadContext& context, const std::string& key, const std::string& value) {
    static const char* const kKeys[] = {"grd3colorfile", "grd3colorstart", "grd3colorstep", "grd3continuous",
                                        "revgrd3colors", "grd3isoinout",   "grd3isominlev", "grd3isomaxlev",
                                        "grd3isomin",    "grd3isomax"};
    if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; })) return false;
    ModelGrid3d* grid = gGrid3dModel;
    VueEntry* entry = isOldVueFile(context) && grid != nullptr
                          ? findVueEntry(context, grid->propertyName(), grid->group())
                          : nullptr;
    if (entry == nullptr) {
        // No grid's property takes the file (none loaded, or a newer file, which keeps the
        // grid's colours in its property groups).
        const std::string word = key == "grd3colorfile" ? readFileNameText(value) : std::string();
        // For the other nine keywords the word is empty and the test below drops it, so only a
        // colour file is reported.
        const std::optional<std::string> expanded = expandEnvPath(word.c_str());
        if (!word.empty() && expanded) sayUnusableColorFile(word, *expanded);
        return true;
    }
    const PropertyDisplayState& own = grid->display();
    VueEntryItem* item = findVueEntryItem(*entry, kKindGrid);
    int integer = 0;
    double real = 0.0;
    if (key == "grd3colorfile") {
        // The grid's own file again changes nothing; a name with a directory is always read.
        const std::string word = readFileNameText(value);
        if (word.empty()) return true;
        const bool directory = word.find('/') != std::string::npos || word.find('\\') != std::string::npos;
        const bool ownDefaults = own.colorFile.empty() || own.colorFile == "defaults";
        // Example: with own file "defaults", the word "propdefaults" counts as the same file and
        // the entry stays unchanged. The name "maps/a.col" is stored even if it is the current
        // file, because the content behind a path may differ from what is loaded.
        const bool same = word == own.colorFile || (ownDefaults && (word == "propdefaults" || word == "seisdefaults"));
        if (same && !directory) return true;
        if (std::optional<std::string> expanded = expandEnvPath(word.c_str())) entry->colorFile = *expanded;
    } else if (key == "grd3colorstart") {
        if (readInteger(value, integer) && integer >= 1 && integer <= 64 && integer != own.colorStart)
            entry->colorStart = integer;
    } else if (key == "grd3colorstep") {
        // The comparison is made after the remainder: a value of 70 against an own step of 6
        // changes nothing.
        if (readInteger(value, integer) && vueColorStepOf(integer) != own.colorStep)
            entry->colorStep = vueColorStepOf(integer);
    } else if (key == "grd3continuous") {
        if (readInteger(value, integer) && (integer == 0 || integer == 1) && integer != own.continuous)
            entry->continuous = integer;
    } else if (key == "revgrd3colors") {
        if (item != nullptr && readInteger(value, integer)) entry->reversed = integer;
    } else if (item == nullptr) {
        // The remaining keywords describe the isosurface range or side, which live in the item;
        // without a grid item they are accepted and dropped.
        return true;
    } else if (key == "grd3isoinout") {
        const std::string word = firstWord(value);
        item->isoSide = (word == "inside" || word == "all") ? 1 : 0;
    } else if (key == "grd3isominlev" || key == "grd3isomaxlev") {
        if (readLevelIndex(value, integer)) (key == "grd3isominlev" ? item->lowerIndex : item->upperIndex) = integer;
    } else if (readLevelValue(value, real)) {
        (key == "grd3isomin" ? item->lowerValue : item->upperValue) = real;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// After the read
// ---------------------------------------------------------------------------------------

void applyVueEntries(VueReadContext& context) {
    // Entry settings are repeated for each item, as every file kind is selected as a property of
    // its own. The comparisons below read set.mirror and so depend on selectActive having
    // succeeded first; most setters are skipped when the value is unset or already in place.
    PropertySet& set = gPropertySet;
    for (VueEntry& entry : context.entries) {
        bool colorFileFailed = false;
        for (const VueEntryItem& item : entry.items) {
            // 1. The property made active; an item no loaded model offers is passed over.
            if (!set.selectActive(entry.name, entry.seismic, item.fileKind)) continue;
            // Set as soon as one item is found, whether or not the file gets loaded.
            // sayUnusedVueColorFiles then reports only files of entries for which no item could be
            // selected.
            entry.colorFileWeighed = true;
            const std::string name = set.activeName();
            const int group = set.activeGroup();
            auto activeReversed = [&]() {
                return set.activeIndex >= 0 && set.activeIndex < set.count() ? set.reversed[set.activeIndex] : 0;
            };

            // 2. Levels, with reversal off while they change.
            int wasReversed = 0;
            if (entry.levelCount() > 0 && !set.hasLevels(entry.levels)) {
                // Stays 0 when the levels are not replaced, so step 7 restores only a reversal
                // that was switched off here.
                wasReversed = activeReversed();
                if (wasReversed) set.setReversedColors(0);
                set.setLevels(name, entry.levels, 1, 1);
            }
            // 3. A single level has no continuous colouring.
            if (set.mirror.levelCount() == 1) {
                // Written into the entry itself, so it also holds for the items of this entry that
                // follow.
                entry.continuous = 0;
                entry.initialContinuous = 0;
            }
            // 4. Continuous colouring.
            bool converted = false;
            if (entry.initialContinuous >= 0) set.setInitialContinuous(name, group, entry.initialContinuous);
            // Example: "pcontinuous 0" followed by "pcontinuousinit 1" gives initial 1 and
            // continuous 0. Unless the property already has that pair, its levels are converted,
            // and converted then forces setContinuous even if the flag already reads 0. With equal
            // values no conversion takes place.
            if (entry.initialContinuous >= 0 && entry.continuous >= 0 && entry.initialContinuous != entry.continuous &&
                (set.mirror.initialContinuous != entry.initialContinuous || set.mirror.continuous != entry.continuous)) {
                set.syncContinuousLevels(name, group, entry.continuous);
                converted = true;
            }
            if (entry.continuous >= 0 && (entry.continuous != set.mirror.continuous || converted)) {
                set.setContinuous(name, group, entry.continuous);
            }
            // 5. The item's range and side.
            if (item.lowerIndex >= 0) set.setLowerLevelIndex(name, item.fileKind, item.lowerIndex);
            if (item.upperIndex >= 0) set.setUpperLevelIndex(name, item.fileKind, item.upperIndex);
            // The null value marks an end the file did not set, as a negative number does for the
            // indexes. When a record has both, the value is set after the index. The side below
            // has no unset mark and is set each time.
            if (!isNullValue(item.lowerValue)) set.setLowerLevelValue(name, item.fileKind, item.lowerValue);
            if (!isNullValue(item.upperValue)) set.setUpperLevelValue(name, item.fileKind, item.upperValue);
            set.setIsoSurfaceSide(name, item.fileKind, item.isoSide);
            // 6. Colours.
            // A file that failed for one kind of the property is not tried (and said) again
            // for the next.
            if (!entry.colorFile.empty() && !colorFileFailed &&
                !isSamePath(entry.colorFile.c_str(), set.mirror.colorFile.c_str()) &&
                entry.colorFile != set.mirror.colorFile) {
                clearErrors();
                // A result of 2 or more counts as failure; anything lower is accepted. Start and
                // step are set after this load so that they are applied to the table then in use.
                if (set.loadColorTable(entry.colorFile) >= 2) {
                    colorFileFailed = true;
                    reportUnreadableColorFile(entry.colorFile);
                }
            }
            if (entry.colorStart >= 0) set.setColorStart(entry.colorStart);
            if (entry.colorStep != kVueStepUnset) set.setColorStep(entry.colorStep);
            // 7. Reversal back on, then the entry's own.
            if (wasReversed) set.setReversedColors(1);
            // Compared as yes or no, so 5 in the file matches an active 1. Example: a reversed
            // property with new levels and an entry value of 0 is switched off, given its levels,
            // switched on again and finally switched off here.
            if ((entry.reversed != 0) != (activeReversed() != 0)) set.setReversedColors(entry.reversed);
        }
    }
}

// Newer files, and old ones with an empty property set, try the remembered property and then
// refresh. Old files have further choices in between: the current property, then the grid's.
// selectActive both tests and selects, so the first success ends the search.
void chooseVueActiveProperty(VueReadContext& context) {
    PropertySet& set = gPropertySet;
    if (!isOldVueFile(context) || set.count() == 0) {
        if (context.activeProperty.empty() ||
            !set.selectActive(context.activeProperty, context.activeSeismic, context.activeFileKind)) {
            set.refresh();
        }
        return;
    }
    if (!context.activeProperty.empty() &&
        set.selectActive(context.activeProperty, context.activeSeismic, context.activeFileKind)) {
        return;
    }
    const bool gridSecondary = gGrid3dModel != nullptr && gFileCycle != nullptr && gFileCycle->primaryType() != kKindGrid;
    if (gridSecondary) {
        // Applies only when a grid is loaded beside a primary file of another kind. If the current
        // property cannot be selected, or the slice target is not 1, the grid's own property is
        // tried next.
        if (gSliceTargetPrimary == 1) {
            int group = 0, kind = 0;
            std::string name = getCurrentProperty(group, kind);
            if (!name.empty() && set.selectActive(name, group, kind)) return;
        }
        // Both the source function and the display it returns may be null; either way the search
        // falls through to the refresh.
        PropertyDisplay* grid = getPropertySources().grid != nullptr ? getPropertySources().grid() : nullptr;
        if (grid != nullptr && set.selectActive(grid->propertyName(), grid->group(), kKindGrid)) return;
    }
    set.refresh();
}
