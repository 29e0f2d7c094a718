// The property set: gathering the offered properties, the active property's mirror and
// the changes forwarded to every model that shows a property.
#include "viewer/scene/property_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/file_types.h"
#include "data/held_files.h"
#include "data/strings.h"
#include "model/faces.h"
#include "model/model.h"
#include "platform/text_encoding.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"

// The display state of the faces property. FacesPropertyDisplay hands it out by reference, while
// resetRange and takeSharedLevels use it directly, so a change written here without rebuildFaces
// is not drawn.
PropertyDisplayState gPropertySetState;
std::string gFacesPropertyUnit;
// The exact text "Face" marks a faces property that has no name of its own yet. It is tested
// case-sensitively: such an entry is kept first in the list, shown as a blank in the menu, and may
// be renamed by takeSharedLevels.
std::string gFacesPropertyName = "Face";
PropertySet gPropertySet;

// ---------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------

namespace {

// Callbacks through which the set reaches the model displays. The set keeps no display pointers:
// each query asks again, so a model that has gone simply stops being reported.
PropertySources gSources;

// Property names match without regard to case here, although gatherProperties sorts them
// case-sensitively.
bool sameName(const std::string& a, const std::string& b) { return isEqualNoCase(a.c_str(), b.c_str()) != 0; }

// The faces model offers its property when it has property volumes (volume type 2).
bool facesModelHasPropertyVolumes() { return gFacesModel && FaceSetVolTypeCount(gFacesModel, 2) != 0; }
// It is named by the file of the file cycle's current entry.
std::string currentEntryModelFile() { return gFileCycle ? gFileCycle->modelFile() : std::string(); }

// An installed source decides; without one the faces model is asked directly, so the set also
// works before installFacesPropertySource has run.
bool facesHasVolumes() {
    return gSources.facesHasPropertyVolumes ? gSources.facesHasPropertyVolumes() : facesModelHasPropertyVolumes();
}

PropertyDisplay* gridDisplay() { return gSources.grid ? gSources.grid() : nullptr; }

// The grid stores a shown bound at its end as an infinity; the set (and with it the menus,
// the info box and the vue file) shows the value itself, the grid's minimum or maximum.
double gridShownLower(const PropertyDisplayState& s) { return s.lowerValue == -HUGE_VAL ? s.belowValue : s.lowerValue; }
double gridShownUpper(const PropertyDisplayState& s) { return s.upperValue == HUGE_VAL ? s.aboveValue : s.upperValue; }

// Asks the source afresh on each call and drops null entries, so callers may dereference what they
// get. The source's order is kept, which matters where the first display with a matching name
// wins.
std::vector<PropertyDisplay*> dataDisplays() {
    std::vector<PropertyDisplay*> out;
    if (gSources.dataFiles) gSources.dataFiles(out);
    out.erase(std::remove(out.begin(), out.end(), nullptr), out.end());
    return out;
}

bool facesShows(const std::string& name) { return facesHasVolumes() && sameName(name, gFacesPropertyName); }

void rebuildFaces() {
    if (gSceneHooks.rebuildFacesDisplay) gSceneHooks.rebuildFacesDisplay();
}

void recountPropertyKey() {
    if (gSceneHooks.countColorKeyEntries) gSceneHooks.countColorKeyEntries(0);
}

void beep() {
    if (gSceneHooks.beep) gSceneHooks.beep();
}

// Range indices run from 0 to count + 1: 1 to count are the levels, 0 is the lower end and count +
// 1 the upper end. With 5 levels an index of 9 becomes 6 and -2 becomes 0.
int clampIndex(int index, int count) { return std::clamp(index, 0, count + 1); }

// The key colours spread over n entries of a table of size T: the step between entries
// and the first (1-based) index. A key of one entry takes the middle colour.
void spreadKeyColors(int n, int tableSize, int& step, int& first) {
    if (n <= 1) {
        step = 1;
        first = (tableSize - 1) / 2 + 1;
        return;
    }
    // Integer arithmetic for the rounded-up quotient. With a table of 64 and 5 entries, (64 + 3) /
    // 4 = 16, so the step is 15.
    step = (tableSize + (n - 1) - 1) / (n - 1) - 1;  // ceil(T / (n - 1)) - 1
    if (step < 0) step = 0;
    // Centres the used stretch by halving what is left over. In a table of 64 with 5 entries and a
    // step of 15, (64 - 60 - 1) / 2 + 1 = 2, so the entries take the 1-based colours 2, 17, 32, 47
    // and 62.
    first = (tableSize - (n - 1) * step - 1) / 2 + 1;
    if (first < 1) first = 1;
}

// Accepts text that begins with a finite number, so "12 m" gives 12, while an empty text, "inf"
// and "nan" are refused. The value is overwritten even on refusal, so a caller must not rely on
// its old content.
bool isNumber(const std::string& text, double& value) {
    const char* p = text.c_str();
    char* end = nullptr;
    value = std::strtod(p, &end);
    return end != p && std::isfinite(value);
}

}  // namespace

// Gives one label per level in the same order. Levels and labels are set together wherever levels
// change, so that an index into one is valid in the other.
std::vector<std::string> makeLevelLabels(const std::vector<double>& levels) {
    std::vector<std::string> labels;
    labels.reserve(levels.size());
    for (double v : levels) labels.push_back(formatReal(v, 6));
    return labels;
}

// Fills in the two faces callbacks and leaves the others alone. As setPropertySources replaces the
// whole structure, calling it afterwards drops these two unless its argument carries them.
void installFacesPropertySource() {
    gSources.facesHasPropertyVolumes = facesModelHasPropertyVolumes;
    gSources.facesFileLabel = currentEntryModelFile;
}

void setPropertySources(const PropertySources& sources) { gSources = sources; }
const PropertySources& getPropertySources() { return gSources; }

// ---------------------------------------------------------------------------------------
// Model displays
// ---------------------------------------------------------------------------------------

void PropertyDisplay::resetLevelRange() {
    // Opens the range to both ends, as indices (0 and level count + 1) and as values. The upper
    // index depends on the level count, so new levels must be in place before this is called.
    PropertyDisplayState& s = display();
    s.isoSurfaceSide = 1;
    s.lowerIndex = 0;
    s.upperIndex = s.levelCount() + 1;
    s.lowerValue = s.belowValue;
    s.upperValue = s.aboveValue;
    changed(kPropertyRangeChanged);
}

void PropertyDisplay::loadColorTable(const std::string& name) {
    PropertyDisplayState& s = display();
    // The loader gets a copy because it may alter the name it is given. A display with a nonzero
    // group uses the seismic colour kind, and group 0 the property kind.
    std::string used = name;
    int status = 0;
    loadColorFile(group() ? kColorKindSeismic : kColorKindProperty, used, s.colorTable, kColorTableSize, status);
    // A file read is named by its full path, which still reaches it after a change of
    // directory (the views written name it so).
    if (status == 0) used = makeModelFullPath(used.c_str());
    // A status of 0 or 1 records the name that was used; from 2 upwards the display keeps its
    // former file name. The change is reported in either case.
    if (status <= 1) s.colorFile = used;
    changed(kPropertyColorsChanged);
}

void PropertyDisplay::resetColorTable() {
    PropertyDisplayState& s = display();
    // The group picks the default table in the same way as it picks the kind of file in
    // loadColorTable. The name "defaults" is one of those that shownColorFiles does not count as a
    // file.
    getDefaultColorTable(group() ? kColorKindSeismic : kColorKindProperty, s.colorTable);
    s.colorFile = "defaults";
    changed(kPropertyColorsChanged);
}

// Fallback for displays that do not colour by value: black, the same answer gridColorAt gives when
// there is no grid.
RgbColor PropertyDisplay::colorOfValue(double) const { return RgbColor{0, 0, 0}; }

namespace {

// Adapter that lets the faces property be handled like the grid and data displays. It has no
// fields: name, unit and state live in globals, so every instance would show the same property.
class FacesPropertyDisplay : public PropertyDisplay {
public:
    int kind() const override { return kTypeFaces; }
    std::string propertyName() const override { return gFacesPropertyName; }
    PropertyDisplayState& display() override { return gPropertySetState; }
    bool isPrimary() const override { return true; }
    std::string fileLabel() const override {
        return gSources.facesFileLabel ? gSources.facesFileLabel() : currentEntryModelFile();
    }
    std::string unitLabel() const override { return gFacesPropertyUnit; }
    // The change bits are ignored: whatever changed, the faces display is rebuilt. This is why the
    // range setters skip the faces display when its index stays the same.
    void changed(int) override { rebuildFaces(); }
};

FacesPropertyDisplay gFacesDisplay;

}  // namespace

// The object is static and lasts for the whole run, so callers must not delete it. It is returned
// even when the faces model has no property volumes; callers that care test facesShows or
// facesHasVolumes first.
PropertyDisplay* facesPropertyDisplay() { return &gFacesDisplay; }

// ---------------------------------------------------------------------------------------
// Offered properties
// ---------------------------------------------------------------------------------------

int isPropertyOffered(const std::string& name, int kind, int group) {
    // The kind selects which source is asked. Only the grid can carry a nonzero group, so the
    // faces and data kinds answer 0 for any group but 0.
    if (kind == kType3dGrid) {
        PropertyDisplay* grid = gridDisplay();
        return grid && sameName(grid->propertyName(), name) && grid->group() == group ? 1 : 0;
    }
    if (kind == kTypeFaces) return facesShows(name) && group == 0 ? 1 : 0;
    if (kind == kTypePropertyData) {
        if (group != 0) return 0;
        for (PropertyDisplay* d : dataDisplays()) {
            if (sameName(d->propertyName(), name)) return 1;
        }
    }
    return 0;
}

int isPropertyKindSaved(const std::string&, int, int kind) {
    if (kind == kType3dGrid || kind == kTypeFaces) return 1;
    if (kind == kTypePropertyData) {
        // One data display that is not a new data set is enough for the kind to count as saved.
        // The name and the group play no part in the answer.
        for (PropertyDisplay* d : dataDisplays()) {
            if (!d->isNewDataSet()) return 1;
        }
    }
    return 0;
}

std::string getCurrentProperty(int& group, int& kind) {
    group = 0;
    kind = 0;
    // Order of precedence: a primary grid, then the first primary data display, then the faces
    // property. A grid or data display that is not primary is passed over, so the result can be an
    // empty name with kind 0 although properties are offered.
    if (PropertyDisplay* grid = gridDisplay(); grid && grid->isPrimary()) {
        group = grid->group();
        kind = kType3dGrid;
        return grid->propertyName();
    }
    for (PropertyDisplay* d : dataDisplays()) {
        if (d->isPrimary()) {
            kind = kTypePropertyData;
            return d->propertyName();
        }
    }
    if (facesHasVolumes()) {
        kind = kTypeFaces;
        return gFacesPropertyName;
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------
// Gathering
// ---------------------------------------------------------------------------------------

void PropertySet::gatherProperties() {
    // An entry stands for one property, that is a name and a group, however many models show it.
    // The candidate mark travels with the entry through the sort, where a plain index would go
    // stale.
    struct Entry {
        std::string name;
        int group;
        bool candidate;
    };
    // From the second gathering on, these two flags start at 0 and are set again below by the
    // display that becomes the candidate. The first gathering leaves what the mirror already
    // holds.
    if (listedBefore_) {
        mirror.continuous = 0;
        mirror.explicitLevels = 0;
    }
    std::vector<Entry> entries;
    int candidate = -1;
    int candidateKind = 0;
    const bool faces = facesHasVolumes();
    if (faces) {
        entries.push_back({gFacesPropertyName, 0, false});
        candidate = 0;
        candidateKind = kTypeFaces;
    }
    if (PropertyDisplay* grid = gridDisplay()) {
        int gridEntry;
        // A grid of group 0 with the faces property's name shares that entry, which is number 0
        // because the faces are added first. A grid with a nonzero group gets its own entry even
        // when the names agree.
        if (grid->group() == 0 && faces && sameName(grid->propertyName(), gFacesPropertyName)) {
            gridEntry = 0;  // the grid shows the faces property
        } else {
            entries.push_back({grid->propertyName(), grid->group(), false});
            gridEntry = static_cast<int>(entries.size()) - 1;
        }
        // The faces property stays the candidate unless the grid is primary. Without faces the
        // grid is taken in any case, so that a non-empty list has a candidate.
        if (!faces || grid->isPrimary()) {
            candidate = gridEntry;
            candidateKind = kType3dGrid;
            mirror.continuous = grid->display().continuous;
            mirror.explicitLevels = grid->display().explicitLevels;
        }
    }
    for (PropertyDisplay* d : dataDisplays()) {
        int match = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Data files belong to group 0, so they join an entry of that group. Two files showing
            // the same property therefore give one entry.
            if (entries[i].group == 0 && sameName(entries[i].name, d->propertyName())) {
                match = static_cast<int>(i);
                break;
            }
        }
        if (match < 0) {
            // A full list turns away new names but goes on with the loop, because a later data
            // display may still match a listed entry and become the candidate by being primary.
            if (static_cast<int>(entries.size()) >= kMaxProperties) continue;
            entries.push_back({d->propertyName(), 0, false});
            match = static_cast<int>(entries.size()) - 1;
        }
        // A primary data display overrides the faces and the grid, and among several primary ones
        // the last wins. One that is not primary is taken only when nothing else has been.
        if (candidate < 0 || d->isPrimary()) {
            candidate = match;
            candidateKind = kTypePropertyData;
            mirror.explicitLevels = d->display().explicitLevels;
        }
    }

    // The mirror's levels and colours stay as they were. With the names emptied, the next
    // gathering finds no previous property to return to and goes by its candidate.
    if (entries.empty()) {
        names.clear();
        groups.clear();
        reversed.clear();
        activeIndex = 0;
        activeKind = 0;
        modelPropertyCount = 0;
        listedBefore_ = true;
        return;
    }

    // The active property is remembered by name, group and kind, since its index may mean
    // something else after the new list is sorted.
    const bool hadList = listedBefore_ && !names.empty();
    std::string previousName;
    int previousGroup = 0;
    int previousKind = activeKind;
    if (hadList && activeIndex >= 0 && activeIndex < count()) {
        previousName = names[activeIndex];
        previousGroup = groups[activeIndex];
    }

    // The index is valid here: whichever source adds the first entry also sets the candidate.
    entries[candidate].candidate = true;
    auto first = entries.begin();
    if (entries[0].name == "Face") ++first;  // the generic faces property stays first
    // The comparison goes by character code, so "Zeta" comes before "alpha". Being stable, the
    // sort leaves entries with equal names but different groups in the order they were gathered.
    std::stable_sort(first, entries.end(),
                     [](const Entry& a, const Entry& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });

    int newActive = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].candidate) newActive = static_cast<int>(i);
    }
    // The user's previous property takes precedence over the candidate as long as its name is
    // still listed. The group is not compared here; selectActive further down settles group and
    // kind when that exact property is still offered.
    if (hadList && !previousName.empty()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (sameName(entries[i].name, previousName)) {
                newActive = static_cast<int>(i);
                break;
            }
        }
    }

    std::vector<std::string> newNames;
    std::vector<int> newGroups;
    std::vector<int> newReversed;
    // Carries the reversed flag over by name and group, and a new property starts with 0. The old
    // lists are read here, so they must not be replaced until this loop is done.
    for (const Entry& e : entries) {
        int flag = 0;
        for (size_t j = 0; j < names.size(); ++j) {
            if (groups[j] == e.group && sameName(names[j], e.name)) {
                flag = reversed[j];
                break;
            }
        }
        newNames.push_back(e.name);
        newGroups.push_back(e.group);
        newReversed.push_back(flag);
    }
    names = std::move(newNames);
    groups = std::move(newGroups);
    reversed = std::move(newReversed);
    activeIndex = newActive;
    activeKind = candidateKind;
    listedBefore_ = true;

    // Goes back to the same model kind as before, which the candidate's kind may have displaced.
    // selectActive also loads the mirror and recounts the colour key.
    if (hadList && !previousName.empty() && isPropertyOffered(previousName, previousKind, previousGroup)) {
        selectActive(previousName, previousGroup, previousKind);
    }
    countModelProperties();
}

// The full update after models come or go: list first, then the mirror of the active property,
// then the colour key. With nothing offered it returns 0 and leaves mirror and key alone.
int PropertySet::refresh() {
    gatherProperties();
    if (count() == 0) return 0;
    loadActiveDisplay();
    recountPropertyKey();
    return 1;
}

void PropertySet::countModelProperties() {
    // Counts pairs of property and model kind. A group 0 property shown by the faces, the grid and
    // two data files adds 3, because the data files count once together; buildMenuEntries would
    // give the same property 4 rows.
    int n = 0;
    PropertyDisplay* grid = gridDisplay();
    std::vector<PropertyDisplay*> data = dataDisplays();
    for (int i = 0; i < count(); ++i) {
        if (groups[i] == 0) {
            if (facesShows(names[i])) ++n;
            for (PropertyDisplay* d : data) {
                if (sameName(d->propertyName(), names[i])) {
                    ++n;
                    break;
                }
            }
        }
        if (grid && grid->group() == groups[i] && sameName(grid->propertyName(), names[i])) ++n;
    }
    modelPropertyCount = n;
}

int PropertySet::selectActive(const std::string& name, int group, int kind) {
    for (int i = 0; i < count(); ++i) {
        if (groups[i] != group || !sameName(names[i], name)) continue;
        // The name can be listed while this kind no longer shows it. The active index, kind and
        // mirror are then left untouched.
        if (!isPropertyOffered(names[i], kind, group)) return 0;
        // Index and kind must be set before the mirror is loaded, because loadActiveDisplay finds
        // its display through them.
        activeIndex = i;
        activeKind = kind;
        loadActiveDisplay();
        recountPropertyKey();
        return 1;
    }
    return 0;
}

const std::string& PropertySet::activeName() const {
    // The result is a reference, so the empty name needs an object that outlives the call.
    // Otherwise the reference points into the name list and must not be used after
    // gatherProperties has replaced that list.
    static const std::string none;
    return activeIndex >= 0 && activeIndex < count() ? names[activeIndex] : none;
}

int PropertySet::activeGroup() const { return activeIndex >= 0 && activeIndex < count() ? groups[activeIndex] : 0; }

// Checks the active property against the sources each time. When its model is gone or shows
// another property the answer is null, so callers have to test it.
PropertyDisplay* PropertySet::activeDisplay() const {
    const std::string& name = activeName();
    if (name.empty()) return nullptr;
    switch (activeKind) {
        case kTypeFaces: return facesShows(name) ? facesPropertyDisplay() : nullptr;
        case kType3dGrid: {
            PropertyDisplay* grid = gridDisplay();
            return grid && grid->group() == activeGroup() && sameName(grid->propertyName(), name) ? grid : nullptr;
        }
        case kTypePropertyData:
            for (PropertyDisplay* d : dataDisplays()) {
                if (sameName(d->propertyName(), name)) return d;
            }
            return nullptr;
        default: return nullptr;
    }
}

// Matches by name alone; callers for whom the group matters must filter the result themselves. The
// order is faces, grid, data, and colorIndex relies on the first one.
std::vector<PropertyDisplay*> PropertySet::displaysOf(const std::string& name) const {
    std::vector<PropertyDisplay*> out;
    if (facesShows(name)) out.push_back(facesPropertyDisplay());
    if (PropertyDisplay* grid = gridDisplay(); grid && sameName(grid->propertyName(), name)) out.push_back(grid);
    for (PropertyDisplay* d : dataDisplays()) {
        if (sameName(d->propertyName(), name)) out.push_back(d);
    }
    return out;
}

std::vector<std::string> PropertySet::shownColorFiles() const {
    std::vector<PropertyDisplay*> shown = dataDisplays();
    if (facesHasVolumes()) shown.push_back(facesPropertyDisplay());
    if (PropertyDisplay* grid = gridDisplay()) shown.push_back(grid);
    std::vector<std::string> files;
    for (PropertyDisplay* d : shown) {
        const std::string& file = d->display().colorFile;
        // These names stand for built-in tables, so there is no file to keep hold of.
        if (file.empty() || file == "defaults" || file == "propdefaults" || file == "seisdefaults") continue;
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    return files;
}

void PropertySet::releaseUnshownColorFiles() const {
    const void* owner = colorFileOwner(kColorKindProperty);
    // Lets go of everything held under this owner, then holds again the files still in use. A
    // table shared by two properties thus stays held when one of them changes to another.
    releaseHeldFileOwner(owner);
    for (const std::string& file : shownColorFiles()) holdReadFile(file, HeldFile::Read, owner);
}

void PropertySet::loadActiveDisplay() {
    PropertyDisplay* d = activeDisplay();
    if (!d) return;
    const PropertyDisplayState& s = d->display();
    const std::string& name = activeName();
    // The new mirror is built aside because the branches below still read values from the old one.
    // Whatever is not copied falls back to its default, so a new field of the state has to be
    // added here to be mirrored.
    PropertyDisplayState m;
    m.levels = s.levels;
    m.labels = makeLevelLabels(s.levels);
    m.isoSurfaceSide = s.isoSurfaceSide;
    m.lowerIndex = s.lowerIndex;
    m.upperIndex = s.upperIndex;
    m.colorStart = s.colorStart;
    m.colorStep = s.colorStep;
    m.colorFile = s.colorFile;
    std::copy(s.colorTable, s.colorTable + kColorTableSize, m.colorTable);
    m.belowValue = mirror.belowValue;
    m.aboveValue = mirror.aboveValue;
    m.ownLevels = s.ownLevels;
    if (activeKind == kType3dGrid) {
        m.levelCopy = s.levelCopy;
        m.initialContinuous = s.initialContinuous;
        m.savedLevels = s.savedLevels;
        // The grid's infinities are replaced by the ends they stand for, so the mirror carries the
        // value itself for a range that is fully open.
        m.lowerValue = gridShownLower(s);
        m.upperValue = gridShownUpper(s);
        m.belowValue = s.belowValue;
        m.aboveValue = s.aboveValue;
        m.continuous = s.continuous;
        m.explicitLevels = s.explicitLevels;
        unitLabel = d->group() == 0 && sameName(name, gFacesPropertyName) ? gFacesPropertyUnit : d->unitLabel();
    } else if (activeKind == kTypeFaces) {
        // The old mirror's bound values are carried over, since the faces range works by level
        // index; the values in the faces state are not consulted.
        m.lowerValue = mirror.lowerValue;
        m.upperValue = mirror.upperValue;
        unitLabel = gFacesPropertyUnit;
    } else {
        m.levelCopy = s.levelCopy;
        // setLevels does not store saved levels in data displays, so they are borrowed from a
        // group 0 grid that shows the same property. toDiscreteLevels and toContinuousLevels need
        // them.
        PropertyDisplay* grid = gridDisplay();
        if (grid && grid->group() == 0 && sameName(grid->propertyName(), name)) {
            m.savedLevels = grid->display().savedLevels;
            m.initialContinuous = grid->display().initialContinuous;
        }
        m.lowerValue = s.lowerValue;
        m.upperValue = s.upperValue;
        m.continuous = s.continuous;
        m.explicitLevels = s.explicitLevels;
        unitLabel = sameName(name, gFacesPropertyName) ? gFacesPropertyUnit : d->unitLabel();
    }
    mirror = std::move(m);
}

std::string PropertySet::activeLabel() const {
    if (!activeDisplay()) return std::string();
    std::string kindText = getFileTypeExtension(activeKind);
    const std::string& name = activeName();
    if (activeKind == kTypeFaces && name == "Face") return kindText;
    // The label is kept to 20 characters, 3 of them for the space and brackets. With a kind text
    // of 5 characters, a name of up to 12 fits whole.
    if (textCharacterCount(name) + kindText.size() + 3 <= 20) return name + " (" + kindText + ")";
    // The dots, space and brackets take 6 of the 20 characters, leaving 14 for the kind text and
    // the start of the name. With a kind text of 5, a longer name keeps 9 characters: 9 + 6 + 5 =
    // 20.
    size_t keep = kindText.size() < 14 ? 14 - kindText.size() : 0;
    return textPrefix(name, keep) + "... (" + kindText + ")";
}

// Makes one row for each display that shows a property, so a property can have several rows. The
// set index stored with a row leads back to the entry in the name list.
int PropertySet::buildMenuEntries(PropertyMenuRows& rows) const {
    rows = PropertyMenuRows{};
    struct Row {
        std::string shown, file;
        int kind, group, index;
    };
    std::vector<Row> found;
    PropertyDisplay* grid = gridDisplay();
    std::vector<PropertyDisplay*> data = dataDisplays();
    for (int i = 0; i < count() && static_cast<int>(found.size()) < kMaxProperties; ++i) {
        if (groups[i] == 0 && facesShows(names[i])) {
            found.push_back({names[i] == "Face" ? " " : names[i], facesPropertyDisplay()->fileLabel(), kTypeFaces, 0, i});
        }
        if (grid && grid->group() == groups[i] && sameName(grid->propertyName(), names[i])) {
            found.push_back({names[i], getBaseName(grid->fileLabel()), kType3dGrid, grid->group(), i});
        }
        if (groups[i] == 0) {
            for (PropertyDisplay* d : data) {
                if (sameName(d->propertyName(), names[i])) {
                    found.push_back({names[i], getBaseName(d->fileLabel()), kTypePropertyData, 0, i});
                }
            }
        }
    }
    // The loop tests the limit once per property, and a single property can add several rows, so
    // the list may have run past it.
    if (static_cast<int>(found.size()) > kMaxProperties) found.resize(kMaxProperties);
    auto width = [](const std::string& text) {
        return gSceneHooks.textWidthFont1 ? gSceneHooks.textWidthFont1(text.c_str())
                                          : 8 * static_cast<int>(text.size());
    };
    int widest = 0;
    for (const Row& r : found) widest = std::max(widest, width(r.shown));
    // Kept at 1 or more because the padding is divided by it.
    int space = std::max(1, width(" "));
    for (const Row& r : found) {
        int d = widest - width(r.shown);
        // Pads with the number of spaces that best fills the gap, so the file names line up. At 8
        // units a character, "K" beside "Porosity" is 64 - 8 = 56 short and gets 7 spaces.
        int pad = static_cast<int>(std::lround(static_cast<double>(d) / space));
        std::string label = "(" + r.shown + ")  " + std::string(pad, ' ') + r.file;
        rows.labels.push_back(label);
        rows.kinds.push_back(r.kind);
        rows.groups.push_back(r.group);
        rows.setIndices.push_back(r.index);
    }
    return static_cast<int>(found.size());
}

// ---------------------------------------------------------------------------------------
// Range changes
// ---------------------------------------------------------------------------------------

void PropertySet::setLowerLevelIndex(const std::string& name, int kind, int index) {
    if (sameName(name, activeName())) {
        // The mirror is clamped against its own level count and each display below against that
        // display's own, so the stored indices may differ when the level counts do.
        mirror.lowerIndex = clampIndex(index, mirror.levelCount());
        if (mirror.continuous) mirror.lowerValue = levelValueAt(mirror.lowerIndex);
    }
    for (PropertyDisplay* d : displaysOf(name)) {
        if (d->kind() != kind) continue;
        PropertyDisplayState& s = d->display();
        int clamped = clampIndex(index, s.levelCount());
        // An unchanged faces index is skipped to spare a rebuild. Grid and data displays are
        // notified even when the index stays the same.
        if (s.lowerIndex == clamped && kind == kTypeFaces) continue;
        s.lowerIndex = clamped;
        d->changed(kPropertyRangeChanged);
    }
}

void PropertySet::setUpperLevelIndex(const std::string& name, int kind, int index) {
    if (sameName(name, activeName())) {
        mirror.upperIndex = clampIndex(index, mirror.levelCount());
        // In continuous colouring the bound value follows the index. With 4 levels an index of 7
        // is clamped to 5, which levelValueAt turns into the value of the upper end.
        if (mirror.continuous) mirror.upperValue = levelValueAt(mirror.upperIndex);
    }
    for (PropertyDisplay* d : displaysOf(name)) {
        if (d->kind() != kind) continue;
        PropertyDisplayState& s = d->display();
        int clamped = clampIndex(index, s.levelCount());
        if (s.upperIndex == clamped && kind == kTypeFaces) continue;
        s.upperIndex = clamped;
        d->changed(kPropertyRangeChanged);
    }
}

void PropertySet::setLowerLevelValue(const std::string& name, int kind, double value) {
    if (sameName(name, activeName())) mirror.lowerValue = value;
    for (PropertyDisplay* d : displaysOf(name)) {
        if (d->kind() != kind) continue;
        PropertyDisplayState& s = d->display();
        // The grid keeps the bound as a value, while faces and data displays keep it as a level
        // index. That index is looked up in the mirror's levels, so the name should be that of the
        // active property.
        if (kind == kType3dGrid) {
            s.lowerValue = value;
        } else {
            int index = nearestLevel(name, value);
            if (s.lowerIndex == index && kind == kTypeFaces) continue;
            s.lowerIndex = index;
        }
        d->changed(kPropertyRangeChanged);
    }
}

void PropertySet::setUpperLevelValue(const std::string& name, int kind, double value) {
    if (sameName(name, activeName())) mirror.upperValue = value;
    for (PropertyDisplay* d : displaysOf(name)) {
        if (d->kind() != kind) continue;
        PropertyDisplayState& s = d->display();
        if (kind == kType3dGrid) {
            s.upperValue = value;
        } else {
            int index = nearestLevel(name, value);
            if (s.upperIndex == index && kind == kTypeFaces) continue;
            s.upperIndex = index;
        }
        d->changed(kPropertyRangeChanged);
    }
}

void PropertySet::setIsoSurfaceSide(const std::string& name, int kind, int side) {
    bool anyChanged = false;
    for (PropertyDisplay* d : displaysOf(name)) {
        if (d->kind() != kind || d->display().isoSurfaceSide == side) continue;
        d->display().isoSurfaceSide = side;
        d->changed(kPropertyRangeChanged);
        anyChanged = true;
    }
    // The mirror follows only when some display really changed, so a kind that does not show the
    // property leaves it alone.
    if (anyChanged && sameName(name, activeName())) mirror.isoSurfaceSide = side;
}

void PropertySet::setActiveLowerLevelIndex(int index) { setLowerLevelIndex(activeName(), activeKind, index); }
void PropertySet::setActiveUpperLevelIndex(int index) { setUpperLevelIndex(activeName(), activeKind, index); }
void PropertySet::setActiveLowerValue(double value) { setLowerLevelValue(activeName(), activeKind, value); }
void PropertySet::setActiveUpperValue(double value) { setUpperLevelValue(activeName(), activeKind, value); }

void PropertySet::resetRange(const std::string& name, int kind) {
    // An empty name resets every model's property whatever the kind says; otherwise the kind and
    // the name must both match.
    const bool all = name.empty();
    if (facesHasVolumes() && (all || (kind == kTypeFaces && sameName(name, gFacesPropertyName)))) {
        PropertyDisplayState& s = gPropertySetState;
        s.isoSurfaceSide = 1;
        s.lowerIndex = 0;
        s.upperIndex = s.levelCount() + 1;
        rebuildFaces();
        mirror.isoSurfaceSide = s.isoSurfaceSide;
        mirror.lowerIndex = s.lowerIndex;
        mirror.upperIndex = s.upperIndex;
    }
    if (PropertyDisplay* grid = gridDisplay(); grid && (all || (kind == kType3dGrid && sameName(name, grid->propertyName())))) {
        grid->resetLevelRange();
        const PropertyDisplayState& s = grid->display();
        mirror.isoSurfaceSide = s.isoSurfaceSide;
        mirror.lowerIndex = s.lowerIndex;
        mirror.upperIndex = s.upperIndex;
        // Read after the grid's own reset, and through the helpers, so that an end stored as an
        // infinity reaches the mirror as a plain value.
        mirror.lowerValue = gridShownLower(s);
        mirror.upperValue = gridShownUpper(s);
    }
    for (PropertyDisplay* d : dataDisplays()) {
        if (!(all || (kind == kTypePropertyData && sameName(name, d->propertyName())))) continue;
        PropertyDisplayState& s = d->display();
        s.lowerIndex = 0;
        s.upperIndex = s.levelCount() + 1;
        s.isoSurfaceSide = 1;
        d->changed(kPropertyRangeChanged);
        mirror.isoSurfaceSide = s.isoSurfaceSide;
        mirror.lowerIndex = s.lowerIndex;
        mirror.upperIndex = s.upperIndex;
        mirror.lowerValue = s.lowerValue;
        mirror.upperValue = s.upperValue;
    }
    if (gSceneHooks.initMenu) gSceneHooks.initMenu(1, 1);
}

// ---------------------------------------------------------------------------------------
// Levels and continuous colouring
// ---------------------------------------------------------------------------------------

void PropertySet::setExplicitLevels(int flag) {
    // Records the flag without reporting a change, so no display is redrawn by this call. The grid
    // must match in group as well as name, and data displays are reached only for group 0.
    mirror.explicitLevels = flag;
    const std::string& name = activeName();
    if (PropertyDisplay* grid = gridDisplay(); grid && grid->group() == activeGroup() && sameName(grid->propertyName(), name)) {
        grid->display().explicitLevels = flag;
    }
    if (activeGroup() == 0) {
        for (PropertyDisplay* d : dataDisplays()) {
            if (sameName(d->propertyName(), name)) d->display().explicitLevels = flag;
        }
    }
}

void PropertySet::setContinuous(const std::string& name, int group, int flag) {
    if (group == 0 && facesShows(name)) return;  // the faces property is always discrete
    // Sets the flag and reports it but does not convert the levels; that is the work of
    // syncContinuousLevels.
    if (sameName(name, activeName()) && group == activeGroup()) mirror.continuous = flag;
    if (PropertyDisplay* grid = gridDisplay(); grid && grid->group() == group && sameName(grid->propertyName(), name)) {
        grid->display().continuous = flag;
        grid->changed(kPropertyContinuousChanged | kPropertyColorsChanged);
    }
    if (group == 0) {
        for (PropertyDisplay* d : dataDisplays()) {
            if (!sameName(d->propertyName(), name)) continue;
            d->display().continuous = flag;
            d->changed(kPropertyContinuousChanged | kPropertyColorsChanged | kPropertyRangeChanged);
        }
    }
}

void PropertySet::setInitialContinuous(const std::string& name, int group, int flag) {
    // This flag tells under which colouring the saved levels were set: nonzero for boundaries,
    // zero for discrete levels. The two conversions use it to decide whether the saved levels can
    // be restored or new ones must be computed.
    if (sameName(name, activeName()) && group == activeGroup()) mirror.initialContinuous = flag;
    if (PropertyDisplay* grid = gridDisplay(); grid && grid->group() == group && sameName(grid->propertyName(), name)) {
        grid->display().initialContinuous = flag;
    }
}

void PropertySet::setLevelsInto(PropertyDisplayState& state, const std::vector<double>& values) const {
    state.levels = values;
    state.labels = makeLevelLabels(values);
}

void PropertySet::setLevels(const std::string& name, const std::vector<double>& values, int spread, int explicitFlag) {
    const int n = static_cast<int>(values.size());
    int step = 1, start = 1;
    // The n levels separate n + 1 colour intervals, so 4 levels need 5 key colours. Without
    // spreading, the displays keep their colour step, start and range.
    if (spread) spreadKeyColors(n + 1, kColorTableSize, step, start);
    if (sameName(name, activeName())) {
        setLevelsInto(mirror, values);
        // Keeps the levels as given, together with the colouring they were given under, so that a
        // later change of colouring and back can restore them.
        mirror.savedLevels = values;
        mirror.explicitLevels = explicitFlag;
        mirror.initialContinuous = mirror.continuous;
        if (spread) {
            mirror.colorStep = step;
            mirror.colorStart = start;
            mirror.lowerIndex = 0;
            mirror.upperIndex = n + 1;
        }
        recountPropertyKey();
    }
    if (PropertyDisplay* grid = gridDisplay(); grid && sameName(grid->propertyName(), name)) {
        PropertyDisplayState& s = grid->display();
        setLevelsInto(s, values);
        s.savedLevels = values;
        s.explicitLevels = explicitFlag;
        s.initialContinuous = mirror.initialContinuous;
        int what = kPropertyLevelsChanged;
        if (spread) {
            // Has to follow the new levels, whose count sets the upper index. It reports a range
            // change at once, before the colour step and start are stored; the call to changed at
            // the end covers those.
            grid->resetLevelRange();
            s.colorStep = step;
            s.colorStart = start;
            what |= kPropertyColorsChanged;
        }
        grid->changed(what);
    }
    for (PropertyDisplay* d : dataDisplays()) {
        if (!sameName(d->propertyName(), name)) continue;
        PropertyDisplayState& s = d->display();
        setLevelsInto(s, values);
        s.explicitLevels = explicitFlag;
        if (spread) {
            d->resetLevelRange();
            s.colorStep = step;
            s.colorStart = start;
        }
        d->changed(kPropertyLevelsChanged | kPropertyColorsChanged);
    }
}

// Turns a range index into a value using the mirror. With levels 10, 20 and 30, index 2 gives 20,
// index 0 or less the lower end and index 4 or more the upper end.
double PropertySet::levelValueAt(int index) const {
    const int n = mirror.levelCount();
    if (index <= 0) return mirror.belowValue;
    if (index >= n + 1) return mirror.aboveValue;
    return mirror.levels[index - 1];
}

// Compares with a tolerance and in order. Two empty lists count as equal.
int PropertySet::hasLevels(const std::vector<double>& values) const {
    if (static_cast<int>(values.size()) != mirror.levelCount()) return 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!isNearlyEqual(values[i], mirror.levels[i])) return 0;
    }
    return 1;
}

// Turns a value into a range index. With levels 10, 20 and 30, 14 gives 1, 15 and 16 give 2, 5
// gives 0 and 35 gives 4: a value exactly half way goes to the higher level.
int PropertySet::levelIndexOf(double value) const {
    const std::vector<double>& l = mirror.levels;
    const int n = static_cast<int>(l.size());
    if (n == 0) return 0;
    if (value < l[0]) return 0;
    if (value > l[n - 1]) return n + 1;
    // The ends are tested before the levels. When the first level equals the lower end, as it can
    // with boundaries, the answer is 0, the open end, and not 1.
    if (isNearlyEqual(value, mirror.belowValue)) return 0;
    if (isNearlyEqual(value, mirror.aboveValue)) return n + 1;
    for (int i = 0; i < n; ++i) {
        if (isNearlyEqual(value, l[i])) return i + 1;
    }
    if (n <= 1) return 0;
    for (int j = 1; j < n; ++j) {
        if (value < l[j]) return value < l[j] - (l[j] - l[j - 1]) / 2 ? j : j + 1;
    }
    return 0;
}

int PropertySet::nearestLevel(const std::string& name, double value) const {
    PropertyDisplay* grid = gridDisplay();
    // Continuous colouring needs the ends recognised, which levelIndexOf does. The search below
    // knows the levels alone: with levels 10, 20 and 30 and a lower end of 10, it gives 1 for 10
    // where levelIndexOf gives 0.
    if (grid && grid->display().continuous && sameName(grid->propertyName(), name)) return levelIndexOf(value);
    const std::vector<double>& l = mirror.levels;
    const int n = static_cast<int>(l.size());
    if (n == 0) return 0;
    if (value < l[0]) return 0;
    if (value > l[n - 1]) return n + 1;
    for (int i = 1; i < n; ++i) {
        if (value <= l[i]) {
            double span = l[i] - l[i - 1];
            if (span <= 0) return i;  // equal neighbours: the first of them
            // With levels 10, 20 and 30, 14 lies 0.4 of the way from 10 to 20 and gives 1, while
            // 15 lies at 0.5 and gives 2.
            return (value - l[i - 1]) / span < 0.5 ? i : i + 1;
        }
    }
    // Only a single level contains the value: that level.
    return n;
}

void PropertySet::toDiscreteLevels() {
    const int n = mirror.levelCount();
    if (n <= 1) return;  // a single boundary stays a single level
    std::vector<double> out;
    // Levels first set as boundaries have no discrete original, so the middle of each interval is
    // taken: 10, 20, 30 become 15, 25. One level fewer always results.
    if (mirror.initialContinuous) {
        for (int i = 0; i + 1 < n; ++i) out.push_back((mirror.levels[i] + mirror.levels[i + 1]) / 2);
    } else {
        // Levels first set as discrete are restored as they were, which avoids rounding drift from
        // switching back and forth. At most n - 1 are taken, and with none saved the midpoints
        // serve instead.
        out.assign(mirror.savedLevels.begin(), mirror.savedLevels.begin() + std::min<size_t>(n - 1, mirror.savedLevels.size()));
        if (out.empty()) {
            for (int i = 0; i + 1 < n; ++i) out.push_back((mirror.levels[i] + mirror.levels[i + 1]) / 2);
        }
    }
    replaceActiveLevels(out);
}

void PropertySet::toContinuousLevels() {
    const std::vector<double>& l = mirror.levels;
    const int n = mirror.levelCount();
    if (n == 0) return;
    std::vector<double> out;
    // The saved boundaries are restored when there are enough of them: n levels need n + 1
    // boundaries. Otherwise they are computed from the levels.
    if (mirror.initialContinuous && static_cast<int>(mirror.savedLevels.size()) >= n + 1) {
        out.assign(mirror.savedLevels.begin(), mirror.savedLevels.begin() + n + 1);
    } else if (n == 1) {
        // One level: a boundary half a unit-of-scale either side of it.
        double half = l[0] != 0 ? std::fabs(l[0]) * 0.05 : 0.5;
        out = {l[0] - half, l[0] + half};
    } else {
        // The outer boundaries lie half a spacing beyond the first and last level: 15, 25 become
        // 10, 20, 30, which undoes the midpoints of toDiscreteLevels for evenly spaced levels.
        out.push_back(l[0] - (l[1] - l[0]) / 2);
        for (int i = 0; i + 1 < n; ++i) out.push_back((l[i] + l[i + 1]) / 2);
        out.push_back(l[n - 1] + (l[n - 1] - l[n - 2]) / 2);
    }
    replaceActiveLevels(out);
}

// Replaces the levels in the mirror and in the grid and data displays of the active property. The
// saved levels are left out on purpose of the conversions, which would otherwise lose the set they
// restore from.
void PropertySet::replaceActiveLevels(const std::vector<double>& values) {
    setLevelsInto(mirror, values);
    const std::string& name = activeName();
    if (PropertyDisplay* grid = gridDisplay(); grid && sameName(grid->propertyName(), name)) {
        setLevelsInto(grid->display(), values);
        grid->changed(kPropertyLevelsChanged);
    }
    for (PropertyDisplay* d : dataDisplays()) {
        if (!sameName(d->propertyName(), name)) continue;
        setLevelsInto(d->display(), values);
        d->changed(kPropertyLevelsChanged);
    }
    // Comes last because the number of key entries depends on the new level count.
    recountPropertyKey();
}

void PropertySet::syncContinuousLevels(const std::string& name, int group, int toContinuous) {
    if (group == 0 && facesShows(name)) return;
    PropertyDisplay* grid = gridDisplay();
    // The conversion is driven by the grid: without one showing this property and group, nothing
    // happens, even if data displays show it.
    if (!grid || grid->group() != group || !sameName(grid->propertyName(), name)) return;
    if (!toContinuous) {
        // The levels are converted first because the bound values must be looked up among the new
        // discrete levels.
        toDiscreteLevels();
        setActiveLowerLevelIndex(levelIndexOf(mirror.lowerValue));
        setActiveUpperLevelIndex(levelIndexOf(mirror.upperValue));
        return;
    }
    // In this direction the order is the reverse: the indices refer to the discrete levels, so
    // they have to be turned into values before those levels are replaced.
    setActiveLowerValue(levelValueAt(mirror.lowerIndex));
    setActiveUpperValue(levelValueAt(mirror.upperIndex));
    const int m = mirror.levelCount();
    toContinuousLevels();
    if (group == 0) {
        for (PropertyDisplay* d : dataDisplays()) {
            if (!sameName(d->propertyName(), name)) continue;
            // An upper index at the old end is moved to the new end so that the range stays open.
            // Going from 2 levels to 3 boundaries, 3 becomes 4.
            if (d->display().upperIndex == m + 1) d->display().upperIndex = mirror.levelCount() + 1;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

int PropertySet::colorIndex(const std::string& name, int i) const {
    std::vector<PropertyDisplay*> shown = displaysOf(name);
    if (shown.empty()) return 0;
    const PropertyDisplayState& s = shown.front()->display();
    // Entry i is counted from 0 and the colour start from 1; the result is a 0-based table
    // position that wraps round. In a table of 64 with start 2 and step 15, entry 4 gives 61 and
    // entry 5 gives 76 % 64 = 12. The wider type keeps the product from overflowing.
    long long index = (static_cast<long long>(i) * s.colorStep + s.colorStart - 1) % kColorTableSize;
    if (index < 0) index += kColorTableSize;
    return static_cast<int>(index);
}

RgbColor PropertySet::gridColorAt(double value) const {
    PropertyDisplay* grid = gridDisplay();
    return grid ? grid->colorOfValue(value) : RgbColor{0, 0, 0};
}

void PropertySet::setColorStart(int start) {
    mirror.colorStart = start;
    for (PropertyDisplay* d : displaysOf(activeName())) {
        // displaysOf ignores the group, so a grid of the same name in another group has to be
        // passed over here.
        if (d->kind() == kType3dGrid && d->group() != activeGroup()) continue;
        if (d->kind() == kTypeFaces && activeGroup() != 0) continue;
        // Grid and faces displays are skipped when nothing changes; data displays are notified
        // regardless.
        if (d->display().colorStart == start && d->kind() != kTypePropertyData) continue;
        d->display().colorStart = start;
        d->changed(kPropertyColorsChanged);
    }
}

void PropertySet::setColorStep(int step) {
    mirror.colorStep = step;
    for (PropertyDisplay* d : displaysOf(activeName())) {
        if (d->kind() == kType3dGrid && d->group() != activeGroup()) continue;
        if (d->kind() == kTypeFaces && activeGroup() != 0) continue;
        if (d->display().colorStep == step && d->kind() != kTypePropertyData) continue;
        d->display().colorStep = step;
        d->changed(kPropertyColorsChanged);
    }
}

void PropertySet::setColorFileName(const std::string& file) {
    // Changes the name alone: no table is read and no change reported. loadColorTable pairs it
    // with the actual loading.
    mirror.colorFile = file;
    for (PropertyDisplay* d : displaysOf(activeName())) {
        if (d->kind() == kType3dGrid && d->group() != activeGroup()) continue;
        if (d->kind() == kTypeFaces && activeGroup() != 0) continue;
        d->display().colorFile = file;
    }
}

int PropertySet::loadColorTable(const std::string& file) {
    // The file is tried once on a scratch table first: a file that cannot be read must leave
    // the shown colours, their file name and the reversed flag as they were.
    int status = 1;
    if (!file.empty() && file != "propdefaults" && file != "seisdefaults") {
        RgbColor scratch[kColorTableSize] = {};
        std::string used = file;
        loadColorFile(activeGroup() != 0 ? kColorKindSeismic : kColorKindProperty, used, scratch, kColorTableSize,
                      status);
        if (status >= 2) return status;
    }
    // The newly loaded table is in its own order, so the flag of the active property is cleared.
    if (activeIndex >= 0 && activeIndex < count()) reversed[activeIndex] = 0;
    setColorFileName(status == 0 ? makeModelFullPath(file.c_str()) : file);
    for (PropertyDisplay* d : displaysOf(activeName())) {
        if (d->kind() == kType3dGrid && d->group() != activeGroup()) continue;
        if (d->kind() == kTypeFaces && activeGroup() != 0) continue;
        d->loadColorTable(file);
    }
    // The table the property showed before is let go, unless another property shows it.
    releaseUnshownColorFiles();
    // The displays now hold the new table and names, and the mirror takes them over from the
    // active one.
    loadActiveDisplay();
    return status;
}

void PropertySet::applyColorTable() {
    for (PropertyDisplay* d : displaysOf(activeName())) {
        if (d->kind() == kType3dGrid && d->group() != activeGroup()) continue;
        // For a nonzero group this leaves the grid alone as a receiver, since faces and data
        // displays belong to group 0.
        if (d->kind() != kType3dGrid && activeGroup() != 0) continue;
        std::copy(mirror.colorTable, mirror.colorTable + kColorTableSize, d->display().colorTable);
        d->changed(kPropertyColorsChanged);
    }
}

void PropertySet::resetColorTable(int propertyIndex) {
    if (propertyIndex < 0 || propertyIndex >= count()) return;
    reversed[propertyIndex] = 0;
    const std::string name = names[propertyIndex];
    const int group = groups[propertyIndex];
    for (PropertyDisplay* d : displaysOf(name)) {
        // The grid must have the property's own group; the other kinds qualify when that group is
        // 0.
        if (d->kind() == kType3dGrid ? d->group() != group : group != 0) continue;
        d->resetColorTable();
    }
    if (propertyIndex == activeIndex) loadActiveDisplay();
}

void PropertySet::setReversedColors(int flag) {
    if (activeIndex < 0 || activeIndex >= count()) return;
    // The flag is stored, but the colours are swapped whatever its value, so this must be called
    // once per change of state. A second call swaps them back as long as the key entries have
    // distinct table positions.
    reversed[activeIndex] = flag;
    const int n = mirror.levelCount();
    const std::string& name = activeName();
    std::vector<int> positions(n + 1);
    std::vector<RgbColor> saved(n + 1);
    // Positions and colours are collected first because the second loop overwrites the same
    // places. With 2 levels there are 3 entries: the first and third trade colours and the middle
    // one stays. Table colours between the key entries are not touched.
    for (int i = 0; i <= n; ++i) {
        positions[i] = colorIndex(name, i);
        saved[i] = mirror.colorTable[positions[i]];
    }
    for (int i = 0; i <= n; ++i) mirror.colorTable[positions[n - i]] = saved[i];
    applyColorTable();
}

// ---------------------------------------------------------------------------------------
// Sharing and prompts
// ---------------------------------------------------------------------------------------

int PropertySet::takeSharedLevels(const std::string& path, const std::string& propertyName,
                                  std::vector<double>& values, RgbColor table[kColorTableSize],
                                  std::string& colorFile, int& start, int& step) {
    values.clear();
    // Returns the number of levels taken, so a source without levels yields 0 like no source at
    // all. The table, file name, start and step are written only through here and otherwise keep
    // the caller's values.
    auto take = [&](const PropertyDisplayState& s) {
        values = s.levels;
        std::copy(s.colorTable, s.colorTable + kColorTableSize, table);
        colorFile = s.colorFile;
        start = s.colorStart;
        step = s.colorStep;
        return static_cast<int>(values.size());
    };
    // The first data display with the property wins, then a grid of group 0, and last the faces
    // property, which may need a question to the user.
    for (PropertyDisplay* d : dataDisplays()) {
        if (sameName(d->propertyName(), propertyName)) return take(d->display());
    }
    if (PropertyDisplay* grid = gridDisplay(); grid && grid->group() == 0 && sameName(grid->propertyName(), propertyName)) {
        return take(grid->display());
    }
    if (!facesHasVolumes()) return 0;
    const bool reading = gSceneHooks.isReadingVueFile && gSceneHooks.isReadingVueFile();
    // No question is put while a vue file is being read. The name then stays "Face" and the
    // comparison further down decides.
    if (gFacesPropertyName == "Face" && !reading) {
        beep();
        char question[512];
        std::snprintf(question, sizeof question, "%s:~Share property levels and~color table with faces file?~(y/n) [y] >",
                      getBaseName(path.c_str()));
        std::string answer;
        int answered = gSceneHooks.promptText ? gSceneHooks.promptText(question, answer) : 0;
        // Yes is the default: an empty answer or none at all counts as consent, and a first letter
        // other than a small y declines.
        if (answered && !answer.empty() && answer[0] != 'y') return 0;
        gFacesPropertyName = propertyName;
        // The faces property has just taken a new name, so the list is gathered again before its
        // levels are handed out.
        gatherProperties();
        return take(gPropertySetState);
    }
    if (!sameName(gFacesPropertyName, propertyName)) return 0;
    return take(gPropertySetState);
}

int PropertySet::promptPropertyRange(double& minimum, double& maximum) {
    if (!gSceneHooks.promptText) return 0;
    // A bounded number of questions, so that a prompt that never answers cannot hang.
    const int kMaxQuestions = 100;
    std::string answer;
    const char* question = "P range is needed for property~level calculations.~Please enter a P min >";
    int asked = 0;
    for (;;) {
        if (++asked > kMaxQuestions) return 0;
        // Giving no answer to the first question ends the dialogue, whereas in the second loop it
        // counts as a wrong entry and the question is put again.
        if (!gSceneHooks.promptText(question, answer)) return 0;
        if (isNumber(answer, minimum)) break;
        beep();
        question = "Error: Please re-enter~a P min >";
    }
    std::string text = "Please enter a P max >";
    // The count starts afresh, so each of the two values has its own allowance of questions.
    for (asked = 0;;) {
        if (++asked > kMaxQuestions) return 0;
        int answered = gSceneHooks.promptText(text.c_str(), answer);
        if (answered && isNumber(answer, maximum)) {
            // The maximum must be strictly greater, so on success the range has a width above
            // zero. After a return of 0 the two outputs may already hold rejected entries.
            if (maximum > minimum) return 1;
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "Error: pMax must be >~%f. Please re-enter~a P max >", minimum);
            text = buffer;
        } else {
            text = "Error: Please re-enter~a P max >";
        }
        beep();
    }
}
