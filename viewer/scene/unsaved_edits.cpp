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

bool mayDropDataSet(Model* model) {
    ModelData* file = dynamic_cast<ModelData*>(model);
    if (file == nullptr) return true;
    const std::vector<ModelData*> parts = editedParts(*file);
    if (parts.empty()) return true;
    if (canAskAboutUnsavedEdits()) {
        beep();
        bool settled = true;
        for (ModelData* part : parts) {
            int exitFlag = 1;
            askSaveEditedData(part, 0, &exitFlag);
            if (exitFlag == 0) {
                settled = false;
                break;
            }
        }
        if (settled) return true;
    }
    sayKept("Data file \"" + getBaseName(file->path) + "\" has~unsaved edits and stays~loaded.");
    return false;
}
