// Data sets with unsaved edits and the paths that would drop them.
#include "viewer/scene/unsaved_edits.h"

#include <string>
#include <vector>

#include "data/paths.h"
#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/state/script.h"
#include "viewer/state/vue_reader.h"

namespace {

bool holdsUnsavedEdits(const ModelData* file) { return file != nullptr && file->editStatus != 0; }

// The data set itself and its twin, those of them with unsaved edits.
std::vector<ModelData*> editedParts(ModelData& file) {
    std::vector<ModelData*> parts;
    if (holdsUnsavedEdits(&file)) parts.push_back(&file);
    if (holdsUnsavedEdits(file.twin)) parts.push_back(file.twin);
    return parts;
}

// The base name of the first data set of the list with unsaved edits.
std::string firstEditedName(ModelData& head) {
    for (ModelData* member : head.members()) {
        std::vector<ModelData*> parts = editedParts(*member);
        if (!parts.empty()) return getBaseName(parts.front()->path);
    }
    return std::string();
}

void sayKept(const std::string& text) {
    beep();
    postMessage(1, text.c_str(), 3);
}

// The refusal of a save into the file the well is interpolated again into.
std::string rewrittenRefusal(const ModelData& file) {
    return "Error: the well is interpolated~again into \"" + nameToShow(file.reinterpolationTarget().c_str()) +
           "\":~save the edits under~another name.";
}

}  // namespace

bool canAskAboutUnsavedEdits() { return gScriptState.running == 0 && !isUnattendedVueRead(); }

bool mayDropAllDataSets() {
    ModelData* head = dynamic_cast<ModelData*>(gDataFileList);
    if (head == nullptr || head->countEdited() == 0) return true;
    if (!canAskAboutUnsavedEdits()) {
        sayKept("Data file \"" + firstEditedName(*head) + "\" has~unsaved edits: the models~stay loaded.");
        return false;
    }
    beep();
    int exitFlag = 1;
    askSaveEditedData(nullptr, 1, &exitFlag);
    if (exitFlag != 0) return true;
    // "Exit 3D Ivevuz~cancelled." stays on show: the command's own done message would
    // replace it at once.
    gMenuActionState = -999;
    return false;
}

bool mayDropDataSet(Model* model, DropScope scope) {
    ModelData* file = dynamic_cast<ModelData*>(model);
    if (file == nullptr) return true;
    std::vector<ModelData*> parts;
    if (scope == DropScope::SetAndTwin) {
        parts = editedParts(*file);
    } else if (holdsUnsavedEdits(file)) {
        parts.push_back(file);
    }
    if (parts.empty()) return true;
    // The set named in the message: the first with unsaved edits, or the one the user kept.
    ModelData* kept = parts.front();
    // The sets whose edits the user chose to drop: they go only when every other part goes
    // too (a pair goes or stays as one).
    std::vector<ModelData*> dropped;
    if (canAskAboutUnsavedEdits()) {
        beep();
        kept = nullptr;
        const std::string rewritten =
            scope == DropScope::SetAloneFileRewritten
                ? rewrittenRefusal(*file)
                : std::string();
        for (ModelData* part : parts) {
            const bool twin = part != file;
            const bool control = twin && !part->interpolatedFlag;
            const char* message = !twin     ? "Data file edited.~Select save options."
                                   : control ? "Control data file edited.~Select save options."
                                             : "Interpolated data file edited.~Select save options.";
            const char* title = !twin ? "Data file edited:" : control ? "Control data edited:" : "Interpolated data edited:";
            const int choice =
                askSaveBeforeDropping(part, message, title, rewritten.empty() ? nullptr : rewritten.c_str());
            if (choice == 3) {
                kept = part;
                break;
            }
            if (choice == 0) dropped.push_back(part);
        }
        if (kept == nullptr) {
            for (ModelData* part : dropped) showPrompt(0, "Edits of \"" + getBaseName(part->path) + "\"~dropped.");
            return true;
        }
    }
    std::string text = "Data file \"" + getBaseName(kept->path) + "\" has~unsaved edits and stays~loaded.";
    // A member whose edits the user let go stays with the kept one, edits and all.
    for (ModelData* part : dropped)
        text += "~Edits of \"" + getBaseName(part->path) + "\"~kept with it.";
    sayKept(text);
    return false;
}

bool mayRewriteSavedInterpolation(Model* model) {
    ModelData* file = dynamic_cast<ModelData*>(model);
    if (file == nullptr || !file->interpolationOutputSaved || file->interpolationOutput.empty()) return true;
    const std::string name = nameToShow(file->interpolationOutput.c_str());
    if (canAskAboutUnsavedEdits()) {
        beep();
        const std::string message =
            "Interpolated data saved~into \"" + name + "\",~which the well is~interpolated again into.~Select save options.";
        const int choice =
            askSaveBeforeDropping(file, message.c_str(), "Interpolated data saved:", rewrittenRefusal(*file).c_str());
        if (choice == 0 || choice == 2) return true;
    }
    sayKept("Data file \"" + name + "\" holds~saved edits: the well is~not interpolated again.");
    return false;
}
