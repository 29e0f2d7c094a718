// Shared pieces of the menu builders: compact adders for the usual element forms, the
// footer group of menu buttons and exit, and the conditions the menus' enabling reads.
// Internal to the menus folder.
#pragma once

#include <string>

#include "viewer/menus/menu_records.h"

// A binding: the key label, the modifier and the key code (code 0: no binding).
struct MenuKey {
    const char* label = "";
    int modifier = kMenuModNone;
    int code = 0;
};
inline constexpr MenuKey kNoMenuKey{};

// A push button with its binding shown (or none).
int addMenuButton(int menu, int x, int y, int labelX, const char* label, MenuKey key, const char* busy,
                  const char* done, MenuButtonCallback callback, int help, int enabled);
// A toggle: busy and done messages for switching on, then for switching off.
int addMenuToggle(int menu, int x, int y, int labelX, const char* label, MenuKey key, int state,
                  const char* busyOn, const char* doneOn, const char* busyOff, const char* doneOff,
                  MenuToggleCallback callback, int help, int enabled);
int addMenuRadio(int menu, int group, int x, int y, int labelX, const char* label, MenuKey key, int selected,
                 const char* busy, const char* done, MenuRadioCallback callback, int help, int enabled);
// An appended value field; typed 0 makes it act as a button: a click or its key calls the
// callback with no value (no typing, no editing).
int addMenuField(int menu, int x, int y, int labelX, const char* label, MenuKey key, int valueKind, int intValue,
                 double realValue, const char* text, MenuFieldCallback callback, int help, int enabled,
                 int typed, int cutText);
// A keyboard-only button (drawn nowhere, help none, always enabled).
int addMenuKeyOnly(int menu, int modifier, int code, const char* busy, const char* done,
                   MenuButtonCallback callback);

// The menu buttons of the footers.
enum FooterButton : int {
    kFooterMain,
    kFooterManipulate,
    kFooterView,
    kFooterZone,
    kFooterEditData,
    kFooterWellPositioning,
    kFooterGrid3d,
    kFooterCursor3d
};
struct FooterRow {
    FooterButton button;
    int y;
};
// The "Menus" heading at headingY (passed with headingX), the rows, then " Exit <title>"
// at exitY; buttons at x with labels at labelX. Returns the exit button's index.
int addMenuFooter(int menu, int headingX, int headingY, const FooterRow* rows, int rowCount, int exitY, int x = 55,
                  int labelX = 63);

// The conditions the builders read, taken once at the start of each build.
struct MenuConditions {
    int sensitivity = 0;   // SV_DISABLE_SENSITIVITY set
    int primaryType = 0;   // 1 2D grid, 6 3D grid, 25 data file, 38 faces file; 0 none
    int faces = 0;         // a faces model is loaded
    int faultBlocks = 0;   // the faces model has fault blocks, zones, property volumes
    int zones = 0;
    int propertyVolumes = 0;
    int plainVolumes = 0;  // fault blocks or zones
    int grid3d = 0;        // a 3D grid model is loaded
    int cursor3d = 0;      // the 3D cursor is on
    int dataFiles = 0;     // the data-file list holds a file
    int dataList = 0;      // the data-file list exists
    int activeEdit = 0;    // an active edit file is chosen
    int properties = 0;    // properties the property set offers
    // The condition ORed with the sensitivity switch.
    int on(int condition) const { return condition != 0 || sensitivity != 0 ? 1 : 0; }
};
MenuConditions readMenuConditions();

// The program title of the exit buttons.
std::string menuProgramTitle();
// " Active P" of MANIPULATE and COLOR at (22, y): the active property's name, "   " without
// one; enabled with more than one property.
int addActivePropertyField(int menu, int y, const MenuConditions& c);

// The double nearest to the shortest decimal of a float (6 to 9 digits), so that a value
// kept as a float is shown as it was typed or read: 0.95f as 0.95, not 0.94999999.
double decimalOfFloat(float value);

// A continuous real slider with its value shown.
int addRealSlider(int menu, int x, int y, const char* label, double minimum, double maximum, double arrowStep,
                  double value, MenuSliderCallback callback, const char* busy, const char* done, int help,
                  int enabled);

// The units field of CAPTURE DATA (" Volume units"), 3D CURSOR and WELL POSITIONING
// (" Distance units"): the name of the primary model's XY unit, or of its Z unit while
// volumes and distances are in Z units; "unknown" when either unit is unknown. differ: the
// Z unit (without its depth flag) is not the XY unit.
struct VolumeUnitsText {
    std::string text = "unknown";
    int known = 0;
    int differ = 0;
};
VolumeUnitsText volumeUnitsText();
