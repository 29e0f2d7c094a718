// Editing the active edit file from the model window and the EDIT DATA menu: the right-
// button pick and its mode handlers, digitizing, undo, redo and the history list, saving,
// the tube caps, and the re-interpolation of a well after an edit of its control data.
#include "viewer/commands/data_edit_commands.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "scatter/data_editing.h"
#include "scatter/data_saving.h"
#include "scatter/field_defaults.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/commands/well_commands.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

const char* const kNoFileSelected = "Error: A data file is~not currently selected.";

bool hasFeatureColorColumn(const ModelData& file) { return file.feature && file.feature->colorColumn != kNoColumn; }

// Wells interpolated again after an edit of their control data. An edit whose interpolated
// set the user kept (its own edits not given up) leaves the well as it was.
int gWellsReinterpolated = 0;

// A handler's message, settled from what held before its edit: the edit may interpolate the
// well again, which replaces (and frees) the interpolated set the handler was given.
class EditMessage {
public:
    explicit EditMessage(const ModelData& file)
        : interpolated_(file.twin != nullptr && file.interpolatedFlag), reinterpolatedBefore_(gWellsReinterpolated) {}
    // The second form when the edited file was the interpolated member of a twin pair.
    const char* pick(const char* plain, const char* interpolated) const { return interpolated_ ? interpolated : plain; }
    // The second form, which says the line was reinterpolated, whenever it was: the edit of
    // a control point interpolates the well again from either member of the pair.
    const char* pickReinterpolated(const char* plain, const char* reinterpolated) const {
        return gWellsReinterpolated != reinterpolatedBefore_ ? reinterpolated : plain;
    }

private:
    bool interpolated_;
    int reinterpolatedBefore_;
};

// The 3D cursor in the model's local coordinates.
void cursorLocal(const ModelData& file, double out[3]) {
    for (int axis = 0; axis < 3; ++axis) out[axis] = gModelBounds.center[axis] + gCursor3dPosition[axis] - file.origin[axis];
}

void rebuildEditMenu() { rebuildDataMenus({kMenuEditData}); }

// Waits for the release of a button (the press was read).
void waitForRelease(int button) {
    for (;;) {
        int x = 0, y = 0, code = 0, pressed = 0;
        getInputEvent(&x, &y, &code, &pressed);
        if (code == button && !pressed) return;
    }
}

// Draws in the event window's front buffer, at the near depth range, until destroyed.
class FrontBufferDrawing {
public:
    explicit FrontBufferDrawing(int id) : id_(id) {
        makeWindowCurrent(id_);
        setupModelProjection(id_, 0, 1);
        previous_ = switchToFrontBuffer(id_, 1);
        pushDepthState(1, 1, 0);
        refreshDataDrawEnvironment();
    }
    ~FrontBufferDrawing() {
        glFlush();
        pushDepthState(0, 0, 0);
        restoreDrawBuffer(id_, previous_);
    }
    FrontBufferDrawing(const FrontBufferDrawing&) = delete;
    FrontBufferDrawing& operator=(const FrontBufferDrawing&) = delete;

private:
    int id_;
    int previous_ = 0;
};

// Shows the point white (its colour kept in its highlight record) and draws it.
void highlightPoint(const ModelData& file, DataPoint& point, int x, int y) {
    ZValue* z = point.coordinates != nullptr ? point.coordinates->currentZ() : nullptr;
    if (z == nullptr) return;
    point.setExtra(x, y);
    z->color[0] = z->color[1] = z->color[2] = 255;
    z->highlighted = 1;
    point.draw(file, point.coordinates->current, 1, 1);
}

void restoreHighlight(const ModelData& file, DataPoint* point, bool draw) {
    if (point == nullptr || point->coordinates == nullptr) return;
    ZValue* z = point->coordinates->currentZ();
    if (z == nullptr || !z->highlighted) return;
    point->restoreHighlight();
    if (draw) point->draw(file, point->coordinates->current, 1, 1);
}

// ---------------------------------------------------------------- the mode handlers

struct Handled {
    int edited = 0;
    std::string message;
};

Handled deletePickedPoint(ModelData& file) {
    const EditMessage message(file);
    DataPoint* point = deleteDataPoint(gDataEditPick.point, 1);
    gDataEditPick.point = point;
    return {1, message.pickReinterpolated("Point has been deleted.~Use \"undo\" to recover point.",
                                          "Point has been deleted and~line reinterpolated.")};
}

Handled deletePickedLine(ModelData& file, int windowId) {
    DataPoint* point = gDataEditPick.point;
    if (point != nullptr && point->line != nullptr && point->line->firstPoint() != nullptr && file.display) {
        makeWindowCurrent(windowId);
        clearDepthBuffer();
        point->setColor(file, gDataEditPick.zIndex);
        glDisable(GL_LIGHTING);
        file.display->drawLineHighlighted(point->line, gDataEditPick.zIndex);
    }
    const EditMessage message(file);
    deleteDataLine(point, 1);
    return {1, message.pick("Line has been deleted.~Use \"undo\" to retrieve line.", "Line has been deleted.")};
}

Handled movePickedPoint(ModelData& file) {
    DataPoint* point = gDataEditPick.point;
    double cursor[3], v[3];
    cursorLocal(file, cursor);
    if (point->vector != nullptr && point->vector->valid) {
        for (int i = 0; i < 3; ++i) v[i] = cursor[i] - point->vector->ends[i];
    } else {
        const ZValue* z = point->coordinates->currentZ();
        v[0] = cursor[0] - point->coordinates->x;
        v[1] = cursor[1] - point->coordinates->y;
        v[2] = cursor[2] - (z != nullptr ? z->value : 0.0);
    }
    const EditMessage message(file);
    gDataEditPick.point = moveDataPoint(point, v, 1);
    return {1, message.pickReinterpolated("Point has been moved.~Use \"undo\" to return point.",
                                          "Point has been moved and~line reinterpolated.")};
}

Handled movePickedLine(ModelData& file) {
    double cursor[3];
    cursorLocal(file, cursor);
    DataPoint* target = DataPoint::create(&file, 1, 1, kRecordCoordinates);
    target->coordinates->x = cursor[0];
    target->coordinates->y = cursor[1];
    target->coordinates->zValues[0].value = cursor[2];
    target->coordinates->zValues[0].missing = 0;
    const EditMessage message(file);
    moveDataLine(gDataEditPick.point, *target, 1);
    DataPoint::destroy(target);
    return {1, message.pick("Line has been moved.~Use \"undo\" to return line.", "Line has been moved.")};
}

// Feature picks: 1 in needsRedraw when the feature key shown changed its entries.
Handled pickFeature(ModelData& file, bool wholeLine, bool* needsRedraw) {
    DataPoint* point = gDataEditPick.point;
    if (point == nullptr || point->feature == nullptr) return {};
    const int before = gColorKey[kKeyFeature];
    const EditMessage message(file);
    if (wholeLine) setDataLineFeature(point, 1);
    else setDataPointFeature(point, 1, 1);
    const WindowRecord* record = getWindowRecord(getEventWindow());
    const bool keyShown = record != nullptr && record->infoBox.visible && record->colorKeyType == kKeyFeature;
    if (keyShown && gColorKey[kKeyFeature] != before) {
        *needsRedraw = true;
    } else {
        FrontBufferDrawing drawing(getEventWindow());
        if (wholeLine) {
            for (DataPoint* p = point->line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
                p->setColor(file, gDataEditPick.zIndex);
                p->draw(file, gDataEditPick.zIndex, 1, 1);
            }
        } else {
            point->setColor(file, gDataEditPick.zIndex);
            point->draw(file, gDataEditPick.zIndex, 1, 1);
        }
    }
    return wholeLine ? Handled{1, message.pick("Line feature changed.~Use \"undo\" to return feature.", "Line feature changed.")}
                     : Handled{1, message.pick("Point feature changed.~Use \"undo\" to return feature.", "Point feature changed.")};
}

// The values of a change: defaults for the selected fields that have one, the others asked.
// Null when the prompts were cancelled.
DataPoint* changedValues(ModelData& file) {
    const int n = fieldCodeCount(file);
    std::vector<int> defaults(static_cast<size_t>(n), 0), asked(static_cast<size_t>(n), 0);
    for (int code = 0; code < n; ++code) {
        const bool selected = code < static_cast<int>(file.changeSwitches.size()) && file.changeSwitches[static_cast<size_t>(code)];
        const bool hasDefault = code < static_cast<int>(file.defaultSwitches.size()) && file.defaultSwitches[static_cast<size_t>(code)];
        defaults[static_cast<size_t>(code)] = selected && hasDefault;
        asked[static_cast<size_t>(code)] = selected && !hasDefault;
    }
    const int zCount = file.coordinates ? std::max(1, file.coordinates->zCount) : 1;
    DataPoint* scratch = DataPoint::create(&file, zCount, 0, kRecordAll);
    const int status = file.editStatus;
    if (file.defaultPoint != nullptr) copyAttributes(file, *file.defaultPoint, *scratch, defaults, 0);
    file.editStatus = status;
    if (!promptFieldValue(file, *scratch, asked)) {
        DataPoint::destroy(scratch);
        return nullptr;
    }
    return scratch;
}

Handled changePicked(ModelData& file, bool wholeLine, int windowId) {
    DataPoint* point = gDataEditPick.point;
    if (point == nullptr) return {};
    if (wholeLine && point->line != nullptr && point->line->firstPoint() != nullptr && file.display) {
        makeWindowCurrent(windowId);
        glDisable(GL_LIGHTING);
        file.display->drawLineHighlighted(point->line, gDataEditPick.zIndex);
        glEnable(GL_LIGHTING);
    }
    DataPoint* values = changedValues(file);
    if (values == nullptr) return {1, ""};
    std::vector<int> selection = file.changeSwitches;
    selection.resize(static_cast<size_t>(fieldCodeCount(file)), 0);
    if (wholeLine) file.changeLineFields(*values, selection, 1, gDataEditPick);
    else file.changePointFields(*values, selection, 1, gDataEditPick);
    DataPoint::destroy(values);
    if (hasFeatureColorColumn(file)) countColorKeyEntries(kKeyFeature);
    if (point->line != nullptr && point->line->tube != nullptr) point->line->rebuildTube();
    return {1, wholeLine ? "Line has been changed.~Use \"undo\" to unchange line."
                         : "Point has been changed.~Use \"undo\" to unchange point."};
}

}  // namespace

// ---------------------------------------------------------------- the insert questions

int readInsertAnswer() {
    for (;;) {
        int x = 0, y = 0, code = 0, pressed = 0;
        PlatformWindow window = getInputEvent(&x, &y, &code, &pressed);
        if (window == nullptr && code == 0) return 0;  // a window went
        if (!pressed || code == 0) continue;
        if (code == -3) {
            waitForRelease(-3);
            return 1;
        }
        if (code == -1 || code == -2) {
            waitForRelease(code);
            return 0;
        }
        return 0;  // a key or another button: no at once
    }
}

namespace {

Handled insertAtPickedPoint(ModelData& file, int windowId) {
    DataPoint* point = gDataEditPick.point;
    const bool twin = file.twin != nullptr && file.interpolatedFlag;
    DataPoint* previous = twin ? previousControlPoint(point) : (point->prev->isSentinel() ? nullptr : point->prev);
    DataPoint* next = twin ? nextControlPoint(point) : (point->next->isSentinel() ? nullptr : point->next);
    auto ask = [&](DataPoint* neighbour, const char* endQuestion) {
        if (neighbour == nullptr) {
            scatterShowPrompt(1, endQuestion);
        } else {
            FrontBufferDrawing drawing(windowId);
            highlightPoint(file, *neighbour, 0, 0);
            scatterShowPrompt(1, "Insert point between highlighted~points at 3D cursor position?~YES: click RIGHT mouse button~NO: "
                          "click LEFT mouse button");
        }
        const int yes = readInsertAnswer();
        if (neighbour != nullptr) {
            FrontBufferDrawing drawing(windowId);
            restoreHighlight(file, neighbour, true);
        }
        scatterShowPrompt(1, " ");
        return yes;
    };
    int before = ask(previous,
                     "Insert point before highlighted~point at 3D cursor position?~YES: click RIGHT mouse button~NO: click "
                     "LEFT mouse button");
    if (!before) {
        if (!ask(next, "Add point after highlighted~point at 3D cursor position?~YES: click RIGHT mouse button~NO: click "
                       "LEFT mouse button"))
            return {};
    }
    double cursor[3];
    cursorLocal(file, cursor);
    const EditMessage message(file);
    if (!insertDataPoint(nullptr, point, before, cursor, 1)) return {};
    return {1, message.pickReinterpolated("Point has been inserted.~Use \"undo\" to remove point.",
                                          "Point has been inserted and~line reinterpolated.")};
}

}  // namespace

// ---------------------------------------------------------------- the pick

int hasActiveEditFile() { return activeDataModel() != nullptr ? 1 : 0; }

int activeEditMode() {
    const ModelData* file = activeDataModel();
    return file != nullptr ? file->editMode : 0;
}

int handleDataEditPick(int x, int y) {
    ModelData* file = activeDataModel();
    if (file == nullptr) return 0;
    waitForRelease(-3);
    const int windowId = getEventWindow();
    makeWindowCurrent(windowId);
    beginPick(x, y, 2, 0);
    refreshDataDrawEnvironment();
    file->drawPickNames(0);
    const std::vector<unsigned> hits = endPick();
    if (hits.empty()) {
        scatterShowPrompt(1, "Error: No valid point~picked in active edit file.");
        return 0;
    }
    DataPickRecord record;
    if (!file->findPickedPoint(hits.front(), &record) || record.point == nullptr) {
        scatterBeep();
        scatterShowPrompt(1, "Error: Picked point not~found in active edit file.");
        return 0;
    }
    gDataEditPick.point = record.point;
    gDataEditPick.lineIndex = record.lineIndex;
    gDataEditPick.pointIndex = record.point->indexInLine();
    gDataEditPick.zIndex = record.zIndex;
    DataPoint* point = record.point;
    if (point->coordinates != nullptr && record.zIndex < point->coordinates->zCount &&
        !point->coordinates->zValues[record.zIndex].missing)
        point->coordinates->current = record.zIndex;
    if (file->twin != nullptr && file->interpolatedFlag && isInterpolatedPoint(*point)) {
        scatterBeep();
        scatterShowPrompt(1, "Error: interpolated point~cannot be edited when~well interpolation is on.");
        return 0;
    }
    {
        FrontBufferDrawing drawing(windowId);
        highlightPoint(*file, *point, x, y);
    }
    const int mode = file->editMode;
    const bool wholeLine = gDisplaySettings.dataeditfullline != 0;
    OverlayBox& query = gOverlayBoxes[kBoxDataQuery];
    Handled handled;
    bool redraw = false;
    switch (mode) {
        case 3:
            handled = insertAtPickedPoint(*file, windowId);
            redraw = handled.edited != 0;
            break;
        case 4:
            drawOverlayBox(query, 1, gMainWindowId);
            query.visible = 0;
            redraw = file->twin != nullptr && !wholeLine;
            handled = wholeLine ? deletePickedLine(*file, windowId) : deletePickedPoint(*file);
            break;
        case 5:
            handled = wholeLine ? movePickedLine(*file) : movePickedPoint(*file);
            redraw = true;
            break;
        case 6: {
            {
                FrontBufferDrawing drawing(windowId);
                restoreHighlight(*file, point, true);
            }
            handled = pickFeature(*file, wholeLine, &redraw);
            query.visible = 1;
            drawOverlayBox(query, 1, gMainWindowId);
            break;
        }
        case 7:
            query.visible = 1;
            drawOverlayBox(query, 1, gMainWindowId);
            handled = changePicked(*file, wholeLine, windowId);
            redraw = true;
            break;
        default:
            break;
    }
    // An edit that interpolated the well again freed the interpolated set it was given and
    // made the new one the active file.
    file = activeDataModel();
    if (file != nullptr && (mode == 3 || mode >= 5)) {
        FrontBufferDrawing drawing(windowId);
        restoreHighlight(*file, gDataEditPick.point, false);
    }
    if (handled.edited && mode != 1 && mode != 2) {
        ModelData* edited = activeDataModel();
        if (edited != nullptr && edited->editState) {
            if (edited->editState->lineState == 1) {
                double cursor[3];
                for (int axis = 0; axis < 3; ++axis) cursor[axis] = gCursor3dPosition[axis];
                wellExtensionToPoint(cursor);
            } else if (edited->editState->lineState == 2) {
                wellExtensionAlongLine();
            }
        }
        rebuildEditMenu();
    }
    if (redraw) {
        if (ModelData* edited = activeDataModel()) edited->changeRequests |= 2;
        redrawAllModelWindows();
    }
    if ((mode == 5 || mode == 7) && handled.edited) drawOverlayBox(query, 1, gMainWindowId);
    if (!handled.message.empty()) scatterShowPrompt(1, handled.message);
    return static_cast<int>(hits.size());
}

void digitizeAtCursor() {
    ModelData* file = activeDataModel();
    if (file == nullptr) return;
    double cursor[3];
    cursorLocal(*file, cursor);
    const int before = file->editHistory ? file->editHistory->undoable() : 0;
    digitizeDataPoint(cursor);
    if (!file->editHistory || file->editHistory->undoable() == before) return;
    redrawAllModelWindows();
    rebuildDataMenus({kMenuEditData, kMenuPostData});
}

// ---------------------------------------------------------------- undo and redo

namespace {

void reinterpolateActiveWell(int mode);

const char* const kPairDiffers = "Interpolated well differs~from its control data.";

void refreshAfterHistoryStep(ModelData& file) {
    file.changeRequests |= 2;
    if (hasFeatureColorColumn(file)) countColorKeyEntries(kKeyFeature);
    redrawAllModelWindows();
    rebuildEditMenu();
}

// After a step back or forward through the history of owner on the shown file: the screen
// follows, and when owner is the control data of an interpolated well the well is
// interpolated again, so that the interpolated set agrees with its control data once more.
// message is what the step did; the text posted says whether the well was interpolated
// again or, when it was not (the interpolator failed, or the interpolated set's own edits
// were kept), that the pair now differs. The shown file may be replaced (and freed).
void finishHistoryStep(ModelData& file, const ModelData& owner, const std::string& message) {
    refreshAfterHistoryStep(file);
    if (owner.twin == nullptr || owner.interpolatedFlag) {
        scatterPostMessage(1, message, 1);
        return;
    }
    const int before = gWellsReinterpolated;
    reinterpolateActiveWell(file.editMode);
    if (gWellsReinterpolated != before) {
        scatterPostMessage(1, message + " and~line reinterpolated.", 1);
        return;
    }
    // What the interpolation or the offer before it said stays, the difference after it.
    const std::string said = postedMessageText(3);
    if (said.empty()) scatterPostMessage(1, message + "~" + kPairDiffers, 1);
    else scatterPostMessage(1, said + "~" + kPairDiffers, 3);
}

// One step back (undo) or forward through the active edit file's history.
void stepEditHistory(bool undo) {
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseWith(kNoFileSelected);
        return;
    }
    ModelData* owner = editHistoryOwner(*file, undo);
    EditHistory* history = owner->editHistory.get();
    if (history == nullptr || (undo ? history->undoable() : history->redoable()) == 0) {
        refuseWith(undo ? "No data edit operations~to undo." : "No more redos to perform.");
        return;
    }
    const std::string message = undo ? history->undo() : history->redo();
    finishHistoryStep(*file, *owner, message);
}

// The twin-pair rule for whose history a step goes through, steps counting what the step
// needs of a history (undoable, redoable, or either for the history list): the interpolated
// member of a pair whose own history holds none of them goes through its control data's.
template <typename Steps>
ModelData* historyOwnerBy(ModelData& file, Steps steps) {
    auto has = [&steps](const ModelData* model) {
        return model != nullptr && model->editHistory && steps(*model->editHistory) > 0;
    };
    if (file.twin != nullptr && file.interpolatedFlag && !has(&file) && has(file.twin)) return file.twin;
    return &file;
}

}  // namespace

ModelData* editHistoryOwner(ModelData& file, bool undo) {
    return historyOwnerBy(file, [undo](EditHistory& history) { return undo ? history.undoable() : history.redoable(); });
}

void undoLastEdit() { stepEditHistory(true); }

void redoLastEdit() { stepEditHistory(false); }

void undoRedoHistory() {
    ModelData* file = activeDataModel();
    if (file == nullptr || !file->editHistory) {
        refuseWith(kNoFileSelected);
        return;
    }
    // The history list runs through the history that holds any step either way.
    ModelData* owner =
        historyOwnerBy(*file, [](EditHistory& history) { return history.undoable() + history.redoable(); });
    scatterShowPrompt(1, "Select an entry below the~asterisk to undo to that point,~and select above the asterisk to~redo to that "
                  "point.");
    const int result = owner->editHistory->historyMenu();
    if (result == 0) {
        scatterPostMessage(1, "No changes made", 1);
        return;
    }
    const std::string text = result < 0 ? std::to_string(-result) + " events undone" : std::to_string(result) + " events redone";
    finishHistoryStep(*file, *owner, text);
}

// ---------------------------------------------------------------- saving and the tube caps

namespace {

void saveActiveEditFile(ModelData* file, bool asNew) {
    if (file == nullptr) {
        refuseWith(kNoFileSelected);
        return;
    }
    if (selectedZColumns(*file) > 1) {
        refuseWith("Error: editing not allowed~with multiple Z fields.");
        return;
    }
    scatterShowPrompt(1, "Select save options.");
    if (!asNew) {
        if (saveDataFile(file, nullptr)) file->editStatus = 0;
        rebuildEditMenu();
        return;
    }
    if (saveDataFileAs(file) == 2) {
        // The info box of the main window shows the file's new name.
        redrawModelWindows(gMainWindowId);
        rebuildDataMenus({kMenuEditData, kMenuPostData});
    }
}

}  // namespace

void saveEditedData() { saveActiveEditFile(activeDataModel(), false); }

void saveEditedDataAs() { saveActiveEditFile(activeDataModel(), true); }

void setTubeCaps(int state) {
    gDisplaySettings.tubecap = state;
    ModelData* file = activeDataModel();
    if (file == nullptr || selectedZColumns(*file) > 1 || !hasLineOrWellId(*file)) return;
    ModelData* list = dataListHead();
    if (list == nullptr) return;
    int tubes = 0;
    for (ModelData* member : list->members()) {
        if (!member->shownFlag || !member->display) continue;
        member->display->tubeCaps = state;
        tubes += member->display->countTubes();
    }
    if (tubes > 0) redrawAllModelWindows();
}

// ---------------------------------------------------------------- well re-interpolation

namespace {

struct KeptView {
    bool kept = false;
    float azimuth = 0.0f, inclination = 0.0f, zoom = 1.0f;
    double cursorWorld[3] = {0.0, 0.0, 0.0};
};
KeptView gKeptView;

void saveViewForReinterpolation() {
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    if (record == nullptr) return;
    gKeptView.kept = true;
    gKeptView.azimuth = record->azimuth;
    gKeptView.inclination = record->inclination;
    gKeptView.zoom = record->zoom;
    for (int axis = 0; axis < 3; ++axis) gKeptView.cursorWorld[axis] = gModelBounds.center[axis] + gCursor3dPosition[axis];
}

void restoreViewAfterReinterpolation() {
    if (!gKeptView.kept) return;
    gKeptView.kept = false;
    if (WindowRecord* record = getWindowRecord(gMainWindowId)) {
        record->azimuth = gKeptView.azimuth;
        record->inclination = gKeptView.inclination;
        record->zoom = gKeptView.zoom;
    }
    double cursor[3];
    for (int axis = 0; axis < 3; ++axis) {
        double value = gKeptView.cursorWorld[axis] - gModelBounds.center[axis];
        const double half = gModelBounds.plusHalfRange[axis];
        if (value > half) value = half;
        if (value < -half) value = -half;
        cursor[axis] = value;
    }
    setCursor3dPosition(cursor);
    syncCursorSliders();
}

void reinterpolateActiveWell(int mode) {
    ModelData* file = activeDataModel();
    if (file == nullptr || file->twin == nullptr) return;
    ModelData* control = file->interpolatedFlag ? file->twin : file;
    ModelData* old = control->twin;
    const char* well = control->reinterpolationLine != nullptr ? control->reinterpolationLine->name.get() : nullptr;
    if (well == nullptr && old->reinterpolationLine != nullptr) well = old->reinterpolationLine->name.get();
    if (well == nullptr) return;
    const std::string wellName = well;
    // The program writes where it wrote the old set, even when the user saved that set
    // under another name since: a file the user saved into is never the program's output.
    const std::string output = old->reinterpolationTarget();
    // The new interpolation is written over that file and takes the old set's place: the old
    // set's own edits are saved under another name or given up first, and so is a file the
    // user saved edits into, whatever became of the edits made after that save. Kept, the
    // well is not interpolated again and the control data keeps its edit for the next time.
    // The checks of the first interpolation come before: since then that file may have
    // become the control data's own (saved there), another loaded set's, the capture file,
    // or a file someone else wrote.
    const auto offers = [old] {
        const bool editedBefore = old->editStatus != 0;
        if (!mayDropDataSet(old, DropScope::SetAloneFileRewritten)) return false;
        // The latest edits, saved under another name just now, hold what the file held.
        const bool savedElsewhere = editedBefore && old->editStatus == 0;
        return savedElsewhere || mayRewriteSavedInterpolation(old);
    };
    if (!mayInterpolateInto(control, old, output, offers)) return;
    // The program writes over the old set's file, and loading that file again would replace
    // (and free) a list member of that name: the old set leaves the list first, untwinned,
    // so that freeing it never takes the control data with it.
    const bool oldShown = file == old;
    Model* place = oldShown ? old->next : nullptr;
    if (oldShown) old->unlink();
    control->twin = nullptr;
    old->twin = nullptr;
    // A primary interpolated set names the file cycle's entry, whose file is otherwise never
    // loaded a second time: the new set is loaded there all the same, as it takes the old
    // one's place.
    const bool replacesPrimary = oldShown && gPrimaryDataFile == old;
    ModelData* fresh = reinterpolateWell(control, wellName, output, replacesPrimary, old);
    if (fresh == nullptr) {
        // The program reported its failure: everything as it was, the pair and its toggle.
        if (oldShown) {
            if (place == gDataFileList->sentinel()) gDataFileList->append(old);
            else place->insertBefore(old);
        }
        control->twin = old;
        old->twin = control;
        showInterpolationToggle();
        return;
    }
    // The pick may point into the old set.
    gDataEditPick = DataEditPick();
    fresh->interpolatedFlag = 1;
    if (oldShown) {
        if (gPrimaryDataFile == old) {
            // The offer before may have saved the old set under another name, which the
            // entry took; it names the new interpolation now.
            gPrimaryDataFile = fresh;
            cycleEntryFollowsPrimaryData(*fresh);
        }
        if (gActiveEditFile == old) gActiveEditFile = fresh;
        fresh->changeRequests = 255;
        setCurrentDataFile(fresh, 0);
    } else {
        fresh->unlink();  // the control data stays the shown member
    }
    delete old;
    ++gWellsReinterpolated;
    control->twin = fresh;
    fresh->twin = control;
    refreshAfterHistoryStep(*fresh);
    restoreViewAfterReinterpolation();
    if (ModelData* active = activeDataModel()) active->editMode = mode;
    rebuildMenusAfterListChange();
}

}  // namespace

void installDataEditHooks() {
    gScatterHooks.editEntireLine = [] { return gDisplaySettings.dataeditfullline; };
    gScatterHooks.countFeatureKey = [] { countColorKeyEntries(kKeyFeature); };
    gScatterHooks.reinterpolateActiveWell = reinterpolateActiveWell;
    gScatterHooks.saveViewForReinterpolation = saveViewForReinterpolation;
}
