// The global model handles and the list of loaded data files.
#include "viewer/scene/model_lists.h"
#include "viewer/scene/data_file_menus.h"

#include "data/held_files.h"
#include "data/strings.h"
#include "data/space.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"

// Keeps the scene's model pointers and maintains the ring of loaded data files. addDataFile makes
// the ring's holder when it is first needed, removes a changed copy of the same file, loads
// through gSceneHooks and inserts the result. It does not refresh the colour keys, symbol sizes or
// range box; refreshDataFileKeys is a separate step after the list has changed. Hooks may be null:
// they are tested before use, and the steps then fall back to a plain default or are left out.
// Walks over the ring start at the holder's next and end at its sentinel.
Face* gFacesModel = nullptr;
Grid2dIm* gGrid2d = nullptr;
ModelGrid3d* gGrid3dModel = nullptr;
ModelGrid3d* gGrid3dModelClone = nullptr;
ModelGrid3d* gGrid3dModelHandedOver = nullptr;

Model* gDataFileList = nullptr;
Model* gPrimaryDataFile = nullptr;
Model* gActiveEditFile = nullptr;
int gDataListIsNew = 0;
int gHasFocalMechanisms = 0;
DataFieldSelection gDataFieldSelection;

namespace {

Model* makeHolder() {
    Model* holder = gSceneHooks.makeDataFileHolder ? gSceneHooks.makeDataFileHolder() : new Model(nullptr);
    holder->initList();
    return holder;
}

// The two handles are cleared before the delete, so neither is left pointing at a freed model. The
// entry is unlinked first, which keeps the ring whole for its neighbours.
void deleteEntry(Model* entry) {
    if (entry == gPrimaryDataFile) gPrimaryDataFile = nullptr;
    if (entry == gActiveEditFile) gActiveEditFile = nullptr;
    entry->unlink();
    delete entry;
}

}  // namespace

Model* createDataFileList() {
    Model* holder = makeHolder();
    gDataListIsNew = 1;
    return holder;
}

// The holder comes by reference so that the caller's own pointer ends up null. Both file handles
// are cleared too, because they point at members of the ring.
int destroyDataFileList(Model*& holder) {
    Model::destroyList(holder);
    holder = nullptr;
    gPrimaryDataFile = nullptr;
    gActiveEditFile = nullptr;
    return 0;
}

Model* addDataFile(const char* path, int fieldSelection, int loadOptions, int& status, std::string& message) {
    // Set first, so that the early returns below report "not added" without setting it again; only
    // the unchanged and added cases overwrite it.
    status = kDataFileNotAdded;
    if (!path || !*path) return nullptr;
    // The open capture file and the log are written into as the program goes: a data set
    // of either would be overwritten under the user's hands.
    message = openHeldFileRefusal(path);
    if (!message.empty()) return nullptr;
    std::string full = makeModelFullPath(path);
    std::string primary = gFileCycle ? gFileCycle->fullPath() : std::string();
    // The primary model is never loaded a second time as a data file; a primary data set
    // that left the list to be replaced is loaded again from its file.
    const bool replacesPrimary = (loadOptions & kDataLoadReplacesPrimary) != 0;
    if (!replacesPrimary && !primary.empty() && isSamePath(primary.c_str(), full.c_str())) return nullptr;
    if (!gDataFileList) gDataFileList = makeHolder();

    // The count is taken once. That holds because the loop leaves right after deleteEntry and
    // never indexes the shortened ring.
    int n = gDataFileList->count();
    for (int i = 0; i < n; ++i) {
        Model* entry = gDataFileList->nth(i);
        // The same file however its name is spelled; a name differing in letter case is
        // another file.
        if (entry->primaryFlag || !isSamePath(entry->fullPath.c_str(), full.c_str())) continue;
        // A file changed on disk is loaded again, unless the loaded one holds edits that
        // are not given up: it then stays as it is.
        if (entry->isSameFile(path) || !mayDropDataSet(entry)) {
            status = kDataFileUnchanged;
            return nullptr;
        }
        deleteEntry(entry);
        break;
    }

    std::string current = getCurrentDirectory();
    std::string directory = getDirectoryPart(path);
    // A file in the current directory is loaded by its bare name: with /data current, /data/a.dat
    // is passed on as a.dat. Other paths go on as they were given.
    const char* given = isSameDirectory(directory.c_str(), current.c_str()) ? getBaseName(path) : path;

    message.clear();
    // Starts as a failure value. Only 7 is accepted below, so without a load hook the call ends in
    // the failure branch.
    int loadStatus = 2;
    Model* file = nullptr;
    if (gSceneHooks.loadDataFile) {
        const int primary = (loadOptions & kDataLoadAsPrimary) != 0 ? 1 : 0;
        file = gSceneHooks.loadDataFile(gDataFileList, given, fieldSelection, primary, loadOptions, message, loadStatus);
    }
    // A model returned with any status but 7 is not in use yet and is deleted here; deleting null
    // does nothing. The ring may be empty at this point, because its holder was just made or its
    // one entry was removed for reloading. It is then destroyed, so that a null gDataFileList
    // keeps meaning that nothing is loaded.
    if (!file || loadStatus != 7) {
        delete file;
        if (gDataFileList->count() == 0) {
            Model::destroyList(gDataFileList);
            gDataFileList = nullptr;
            gPrimaryDataFile = nullptr;
            gActiveEditFile = nullptr;
        }
        return nullptr;
    }

    if (gSceneHooks.insertDataFileSorted) {
        gSceneHooks.insertDataFileSorted(gDataFileList, file);
    } else {
        gDataFileList->append(file);
    }
    // The file takes the scene's present Z exaggeration before the prepare hook runs, so the hook
    // already finds it set.
    file->scale[2] = gModelBounds.zExaggeration;
    if (gSceneHooks.prepareAddedDataFile) gSceneHooks.prepareAddedDataFile(file);
    if (gSceneHooks.isPropertyDataFile && gSceneHooks.isPropertyDataFile(file)) {
        if (gPropertySet.count() > 0) {
            gPropertySet.gatherProperties();
        } else {
            gPropertySet.refresh();
        }
    }
    status = kDataFileAdded;
    return file;
}

// Minima go to the even places and maxima to the odd ones. An axis from 100 to 300 has a range of
// 200 and becomes 90 to 310; an axis whose minimum equals its maximum is not widened.
void widenedDataExtents(const Model* file, double extents[6]) {
    for (int axis = 0; axis < 3; ++axis) {
        double range = file->maximum[axis] - file->minimum[axis];
        extents[2 * axis] = file->minimum[axis] - 0.05 * range;
        extents[2 * axis + 1] = file->maximum[axis] + 0.05 * range;
    }
}

void setExtentsFromDataFile(Model* file) {
    if (!file) return;
    double extents[6];
    if (!(gSceneHooks.takeVueModelBounds && gSceneHooks.takeVueModelBounds(extents))) {
        widenedDataExtents(file, extents);
    }
    // The argument order differs from the array's: the three minima come first, then the three
    // maxima.
    setModelExtents(extents[0], extents[2], extents[4], extents[1], extents[3], extents[5]);

    Space space;
    if (gSceneHooks.dataFileSpace && gSceneHooks.dataFileSpace(file, space)) {
        // For primary type 25 the box of the space is replaced by the extents chosen above; the
        // other members stay as the hook filled them.
        if (gFileCycle && gFileCycle->primaryType() == 25) {
            space.xmin = extents[0];
            space.xmax = extents[1];
            space.ymin = extents[2];
            space.ymax = extents[3];
            space.zmin = extents[4];
            space.zmax = extents[5];
        }
        gModelTransform.setup(&space);
    }
    setGridDimensions(100, 100, 100);
    if (gSceneHooks.adoptDataFileZones) gSceneHooks.adoptDataFileZones(file);
}

void refreshDataFileKeys() {
    if (!gDataFileList) return;
    if (gSceneHooks.countColorKeyEntries) {
        gSceneHooks.countColorKeyEntries(5);
        gSceneHooks.countColorKeyEntries(3);
    }
    gHasFocalMechanisms = gSceneHooks.anyHasFocalMechanisms ? gSceneHooks.anyHasFocalMechanisms(gDataFileList) : 0;
    // The symbol sizing has to see the flag before the next line clears it, so these two steps
    // must keep their order.
    if (gSceneHooks.setAutoSymbolSizes) gSceneHooks.setAutoSymbolSizes(gDataFileList, gDataListIsNew);
    gDataListIsNew = 0;
    updateRangeBox();
}

const std::vector<int>& dataFileMenus() {
    static const std::vector<int> menus = {0, 1, 3, 5, 6, 8, 10, 13, 17, 19, 21};
    return menus;
}

int setCurrentDataFile(Model* file, int rebuildMenus) {
    // The hook's return value becomes the active file, which need not be the file passed in. The
    // tests below therefore look at gActiveEditFile.
    gActiveEditFile = gSceneHooks.makeCurrentDataFile ? gSceneHooks.makeCurrentDataFile(gDataFileList, file) : file;
    if (gActiveEditFile && gDataFileList && gSceneHooks.hasTimeColumns && gSceneHooks.hasTimeColumns(gActiveEditFile)) {
        if (gSceneHooks.startTimeAnimation) gSceneHooks.startTimeAnimation();
        // When the new active file has time columns, every file in the ring that has them is
        // marked, not just the active one.
        for (Model* m = gDataFileList->next; m != gDataFileList->sentinel(); m = m->next) {
            if (gSceneHooks.hasTimeColumns(m) && gSceneHooks.markDataFile) gSceneHooks.markDataFile(m, 2);
        }
    }
    // Raised before the early return, so the change flags are set whether or not the menus are
    // rebuilt.
    if (gSceneHooks.setAllChangeFlags) gSceneHooks.setAllChangeFlags();
    if (!rebuildMenus) return 1;
    if (gSceneHooks.resetWellPositioning) gSceneHooks.resetWellPositioning();
    if (gSceneHooks.initMenu) {
        for (int menu : dataFileMenus()) gSceneHooks.initMenu(menu, 1);
    }
    return 0;
}

int dataFileSupportsColorMode(const Model* file, int mode) {
    // Answered before the hook is looked at, so these two modes hold even without one.
    if (mode == 4 || mode == 5) return 1;
    return gSceneHooks.dataFileSupportsColorMode != nullptr && gSceneHooks.dataFileSupportsColorMode(file, mode) ? 1 : 0;
}

int anyDataFileSupportsColorMode(int mode) {
    if (gDataFileList == nullptr) return 0;
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
        if (dataFileSupportsColorMode(file, mode)) return 1;
    }
    return 0;
}

void markDataFilesOfColorMode(int mode) {
    // Both hooks are needed: one to find a file's mode, the other to mark it.
    if (gDataFileList == nullptr || gSceneHooks.markDataFile == nullptr || gSceneHooks.dataFileColorMode == nullptr) {
        return;
    }
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
        if (gSceneHooks.dataFileColorMode(file) == mode) gSceneHooks.markDataFile(file, 0x02 | 0x10);
    }
}
