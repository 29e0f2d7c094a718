// The least commands: no model, no picks, no edits.
#include "viewer/commands/commands.h"

#include "viewer/scene/drape_images.h"

#include <cstring>

#include "viewer/scene/faces_settings.h"

int gFullScreen = 0;

void setFullScreen(int on) { gFullScreen = on ? 1 : 0; }

void removeGeneratedWellDisplay() {}

int pickSurfacePoint(int, int, int, int) { return 0; }

int pickCursorAxis(int, int) { return 0; }

int pickCursorMark(int, int) { return 0; }

int isSurfaceSnapOn() { return 0; }

int isCursorAxisPickOn() { return 0; }

int areCursorMarksShown() { return 0; }

int countEditedDataSets() { return 0; }

void askSaveEditedData(void*, int, int* choice) {
    if (choice != nullptr) *choice = 1;
}

int hasActiveEditFile() { return 0; }

int activeEditMode() { return 0; }

int handleDataEditPick(int, int) { return 0; }

void digitizeAtCursor() {}

void beginPick(int, int, int, int) {}

std::vector<unsigned> endPick() { return {}; }

int hasFileKindTag(const char* tag, int bits) {
    static const char* const kKinds[8] = {"fenc", "2grd", "3grd", "merg", "extr", "fly", "flyf", "seq"};
    if (tag == nullptr) return 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((bits & (1 << bit)) && std::strcmp(tag, kKinds[bit]) == 0) return 1;
    }
    return 0;
}

void resetColors(int) {}

void resetCursor3d(int) {}

void resetDrapedImages(int) { freeDrapedImages(); }

void resetWellPositioning(int) {}

void setDefaultColorKey(int) {}

void resetZoneColors() { resetFacesPropertyColors(); }

int isColorKindAvailable(int) { return 1; }
