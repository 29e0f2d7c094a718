// What the data menus ask of the active edit file. Saving, undo and redo are in
// viewer/commands/data_edit_commands.cpp.
#include "viewer/commands/data_menu_commands.h"

#include "scatter/field_defaults.h"
#include "scatter/model_data.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/scene/model_lists.h"
#include "viewer/state/view_settings.h"


// Fills a fresh snapshot of the active edit file for the menus, starting from the struct's
// defaults and overwriting only what the file has. With no active file the defaults go back
// untouched, and a model that is not a ModelData gets only its name filled in. The records hanging
// off the model are optional, so each is tested before it is read and a missing one leaves its
// defaults standing.
ActiveEditFileState activeEditFileState() {
    ActiveEditFileState state;
    if (gActiveEditFile == nullptr) return state;
    const std::string& path = gActiveEditFile->path;
    const size_t slash = path.find_last_of('/');
    // A path such as "wells/a.pdat" gives "a.pdat"; one without a slash is taken whole.
    state.name = slash == std::string::npos ? path : path.substr(slash + 1);
    ModelData* file = dynamic_cast<ModelData*>(gActiveEditFile);
    if (file == nullptr) return state;
    if (file->display) {
        state.symbolScale = file->display->pointSizeFactor;
        state.pointRendering = file->display->pointDisplay;
        state.linesShown = file->display->linesShown;
    }
    // The symbol record counts only with both its dip and dip azimuth columns; either one alone is
    // not enough.
    state.hasDipInformation = (file->symbol && file->symbol->columns[kSlotDip] != kNoColumn &&
                               file->symbol->columns[kSlotDipazm] != kNoColumn) ||
                              (file->disk && file->disk->hasAny());
    state.ellipses = state.hasDipInformation && file->display ? file->display->dipDisplay : 0;
    state.hasLineIds = hasLineOrWellId(*file) ? 1 : 0;
    state.hasFeatureIds = hasFeatureIdColumn(*file) ? 1 : 0;
    state.hasDefaultableFields = hasDefaultableFields(*file);
    state.editMode = file->editMode;
    state.selectedZFields = selectedZColumns(*file);
    state.fromWellDesign = file->designMark;
    // An interpolated well undoes and redoes the edits of its control points in its control
    // data's history.
    const ModelData* undoes = editHistoryOwner(*file, true);
    const ModelData* redoes = editHistoryOwner(*file, false);
    if (undoes->editHistory) state.canUndo = undoes->editHistory->undoable() > 0 ? 1 : 0;
    if (redoes->editHistory) state.canRedo = redoes->editHistory->redoable() > 0 ? 1 : 0;
    // Without an edit state both flags stay 0, which keeps a missing state apart from lineState 0,
    // a line being built.
    if (file->editState) {
        state.hasWellExtensionLine = file->editState->lineState == 1 || file->editState->lineState == 2;
        state.buildingLine = file->editState->lineState == 0;
    }
    if (file->lines != nullptr) {
        // The walk starts after the head and ends at null, the head again or a sentinel; one line
        // with a point settles the answer.
        for (DataLine* line = file->lines->next; line != nullptr && line != file->lines && !line->isSentinel();
             line = line->next) {
            if (line->firstPoint() != nullptr) {
                state.hasPoints = 1;
                break;
            }
        }
    }
    return state;
}

