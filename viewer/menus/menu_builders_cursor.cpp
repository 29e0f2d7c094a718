// The menu builders of 3D GRID, 3D CURSOR, 3D CURSOR OPTIONS, EARTHQUAKE FOCI, FLOW VECTOR
// and STEREO.
#include <cctype>
#include <string>

#include "platform/keys.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/cursor_commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/display_switches.h"
#include "viewer/commands/flow_vectors.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_build_helpers.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

// ---------------------------------------------------------------- 3D GRID

namespace {

// Names the panel that the adders in this builder fill. It has to stay the menu number under which
// gMenuBuilders runs buildGrid3dMenu.
constexpr int kGrid3d = 18;

// Case-blind comparison of two property names.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    // Unequal lengths settle the answer first, which also lets the loop below index b with
    // positions taken from a. Two empty names count as the same.
    if (a.size() != b.size()) return false;
    // The casts matter for names with accented letters: where char is signed, such a byte is
    // negative, and std::tolower is undefined for negative values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Fills the panel from top to bottom, y falling as it goes. The elements are added with or without
// a loaded grid; without one they get neutral values and c.on greys those that need it, so the
// layout does not depend on what is loaded.
int buildGrid3dMenu() {
    // The conditions are read once at the start, so that all elements of one build agree on them.
    // c.on(x) turns a condition into an element's enabled flag and yields enabled, whatever x is,
    // while SV_DISABLE_SENSITIVITY is set.
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kGrid3d, "3D GRID ( Alt-1 )");
    // Null while no grid is loaded, so each read through it below is guarded and has a fallback
    // value.
    const ModelGrid3d* grid = gGrid3dModel;
    const int r = c.grid3d;
    menuAddHeading(kGrid3d, -1, 771, "3D Grid Selection", 1, 1);
    addMenuButton(kGrid3d, 55, 753, 63, " Select 3D grid", {"g", kMenuModAlt, 'G'}, "Please  wait...", " ",
                  onSelect3dGrid, 271, c.on(c.primaryType != 6));
    addMenuButton(kGrid3d, 55, 725, 63, " Select indicator grid", kNoMenuKey, " ", " ", onSelectIndicatorGrid, 272,
                  c.on(r));
    menuAddHeading(kGrid3d, -1, 667, "3D Grid Display", 1, 1);
    addMenuButton(kGrid3d, 55, 651, 63, " 3D grid rendering", kNoMenuKey, " ", "", on3dGridRendering, 273, c.on(r));
    // Without a grid both stay 0: the toggle shows discrete colors and its own condition is false.
    int continuous = 0;
    int continuousEnabled = 0;
    if (grid != nullptr) {
        // display() cannot be called on a const grid, hence the cast. The builder just reads the
        // flag and changes nothing in the grid.
        continuous = const_cast<ModelGrid3d*>(grid)->display().continuous;
        const std::string shared = c.faces ? gFacesPropertyName : std::string();
        // The toggle is blocked when faces are loaded and their property is the grid's own. With a
        // grid property "Porosity" and a faces property "POROSITY" the names match, so the result
        // is 0. With no faces the first test already gives 1 and the names are not compared.
        continuousEnabled = !c.faces || !sameNameIgnoringCase(grid->propertyName(), shared);
    }
    addMenuToggle(kGrid3d, 39, 623, 63, " Continuous colors", kNoMenuKey, continuous, " ", "Continuous colors enabled",
                  " ", "Discrete colors enabled", onContinuousColors, 329, c.on(r && continuousEnabled));
    // The slider runs from 0 to 1 with an arrow step of 0.1. It rests at 0 when there is no grid
    // to take an opacity from.
    addRealSlider(kGrid3d, 40, 552, "Volumetric Transparency", 0.0, 1.0, 0.1,
                  grid != nullptr ? decimalOfFloat(grid->opacity) : 0.0,
                  setVolumetricTransparency, "Changing transparency~of 3D grid", " ", 274, c.on(r));
    menuAddHeading(kGrid3d, -1, 491, "3D Grid Planar Slices", 1, 1);
    addMenuButton(kGrid3d, 55, 473, 63, " 3D grid planar slices", kNoMenuKey, " ", "", on3dGridPlanarSlices, 275,
                  c.on(r));
    // SCREEN's " Slice markers display" uses the same bracket key without a modifier, so Ctrl is
    // what keeps the two bindings apart.
    addMenuToggle(kGrid3d, 39, 445, 63, " Planar slice picking", {"~[", kMenuModCtrl, kVkOem4}, gGridPlanePick, " ",
                  "", " ", "", onPlanarSlicePicking, 332, c.on(r));
    // The label, callback, busy text and row tables are all indexed by axis in the order X, Y, Z.
    // Reordering one without the others would make a slider move a different slice than its label
    // says.
    static const char* const kLabels[3] = {" X grid slice location", " Y grid slice location",
                                           " Z grid slice location"};
    // The stepped sliders hand their callbacks the 0-based node index.
    static const MenuSliderCallback kCallbacks[3] = {static_cast<void (*)(double)>(setGridSliceX),
                                                     static_cast<void (*)(double)>(setGridSliceY),
                                                     static_cast<void (*)(double)>(setGridSliceZ)};
    static const char* const kBusy[3] = {"Changing X slice location", "Changing Y slice location",
                                         "Changing Z slice location"};
    // Rows 71 units apart; a smaller y lies lower on the panel, so X is on top.
    static const int kY[3] = {372, 301, 230};
    for (int axis = 0; axis < 3; ++axis) {
        double minimum = 0.0, maximum = 0.0;
        // Two positions is the smallest count used, so the top index, count - 1, is at least 1
        // even without a grid.
        int count = 2, index = 0;
        if (grid != nullptr) {
            // The box holds minimum and maximum side by side for each axis: axis 1 (Y) reads
            // box[2] and box[3].
            minimum = grid->box[2 * axis];
            maximum = grid->box[2 * axis + 1];
            // A grid with a single node along this axis still gets a slider of two positions, with
            // both ends taken from the box.
            count = grid->n[axis] > 1 ? grid->n[axis] : 2;
            // planarPosition counts nodes from 1 while the slider counts from 0. With 50 nodes,
            // position 50 becomes index 49, the last one, and position 1 becomes index 0.
            index = grid->planarPosition[axis] - 1;
            // A position of 0 would give -1, which is raised to the first node.
            if (index < 0) index = 0;
            // A position beyond the grid is held at the last node: with 50 nodes, position 60
            // gives 59 and is cut to 49. Testing this before the slider is added keeps its index
            // within 0 to count - 1.
            if (index > count - 1) index = count - 1;
        }
        // The slider's kind and index are noted under its role, so that it can be found later
        // without counting the sliders added before it. The transparency slider above already
        // takes an index, which is why axis itself cannot serve.
        gMenuRoles.grid3dSlice[axis].kind = kMenuKindSlider;
        gMenuRoles.grid3dSlice[axis].index =
            menuAddSlider(kGrid3d, 40, kY[axis], kLabels[axis], 0, 0, 0, 0, 0, 1, minimum, maximum, 0.0, minimum, {},
                          count, 1, 1, index, 1, kCallbacks[axis], kBusy[axis], " ", 278 + axis, c.on(r));
    }
    // Three rows 27 units apart under a heading at 127. The row count passed in the call below has
    // to match the length of this table.
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterZone, 59}};
    return addMenuFooter(kGrid3d, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- 3D CURSOR

namespace {

// Selects the panel for the adders and also the old slider records that buildCursor3dMenu reads
// back before it overwrites them.
constexpr int kCursor3d = 19;

}  // namespace

// The order matters here: the arrow steps of the previous build are saved first, then the three
// position sliders are added, then the rest. The key-only entries come last, after the footer, so
// the result returned is that of the last key.
int buildCursor3dMenu() {
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kCursor3d, "3D CURSOR ( Alt-2 )");
    const DisplaySettings& s = gDisplaySettings;
    // The cursor's on/off state serves twice: as the value of the " 3D cursor" toggle and as the
    // condition of the entries that act on a displayed cursor.
    const int o = c.cursor3d;
    // With the keep flag on a built menu the arrow steps the user set carry over.
    const bool keep = menuKeepFlag(kCursor3d) != 0 && isMenuBuilt(kCursor3d) != 0;
    // The zeros are placeholders; they are used as steps only if the loop below has replaced them,
    // because both places test keep.
    double keptSteps[3] = {0.0, 0.0, 0.0};
    // The records of the last build stay until the adders overwrite them.
    if (keep)
        for (int axis = 0; axis < 3; ++axis) keptSteps[axis] = gMenuPanels[kCursor3d].sliders[axis].range.realArrowStep;
    menuAddHeading(kCursor3d, -1, 827, "3D Cursor", 1, 1);
    static const char* const kLabels[3] = {" X-axis cursor location", " Y-axis cursor location",
                                           " Z-axis cursor location"};
    static const char* const kBusy[3] = {"Changing X axis~cursor location", "Changing Y axis~cursor location",
                                         "Changing Z axis~cursor location"};
    static const MenuSliderCallback kCallbacks[3] = {setCursorX, setCursorY, setCursorZ};
    // Rows 64 units apart, in axis order like the other tables.
    static const int kY[3] = {779, 715, 651};
    for (int axis = 0; axis < 3; ++axis) {
        const double minimum = gModelBounds.minimum[axis];
        const double maximum = gModelBounds.maximum[axis];
        // The default step is a tenth of the model's extent: bounds of 1000 and 6000 give 500. If
        // the user had set 25 and the keep flag is on, 25 is used again even when the bounds have
        // changed.
        const double step = keep ? keptSteps[axis] : (maximum - minimum) / 10.0;
        gMenuRoles.cursorPosition[axis].kind = kMenuKindSlider;
        // The cursor position is stored relative to the model's center, whereas the slider works
        // in model coordinates, so the center is added: with a center of 2000 and a stored offset
        // of -250 the slider stands at 1750. The sliders are enabled even while the cursor is off.
        gMenuRoles.cursorPosition[axis].index = addRealSlider(
            kCursor3d, 40, kY[axis], kLabels[axis], minimum, maximum, step,
            gModelBounds.center[axis] + gCursor3dPosition[axis], kCallbacks[axis], kBusy[axis], " ", 93 + axis, 1);
    }
    // Enabled without a condition, since it is the way to turn the cursor on. The letter K is used
    // three times in this menu: plain here, with Alt for the planes and with Ctrl for the look
    // point.
    addMenuToggle(kCursor3d, 39, 617, 63, " 3D cursor", {"k", kMenuModNone, 'K'}, o, " ", "3D cursor displayed", " ",
                  "3D cursor removed", onCursor3d, 96, 1);
    addMenuToggle(kCursor3d, 194, 617, 202, " Planes", {"k", kMenuModAlt, 'K'}, s.cursorcue3d, " ",
                  "3D cursor planes displayed", " ", "3D cursor planes removed", onCursorPlanes, 97, 1);
    addMenuToggle(kCursor3d, 39, 589, 63, " Subdivide 3D cursor", kNoMenuKey, s.curs3dsubdivide, " ",
                  "3D cursor subdivision~enabled", " ", "3D cursor subdivision~disabled", onSubdivideCursor3d, 301,
                  c.on(o));
    addMenuButton(kCursor3d, 55, 561, 63, " Set lookpoint to 3D cursor", {"k", kMenuModCtrl, 'K'}, "Please  wait...",
                  "Look point set to~current cursor position", onLookPointToCursor, 82, c.on(o));
    addMenuButton(kCursor3d, 55, 533, 63, " Set front slice to 3D cursor", kNoMenuKey, " ", "",
                  onSetFrontSliceToCursor, 338, c.on(o));
    menuAddHeading(kCursor3d, -1, 480, "3D Cursor Snapping", 1, 1);
    // Stays available while the cursor is off, unlike the subdivision and look point entries
    // above.
    addMenuToggle(kCursor3d, 39, 464, 63, " Surface snap and query ", {"j", kMenuModCtrl, 'J'}, s.snaptosurf, " ",
                  "3D cursor surface~snapping enabled", " ", "3D cursor surface~snapping disabled", onSurfaceSnap, 218,
                  1);
    // Does not depend on the cursor being displayed. It needs a point to go to: an active edit
    // file or at least one of the two marks.
    addMenuButton(kCursor3d, 55, 436, 63, " Picked point snap", {"j", kMenuModNone, 'J'}, "Please  wait...", "",
                  onPickedPointSnap, 215, c.on(c.activeEdit || s.curs3dmark1 || s.curs3dmark2));
    menuAddHeading(kCursor3d, -1, 383, "3D Cursor Marks", 1, 1);
    // The value shown tells whether the mark is set. Setting or clearing needs a displayed cursor,
    // but a mark that is already set still enables " Picked point snap" above when the cursor is
    // off.
    addMenuToggle(kCursor3d, 39, 367, 63, " Mark1", {"m", kMenuModAlt, 'M'}, s.curs3dmark1, " ",
                  "3D cursor mark #1 set", " ", "3D cursor mark #1 unset", onMark1, 240, c.on(o));
    addMenuToggle(kCursor3d, 194, 367, 202, " Mark2", {"n", kMenuModAlt, 'N'}, s.curs3dmark2, " ",
                  "3D cursor mark #2 set", " ", "3D cursor mark #2 unset", onMark2, 241, c.on(o));
    // Kept in a local so that the text pointer passed to the field stays valid for the whole call.
    const VolumeUnitsText units = volumeUnitsText();
    // Switching makes sense only when the horizontal and vertical units are both known and not the
    // same; a model in feet both ways leaves the field greyed. CAPTURE's " Volume units" field
    // runs the same command.
    addMenuField(kCursor3d, 22, 322, 63, " Distance units", kNoMenuKey, kFieldText, 0, 0.0, units.text.c_str(),
                 onDistanceUnits, 26, c.on(units.known && units.differ), 0, 0);
    menuAddHeading(kCursor3d, -1, 289, "3D Cursor Scalebar Interval", 1, 1);
    // XY and Z share one row, at x 22 and x 150, and both accept fractions.
    addMenuField(kCursor3d, 22, 258, 63, " XY", kNoMenuKey, kFieldDouble, 0, s.curs3dxytickint, nullptr,
                 onCursorIntervalXY, 296, c.on(o), 1, 0);
    addMenuField(kCursor3d, 150, 258, 191, " Z", kNoMenuKey, kFieldDouble, 0, s.curs3dztickint, nullptr,
                 onCursorIntervalZ, 297, c.on(o), 1, 0);
    addMenuToggle(kCursor3d, 39, 247, 63, " Automatic intervals", kNoMenuKey, s.curs3dautoints, " ",
                  "3D cursor tickmarks~automatically calculated", " ", "3D cursor tickmarks~user defined",
                  onAutomaticIntervals, 298, c.on(o));
    menuAddHeading(kCursor3d, -1, 189, "Options Menu", 1, 1);
    addMenuButton(kCursor3d, 55, 175, 63, " 3D Cursor Options", kNoMenuKey, " ", " ", openCursorOptionsMenu, 305, 1);
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterEditData, 86}, {kFooterWellPositioning, 59}};
    int last = addMenuFooter(kCursor3d, -1, 127, footer, 3, 32);
    // In axis order, because the loop below pairs entry 0 with F1, entry 1 with F2 and entry 2
    // with F3.
    static const MenuButtonCallback kSliceKeys[3] = {moveFrontSliceXToCursor, moveFrontSliceYToCursor,
                                                     moveFrontSliceZToCursor};
    // Binds Ctrl+F1, Ctrl+F2 and Ctrl+F3 to moving the front X, Y and Z slice to the cursor.
    // Function keys have consecutive key codes, so adding axis to F1 is enough. No condition on
    // the cursor is passed for these keys.
    for (int axis = 0; axis < 3; ++axis)
        last = addMenuKeyOnly(kCursor3d, kMenuModCtrl, kVkF1 + axis, " ", "", kSliceKeys[axis]);
    return last;
}

// ---------------------------------------------------------------- 3D CURSOR OPTIONS

int buildCursorOptionsMenu() {
    constexpr int kOptions = 20;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kOptions, "3D CURSOR OPTIONS");
    const DisplaySettings& s = gDisplaySettings;
    const int o = c.cursor3d;
    menuAddHeading(kOptions, -1, 700, "3D Cursor Object", 1, 1);
    addMenuToggle(kOptions, 39, 684, 63, " Shade 3D cursor", kNoMenuKey, s.curs3dshade, " ",
                  "3D cursor shading~enabled", " ", "3D cursor shading~disabled", onShadeCursor3d, 300, c.on(o));
    // A width in pixels applies to the unshaded cursor, so turning shading on greys this field
    // even while the cursor is displayed.
    addMenuField(kOptions, 22, 638, 63, " 3D cursor pixel width", kNoMenuKey, kFieldInteger, s.curs3dpixwid, 0.0,
                 nullptr, onCursor3dPixelWidth, 302, c.on(o && !s.curs3dshade), 0, 0);
    menuAddHeading(kOptions, -1, 604, "3D Cursor Scalebars", 1, 1);
    addMenuToggle(kOptions, 39, 588, 63, " 3D cursor scalebar", kNoMenuKey, s.curs3daxes, " ",
                  "3D cursor scalebar~displayed", " ", "3D cursor scalebar~removed", onCursor3dScalebar, 303, c.on(o));
    addMenuField(kOptions, 22, 542, 63, " Scalebar marker size factor", kNoMenuKey, kFieldDouble, 0,
                 s.curs3daxtickscale, nullptr, onScalebarMarkerSize, 304, c.on(o), 1, 0);
    addMenuToggle(kOptions, 39, 532, 63, " Scalebar markers white", kNoMenuKey, s.curs3daxtickwhite, " ",
                  "3D cursor scalebar~disks colored white", " ", "3D cursor scalebar~disks colored normally",
                  onScalebarMarkersWhite, 333, c.on(o));
    menuAddHeading(kOptions, -1, 471, "3D Cursor Scalebar Colors", 1, 1);
    static const char* const kColumns[3] = {"Red", "Green", "Blue"};
    // Used for the column headings and again for the fields below them, which keeps the two
    // aligned.
    static const int kColumnX[3] = {63, 143, 223};
    for (int i = 0; i < 3; ++i) menuAddHeading(kOptions, kColumnX[i], 447, kColumns[i], 1, 0);
    static const char* const kRows[4] = {"X", "Y", "Z", "Gap"};
    static const int kRowY[4] = {423, 398, 373, 348};
    for (int i = 0; i < 4; ++i) menuAddHeading(kOptions, 21, kRowY[i], kRows[i], 1, 0);
    // Each entry points at the red, green and blue values of one row, in the order of kRows. The
    // pointers lead into gDisplaySettings, so they are read for the current values and nothing is
    // copied here.
    const int* colors[4] = {s.curs3dxaxesrgb, s.curs3dyaxesrgb, s.curs3dzaxesrgb, s.curs3dgaprgb};
    static const MenuFieldCallback kSetters[4][3] = {
        {setScalebarRedX, setScalebarGreenX, setScalebarBlueX},
        {setScalebarRedY, setScalebarGreenY, setScalebarBlueY},
        {setScalebarRedZ, setScalebarGreenZ, setScalebarBlueZ},
        {setScalebarRedGap, setScalebarGreenGap, setScalebarBlueGap},
    };
    // Twelve unlabelled fields, row by row. For row 2 and column 1 the field sits at x 143, y 373,
    // shows curs3dzaxesrgb[1] and calls setScalebarGreenZ. The three tables must therefore keep
    // the same row and column order.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            addMenuField(kOptions, kColumnX[column], kRowY[row], 0, "", kNoMenuKey, kFieldInteger,
                         colors[row][column], 0.0, nullptr, kSetters[row][column], 306 + row, c.on(o), 1, 0);
    menuAddHeading(kOptions, -1, 309, "Reset 3D Cursor Options", 1, 1);
    addMenuButton(kOptions, 55, 291, 63, " Reset options", kNoMenuKey, "", " ", onResetCursorOptions, 311, c.on(o));
    static const FooterRow footer[] = {{kFooterMain, 88}, {kFooterCursor3d, 60}};
    return addMenuFooter(kOptions, -1, 102, footer, 2, 32);
}

// ---------------------------------------------------------------- EARTHQUAKE FOCI, FLOW VECTOR, STEREO

namespace {

// The footer of the last three menus, 30 units apart from 148 down to 44.
int addLowFooter(int menu) {
    // Shared by EARTHQUAKE FOCI, FLOW VECTOR and STEREO, so a change here moves the footer of all
    // three.
    static const FooterRow footer[] = {{kFooterMain, 134}, {kFooterManipulate, 104}, {kFooterView, 74}};
    return addMenuFooter(menu, -1, 148, footer, 3, 44);
}

// Receives a typed step. If setEyeOffsetStep refuses it, the field would go on showing the refused
// number, so the step still in effect is put back. showMenuField is given this very function to
// identify the field, so buildStereoMenu has to pass the same one as the field's callback.
void onEyeOffsetStepField(int value, double, const char*) {
    if (!setEyeOffsetStep(value)) showMenuField(kMenuStereo, onEyeOffsetStepField, gStereo.eyeOffsetStep);
}
// Works like the eye offset handler, but for the focus point step: with 4 in effect and a refused
// entry, the field returns to 4.
void onFocusPointStepField(int value, double, const char*) {
    if (!setFocusPointStep(value)) showMenuField(kMenuStereo, onFocusPointStepField, gStereo.focusStep);
}

}  // namespace

int buildEarthquakeMenu() {
    constexpr int kEarthquake = 21;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kEarthquake, "EARTHQUAKE FOCI");
    // One condition for both toggles: the active file must have focal axes. The toggle values come
    // from the display settings, independent of that file.
    const int m = activeFileHasFocalAxes();
    menuAddHeading(kEarthquake, -1, 594, "Earthquake Foci", 1, 1);
    addMenuToggle(kEarthquake, 39, 577, 63, " Earthquake fault planes", kNoMenuKey, gDisplaySettings.eqplanes, "",
                  "Fault planes displayed", "", "Fault planes removed", onEarthquakeFaultPlanes, 221, c.on(m));
    addMenuToggle(kEarthquake, 39, 542, 63, " TNP axes", kNoMenuKey, gDisplaySettings.eqaxes, "", "TNP axes displayed",
                  "", "TNP axes removed", onTnpAxes, 222, c.on(m));
    return addLowFooter(kEarthquake);
}

int buildFlowVectorMenu() {
    constexpr int kFlow = 22;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kFlow, "FLOW VECTOR");
    // Until a flow vector grid is loaded, the entries other than the file selection have a false
    // condition.
    const int f = isFlowVectorGridLoaded();
    const ModelDependentSettings& m = gModelSettings;
    menuAddHeading(kFlow, -1, 648, "Flow Vector Display", 1, 1);
    addMenuButton(kFlow, 55, 630, 63, " Select flow vector file", kNoMenuKey, " ", " ", onSelectFlowVectorFile, 245, 1);
    addMenuToggle(kFlow, 39, 598, 63, " Flow vectors", kNoMenuKey, gDisplaySettings.flowvectors, "",
                  "Flow vector display ON", "", "Flow vector display OFF", onFlowVectors, 246, c.on(f));
    menuAddHeading(kFlow, -1, 548, "Vector Skip Factors", 1, 1);
    // The skip factors are whole numbers held per axis, index 0 for X, 1 for Y and 2 for Z. The
    // scale factor further down is a real number, hence its other field kind.
    addMenuField(kFlow, 22, 517, 90, " X skip factor", kNoMenuKey, kFieldInteger, m.flowvecskip[0], 0.0, nullptr,
                 onFlowSkipX, 247, c.on(f), 1, 0);
    addMenuField(kFlow, 22, 490, 90, " Y skip factor", kNoMenuKey, kFieldInteger, m.flowvecskip[1], 0.0, nullptr,
                 onFlowSkipY, 248, c.on(f), 1, 0);
    addMenuField(kFlow, 22, 463, 90, " Z skip factor", kNoMenuKey, kFieldInteger, m.flowvecskip[2], 0.0, nullptr,
                 onFlowSkipZ, 249, c.on(f), 1, 0);
    menuAddHeading(kFlow, -1, 429, "Vector Options", 1, 1);
    addMenuField(kFlow, 22, 398, 90, " Scale factor", kNoMenuKey, kFieldDouble, 0, m.flowvecscale, nullptr,
                 onFlowScaleFactor, 250, c.on(f), 1, 0);
    addMenuButton(kFlow, 55, 385, 63, " Flow vector colors", kNoMenuKey, " ", " ", onFlowVectorColors, 251, c.on(f));
    menuAddHeading(kFlow, -1, 335, "Reset Flow Vectors", 1, 1);
    addMenuButton(kFlow, 55, 317, 63, " Reset flow vectors", kNoMenuKey, " ", " ", onResetFlowVectors, 252, c.on(f));
    return addLowFooter(kFlow);
}

int buildStereoMenu() {
    // The two step handlers above address this menu as kMenuStereo; both constants have to mean
    // the same panel, or a refused step would not be restored in its field.
    constexpr int kStereo = 23;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kStereo, "STEREO");
    // The entries that need stereo stay greyed whatever SV_DISABLE_SENSITIVITY says: they
    // act on nothing while stereo is off.
    const int t = gStereo.mode != 0 ? 1 : 0;
    menuAddHeading(kStereo, -1, 700, "Stereo3D Mode", 1, 1);
    // The condition is the constant 1, because this toggle is what turns stereo on and must work
    // while the rest is greyed.
    addMenuToggle(kStereo, 37, 685, 60, " Stereo3D mode", {"s", kMenuModAlt, 'S'}, t, "", "", "", "", toggleStereo3d,
                  321, c.on(1));
    menuAddHeading(kStereo, -1, 630, "Stereo Eye Offset", 1, 1);
    // Numeric-pad digits have consecutive key codes starting at kVkNumpad0, so adding 6 gives the
    // key of digit 6. The other pad bindings of this menu are formed the same way.
    addMenuButton(kStereo, 55, 614, 63, "Inc", {"Pad 6", kMenuModNone, kVkNumpad0 + 6}, "", "", increaseEyeOffset, 348, t);
    addMenuButton(kStereo, 196, 614, 204, " Dec", {"Pad 4", kMenuModNone, kVkNumpad0 + 4}, "", "", decreaseEyeOffset, 347,
                  t);
    addMenuField(kStereo, 22, 567, 63, " Eye offset step", kNoMenuKey, kFieldInteger, gStereo.eyeOffsetStep, 0.0,
                 nullptr, onEyeOffsetStepField, 138, t, 1, 0);
    menuAddHeading(kStereo, -1, 529, "Stereo Focus Point", 1, 1);
    addMenuButton(kStereo, 55, 513, 63, "Inc", {"Pad 8", kMenuModNone, kVkNumpad0 + 8}, "", "", increaseFocusPoint, 350, t);
    addMenuButton(kStereo, 196, 513, 204, " Dec", {"Pad 2", kMenuModNone, kVkNumpad0 + 2}, "", "", decreaseFocusPoint, 349,
                  t);
    addMenuField(kStereo, 22, 466, 63, " Focus point step", kNoMenuKey, kFieldInteger, gStereo.focusStep, 0.0, nullptr,
                 onFocusPointStepField, 138, t, 1, 0);
    menuAddHeading(kStereo, -1, 428, "Stereo Reset", 1, 1);
    addMenuButton(kStereo, 55, 412, 63, " Reset stereo viewing", {"Pad 7", kMenuModNone, kVkNumpad0 + 7}, "", "",
                  resetStereoViewing, 351, t);
    menuAddHeading(kStereo, -1, 357, "Stereo Information Box", 1, 1);
    addMenuToggle(kStereo, 39, 341, 63, " Stereo information box", {"Pad 1", kMenuModNone, kVkNumpad0 + 1},
                  gStereo.infoBoxShown, "", "Stereo information box~displayed", "", "Stereo information box~removed",
                  setStereoInfoBox, 352, c.on(t));
    return addLowFooter(kStereo);
}
