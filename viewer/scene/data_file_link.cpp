// The viewer's side of the data models: the scene's data-file hooks (making, loading,
// ordering and marking the models of gDataFileList), the property set's data-file source
// (every .pdat model with a property column as a PropertyDisplay forwarding to its
// PropertyRole), and the scattered-data library's hooks into the scene, the units, the
// messages, the log, the menus and the property set.
#include <memory>
#include <unordered_map>

#include "data/paths.h"
#include "data/space.h"
#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"

namespace {

// Joins the viewer and the scattered-data library through two tables of functions:
// installDataFileHooks fills entries of gSceneHooks, by which the scene acts on data models, and
// of gScatterHooks, by which the library calls back into the viewer. Scene-side functions take
// plain Model pointers and narrow them with asData, where a null pointer or another kind of model
// comes out as null. The property set goes a third way: dataFileDisplays hands it adapters that
// copy a role's state out and pass edits back through changed(). The globals gDataFileList and
// gPrimaryDataFile are read afresh at each call, so nothing here has to be told when the list
// changes.
ModelData* asData(Model* model) { return dynamic_cast<ModelData*>(model); }
const ModelData* asData(const Model* model) { return dynamic_cast<const ModelData*>(model); }

// ---------------------------------------------------------------------------------------
// The property display of a .pdat model
// ---------------------------------------------------------------------------------------

// The property set reads and writes a PropertyDisplayState; the model keeps its own in its
// PropertyRole. display() copies the role's state out, changed() hands the set's changes
// to the role's setters, which mark the model for its next draw.
class DataPropertyDisplay : public PropertyDisplay {
public:
    // Keeps a bare pointer and does not own the model. The other methods dereference
    // model_->property without a test, so a display may be made only for a model that has a
    // property role, as dataFileDisplays ensures.
    explicit DataPropertyDisplay(ModelData* model) : model_(model) {}

    // The same number that dataFileDisplays tests in fileKind and requestedFields in the file
    // type.
    int kind() const override { return 71; }
    std::string propertyName() const override {
        // Looked up at each call, so the name follows the role's present column; a column without
        // a field gives an empty name.
        const FieldDef* field = model_->column(model_->property->column);
        return field != nullptr ? field->name : std::string();
    }
    // Each call overwrites state_ from the role. An edit made through the returned reference is
    // therefore lost if display() is called again before changed() has handed it over.
    PropertyDisplayState& display() override {
        const PropertyRole& role = *model_->property;
        state_.levels = role.levels;
        // levels holds the role's current list and ownLevels its initial one; changed() writes
        // back only the first.
        state_.ownLevels = role.initialLevels;
        state_.isoSurfaceSide = role.side;
        state_.continuous = role.continuous;
        state_.explicitLevels = role.explicitLevels;
        state_.lowerIndex = role.lowerIndex;
        state_.upperIndex = role.upperIndex;
        state_.lowerValue = role.lowerValue;
        state_.upperValue = role.upperValue;
        // The outer bounds are fixed at minus and plus HUGE_VAL instead of coming from the role,
        // and changed() hands neither of them back.
        state_.belowValue = -HUGE_VAL;
        state_.aboveValue = HUGE_VAL;
        state_.colorStart = role.colorStart;
        state_.colorStep = role.colorStep;
        state_.colorFile = role.colorFile;
        for (int i = 0; i < kColorTableSize; ++i) state_.colorTable[i] = role.colorTable[i];
        return state_;
    }
    bool isPrimary() const override { return model_->primaryFlag != 0; }
    std::string fileLabel() const override { return getBaseName(model_->path); }
    bool isNewDataSet() const override { return model_->editStatus == 2; }
    // what is a mask, so one call may carry several kinds of change. state_ must have been filled
    // by display() first, since explicitLevels is copied to the role whatever the bits are. Levels
    // go in before the range indices, which refer to positions among them.
    void changed(int what) override {
        PropertyRole& role = *model_->property;
        if (what & kPropertyLevelsChanged) role.setLevels(state_.levels);
        // Set after setLevels, so that the property set's flag replaces whatever that call left
        // there.
        role.explicitLevels = state_.explicitLevels;
        // New levels resend the range too, because an index kept from the old list could mean
        // another value in the new one. With only kPropertyLevelsChanged set, both this block and
        // the one above run.
        if (what & (kPropertyRangeChanged | kPropertyLevelsChanged)) {
            role.setLowerLevelIndex(state_.lowerIndex);
            role.setUpperLevelIndex(state_.upperIndex);
            // This is the value display() took from role.side, going back under another name. It
            // needs the range or the levels bit to reach the role.
            role.setColorMode(state_.isoSurfaceSide);
        }
        if (what & kPropertyColorsChanged) {
            role.setColorStart(state_.colorStart);
            role.setColorStep(state_.colorStep);
            role.setColorTable(state_.colorTable);
            role.colorFile = state_.colorFile;
        }
        // The flag is assigned directly, without a setter, so the model has to be marked here. The
        // comparison spares the model that work when the value is unchanged, and the bits are ORed
        // in so that requests already waiting stay set.
        if ((what & kPropertyContinuousChanged) && role.continuous != state_.continuous) {
            role.continuous = state_.continuous;
            model_->changeRequests |= 2 | 4 | 0x10;
        }
    }
    // Asks the role and not state_, so edited colours or levels show here only once changed() has
    // passed them on.
    RgbColor colorOfValue(double value) const override { return model_->property->valueColor(value); }

    ModelData* model() const { return model_; }

private:
    ModelData* model_;
    PropertyDisplayState state_;
};

}  // namespace

void resetDataFileDisplays() {
    if (ModelData* head = asData(gDataFileList)) head->resetDisplayAll();
}

namespace {

// One display per .pdat model, kept while the model is in the list.
std::unordered_map<ModelData*, std::unique_ptr<DataPropertyDisplay>> gDataDisplays;

// Appends to out without clearing it. Displays of models still in the list are moved into a new
// map, so their addresses, and any state in them, last from call to call. With models A and B
// known and B since unloaded, A's display is carried over and B's is destroyed with the old map.
void dataFileDisplays(std::vector<PropertyDisplay*>& out) {
    ModelData* head = asData(gDataFileList);
    std::unordered_map<ModelData*, std::unique_ptr<DataPropertyDisplay>> kept;
    if (head != nullptr) {
        for (ModelData* model : head->members()) {
            // The null test of property must come before its column is read. A model whose
            // property column has been dropped also loses its display here.
            if (model->fileKind != 71 || !model->property || model->property->column == kNoColumn) continue;
            // The old map is searched by address alone, so an entry whose model has been freed is
            // not dereferenced.
            auto found = gDataDisplays.find(model);
            std::unique_ptr<DataPropertyDisplay> display =
                found != gDataDisplays.end() ? std::move(found->second) : std::make_unique<DataPropertyDisplay>(model);
            // The pointer must be taken before the move below, which leaves the local display
            // null.
            out.push_back(display.get());
            kept[model] = std::move(display);
        }
    }
    // Destroys the displays that were not carried over; pointers to them from an earlier call are
    // dead from here on.
    gDataDisplays = std::move(kept);
}

// ---------------------------------------------------------------------------------------
// The scene's data-file hooks
// ---------------------------------------------------------------------------------------

Model* makeHolder() { return new ModelData(); }

// The names a load asks the model to select: the chosen property column of a .pdat file,
// the chosen Z columns of the others; null when none was chosen (the model asks).
const char* requestedFields(const char* path, int fieldSelection) {
    if (!fieldSelection) return nullptr;
    // A reference and not a copy: the returned c_str() points into gDataFieldSelection and is good
    // only until that string changes.
    const std::string& names = getFileType(path) == 71 ? gDataFieldSelection.pField : gDataFieldSelection.zFields;
    return names.empty() ? nullptr : names.c_str();
}

// The constructor does the loading and reports through message and status. A new model is returned
// whatever the outcome, so the caller must look at status to know whether it loaded.
Model* loadDataFile(Model* holder, const char* path, int fieldSelection, int primaryFlag, int /*loadOptions*/,
                    std::string& message, int& status) {
    // Every loader but the adding of a secondary data file sets the load flag; sharing
    // property levels is offered to added files only.
    return new ModelData(asData(holder), path, requestedFields(path, fieldSelection), primaryFlag, nullptr, &message,
                         &status, primaryFlag);
}

// Sorting needs data models on both sides; otherwise the file is simply appended. With no holder
// nothing happens and the file stays unlinked.
void insertSorted(Model* holder, Model* file) {
    ModelData* head = asData(holder);
    ModelData* model = asData(file);
    if (head != nullptr && model != nullptr) head->insertSorted(model);
    else if (holder != nullptr) holder->append(file);
}

// The same three conditions as in dataFileDisplays, so this answers 1 for exactly the kind of
// model that is given a property display.
int isPropertyDataFile(const Model* file) {
    const ModelData* model = asData(file);
    return model != nullptr && model->fileKind == 71 && model->property && model->property->column != kNoColumn;
}

int anyHasFocalMechanisms(Model* holder) {
    ModelData* head = asData(holder);
    return head != nullptr ? head->anyHasFocalMechanisms() : 0;
}

void setAutoSymbolSizes(Model* holder, int firstRefresh) {
    if (ModelData* head = asData(holder)) head->setAutoSymbolSizes(firstRefresh);
}

// Without a data list the file comes back unchanged. With one, a file that is not a data model
// reaches the list's makeCurrent as null.
Model* makeCurrent(Model* holder, Model* file) {
    ModelData* head = asData(holder);
    return head != nullptr ? head->makeCurrent(asData(file)) : file;
}

int hasTimeColumns(const Model* file) {
    const ModelData* model = asData(file);
    return model != nullptr && model->time && model->time->hasColumn() ? 1 : 0;
}

// Bits are only added; requests already pending on the model are kept.
void markDataFile(Model* file, int bits) {
    if (ModelData* model = asData(file)) model->changeRequests |= static_cast<uint32_t>(bits);
}

// Copies the space into out and returns 1; on 0, for another kind of model or one without a
// header, out is left untouched.
int dataFileSpace(const Model* file, Space& out) {
    const ModelData* model = asData(file);
    if (model == nullptr || !model->header) return 0;
    out = model->header->space;
    return 1;
}

// The points of each feature colour: code c counts the points of feature colour c + 1.
bool featureCounts(const Model* file, int counts[64]) {
    const ModelData* model = asData(file);
    if (model == nullptr || !model->feature || model->feature->colorColumn == kNoColumn) return false;
    // Entry 0 of useCounts is skipped: counts[0] comes from useCounts[1], counts[1] from
    // useCounts[2]. kFeatureColorCount must not exceed the 64 places of counts, and places past it
    // keep what the caller had there.
    for (int code = 0; code < kFeatureColorCount; ++code) counts[code] = model->feature->useCounts[code + 1];
    return true;
}

// A data file framing the scene brings its zones (its largest zone colour) and one fault
// block; the names of a faces model's zones and properties do not belong to it.
void adoptZones(const Model* file) {
    const ModelData* model = asData(file);
    // There is at least one zone: a largest zone colour of 5 gives 5 zones, while 0, or a file
    // that is not a data model, gives 1.
    const int zones = model != nullptr && model->maxZoneColor > 0 ? model->maxZoneColor : 1;
    gModelTables.zoneCount = zones;
    gModelTables.blockCount = 1;
    // Both name lists are refilled with empty strings at full length, so old names vanish while
    // indexes below the maximum remain valid.
    gModelTables.zoneNames.assign(kMaxZoneNames, std::string());
    gModelTables.propertyNames.assign(kMaxPropertyNames, std::string());
    setZoneSwitchCounts(zones, 1);
}

// ---------------------------------------------------------------------------------------
// The library's hooks into the scene
// ---------------------------------------------------------------------------------------

ModelData* dataFileList() { return asData(gDataFileList); }
ModelData* primaryDataFile() { return asData(gPrimaryDataFile); }

void dataFileSaved(ModelData* model, const char* target) {
    // Only a save of the primary file under a known target renames the file cycle's model file;
    // the change flag below is raised after any save.
    if (model == asData(gPrimaryDataFile) && gFileCycle != nullptr && target != nullptr) {
        std::string directory = getDirectoryPart(target);
        gFileCycle->setModelFile(getBaseName(std::string(target)).c_str(), directory.c_str());
    }
    gChangeFlags[1] = 1;
}

// The primary model's space: the primary data file's header, else the scene's space.
const Space* referenceSpace() {
    // A primary file without a header gives null and does not fall back on the scene's space.
    if (ModelData* primary = asData(gPrimaryDataFile)) return primary->header ? &primary->header->space : nullptr;
    return gModelTransform.space();
}

// The code is stored whatever the verdict, and a caller that does not want it may pass null.
int checkCompatibility(const Space& file, const Space& reference, int* kind) {
    int code = 0;
    int ok = checkModelCompatibility(file, reference, code);
    if (kind != nullptr) *kind = code;
    return ok;
}

std::string unitMismatchMessage(const char* path, int kind) { return makeUnitMismatchMessage(path, kind); }

// Returns 0 and leaves both arrays alone unless a faces model, a 3D grid or a primary data file is
// loaded; secondary data files alone do not count.
int sceneBox(double minimum[3], double maximum[3]) {
    if (gFacesModel == nullptr && gGrid3dModel == nullptr && gPrimaryDataFile == nullptr) return 0;
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = gModelBounds.minimum[axis];
        maximum[axis] = gModelBounds.maximum[axis];
    }
    return 1;
}

// A radius of zero or less becomes 1.0, so the library gets a positive length to scale by even
// when the bounds are empty.
double viewRadius() { return gModelBounds.viewRadius > 0.0 ? gModelBounds.viewRadius : 1.0; }

// The old shape is read before the new one is set, so a caller can restore it by passing the
// result back: if the shape was 0, cursorShape(20) returns 0 and cursorShape(0) undoes it.
int cursorShape(int shape) {
    int previous = getCursorShape();
    setCursorShape(shape);
    return previous;
}

void postOne(int kind, const char* text, int slot) { postMessage(kind, text, slot); }
void postStanding(int kind, const char* text, int slot) { postStandingMessage(kind, text, slot); }
void showPosted() { postMessage(0, nullptr, 0); }

void logOpen(const char* path, const char* mode) {
    if (gLog != nullptr) gLog->logOpen(path, mode);
}

int overwriteAllowed(const char* path) { return confirmOverwrite(path, 0) ? 1 : 0; }

int userCanBeAsked() { return canAskAboutUnsavedEdits() ? 1 : 0; }

// Asks about menu 0 alone and lets it answer for the menus as a whole.
int menusBuilt() { return isMenuBuilt(0); }
int menuOnShow() { return gCurrentMenu; }
// The second argument is there to fit the hook and is ignored.
void showMenu(int menu, int) { switchMenu(menu); }

int propertyCount() { return gPropertySet.count(); }

int takeSharedLevels(const char* path, const char* name, std::vector<double>& levels, RgbColor table[kColorTableSize],
                     std::string& colorFile, int& start, int& step) {
    return gPropertySet.takeSharedLevels(path, name, levels, table, colorFile, start, step);
}

int promptRange(double& minimum, double& maximum) { return gPropertySet.promptPropertyRange(minimum, maximum); }

RgbColor gridColor(double value) { return gPropertySet.gridColorAt(value); }

}  // namespace

void installDataFileHooks() {
    gSceneHooks.makeDataFileHolder = makeHolder;
    gSceneHooks.loadDataFile = loadDataFile;
    gSceneHooks.insertDataFileSorted = insertSorted;
    gSceneHooks.isPropertyDataFile = isPropertyDataFile;
    gSceneHooks.anyHasFocalMechanisms = anyHasFocalMechanisms;
    gSceneHooks.setAutoSymbolSizes = setAutoSymbolSizes;
    gSceneHooks.makeCurrentDataFile = makeCurrent;
    gSceneHooks.hasTimeColumns = hasTimeColumns;
    gSceneHooks.markDataFile = markDataFile;
    gSceneHooks.dataFileSpace = dataFileSpace;
    gSceneHooks.dataFileFeatureCounts = featureCounts;
    gSceneHooks.adoptDataFileZones = adoptZones;

    // The sources are fetched, changed in one member and set again, so that those registered for
    // other kinds of model are not wiped out.
    PropertySources sources = getPropertySources();
    sources.dataFiles = dataFileDisplays;
    setPropertySources(sources);

    // From here the table runs the other way, from library to viewer. Viewer functions whose
    // signatures already fit, such as computeAutoZExaggeration, are stored directly; the others go
    // through the small adapters above.
    gScatterHooks.dataFileList = dataFileList;
    gScatterHooks.primaryDataFile = primaryDataFile;
    gScatterHooks.dataFileSaved = dataFileSaved;
    gScatterHooks.referenceSpace = referenceSpace;
    gScatterHooks.checkCompatibility = checkCompatibility;
    gScatterHooks.unitMismatchMessage = unitMismatchMessage;
    gScatterHooks.sceneBox = sceneBox;
    gScatterHooks.viewRadius = viewRadius;
    gScatterHooks.autoZExaggeration = computeAutoZExaggeration;
    gScatterHooks.isPointInModelBox = isPointInModelBox;
    gScatterHooks.setCursorShape = cursorShape;
    gScatterHooks.fitMessageText = fitMessageText;
    gScatterHooks.postMessage = postOne;
    gScatterHooks.postStandingMessage = postStanding;
    gScatterHooks.showMessages = showPosted;
    gScatterHooks.logFileOpen = logOpen;
    gScatterHooks.confirmOverwrite = overwriteAllowed;
    gScatterHooks.canAskUser = userCanBeAsked;
    gScatterHooks.menusBuilt = menusBuilt;
    gScatterHooks.initMenu = initMenu;
    gScatterHooks.menuOnShow = menuOnShow;
    gScatterHooks.showMenu = showMenu;
    gScatterHooks.propertyCount = propertyCount;
    gScatterHooks.takeSharedLevels = takeSharedLevels;
    gScatterHooks.promptPropertyRange = promptRange;
    gScatterHooks.niceLevels = computeNiceLevels;
    gScatterHooks.spreadColors = spreadColors;
    gScatterHooks.gridColorAt = gridColor;
}

// With no data file list the count is 0, so callers need not test for one.
int countEditedDataFiles() {
    ModelData* head = asData(gDataFileList);
    return head != nullptr ? head->countEdited() : 0;
}
