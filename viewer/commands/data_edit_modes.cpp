// The edit modes of EDIT DATA's "Add / Edit Data": the radios that put the active edit file
// into an edit mode, " Add point", " Edit entire line" and " Set default field values",
// with the checks before a mode is entered and the start and end of a line in progress.
#include <cstdio>
#include <optional>
#include <string>

#include "scatter/data_editing.h"
#include "scatter/field_defaults.h"
#include "scatter/id_menus.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/cursor_commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/color_key.h"
#include "viewer/shell/windows.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

namespace {

constexpr const char* kNotSelected = "A data file is not~currently selected.";
constexpr const char* kMultipleZ = "Error: Editing not allowed~with multiple Z fields~selected.";
constexpr const char* kWarning = "Warning: editing this file may~corrupt \"dozirorido\" project...";

// The radios of EDIT DATA in the order they are added, by the mode each stands for.
constexpr int kRadioOfMode[8] = {5, 0, 1, 7, 2, 3, 4, 6};

// Selects the radio of the mode (0..7) and draws the menu again when it is on show.
void selectModeRadio(int mode) {
    // A mode outside 0..7 has no entry in kRadioOfMode, so it returns before the lookup. Mode 3,
    // for example, selects radio 7 and mode 0 selects radio 5.
    if (mode < 0 || mode > 7 || !isMenuBuilt(kMenuEditData)) return;
    menuSelectRadio(kMenuEditData, 0, kRadioOfMode[mode]);
    if (gCurrentMenu == kMenuEditData) showMenu(kMenuEditData, 0);
}

// Every refusal leaves the active edit file in mode 0 with " End edit" selected.
void fallBackToModeZero() {
    // With no active file there is no mode to reset, so the refusals for a missing file can come
    // through here too.
    if (ModelData* file = activeDataModel()) {
        file->editMode = 0;
        selectModeRadio(0);
    }
}

void refuseAndFallBack(const char* text) {
    refuseWith(text);
    fallBackToModeZero();
}

// An accepted start: the menu shows the new mode.
void showMode() { rebuildDataMenus({kMenuEditData}); }

// The first start of an edit on a file made by the well-design program warns once: beeps,
// and gives the warning form of the message.
bool takeEditWarning(ModelData& file) {
    // Asking consumes the warning: the pending flag is cleared on the first true result, so later
    // starts on the same file get the plain text.
    if (!file.designMark || !file.editWarningPending) return false;
    file.editWarningPending = 0;
    scatterBeep();
    return true;
}

// Call this only once a start has been accepted, since it may use up the file's one-time warning.
// The warning text replaces the plain text rather than adding to it.
void postModeMessage(ModelData& file, const std::string& text, const std::string& warningText) {
    scatterPostMessage(1, takeEditWarning(file) ? warningText : text, 1);
}

// The common checks of the start callbacks: an active edit file with at most one Z column.
ModelData* editableFile() {
    // A null result means the refusal has already been shown and the mode reset, so callers just
    // return.
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseAndFallBack(kNotSelected);
        return nullptr;
    }
    if (selectedZColumns(*file) > 1) {
        refuseAndFallBack(kMultipleZ);
        return nullptr;
    }
    return file;
}

// A line is open only when lineState is 0 and currentLine is set. Ending a line sets lineState to
// 3 and clears the pointer; states 1 and 2 belong to well extension.
bool lineInProgress(const ModelData& file) {
    return file.editState && file.editState->lineState == 0 && file.editState->currentLine != nullptr;
}

// Ends a line in progress after asking; false when the user keeps it.
bool endLineInProgress(const ModelData& file) {
    // Only currentLine is tested here, not lineState, so this is broader than lineInProgress.
    // Without a current line the question is skipped and the result is true.
    return !(file.editState && file.editState->currentLine != nullptr) || askEndCurrentLine() != 0;
}

// The main model window's colour key becomes the feature key when it is shown with another.
bool setMainColorKeyTypeIfShown(int keyType) {
    // True is returned only when the key type really changed, which lets the caller skip a redraw
    // when the key is hidden or already of that type.
    WindowRecord* main = getWindowRecord(kMainWindowId);
    if (main == nullptr || !main->infoBox.visible || main->colorKeyType == keyType) return false;
    main->colorKeyType = keyType;
    return true;
}

// Only the first character counts, so "y", "Yes" and "YES" all agree. A missing or empty answer is
// not a yes; prompts whose default is yes must handle those cases themselves.
bool yes(const std::optional<std::string>& answer) { return answer && !answer->empty() && ((*answer)[0] == 'y' || (*answer)[0] == 'Y'); }

}  // namespace

// ---------------------------------------------------------------- helpers of the modes

void setDataEditMode(int mode) {
    // Sets the mode and its radio and nothing else: no checks, no message, and the line state is
    // left alone.
    ModelData* file = activeDataModel();
    if (file == nullptr) return;
    file->editMode = mode;
    selectModeRadio(mode);
}

// Returns 1 when the mode may be entered. With report 0 a refusal is silent and leaves the current
// mode as it is; otherwise the message is shown and the mode drops to 0.
int checkEditModeAllowed(int mode, int report) {
    ModelData* file = activeDataModel();
    const char* refusal = nullptr;
    if (file == nullptr) {
        refusal = kNotSelected;
    } else {
        // The checks run on without returning, so a later refusal replaces an earlier one: mode 3
        // with two Z columns and no id column reports the missing id column.
        if (selectedZColumns(*file) > 1) refusal = kMultipleZ;
        // A file without an edit state counts as having no line open, the same value 3 that ending
        // a line stores.
        const int lineState = file->editState ? file->editState->lineState : 3;
        if ((mode == 1 || mode == 2) && (lineState == 1 || lineState == 2)) refusal = "Well extension must be~disabled first.";
        if (mode == 3 && !hasLineOrWellId(*file))
            refusal = "Must have wellid or lineid~fields to insert point into line.~Use \"Add data point\" for~saving individual points.";
    }
    if (refusal == nullptr) return 1;
    if (report) refuseAndFallBack(refusal);
    return 0;
}

// Opens a line for kind 1 (build) or kind 2 (digitize). A result of 1 means the caller may go on,
// not that a line was opened: kind 2 without a name returns 1 and leaves the line state untouched.
int startNewDataLine(int kind) {
    ModelData* file = activeDataModel();
    if (file == nullptr) return 0;
    std::optional<std::string> name;
    if (hasLineOrWellId(*file)) {
        // The lineid column takes precedence over wellid when the file has both, for the default
        // offered as well as for the wording of the questions.
        const bool lineid = hasLineidColumn(*file);
        const std::optional<std::string> preset = defaultIdText(*file, lineid ? kFieldCodeLineid : kFieldCodeWellid);
        if (preset && !preset->empty()) {
            char question[512];
            if (kind == 1) {
                std::snprintf(question, sizeof question, "Default lineid \"%s\"~is defined. Use this? (y/n [n]) >", preset->c_str());
            } else if (lineid) {
                std::snprintf(question, sizeof question,
                              "Default lineid \"%s\"~is defined. Use for digitizing~line?  (y/n [n]) >", preset->c_str());
            } else {
                std::snprintf(question, sizeof question,
                              "Default wellid \"%s\"~is defined. Use for digitizingline?  (y/n [n]) >", preset->c_str());
            }
            // The default answer is no, so anything but a y leaves the name unset and leads to the
            // question below, where another name can be typed.
            if (yes(scatterPromptText(question, 0))) name = preset;
        }
        if (!name) {
            const char* question = kind == 1 ? (lineid ? "Enter a lineid,~then press <return>:" : "Enter a wellid,~then press <return:>")
                                   : lineid ? "Enter lineid if digitizing a line,~or just press <return> for~digitizing single points:"
                                            : "Enter wellid if digitizing a line,~or just press <return> for~digitizing single points:";
            name = scatterPromptText(question, 0);
            if (!name) {
                // Building needs a name, so a missing one cancels the operation. Digitizing can go
                // on with separate points.
                if (kind != 1) return 1;  // single points are digitized
                scatterPostMessage(1, "\"Build new line\" operation~cancelled.", 1);
                fallBackToModeZero();
                return 0;
            }
            scatterShowPrompt(1, "");
        }
    }
    // The file must have its edit state by now. A file with no id columns arrives here without
    // having been asked anything, and its line is looked up and made with a null name.
    EditState& state = *file->editState;
    state.lineState = 0;
    file->initLines();
    // A name already in the file reopens that line instead of making a second one with the same
    // name. Either way currentLine is set on return and, with lineState 0, the line counts as in
    // progress.
    DataLine* line = file->lines->find(name ? name->c_str() : nullptr);
    if (line != nullptr) {
        state.currentLine = line;
        redrawAllModelWindows();
    } else {
        line = new DataLine(file, name ? name->c_str() : nullptr);
        file->lines->append(line);
        state.currentLine = line;
    }
    return 1;
}

// Returns 1 when the line was ended or there is no active file, and 0 when the user keeps the
// line. Callers must give up their own mode change on 0.
int askEndCurrentLine() {
    ModelData* file = activeDataModel();
    if (file == nullptr) return 1;
    scatterBeep();
    const char* question = file->editMode == 1 ? "\"Build line\" is enabled.~Should line be ended? (y/n [y]) > "
                                               : "\"Digitize\" is enabled.~Should line be ended? (y/n [y]) > ";
    const std::optional<std::string> answer = scatterPromptText(question, 0);
    // No answer at all takes the [y] default and ends the line; a given answer must begin with y
    // to do so.
    if (answer && !yes(answer)) {
        // The starts that ask this set their own mode only afterwards, so editMode still holds the
        // old one. Setting it again moves the menu selection back to the mode that stays in force.
        setDataEditMode(file->editMode);
        return 0;
    }
    // Only the reference to the line is dropped; the line itself stays in the file's list and can
    // be reopened later by its name.
    file->editState->currentLine = nullptr;
    file->editState->lineState = 3;
    redrawAllModelWindows();
    return 1;
}

// ---------------------------------------------------------------- the radios

namespace {

// Digitized points land on a model surface or the 3D cursor planes. With a data file as
// primary model and no 3D grid there is no surface: the planes are offered when they are
// off (no answer or y switches them on with their toggle; otherwise the 3D cursor alone).
void offerCursorPlanes() {
    if (gPrimaryDataFile == nullptr || gGrid3dModel != nullptr || gDisplaySettings.cursorcue3d) return;
    scatterBeep();
    const std::optional<std::string> answer = scatterPromptText("Enable 3D cursor planes~now? [y/n] (y) >", 0);
    // The default here is yes, so a missing or empty answer must be accepted explicitly before
    // yes() is consulted.
    if (!answer || answer->empty() || yes(answer)) {
        onCursorPlanes(1);
        // The menu toggle is set by hand to match, because the planes were switched on from a
        // prompt and not from their own menu entry.
        command_support::setToggleByLabel(kMenu3dCursor, " Planes", 1);
    } else {
        ensure3dCursorOn();
    }
}

}  // namespace

void startBuildLine() {
    // The missing file is handled first with its own message, so the general check below does not
    // report it in its own words.
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseWith("Error: No data files~loaded.");
        return;
    }
    if (!checkEditModeAllowed(1, 1)) return;
    // Coming from digitize mode with a line open, the same line is carried over and no name is
    // asked. Choosing build again while already building does ask for a name, and the line so
    // named becomes the current one.
    if (!(file->editMode == 2 && lineInProgress(*file))) {
        if (!startNewDataLine(1)) return;
        ensure3dCursorOn();
    }
    // The mode is stored before the menu is rebuilt so that the menu shows it, and after the
    // questions so that a cancelled name never enters build mode.
    file->editMode = 1;
    showMode();
    postModeMessage(*file,
                    "Add points to line by selecting~\"Add point\".~Press \"End edit\" when done.~Use \"Set default "
                    "values\" button~to specify all default values.",
                    std::string(kWarning) + "~Add points to line by selecting~\"Add point\".~Press \"End edit\" when done.");
}

void startDigitize() {
    ModelData* file = editableFile();
    if (file == nullptr) return;
    const int lineState = file->editState->lineState;
    if (lineState == 1 || lineState == 2) {
        refuseAndFallBack("Well extension must be~disabled first.");
        return;
    }
    // A line left open by build or digitize mode is continued without asking for a name.
    const bool continuing = lineInProgress(*file);
    bool started = false;
    if (!continuing && hasLineOrWellId(*file)) {
        // Because startNewDataLine also returns 1 when no name is given, the current line is
        // compared before and after. If return alone is pressed, the pointer is unchanged, started
        // stays false and the message speaks of adding points, not of building a line.
        const DataLine* before = file->editState->currentLine;
        if (!startNewDataLine(2)) return;
        started = file->editState->currentLine != before && file->editState->lineState == 0 &&
                  file->editState->currentLine != nullptr;
    }
    file->editMode = 2;
    showMode();
    // The mode is already on at this point, so declining the planes does not cancel digitizing.
    offerCursorPlanes();
    const char* how = started      ? "~Build line by right clicking~on a model surface or 3D~cursor planes."
                      : continuing ? "~Continue line by right clicking~on a model surface or 3D~cursor planes."
                                   : "~Add points by right clicking~on a model surface or 3D~cursor planes.";
    postModeMessage(*file, std::string("Digitize mode:") + how, std::string(kWarning) + how);
}

void startMoveEdit() {
    ModelData* file = editableFile();
    // Keeping the open line leaves the previous mode in force; nothing below has been touched yet.
    if (file == nullptr || !endLineInProgress(*file)) return;
    ensure3dCursorOn();
    file->editMode = 5;
    showMode();
    // The wording follows the "Edit entire line" setting at the moment the mode starts.
    const char* how = gDisplaySettings.dataeditfullline
                          ? "~Select a line to move by~clicking on a point with the~right mouse button."
                          : "~Select a point to move by~clicking on it with the~right mouse button.";
    postModeMessage(*file, std::string("Move mode:") + how + "~Press \"End edit\" when done.", std::string(kWarning) + how);
}

void startInsertEdit() {
    if (!checkEditModeAllowed(3, 1)) return;
    // The check above refuses when there is no active file, so the pointer needs no second test.
    ModelData* file = activeDataModel();
    if (!endLineInProgress(*file)) return;
    ensure3dCursorOn();
    file->editMode = 3;
    showMode();
    postModeMessage(*file,
                    "Insert mode:~Insert a point into a line by~picking an adjacent point with~the right mouse "
                    "button.~Press \"End edit\" when done.",
                    std::string(kWarning) +
                        "~Insert a point into a line by~picking an adjacent point with~the right mouse button.");
}

void startDeleteEdit() {
    // Unlike move and insert, deleting works by picking alone, so the 3D cursor is not switched
    // on.
    ModelData* file = editableFile();
    if (file == nullptr || !endLineInProgress(*file)) return;
    file->editMode = 4;
    showMode();
    const char* how = gDisplaySettings.dataeditfullline
                          ? "~Delete all points in a line~by clicking on any point with~the right mouse button."
                          : "~Delete a point by clicking on~it with the right mouse button.";
    postModeMessage(*file, std::string("Delete mode:") + how + "~Press \"End edit\" when done.",
                    std::string(kWarning) + how);
}

void startChangeFieldsEdit() {
    ModelData* file = editableFile();
    if (file == nullptr) return;
    // This comes before the question about an open line, so a file with nothing to change does not
    // cost the user the line in progress.
    if (!hasDefaultableFields(*file)) {
        refuseAndFallBack("No editable fields.");
        return;
    }
    if (!endLineInProgress(*file)) return;
    if (chooseFieldsToChange(*file) == 0) {
        scatterPostMessage(1, "No fields selected to change.", 1);
        fallBackToModeZero();
        return;
    }
    // An id names the whole line, so changing it on a single point is refused unless entire lines
    // are being edited.
    if (!gDisplaySettings.dataeditfullline && hasLineOrWellId(*file)) {
        auto chosen = [&](int code) {
            // A field code beyond the end of the switches counts as not chosen, which keeps the
            // index in range.
            return code < static_cast<int>(file->changeSwitches.size()) && file->changeSwitches[code] != 0;
        };
        const char* refusal = nullptr;
        if (chosen(kFieldCodeLineid)) refusal = "Error: Enable \"Edit entire line\"~before changing lineid.";
        // The wellid names the line only when there is no lineid column. With both columns
        // present, a single point's wellid may be changed but its lineid may not.
        if (chosen(kFieldCodeWellid) && !hasLineidColumn(*file))
            refusal = "Error: Enable \"Edit entire line\"~before changing wellid.";
        if (refusal != nullptr) {
            // The choice is cleared along with the refusal, so the rejected fields do not stay
            // selected.
            file->changeSwitches.assign(file->changeSwitches.size(), 0);
            refuseAndFallBack(refusal);
            return;
        }
    }
    file->editMode = 7;
    showMode();
    const char* how = gDisplaySettings.dataeditfullline
                          ? "~Click on point in a line with right~mouse button to change selected~field values of all points in line."
                          : "~Click on a point with the right~mouse button to change selected~field values of point.";
    postModeMessage(*file, std::string("Change mode:") + how + "~Press \"End edit\" when done.",
                    std::string(kWarning) + how);
}

void startPickFeatureEdit() {
    ModelData* file = editableFile();
    if (file == nullptr) return;
    // The question is asked only for a line in state 0; a current line in another state passes
    // without it.
    if (file->editState->lineState == 0 && !endLineInProgress(*file)) return;
    // Here the mode is set before the choice is made, unlike in the other starts, so a cancelled
    // choice has to fall back to mode 0 explicitly.
    setDataEditMode(6);
    std::optional<std::string> name;
    int color = -999999;
    if (chooseFeatureIdAndColor(file, 1, name, color) != 0) {
        fallBackToModeZero();
        scatterPostMessage(1, "\"Pick feature\" disabled", 1);
        return;
    }
    // The columns first, so that the default point has a feature record to take the choice.
    if (!file->feature || file->feature->nameColumn == kNoColumn) file->addColumn(kRoleFeature, 1, "featureid");
    // Each column is tested on its own, so a file with feature names but no colours gains only the
    // colour column. The feature record is tested again because the step above may have created
    // it.
    if (!file->feature || file->feature->colorColumn == kNoColumn) file->addColumn(kRoleFeature, 0, "featurecol");
    // The chosen name and colour are kept in the default point's feature record while the mode
    // lasts; endDataEdit clears them from there.
    if (file->defaultPoint != nullptr && file->defaultPoint->feature != nullptr) {
        file->defaultPoint->feature->name.set(name ? name->c_str() : nullptr);
        file->defaultPoint->feature->color = color;
    }
    // The switches only ever grow here: existing choices keep their values and new entries start
    // at 0. This must come before the two indexed writes below.
    if (file->defaultSwitches.size() < static_cast<size_t>(fieldCodeCount(*file)))
        file->defaultSwitches.resize(static_cast<size_t>(fieldCodeCount(*file)), 0);
    file->defaultSwitches[kFieldCodeFeatureColor] = 1;
    file->defaultSwitches[kFieldCodeFeatureId] = 1;
    file->restoreColors();
    bool changed = false;
    // The colour key and the colour mode are tested separately, so either can change without the
    // other, and the windows are redrawn once at most.
    if (setMainColorKeyTypeIfShown(3)) changed = true;
    if (file->display->colorMode != kColorByFeature) {
        file->display->colorMode = kColorByFeature;
        file->changeRequests |= 2;
        changed = true;
    }
    if (changed) {
        gFrameDrawn = 0;
        redrawAllModelWindows();
    }
    // The colour menu is rebuilt as well, since the colour mode may just have been switched to
    // feature.
    rebuildDataMenus({kMenuEditData, kMenuColor});
    scatterPostMessage(1,
                       gDisplaySettings.dataeditfullline
                           ? "Pick feature mode:~Click on point in a line with right~mouse button to set feature~values "
                             "of all points in line.~Press \"End edit\" when done."
                           : "Pick feature mode:~Click on a point with the right~mouse button to set feature~value of "
                             "point.~Press \"End edit\" when done.",
                       1);
}

void endDataEdit() {
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        // The menu offers it only with an active edit file; a key or script may still ask.
        refuseWith(kNotSelected);
        return;
    }
    // Each mode undoes only what it left behind; move, insert and change leave nothing to undo
    // here and just return to mode 0.
    switch (file->editMode) {
        case 1:
        case 2:
            // An explicit end closes the line without the question askEndCurrentLine would ask.
            // State 3 also makes a later start see no line in progress.
            file->editState->currentLine = nullptr;
            file->editState->lineState = 3;
            redrawAllModelWindows();
            break;
        case 4: redrawAllModelWindows(); break;
        case 6:
            if (file->defaultPoint != nullptr && file->defaultPoint->feature != nullptr) {
                // Takes back the choice that startPickFeatureEdit stored, putting the colour at
                // the same value that start begins with.
                file->defaultPoint->feature->name.reset();
                file->defaultPoint->feature->color = -999999;
            }
            break;
        default: break;
    }
    file->editMode = 0;
    selectModeRadio(0);
    scatterPostMessage(1, "End editing.~Returning to normal picking.", 1);
}

void startAddPointEdit() {
    // This is a single action, not a mode: on success editMode stays as it was, so points can be
    // added one after another while a line is being built. A refusal does drop the mode to 0.
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseAndFallBack(kNotSelected);
        return;
    }
    if (selectedZColumns(*file) > 1) {
        refuseAndFallBack(kMultipleZ);
        return;
    }
    if (!gModelSettings.cursor3d) {
        refuseAndFallBack("Enable 3D cursor first~(hotkey 'k') and move to~appropriate location.");
        return;
    }
    // The cursor position is relative to the centre of the model bounds, so the centre is added to
    // get world coordinates: a centre of 500 and a cursor at -20 give 480.
    const double world[3] = {gModelBounds.center[0] + gCursor3dPosition[0], gModelBounds.center[1] + gCursor3dPosition[1],
                             gModelBounds.center[2] + gCursor3dPosition[2]};
    // When no point was added, nothing is redrawn and no success message is posted, and a pending
    // warning is not used up.
    if (!addDataPoint(*file, world)) return;
    redrawAllModelWindows();
    // As after every other edit: " Undo" (and the entries that need points) follow the file.
    rebuildDataMenus({kMenuEditData, kMenuPostData});
    postModeMessage(*file, "Data point added.", std::string(kWarning) + "~Data point added.");
}

// ---------------------------------------------------------------- switches and defaults

void toggleEditEntireLine(int state) {
    ModelData* file = activeDataModel();
    // The missing file must be tested first because the later conditions dereference the pointer.
    const char* refusal = file == nullptr                  ? "No data file is~currently selected."
                          : selectedZColumns(*file) > 1    ? "Editing not allowed with~multiple Z fields selected."
                          : !hasLineOrWellId(*file)        ? "Active edit file missing~wellid or lineid fields.~Only "
                                                             "individual points may~be edited."
                                                           : nullptr;
    if (refusal != nullptr) {
        scatterBeep();
        scatterPostMessage(1, refusal, 1);
        // A refusal turns the setting off and puts the menu toggle back to match, but leaves the
        // edit mode unchanged, unlike the refusals of the mode starts.
        gDisplaySettings.dataeditfullline = 0;
        setMenuToggleByLabel(kMenuEditData, " Edit entire line", 0);
        return;
    }
    // Any non-zero state is stored as 1. The starts read this flag to choose their instructions,
    // and the change start also uses it to decide whether ids may be changed.
    gDisplaySettings.dataeditfullline = state ? 1 : 0;
    rebuildDataMenus({kMenuEditData});
    scatterPostMessage(0,
                       state ? "Edit data operations will~be applied to every~point in picked line."
                             : "Edit data operations will~be applied to individual~points.",
                       1);
}

void setDefaultFieldValues() {
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseWith(kNotSelected);
        return;
    }
    std::vector<int> selection;
    if (chooseDefaultFields(*file, selection) > 0) {
        // Values are asked for only when at least one field was chosen and the file has a default
        // point to hold them.
        if (file->defaultPoint != nullptr) promptFieldValue(*file, *file->defaultPoint, selection);
    } else {
        scatterPostMessage(0, " ", 1);
    }
}
