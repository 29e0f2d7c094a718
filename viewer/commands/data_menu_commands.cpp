// Placeholders of the data menu commands; the clipping settings are kept.
#include "viewer/commands/data_menu_commands.h"

#include "viewer/commands/commands.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/view_settings.h"

double gXyClipDistance = 0.0;
double gZClipDistance = 0.0;

void setActiveEditFileMenu(int, double, const char*) { postNotAvailableYet("Active edit file"); }
void setSymbolScaleFactor(int, double, const char*) { postNotAvailableYet("Symbol scale factor"); }
void onPointRendering(int) { postNotAvailableYet("Point rendering"); }
void onEllipticalDipSymbols(int) { postNotAvailableYet("Dip symbols"); }
void onXyClippingDistance(int, double value, const char*) { gXyClipDistance = value; }
void onZClippingDistance(int, double value, const char*) { gZClipDistance = value; }
void onResetClippingDistance() {
    gXyClipDistance = 0.0;
    gZClipDistance = 0.0;
}
void onPointClip(int state) { gDisplaySettings.datapointclip = state; }
void onPointCap(int state) { gDisplaySettings.datapointcap = state; }

void addDataFilesMenu() { postNotAvailableYet("Add data file"); }
void createNewDataFile() { postNotAvailableYet("Create new data file"); }
void saveEditedData() { postNotAvailableYet("Save data"); }
void saveEditedDataAs() { postNotAvailableYet("Save data"); }
void showHideDataFiles() { postNotAvailableYet("Show / hide data file"); }
void selectPointDisplayFilter() { postNotAvailableYet("Toggle points"); }
void toggleDataLines(int) { postNotAvailableYet("Data lines"); }
void chooseFieldsForPicking() { postNotAvailableYet("Fields for picking"); }
void resizeAxesForData() { postNotAvailableYet("Resize axes for data"); }
void startBuildLine() { postNotAvailableYet("Data editing"); }
void startDigitize() { postNotAvailableYet("Data editing"); }
void startDeleteEdit() { postNotAvailableYet("Data editing"); }
void startMoveEdit() { postNotAvailableYet("Data editing"); }
void startPickFeatureEdit() { postNotAvailableYet("Data editing"); }
void endDataEdit() { postNotAvailableYet("Data editing"); }
void startChangeFieldsEdit() { postNotAvailableYet("Data editing"); }
void startInsertEdit() { postNotAvailableYet("Data editing"); }
void startAddPointEdit() { postNotAvailableYet("Data editing"); }
void toggleEditEntireLine(int state) { gDisplaySettings.dataeditfullline = state; }
void setDefaultFieldValues() { postNotAvailableYet("Default field values"); }
void undoLastEdit() { postNotAvailableYet("Undo"); }
void redoLastEdit() { postNotAvailableYet("Redo"); }
void undoRedoHistory() { postNotAvailableYet("Undo / redo history"); }
void computeFunnel() { postNotAvailableYet("Tielines"); }
void tubeMenu() { postNotAvailableYet("Data line tubes"); }
void setTubeCaps(int state) { gDisplaySettings.tubecap = state; }

ActiveEditFileState activeEditFileState() {
    ActiveEditFileState state;
    if (gActiveEditFile != nullptr) {
        const std::string& path = gActiveEditFile->path;
        const size_t slash = path.find_last_of('/');
        state.name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return state;
}
int isVaZizeraMode() { return 0; }
int editPValueList(std::vector<double>&) {
    postNotAvailableYet("P-value list editor");
    return 0;
}
