// Saving data models, with the questions and messages of the save commands.
#include "scatter/data_saving.h"

#include <cctype>
#include <string>

#include "data/file_types.h"
#include "data/held_files.h"
#include "data/paths.h"
#include "data/replacing_file.h"
#include "platform/program_lines.h"
#include "data/space.h"
#include "data/sv_alloc.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

namespace {

// Menus rebuilt after the save options ran: EDIT DATA, POST DATA, WELL POSITIONING and
// ANIMATION; the first two are shown again when on show.
constexpr int kEditDataMenu = 10;
constexpr int kPostDataMenu = 5;
constexpr int kWellPositioningMenu = 17;
constexpr int kAnimationMenu = 13;

bool startsWith(const std::string& text, char letter) {
    return !text.empty() && std::tolower(static_cast<unsigned char>(text[0])) == letter;
}

int unitWithoutDepth(int units) { return units > 0 ? (units & ~kDepthUnitFlag) : units; }

// A save refused or failed, said where a user who started the program from a terminal or a
// script looks too: standard error, "quarry: " and the text with its line breaks as blanks.
void sayOnStandardError(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '~') c = ' ';
    }
    platformWriteProgramLine(line);
}

// A save refused or failed: beeped, said in the box (slot 3) and on standard error.
void refuseSave(const std::string& text) {
    scatterBeep();
    scatterPostMessage(1, text, 3);
    sayOnStandardError(text);
}

// What asks for a name again after " Save as..." refused one: under the refusal, which stands
// in the box while the name is asked.
constexpr const char* kAskAnotherName = "Enter another name:";

// The unknown-units question: the file's XY or Z unit is unknown while the primary
// model's is known.
void offerPrimaryUnits(ModelData& model) {
    const Space* reference = gScatterHooks.referenceSpace != nullptr ? gScatterHooks.referenceSpace() : nullptr;
    if (reference == nullptr || !model.header) return;
    const Space& space = model.header->space;
    bool zUnknown = unitWithoutDepth(space.zUnits) == -1 && unitWithoutDepth(reference->zUnits) != -1;
    bool xyUnknown = space.xyUnits == -1 && reference->xyUnits != -1;
    if (!zUnknown && !xyUnknown) return;
    scatterBeep();
    std::optional<std::string> answer = scatterPromptText(
        "Warning: unknown units for~\"" + getBaseName(model.path) + "\".~Save using 3D Ivevuz space~XY and Z units? (y/n [y]) >",
        1);
    if (answer && !startsWith(*answer, 'y')) return;
    model.header->space.xyUnits = reference->xyUnits;
    if (model.coordinates && !model.coordinates->zColumns.empty()) {
        if (FieldDef* first = model.column(model.coordinates->zColumns[0])) first->units = reference->zUnits;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------

int saveDataFile(ModelData* model, const char* newPath) {
    if (model == nullptr) return 0;
    const bool ownFile = newPath == nullptr || *newPath == '\0' || isSamePath(newPath, model->filePath().c_str());
    const std::string name = nameToShow(model->filePath().c_str());
    // Another loaded data set's file, the open capture file or the log is never written,
    // however it is reached: another program may have made the set's own name a link to
    // one of them since the set was read.
    const std::string targetPath = ownFile ? model->filePath() : std::string(newPath);
    const std::string refused = heldOrLoadedFileRefusal(targetPath, model);
    if (!refused.empty()) {
        refuseSave(refused);
        return 0;
    }
    // What stands at the name may have become a pipe or a folder since the set was read, or
    // another user's file in a sticky folder: no answer to the questions below could let the
    // save through, so none is asked.
    if (const std::string refusal = refusalBeforeAsking(targetPath); !refusal.empty()) {
        refuseSave(refusal);
        return 0;
    }
    if (ownFile && model->designMark && model->saveWarningPending) {
        scatterBeep();
        model->saveWarningPending = 0;
        std::optional<std::string> answer =
            scatterPromptText("Warning: saving this file may~corrupt \"dozirorido\" project.~Save anyway? (y/n [n]) >", 1);
        if (!answer || startsWith(*answer, 'n')) {
            scatterShowPrompt(0, "Canceling file save to~\"" + name + "\".");
            return 0;
        }
    }
    // Another program wrote the file since it was read: its content would be lost. The
    // user decides; nobody there to answer keeps the file (the save refuses and says why).
    bool overwriteChanged = false;
    if (ownFile && model->editStatus != 2 && model->fileChangedSinceRead() && scatterCanAskUser()) {
        scatterBeep();
        std::optional<std::string> answer = scatterPromptText(
            "Warning: \"" + name + "\"~changed since it was read.~Overwrite it? (y/n [n]) >", 1);
        if (!answer || !startsWith(*answer, 'y')) {
            scatterShowPrompt(0, "Canceling file save to~\"" + name + "\".");
            return 0;
        }
        overwriteChanged = true;
    }
    offerPrimaryUnits(*model);
    scatterSetCursorShape(20);
    if (gDataEditPick.point != nullptr) {
        if (ModelData* list = scatterDataFileList()) list->restoreColorsAll();
        else model->restoreColors();
        gDataEditPick = DataEditPick();
    }
    std::string reason;
    WriteNotice notice;
    int status = model->save(ownFile ? nullptr : newPath, 1, &reason, overwriteChanged, &notice);
    const std::string target = nameToShow(ownFile ? model->filePath().c_str() : newPath);
    if (status != kDataOk) {
        if (reason.empty()) {
            reason = status == kDataUnreadable ? "Error: No read permission~for " + name
                                               : "Error: no write permission~for " + target;
        }
        refuseSave(reason);
        scatterSetCursorShape(0);
        return 0;
    }
    // A save into the interpolation output leaves what the program may write over once the
    // user has had the offer for it (interpolationOutputSaved), not a file of someone else's.
    const std::string written = ownFile ? model->filePath() : std::string(newPath);
    if (!model->interpolationOutput.empty() && isSamePath(written.c_str(), model->interpolationOutput.c_str()))
        model->hasInterpolationOutputStamp = platformPathStamp(model->interpolationOutput, &model->interpolationOutputStamp);
    scatterShowPrompt(0, "File saved to~" + target + ".");
    model->restoreColors();
    // The full path: after a change of directory the name as given would lead the file cycle
    // to another directory's file of that name.
    if (gScatterHooks.dataFileSaved != nullptr) gScatterHooks.dataFileSaved(model, model->filePath().c_str());
    // The saved state is where undo starts from.
    model->editHistory = std::make_unique<EditHistory>(model);
    scatterSetCursorShape(0);
    // A file with other names, in a folder others may change, became a new file, or a bit of
    // its access could not be kept: said. It stands through the frames that follow.
    scatterPostStandingMessage(0, "Data file saved to~\"" + target + "\"" + savedNoticeLines(notice), 3);
    return 1;
}

ModelData* findLoadedDataSet(const std::string& path, const ModelData* skip, const ModelData* alsoSkip) {
    ModelData* head = scatterDataFileList();
    if (head == nullptr) return nullptr;
    for (ModelData* member : head->members()) {
        for (ModelData* set : {member, member->twin}) {
            if (set == nullptr || set == skip || set == alsoSkip) continue;
            // Where the set's file is, not its name read against today's directory.
            if (isSamePath(set->filePath().c_str(), path.c_str())) return set;
        }
    }
    return nullptr;
}

std::string loadedDataSetRefusal(const std::string& path, const ModelData* set) {
    const std::string asRead = set != nullptr ? set->filePath() : std::string();
    return "Error: " + refusedFileName(path.c_str(), asRead) + " is~loaded as another~data set: choose~another name.";
}

std::string heldOrLoadedFileRefusal(const std::string& path, const ModelData* skip, const ModelData* alsoSkip) {
    if (const ModelData* set = findLoadedDataSet(path, skip, alsoSkip)) return loadedDataSetRefusal(path, set);
    // The files skip and alsoSkip read are theirs to write back; every other file read in
    // this run is held.
    return heldFileRefusal(path.c_str(), skip, alsoSkip);
}

int saveDataFileAs(ModelData* model, const char* refusedPath, const char* refusal) {
    if (model == nullptr) return 0;
    const std::string extension = getFileTypeExtension(model->fileKind);
    std::optional<std::string> expanded;
    std::string question = "Please enter new " + extension + "~file name to save, then~press <return>:";
    for (;;) {
        std::optional<std::string> answer = scatterPromptText(question, extension, kScatterAnswerFileName);
        if (!answer || answer->empty()) {
            scatterPostMessage(0, "Save data file cancelled.", 3);
            return 0;
        }
        std::string typed = withExtension(*answer, extension);
        expanded = expandEnvPath(typed.c_str());
        if (!expanded) {
            scatterBeep();
            scatterPostMessage(1, "Error: cannot expand~" + typed + ".", 3);
            return 4;
        }
        // A file about to be written over by someone else would not keep the save: the
        // name is refused before the overwrite question, and asked for again.
        // So would another loaded data set's file: that set (the control data of an
        // interpolation among them) would no longer be what its file holds.
        std::string refused;
        if (refusedPath != nullptr && isSamePath(expanded->c_str(), refusedPath)) {
            refused = refusal != nullptr ? refusal : "Error: choose another name.";
        } else {
            refused = heldOrLoadedFileRefusal(*expanded, model);
            // A folder, a pipe, a device, a loop of links or another user's file in a sticky
            // folder takes no save, whatever the answer to the overwrite question: refused
            // before it is asked.
            if (refused.empty()) refused = refusalBeforeAsking(*expanded);
        }
        if (refused.empty()) break;
        // Said, and asked again at once: the refusal stands in the box above the question, so
        // that it is read while the next name is typed.
        scatterBeep();
        sayOnStandardError(refused);
        question = refused + "~" + kAskAnotherName;
    }
    if (!scatterConfirmOverwrite(expanded->c_str())) {
        scatterPostMessage(0, "Data file not saved.", 3);
        return 0;
    }
    if (!saveDataFile(model, expanded->c_str())) return 4;
    model->setPath(expanded->c_str());
    model->editStatus = 0;
    return 2;
}

// ---------------------------------------------------------------------------------------
// The save options
// ---------------------------------------------------------------------------------------

int chooseSaveOption(int* exitFlag, ModelData* model, int separatorAgain, const char* title, int x, int y) {
    if (model == nullptr) return 0;
    const bool exiting = exitFlag != nullptr;
    ChoiceList list;
    list.title = title != nullptr ? title : "";
    list.add("Save to \"" + nameToShow(model->filePath().c_str()) + "\"", -1, 0);
    list.add("Save as...", -1, 1);
    list.add("---", -1, kChoiceSeparator);
    if (exiting) {
        list.add("Cancel exit", -1, 3).cancels = true;
        list.add("Exit without save", -1, 2).destructive = true;
    } else {
        list.add("Cancel save", -1, 2).cancels = true;
    }
    int result = 0;
    for (;;) {
        int key = scatterRunChoiceList(list, x, y);
        if (key == 0) {
            if (saveDataFile(model, nullptr)) {
                model->editStatus = 0;
                result = 1;
                break;
            }
            if (exiting) {
                scatterShowMessages();
                continue;
            }
            result = 0;
            break;
        }
        if (key == 1) {
            result = saveDataFileAs(model);
            // Leaving a name unsaid or refusing to overwrite saves nothing either: on the way
            // out the options come back, as after a failed save.
            if ((result == 4 || result == 0) && exiting) {
                scatterShowMessages();
                continue;
            }
            break;
        }
        if (key == 2) {
            // On the way out the edits are given up, not a save put off: said (and logged)
            // as such.
            scatterShowPrompt(0, exiting ? "Edits of \"" + nameToShow(model->filePath().c_str()) + "\"~dropped."
                                         : std::string("Save data file~cancelled."));
            result = 0;
            break;
        }
        if (key == 3 || exiting) {
            // With an exit flag, anything but a choice (a click outside the options) keeps
            // the program and the edits.
            scatterShowPrompt(0, "Exit 3D Ivevuz~cancelled.");
            if (exitFlag != nullptr) *exitFlag = 0;
            return 3;
        }
        if (key == kChoiceSeparator && separatorAgain) continue;
        result = 0;
        break;
    }
    if (exitFlag != nullptr) *exitFlag = 1;
    return result;
}

int askSaveEditedData(ModelData* model, int separatorAgain, int* exitFlag) {
    // Each offer opens at the pointer as it is then: after the first one was answered the
    // pointer rests on the row it clicked, which for the next could be "Exit without save".
    auto offer = [&](ModelData* file, const char* message, const char* title) {
        scatterPostMessage(1, message, 3);
        scatterShowMessages();
        return chooseSaveOption(exitFlag, file, separatorAgain, title, scatterCursorPosition(0),
                                scatterCursorPosition(1));
    };
    int result = 0;
    if (model != nullptr) {
        result = offer(model, "Data file edited.~Select save options.", "Data file edited:");
    } else if (ModelData* list = scatterDataFileList()) {
        for (ModelData* member : list->members()) {
            if (member->editStatus != 0) {
                int choice = offer(member, "Data file edited.~Select save options.", "Data file edited:");
                if (choice >= 1 && choice <= 3) result = choice;
                if (choice >= 1 && choice <= 3 && exitFlag != nullptr && *exitFlag == 0) return result;
            }
            if (member->twin != nullptr && member->twin->editStatus != 0) {
                // The twin off the list is either member of the pair: " Control" and
                // " Interpolated" swap which one stands in the list.
                const bool interpolated = member->twin->interpolatedFlag != 0;
                int choice = offer(member->twin,
                                   interpolated ? "Interpolated data file edited.~Select save options."
                                                : "Control data file edited.~Select save options.",
                                   interpolated ? "Interpolated data edited:" : "Control data edited:");
                if (choice >= 1 && choice <= 3) result = choice;
                if (choice >= 1 && choice <= 3 && exitFlag != nullptr && *exitFlag == 0) return result;
            }
        }
    }
    scatterRebuildMenus({kEditDataMenu, kPostDataMenu, kWellPositioningMenu, kAnimationMenu},
                        {kEditDataMenu, kPostDataMenu});
    return result;
}

int chooseDropOption(ModelData* model, const char* ownFileRewritten, const char* title, int x, int y) {
    if (model == nullptr) return 3;
    const bool saveInPlace = ownFileRewritten == nullptr;
    ChoiceList list;
    list.title = title != nullptr ? title : "";
    if (saveInPlace) list.add("Save to \"" + nameToShow(model->filePath().c_str()) + "\"", -1, 0);
    list.add("Save as...", -1, 1);
    list.add("---", -1, kChoiceSeparator);
    list.add("Keep the file", -1, 3).cancels = true;
    list.add("Drop without saving", -1, 2).destructive = true;
    // The file about to be written over (an interpolated set's interpolation output, else its
    // own file) takes no save.
    const std::string ownPath = model->reinterpolationTarget();
    for (;;) {
        const int key = scatterRunChoiceList(list, x, y);
        if (key == 0 && saveInPlace) {
            if (saveDataFile(model, nullptr)) {
                model->editStatus = 0;
                return 1;
            }
        } else if (key == 1) {
            if (saveDataFileAs(model, saveInPlace ? nullptr : ownPath.c_str(), ownFileRewritten) == 2) return 2;
        } else if (key == 2) {
            // The caller says what became of the edits: a twin kept afterwards keeps this
            // set too.
            return 0;
        } else {
            // Anything but a choice keeps the file and its edits.
            return 3;
        }
        // Nothing was saved: the options come back, with the failure shown.
        scatterShowMessages();
    }
}

int askSaveBeforeDropping(ModelData* model, const char* message, const char* title, const char* ownFileRewritten) {
    const int x = scatterCursorPosition(0);
    const int y = scatterCursorPosition(1);
    scatterPostMessage(1, message, 3);
    scatterShowMessages();
    const int choice = chooseDropOption(model, ownFileRewritten, title, x, y);
    // A saved file shows no edits any more in the data menus, should it stay after all.
    if (choice == 1 || choice == 2)
        scatterRebuildMenus({kEditDataMenu, kPostDataMenu}, {kEditDataMenu, kPostDataMenu});
    return choice;
}

void askSaveBeforeVueSave() {
    ModelData* list = scatterDataFileList();
    if (list == nullptr || scatterActiveEditFile() == nullptr) return;
    bool saved = false;
    for (ModelData* member : list->members()) {
        if (member->editStatus != 2) continue;
        scatterPostMessage(1, "Save new data file~before saving Vue file?~Select save options.", 3);
        scatterShowMessages();
        int choice = chooseSaveOption(nullptr, member, 0, "Data file edited:", scatterCursorPosition(0),
                                      scatterCursorPosition(1));
        if (choice == 1 || choice == 2) saved = true;
    }
    if (saved) scatterRebuildMenus({kEditDataMenu, kPostDataMenu}, {kEditDataMenu, kPostDataMenu});
}
