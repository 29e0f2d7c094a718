// The menu builders of POST DATA, CAPTURE DATA, SCREEN, COLOR, OUTPUT and EDIT DATA.
#include <cstdlib>
#include <string>

#include "color/color_tables.h"
#include "data/space.h"
#include <string>

#include "platform/keys.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_build_helpers.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/well_toolbox.h"

// ---------------------------------------------------------------- POST DATA

namespace {

// Names the panel that buildPostDataMenu fills.
constexpr int kPostData = 5;

// Whether SV_DATAPOINT_CLIP was set at the first build of POST DATA (-1 before it): the
// answer holds for the whole run.
int gDataPointClipShown = -1;

// The y positions of POST DATA's rows by slot, with the point clip row and without it.
constexpr int kPostDataWith[26] = {828, 796, 769, 759, 732, 688, 656, 632, 621, 593, 549, 535, 507,
                                   460, 446, 418, 371, 357, 329, 301, 254, 240, 212, 184, 137, 123};
// Slot 9 is -1, meaning no such row, and the slots after it lie 24 units higher than in the other
// table, which closes the gap: slot 10 moves from 549 to 573 and slot 25 from 123 to 147. Slots 0
// to 8 are equal in both. A row added to the menu needs an entry in both tables at the same index.
constexpr int kPostDataWithout[26] = {828, 796, 769, 759, 732, 688, 656, 632, 621, -1, 573, 559, 531,
                                      484, 470, 442, 395, 381, 353, 325, 278, 264, 236, 208, 161, 147};

// Returns the table of row positions to use. What counts is that the variable exists, not what it
// holds: SV_DATAPOINT_CLIP=0 also brings the point clip row.
const int* readDataPointClip() {
    // The environment is asked only while the stored answer is negative, so a change of the
    // variable during the run leaves the layout as it is.
    if (gDataPointClipShown < 0) gDataPointClipShown = std::getenv("SV_DATAPOINT_CLIP") != nullptr ? 1 : 0;
    return gDataPointClipShown ? kPostDataWith : kPostDataWithout;
}

}  // namespace

// Just resets the stored answer. A panel that is already built keeps its rows until it is built
// again.
void forgetDataPointClipSetting() { gDataPointClipShown = -1; }

// Picks one of the two position tables first and then places each row by its slot number, so the
// same code serves both layouts. The sections that depend on a file test for that file separately,
// which lets faults, polygons, annotation and wells be used with no active edit file.
int buildPostDataMenu() {
    const MenuConditions c = readMenuConditions();
    const int* slot = readDataPointClip();
    // One reading of the active file's state supplies the name, scale, rendering flags and dip
    // test, so these agree within a build.
    const ActiveEditFileState file = activeEditFileState();
    const int a = c.activeEdit;
    menuSetTitle(kPostData, "POST DATA ( 6 )");
    menuAddHeading(kPostData, -1, slot[0], "Symbol Display", 1, 1);
    // Five blanks stand in for the name when there are no data files. The local string also keeps
    // the text alive while the field is added.
    const std::string name = c.dataFiles ? file.name : std::string("     ");
    addMenuField(kPostData, 22, slot[1], 63, " Active edit", {"v", kMenuModAlt, 'V'}, kFieldText, 0, 0.0, name.c_str(),
                 setActiveEditFileMenu, 345, c.on(c.dataFiles), 0, 1);
    // Shows a neutral factor of 1.0 when no file is active, instead of a value from a state that
    // describes no file.
    addMenuField(kPostData, 22, slot[2], 63, " Symbol scale factor", kNoMenuKey, kFieldFloat, 0,
                 a ? file.symbolScale : 1.0, nullptr, setSymbolScaleFactor, 131, c.on(a), 1, 0);
    addMenuToggle(kPostData, 39, slot[3], 63, " Point rendering", kNoMenuKey, file.pointRendering, "",
                  "Symbols displayed as points", "", "Symbols displayed in 3D", setPointRendering, 216, c.on(a));
    // An active file is not enough here; it must also carry dip information, as otherwise there
    // are no strike/dip symbols to reshape.
    addMenuToggle(kPostData, 39, slot[4], 63, " Elliptical strike/dip symbols", kNoMenuKey, file.ellipses, "",
                  "Dip symbols displayed as ellipses", "", "Dip symbols displayed as disks", setEllipticalDipSymbols,
                  220, c.on(a && file.hasDipInformation));
    menuAddHeading(kPostData, -1, slot[5], "Data Clipping", 1, 1);
    // Data points are clipped around the range box of a model that is not itself a data file.
    const int k = c.on((a && c.primaryType != 25) || isVerticalFaultFileChosen() ||
                       isPolygonFileChosen());
    // k governs both distances and the reset button. A chosen vertical fault or polygon file is
    // enough to enable them; an active edit file is enough only if the primary type is not 25.
    addMenuField(kPostData, 22, slot[6], 86, " XY clipping distance", kNoMenuKey, kFieldDouble, 0,
                 gDataClipSettings.xyDistance, nullptr, setXyClipDistance, 87, k, 1, 0);
    addMenuField(kPostData, 22, slot[7], 86, " Z clipping distance", kNoMenuKey, kFieldDouble, 0,
                 gDataClipSettings.zDistance, nullptr, setZClipDistance, 88, k, 1, 0);
    addMenuButton(kPostData, 55, slot[8], 69, " Reset clipping distance", kNoMenuKey, "", "Clipping distances reset",
                  resetClipDistances, 89, k);
    // The test relies on the -1 in the table without the row. Skipping it would place both toggles
    // at y -1.
    if (slot[9] >= 0) {
        addMenuToggle(kPostData, 39, slot[9], 63, " Point clip", kNoMenuKey, gDisplaySettings.datapointclip, "",
                      "Data point clipping ON", "", "Data point clipping OFF", setDataPointClip, 242, c.on(a));
        addMenuToggle(kPostData, 173, slot[9], 181, " Point cap", kNoMenuKey, gDisplaySettings.datapointcap, "",
                      "Data point capping ON", "", "Data point capping OFF", setDataPointCap, 243, c.on(a));
    }
    menuAddHeading(kPostData, -1, slot[10], "Vertical Fault Display", 1, 1);
    addMenuButton(kPostData, 55, slot[11], 63, " Select vertical fault file", {"e", kMenuModCtrl, 'E'}, " ", " ",
                  onSelectVerticalFaultFile, 144, 1);
    // Read after the section's select button is added because that button needs no file, whereas
    // the two toggles do.
    const int faults = isVerticalFaultFileChosen();
    // The display setting can be on with no fault file chosen. Combining it with faults makes the
    // toggle show off in that case, so it does not claim a display that has nothing to draw. The
    // curtain toggle and the polygon pair follow the same rule.
    addMenuToggle(kPostData, 39, slot[12], 63, " Faults", kNoMenuKey, faults && gDisplaySettings.vfaults, "",
                  "Vertical fault display ON", "", "Vertical fault display OFF", onFaults, 145, c.on(faults));
    addMenuToggle(kPostData, 173, slot[12], 181, " Fault curtain", kNoMenuKey, faults && gDisplaySettings.vfltcurtain,
                  "", "Vertical fault curtain ON", "", "Vertical fault curtain OFF", onFaultCurtain, 146, c.on(faults));
    menuAddHeading(kPostData, -1, slot[13], "Polygon Display", 1, 1);
    addMenuButton(kPostData, 55, slot[14], 63, " Select polygon file", {"h", kMenuModCtrl, 'H'}, " ", " ",
                  onSelectPolygonFile, 147, 1);
    const int polygons = isPolygonFileChosen();
    addMenuToggle(kPostData, 39, slot[15], 63, " Polygons", kNoMenuKey, polygons && gDisplaySettings.plydata, "",
                  "Polygon data display on", "", "Polygon data display off", onPolygons, 148, c.on(polygons));
    addMenuToggle(kPostData, 173, slot[15], 181, " Polygon curtain", kNoMenuKey,
                  polygons && gDisplaySettings.plycurtain, "", "Polygon curtain ON", "", "Polygon curtain OFF",
                  onPolygonCurtain, 204, c.on(polygons));
    menuAddHeading(kPostData, -1, slot[16], "Annotation Display", 1, 1);
    addMenuButton(kPostData, 55, slot[17], 63, " Select annotation file", {"a", kMenuModNone, 'A'}, " ", " ",
                  selectAnnotationFile, 90, 1);
    // Planar, draped and follow all act on a loaded annotation file, so one condition covers the
    // three. Selecting a file stays possible at any time.
    const int annotation = isAnnotationFileLoaded();
    addMenuButton(kPostData, 55, slot[18], 63, " Planar", {"q", kMenuModNone, 'Q'}, " ", "Annotation display set",
                  setPlanarAnnotation, 23, c.on(annotation));
    addMenuButton(kPostData, 189, slot[18], 197, " Draped", {"a", kMenuModAlt, 'A'}, " ", " ", setDrapedAnnotation,
                  266, c.on(annotation));
    addMenuToggle(kPostData, 39, slot[19], 63, " Follow Z-slices", {"r", kMenuModNone, 'R'},
                  gDisplaySettings.annfollowz, " ", "Planar annotation will~follow Z-slices", " ",
                  "Planar annotation will~remain stationary", toggleAnnotationFollowsSlices, 27, c.on(annotation));
    menuAddHeading(kPostData, -1, slot[20], "Well Display", 1, 1);
    addMenuButton(kPostData, 55, slot[21], 63, " Calculate well display", kNoMenuKey, "Please  wait...", "",
                  onCalculateWellDisplay, 197, 1);
    addMenuButton(kPostData, 55, slot[22], 63, " Select file", {"z", kMenuModCtrl, 'Z'}, "Please  wait...", "",
                  onSelectWellDisplayFile, 267, 1);
    // Turned into 0 or 1 from the pointer, so it can be used as a condition for both saving and
    // displaying.
    const int wells = gBwdFile != nullptr ? 1 : 0;
    // Saving needs a well display and also a non-empty generated path. A display that is present
    // while that path is empty can be shown, but this button stays greyed.
    addMenuButton(kPostData, 210, slot[22], 218, " Save file", kNoMenuKey, "Please  wait...", "",
                  onSaveWellDisplayFile, 268, c.on(wells && !generatedWellDisplayPath().empty()));
    addMenuToggle(kPostData, 39, slot[23], 63, " Well display", {"x", kMenuModCtrl, 'X'}, gDisplaySettings.bwdon, "",
                  "Well display on", "", "Well display off", onWellDisplay, 198, c.on(wells));
    menuAddHeading(kPostData, -1, slot[24], "Data Query Program", 1, 1);
    addMenuButton(kPostData, 55, slot[25], 63, " Select data query program", {"r", kMenuModCtrl, 'R'}, " ", " ",
                  onSelectQueryProgram, 213, c.on(a));
    static const FooterRow footer[] = {{kFooterMain, 59}};
    return addMenuFooter(kPostData, -1, 73, footer, 1, 32);
}

// ---------------------------------------------------------------- CAPTURE DATA

namespace {

// Looks a unit code up in the list of choices and returns nullptr for a code that is not in it.
// volumeUnitsText depends on that null to recognise unknown units.
const char* lengthUnitName(int code) {
    for (const UnitChoice& choice : lengthUnitChoices())
        if (choice.code == code) return choice.name;
    return nullptr;
}

}  // namespace

// Works out the unit name shown by CAPTURE and 3D CURSOR, and whether there is a second unit to
// switch to. The early returns hand back the untouched default result, so callers test known
// before relying on differ.
VolumeUnitsText volumeUnitsText() {
    VolumeUnitsText result;
    // Null when the transform has no space, in which case there are no units to name.
    const Space* space = gModelTransform.space();
    if (space == nullptr) return result;
    // Removes the depth flag so that the bare unit code is left for the lookup and the comparison.
    // Codes of 0 and below are passed through unchanged: -1 has all its bits set, so clearing one
    // would turn it into a different code.
    const int zUnit = space->zUnits > 0 ? space->zUnits & ~kDepthUnitFlag : space->zUnits;
    const char* xyName = lengthUnitName(space->xyUnits);
    const char* zName = lengthUnitName(zUnit);
    // Both names are required, since the text may be either of them. One unknown unit therefore
    // makes the whole result unknown.
    if (xyName == nullptr || zName == nullptr) return result;
    result.known = 1;
    // Compared after the flag is removed: a vertical unit that is the horizontal code plus the
    // depth flag counts as the same unit, and the fields then offer no switch.
    result.differ = zUnit != space->xyUnits ? 1 : 0;
    // A non-zero volumeunits selects the vertical unit's name and zero the horizontal one. With
    // feet across and meters down, 0 gives feet and 1 gives meters.
    result.text = gDisplaySettings.volumeunits ? zName : xyName;
    return result;
}

int buildCaptureMenu() {
    constexpr int kCapture = 6;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kCapture, "CAPTURE DATA ( 7 )");
    // Must be 0 or 1, because the second radio below shows 1 - o.
    const int o = isCaptureFileOpen();
    // Volume calculation applies to primary types 38 and 6; for others the toggle, factor and
    // units are greyed together.
    const int u = c.primaryType == 38 || c.primaryType == 6 ? 1 : 0;
    menuAddHeading(kCapture, -1, 739, "Capture File", 1, 1);
    // This radio and the next show o and 1 - o, so exactly one of them is lit: with an open file
    // the pair reads 1 and 0. Both stay enabled in either state.
    addMenuRadio(kCapture, 0, 39, 722, 63, " Specify capture file", kNoMenuKey, o, " ", " ", onSpecifyCaptureFile, 99,
                 1);
    addMenuRadio(kCapture, 0, 39, 690, 63, " Close capture file", kNoMenuKey, 1 - o, " ", " Capture file closed",
                 onCloseCaptureFile, 159, 1);
    menuAddHeading(kCapture, -1, 635, "3D Cursor Capture", 1, 1);
    // Needs a file to write to and a displayed cursor to take the position from. The data point
    // entries below pair the open file with an active edit file in the same way.
    addMenuButton(kCapture, 55, 619, 63, " Save 3D cursor position", kNoMenuKey, " ", "", onSaveCursorPosition, 98,
                  c.on(o && c.cursor3d));
    menuAddHeading(kCapture, -1, 564, "Data Point Capture", 1, 1);
    addMenuButton(kCapture, 55, 548, 63, " Save data point", kNoMenuKey, " ", "", onSaveDataPoint, 100,
                  c.on(o && c.activeEdit));
    addMenuButton(kCapture, 55, 518, 63, " Save data within slices", kNoMenuKey, " ", "", onSaveDataWithinSlices, 101,
                  c.on(o && c.activeEdit));
    menuAddHeading(kCapture, -1, 463, "Polygon Capture", 1, 1);
    // Takes its source from the property volumes, so an active edit file plays no part here; the
    // open capture file is still required.
    addMenuButton(kCapture, 55, 447, 63, " Save isosurface polygons", kNoMenuKey, " ", "", onSaveIsosurfacePolygons,
                  102, c.on(c.propertyVolumes && o));
    menuAddHeading(kCapture, -1, 393, "Volumetrics", 1, 1);
    addMenuToggle(kCapture, 39, 378, 63, " Volume calculation", {"~l", kMenuModNone, 'L'},
                  gDisplaySettings.volumetrics, " ", "volumetrics turned ON", " ", "volumetrics turned OFF",
                  onVolumeCalculation, 103, c.on(u));
    // The factor field is added before the units field although it lies below it.
    addMenuField(kCapture, 22, 300, 63, " Volume conversion factor", kNoMenuKey, kFieldDouble, 0,
                 gModelSettings.volumefactor, nullptr, onVolumeConversionFactor, 104, c.on(u), 1, 0);
    const VolumeUnitsText units = volumeUnitsText();
    // Has one condition more than the matching field of 3D CURSOR: the primary type must allow
    // volume calculation as well.
    addMenuField(kCapture, 22, 329, 63, " Volume units", kNoMenuKey, kFieldText, 0, 0.0, units.text.c_str(),
                 onDistanceUnits, 26, c.on(u && units.known && units.differ), 0, 0);
    menuAddHeading(kCapture, -1, 263, "VRML Capture", 1, 1);
    // Does not go through the capture file, so it is enabled even when none is open.
    addMenuButton(kCapture, 55, 247, 63, " Save VRML 1.0 file", kNoMenuKey, " ", " ", onSaveVrml, 230, 1);
    // This menu's "Menus" heading is passed with x 1; being framed it is centred all the same.
    static const FooterRow footer[] = {{kFooterMain, 86}, {kFooterCursor3d, 59}};
    return addMenuFooter(kCapture, 1, 100, footer, 2, 32);
}

// ---------------------------------------------------------------- SCREEN

namespace {

// Whether the numeric-pad bindings move to Scroll Lock and Pause (read at every build of
// SCREEN and OUTPUT).
int isPadKeyRemap() { return std::getenv("SV_PADKEY_REMAP") != nullptr ? 1 : 0; }

}  // namespace

int buildScreenMenu() {
    constexpr int kScreen = 7;
    const MenuConditions c = readMenuConditions();
    // SCREEN and OUTPUT have to agree on this switch. When it is set, SCREEN takes Scroll Lock and
    // Pause for deferred mode and redraw, and OUTPUT leaves its sweep and clear buttons without a
    // key. Rebuilding just one of them after a change could leave a key bound in both.
    const int remap = isPadKeyRemap();
    menuSetTitle(kScreen, "SCREEN ( 8 )");
    menuAddHeading(kScreen, -1, 806, "Color Key", 1, 1);
    addMenuButton(kScreen, 53, 791, 60, " Color key display", {"c", kMenuModNone, 'C'}, " ", "", onColorKeyDisplay, 64,
                  1);
    addMenuButton(kScreen, 53, 763, 60, " Edit color key", {"~;", kMenuModNone, kVkOem1}, " ", " ", onEditColorKey, 65,
                  1);
    menuAddHeading(kScreen, -1, 711, "Model Information", 1, 1);
    addMenuToggle(kScreen, 37, 696, 60, " Slice markers display", {"~[", kMenuModNone, kVkOem4},
                  gDisplaySettings.slicemarkers, "Please  wait...", "Slice markers displayed", "Please  wait...",
                  "Slice markers removed", onSliceMarkersDisplay, 36, 1);
    // Greyed unless some chair mode is on, because without a chair there are no chair markers to
    // choose.
    addMenuToggle(kScreen, 37, 668, 60, " Chair markers active", {"~]", kMenuModNone, kVkOem6},
                  gDisplaySettings.chairaxmarkers, " ", "Chair axis markers~now active", " ",
                  "Slice axis markers~now active", onChairMarkersActive, 66, c.on(isAnyChairModeOn()));
    menuAddHeading(kScreen, -1, 616, "Screen Annotation", 1, 1);
    // F7 is reached as F1 plus 6, since function keys have consecutive codes. F7 and F8 are each
    // used twice in this menu, plain and with Ctrl.
    addMenuButton(kScreen, 53, 601, 60, " Edit titles", {"F7", kMenuModNone, kVkF1 + 6}, " ", " ", onEditTitles, 37, 1);
    addMenuToggle(kScreen, 37, 572, 60, " Auto remove info boxes", kNoMenuKey, gModelSettings.autoRemoveInfoBoxes, " ",
                  " ", " ", " ", onAutoRemoveInfoBoxes, 340, 1);
    addMenuButton(kScreen, 53, 544, 60, " Select screen annotation", {"F8", kMenuModNone, kVkF1 + 7}, " ", " ",
                  onSelectScreenAnnotation, 139, 1);
    // Showing and saving a screen annotation need a file name. Selecting one does not, so that
    // button above is enabled without this test.
    const int named = isScreenAnnotationFileNamed();
    addMenuToggle(kScreen, 37, 515, 60, " Screen annotation display", {"F7", kMenuModCtrl, kVkF1 + 6},
                  gDisplaySettings.screenann, " ", " ", " ", " ", onScreenAnnotationDisplay, 140, c.on(named));
    addMenuButton(kScreen, 53, 487, 60, " Save screen annotation", {"F8", kMenuModCtrl, kVkF1 + 7}, " ", " ",
                  onSaveScreenAnnotation, 38, c.on(named));
    menuAddHeading(kScreen, -1, 435, "Screen Control", 1, 1);
    // The toggle's index is kept so that code elsewhere can reach it when the mode changes. It has
    // to be taken from the adder at each build, as it depends on the toggles added before.
    gMenuRoles.fullScreenToggle =
        addMenuToggle(kScreen, 38, 420, 60, " Full screen mode", {"f", kMenuModNone, 'F'}, gFullScreen,
                      "Entering full screen mode", " ", " ", "Partial screen mode", setFullScreen, 32, 1);
    // The window record may not exist when the menu is built; the toggle then shows double
    // buffering as on.
    const WindowRecord* main = getWindowRecord(kMainWindowId);
    addMenuToggle(kScreen, 38, 392, 60, " Double buffer mode", {"Alt", kMenuModCtrl, kVkMenu},
                  main != nullptr ? main->doubleBuffered : 1, " ", "Double buffer~mode ON", " ",
                  "Single buffer~mode ON", onDoubleBufferMode, 134, 1);
    addMenuButton(kScreen, 53, 364, 60, " Push", {"Pg Dn", kMenuModNone, kVkNext}, " ", " ", onPushWindows, 30, 1);
    addMenuButton(kScreen, 210, 364, 217, "Pop", {"Pg Up", kMenuModNone, kVkPrior}, " ", " ", onPopWindows, 31, 1);
    // Passes c.sensitivity itself as the enabled flag instead of a condition through c.on, so no
    // state of the model or the windows enables it.
    addMenuButton(kScreen, 53, 336, 60, " Get previous frame", {"NumLock", kMenuModNone, kVkNumLock}, " ", " ",
                  onGetPreviousFrame, 67, c.sensitivity);
    menuAddHeading(kScreen, -1, 284, "Deferred Mode", 1, 1);
    // The label and the key code are chosen together, so that the text shown on the panel names
    // the key that works.
    const MenuKey deferredKey = remap ? MenuKey{"Scroll Lock", kMenuModNone, kVkScroll}
                                      : MenuKey{"Pad ~*", kMenuModNone, kVkMultiply};
    // gDeferredMode is reduced to 0 or 1, because a toggle shows two states and any non-zero mode
    // counts as on.
    addMenuToggle(kScreen, 37, 269, 60, " Deferred mode", deferredKey, gDeferredMode != 0 ? 1 : 0, "Please  wait...",
                  "Deferred mode ON", "Please  wait...", "Deferred mode OFF", onDeferredMode, 62, 1);
    const MenuKey redrawKey = remap ? MenuKey{"Pause", kMenuModNone, kVkPause}
                                    : MenuKey{"Pad ~-", kMenuModNone, kVkSubtract};
    addMenuButton(kScreen, 53, 241, 60, " Redraw", redrawKey, " ", " ", onRedraw, 63, 1);
    menuAddHeading(kScreen, -1, 189, "Anti - Aliasing", 1, 1);
    addMenuToggle(kScreen, 37, 174, 60, " Line anti-aliasing", kNoMenuKey, gDisplaySettings.lineantialias,
                  "Please  wait...", "Line anti-aliasing enabled", "Please  wait...", "Line anti-aliasing disabled",
                  onLineAntialiasing, 205, 1);
    static const FooterRow footer[] = {{kFooterMain, 59}};
    // The last two arguments repeat the x positions of this menu's own buttons, 53 and 60, so the
    // footer button lines up with them instead of the 55 and 63 of other menus. The result is
    // dropped because two more entries follow.
    addMenuFooter(kScreen, -1, 73, footer, 1, 32, 53, 60);
    // A key without a visible element: Ctrl+D has no row on the panel and so needs no position or
    // label.
    addMenuKeyOnly(kScreen, kMenuModCtrl, 'D', "", "", onChooseLogo);
    // Shares its binding with " Double buffer mode": buttons are searched before toggles,
    // so Ctrl+Alt reaches this one.
    return addMenuKeyOnly(kScreen, kMenuModCtrl, kVkMenu, "", "", onSingleBufferKey);
}

// ---------------------------------------------------------------- COLOR

int buildColorMenu() {
    constexpr int kColor = 8;
    const MenuConditions c = readMenuConditions();
    // Reduces the number of properties to 0 or 1; the color start, color step and color file need
    // at least one property.
    const int q = c.properties >= 1 ? 1 : 0;
    const int b = c.faultBlocks;
    menuSetTitle(kColor, "COLOR ( 9 )");
    menuAddHeading(kColor, -1, 819, "Color Control", 1, 1);
    addMenuButton(kColor, 55, 794, 63, " Color editors", {"z", kMenuModNone, 'Z'}, " ", " ", chooseColorEditor, 39, 1);
    addMenuButton(kColor, 55, 765, 63, " Reverse color table", {"v", kMenuModNone, 'V'}, " ", "", reverseColorTable,
                  40, 1);
    menuAddHeading(kColor, -1, 715, "Property Colors", 1, 1);
    addActivePropertyField(kColor, 680, c);
    // Start and step are whole numbers taken from the property set's mirror values, so the fields
    // show what the set holds at the time of the build.
    addMenuField(kColor, 22, 649, 63, " Color start", kNoMenuKey, kFieldInteger, gPropertySet.mirror.colorStart, 0.0,
                 nullptr, onColorStart, 189, c.on(q), 1, 0);
    addMenuField(kColor, 22, 623, 63, " Color step", kNoMenuKey, kFieldInteger, gPropertySet.mirror.colorStep, 0.0,
                 nullptr, onColorStep, 190, c.on(q), 1, 0);
    addMenuButton(kColor, 55, 613, 63, " Property color file", {"x", kMenuModNone, 'X'}, "", " ", onPropertyColorFile,
                  41, c.on(q));
    menuAddHeading(kColor, -1, 561, "Other Color Files", 1, 1);
    // These five buttons ask for color kinds 1 to 5 in the order Zone, Z, Feature, Time, Uniform
    // data. The number in the test must belong to the callback on the same button, or a button
    // would be enabled by another kind's availability. They stand in two columns, at x 55 and x
    // 198.
    addMenuButton(kColor, 55, 544, 63, " Zone", {"c", kMenuModCtrl, 'C'}, "", " ", onZoneColorFile, 283,
                  c.on(isColorKindAvailable(1)));
    addMenuButton(kColor, 55, 516, 63, " Z", {"v", kMenuModCtrl, 'V'}, "", " ", onZColorFile, 284,
                  c.on(isColorKindAvailable(2)));
    addMenuButton(kColor, 55, 488, 63, " Feature", kNoMenuKey, "", " ", onFeatureColorFile, 285,
                  c.on(isColorKindAvailable(3)));
    addMenuButton(kColor, 198, 544, 205, " Time", kNoMenuKey, "", " ", onTimeColorFile, 286,
                  c.on(isColorKindAvailable(4)));
    addMenuButton(kColor, 198, 516, 205, " Uniform data", kNoMenuKey, "", " ", onUniformColorFile, 341,
                  c.on(isColorKindAvailable(5)));
    menuAddHeading(kColor, -1, 436, "Scattered Data Colors", 1, 1);
    addMenuButton(kColor, 55, 419, 63, " Scattered data colors", {"p", kMenuModNone, 'P'}, "", " ", chooseDataColorMode,
                  105, c.on(c.activeEdit));
    menuAddHeading(kColor, -1, 368, "Fault Face Color", 1, 1);
    // Both radios derive from the same test, so exactly one is lit. A faultColor of 1 lights this
    // one; 0, or some other value, lights the property/zone radio.
    addMenuRadio(kColor, 0, 39, 353, 63, " Use fault color", kNoMenuKey, gFacesDisplaySettings.faultColor == 1 ? 1 : 0,
                 " ", "Using fault color", onUseFaultColor, 161, c.on(b));
    addMenuRadio(kColor, 0, 39, 325, 63, " Use property/zone color", kNoMenuKey,
                 gFacesDisplaySettings.faultColor == 1 ? 0 : 1, " ", "Using property/zone color", onUseZoneColor, 160,
                 c.on(b));
    menuAddHeading(kColor, -1, 274, "Fault Block Color", 1, 1);
    // Like the fault face radios, this acts on fault blocks and is greyed when the model has none.
    addMenuToggle(kColor, 39, 260, 63, " Apply zone colors to fault blocks", kNoMenuKey,
                  gFacesDisplaySettings.applyZoneColors, "Please  wait...", "Fault blocks colored~from zone color table",
                  "Please  wait...", "Zones colored~from zone color table", onZoneColorsToFaultBlocks, 237, c.on(b));
    menuAddHeading(kColor, -1, 210, "Background Color", 1, 1);
    addMenuToggle(kColor, 39, 196, 63, " Reverse black/white", kNoMenuKey, gBackgroundColors.reverseBlackWhite,
                  "Please  wait...", "Black/white colors~reversed", "Please  wait...", "Default black/white~colors used",
                  onReverseBlackWhite, 214, 1);
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterView, 59}};
    return addMenuFooter(kColor, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- OUTPUT

namespace {

// The OUTPUT commands take their values in the menus' callback forms.
void onEntireImage() { onImageExtent(0); }
// Radio callbacks take no arguments, so the two extents need a function each to pass 0 or 1 to
// onImageExtent.
void onPartialImage() { onImageExtent(1); }
// The field's value arguments are ignored: the field shows the format's name, and using it starts
// the selection command, which settles the format itself.
void onFileFormatField(int, double, const char*) { onSelectImageFormat(); }
// Hands the typed quality on and then compares it with the setting to learn whether it was
// accepted, since no result of onJpegQuality is used.
void onJpegQualityField(int value, double, const char*) {
    onJpegQuality(value);
    // A refused quality leaves the one in effect: the field shows it again (typed entry
    // redraws the field after this callback).
    if (gModelSettings.outputquality == value) return;
    // Finds the field by its callback, so the code keeps working if fields are added or moved in
    // the menu. With 75 in effect and a refused 150, the setting is still 75, differs from 150,
    // and 75 is written into the field. The 9 is OUTPUT's menu number and has to follow kOutput.
    for (int i = 0; i < gMenuCounts[9].fields; ++i) {
        if (gMenuPanels[9].fields[i].callback == onJpegQualityField)
            setMenuFieldValue(9, i, gModelSettings.outputquality, 0.0, nullptr);
    }
}

}  // namespace

int buildOutputMenu() {
    constexpr int kOutput = 9;
    const MenuConditions c = readMenuConditions();
    const int remap = isPadKeyRemap();
    // Passed directly as the enabled flag of the partial image, sweep and clear entries, which
    // belong together: they deal with an image area smaller than the whole window.
    const int g = c.sensitivity;
    menuSetTitle(kOutput, "OUTPUT ( ^1 )");
    const std::string title = menuProgramTitle();
    // Held in a named string so that the pointer taken by c_str() below stays valid during the
    // call; the message includes the program's own title.
    const std::string entireDone = "Entire " + title + " display~mode in effect";
    menuAddHeading(kOutput, -1, 718, "Image Extent", 1, 1);
    // This radio and the next test the same partial flag with opposite results, so exactly one of
    // them is lit.
    addMenuRadio(kOutput, 0, 39, 700, 63, " Entire image", kNoMenuKey, gOutputSettings.partial ? 0 : 1, " ",
                 entireDone.c_str(), onEntireImage, 49, 1);
    addMenuRadio(kOutput, 0, 39, 668, 63, " Partial image", kNoMenuKey, gOutputSettings.partial ? 1 : 0, " ",
                 "Partial image mode~has been set", onPartialImage, 50, g);
    menuAddHeading(kOutput, -1, 617, "Image Size", 1, 1);
    // Ctrl+Pause differs from the plain Pause of " Clear box" by its modifier, so it keeps its key
    // whether or not the pad keys are remapped.
    addMenuButton(kOutput, 55, 599, 63, " Specify image size", {"Pause", kMenuModCtrl, kVkPause}, " ", " ",
                  onSpecifyImageSize, 239, 1);
    menuAddHeading(kOutput, -1, 548, "File Format", 1, 1);
    addMenuField(kOutput, 22, 516, 63, " File format", kNoMenuKey, kFieldText, 0, 0.0,
                 getOutputFormatName(gDisplaySettings.outputformat), onFileFormatField, 53, 1, 0, 1);
    // Quality has a meaning for JPEG alone, so another chosen format greys the field. The stored
    // quality is still shown.
    addMenuField(kOutput, 22, 490, 63, " JPEG quality", kNoMenuKey, kFieldInteger, gModelSettings.outputquality, 0.0,
                 nullptr, onJpegQualityField, 322, c.on(gDisplaySettings.outputformat == kFormatJpeg), 1, 0);
    menuAddHeading(kOutput, -1, 452, "Output Options", 1, 1);
    // File and printer are two independent toggles, not radios: both can be on, or neither.
    addMenuToggle(kOutput, 39, 434, 63, " Output file", kNoMenuKey, gOutputSettings.toFile, "",
                  "Output will be sent~to file", "", "Output to file disabled", onOutputToFile, 51, 1);
    addMenuToggle(kOutput, 183, 434, 191, " Printer", kNoMenuKey, gOutputSettings.toPrinter, "",
                  "Output will be sent~to printer", "", "Output to printer disabled", onOutputToPrinter, 52, 1);
    menuAddHeading(kOutput, -1, 388, "Action", 1, 1);
    addMenuButton(kOutput, 55, 371, 63, " Send output", {"Print Screen", kMenuModNone, kVkSnapshot}, "", "",
                  outputImage, 54, 1);
    // With the remap on, this button and the next lose their keys and are worked from the panel
    // alone.
    addMenuButton(kOutput, 55, 338, 63, " Sweep area", remap ? kNoMenuKey : MenuKey{"Scroll Lock", kMenuModNone, kVkScroll},
                  "", "", onSweepArea, 55, g);
    addMenuButton(kOutput, 55, 306, 63, " Clear box", remap ? kNoMenuKey : MenuKey{"Pause", kMenuModNone, kVkPause},
                  " ", " ", onClearBox, 56, g);
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterView, 59}};
    return addMenuFooter(kOutput, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- EDIT DATA

int buildEditDataMenu() {
    constexpr int kEdit = 10;
    const MenuConditions c = readMenuConditions();
    // Read once, so that the conditions derived from it below describe the same file at the same
    // moment.
    const ActiveEditFileState file = activeEditFileState();
    const int a = c.activeEdit;
    // Editing needs an active file with at most one selected Z field. With two selected, e is 0,
    // which greys saving, the edit modes, undo and the tubes.
    const int e = a && file.selectedZFields <= 1 ? 1 : 0;
    // In this mode a file that comes from well design is closed to editing, even if e is 1.
    const int w = a && file.fromWellDesign && isVaZizeraMode() ? 1 : 0;
    const int l = a && file.hasLineIds;
    const int p = a && file.hasPoints;
    // Without an active file the mode counts as 0, so " End edit" is the radio that is lit.
    const int mode = a ? file.editMode : 0;
    // The common condition of everything that changes or saves data. With e 1 and w 1 it is 0. The
    // tube entries at the bottom test e alone and so remain usable for a well design file.
    const int editable = e && !w;
    menuSetTitle(kEdit, "EDIT DATA ( ^2 )");
    menuAddHeading(kEdit, -1, 843, "Add / Save Data", 1, 1);
    addMenuButton(kEdit, 55, 828, 60, " Add file", {"b", kMenuModCtrl, 'B'}, " ", " ", addDataFilesMenu, 112, 1);
    addMenuButton(kEdit, 187, 828, 191, " Create new file", kNoMenuKey, " ", " ", createNewDataFile, 114, 1);
    // Save and Save as share one condition; no test for unsaved changes is made, so both are
    // available as soon as the file can be edited.
    addMenuButton(kEdit, 55, 801, 60, " Save", {"w", kMenuModCtrl, 'W'}, "", "", saveEditedData, 121, c.on(editable));
    addMenuButton(kEdit, 187, 801, 191, " Save as...", {"s", kMenuModCtrl, 'S'}, "", "", saveEditedDataAs, 121,
                  c.on(editable));
    menuAddHeading(kEdit, -1, 751, "Display Data", 1, 1);
    const std::string name = c.dataFiles ? file.name : std::string("     ");
    // The same field as in POST DATA, with the same key and callback. It depends on data files
    // being present and not on one being active, as it is the way to choose the active one.
    addMenuField(kEdit, 22, 719, 63, " Active edit", {"v", kMenuModAlt, 'V'}, kFieldText, 0, 0.0, name.c_str(),
                 setActiveEditFileMenu, 345, c.on(c.dataFiles), 0, 1);
    addMenuButton(kEdit, 55, 710, 63, " Show / hide data file", kNoMenuKey, " ", " ", showHideDataFiles, 344,
                  c.on(c.dataList));
    addMenuButton(kEdit, 55, 683, 63, " Toggle pts", {"m", kMenuModCtrl, 'M'}, " ", " ", selectPointDisplayFilter, 113,
                  c.on(c.dataList));
    // Needs line identifiers in the active file, since points without them cannot be joined into
    // lines.
    addMenuToggle(kEdit, 208, 678, 208, " Lines", {"n", kMenuModCtrl, 'N'}, file.linesShown, "Please  wait...",
                  "Data lines displayed", "Please  wait...", "Data lines removed", toggleDataLines, 141, c.on(l));
    addMenuButton(kEdit, 55, 656, 63, " Fields for picking / editing", kNoMenuKey, " ", "", chooseFieldsForPicking, 28,
                  c.on(a));
    // Offered only when the primary type is 25, the case in which the model is itself a data file.
    addMenuButton(kEdit, 55, 629, 63, " Resize axes for data", kNoMenuKey, "Please  wait...", " ", resizeAxesForData,
                  107, c.on(c.primaryType == 25));
    menuAddHeading(kEdit, -1, 579, "Add / Edit Data", 1, 1);
    // The radios are added in this order, which is not the order on screen.
    addMenuRadio(kEdit, 0, 39, 561, 63, " Build line", kNoMenuKey, mode == 1, " ", "", startBuildLine, 115,
                 c.on(editable && l));
    // The eight radios compare mode with a different number from 0 to 7, so for a mode in that
    // range exactly one is lit. Digitize, mode 2, needs nothing beyond an editable file, because
    // it can start from an empty one.
    addMenuRadio(kEdit, 0, 191, 561, 199, " Digitize", kNoMenuKey, mode == 2, " ", "", startDigitize, 334,
                 c.on(editable));
    // Delete, Move, Pick feature and Change work on existing points, so they also require p. Build
    // line and Insert require line identifiers instead.
    addMenuRadio(kEdit, 0, 191, 535, 199, " Delete", {"d", kMenuModAlt, 'D'}, mode == 4, "", "", startDeleteEdit, 163,
                 c.on(editable && p));
    addMenuRadio(kEdit, 0, 39, 509, 63, " Move", {"o", kMenuModAlt, 'O'}, mode == 5, "", "", startMoveEdit, 164,
                 c.on(editable && p));
    addMenuRadio(kEdit, 0, 191, 483, 199, " Pick feature", kNoMenuKey, mode == 6, "", "", startPickFeatureEdit, 118,
                 c.on(editable && p));
    addMenuRadio(kEdit, 0, 39, 483, 63, " End edit", {"e", kMenuModAlt, 'E'}, mode == 0, "", "", endDataEdit, 120,
                 c.on(editable));
    // Needs fields that can take a default as well as points, the same field test as " Set default
    // field values" below.
    addMenuRadio(kEdit, 0, 191, 509, 199, " Change", kNoMenuKey, mode == 7, "", "", startChangeFieldsEdit, 325,
                 c.on(editable && p && file.hasDefaultableFields));
    addMenuRadio(kEdit, 0, 39, 535, 63, " Insert", {"i", kMenuModAlt, 'I'}, mode == 3, "", "", startInsertEdit, 119,
                 c.on(editable && l));
    // A button and not a radio: no mode number is compared for it, so it shows no lit state of its
    // own.
    addMenuButton(kEdit, 55, 443, 63, " Add point", {"f", kMenuModCtrl, 'F'}, " ", "", startAddPointEdit, 116,
                  c.on(editable));
    // Blocked while a line is being built, so the choice between a whole line and a single point
    // cannot change halfway through.
    addMenuToggle(kEdit, 39, 404, 63, " Edit entire line", kNoMenuKey, gDisplaySettings.dataeditfullline, "",
                  "Edit operations applied~to every point in line", "", "Edit operations applied~to single point",
                  toggleEditEntireLine, 276, c.on(editable && l && !file.buildingLine));
    addMenuButton(kEdit, 55, 378, 63, " Set default field values", kNoMenuKey, " ", "", setDefaultFieldValues, 337,
                  c.on(editable && file.hasDefaultableFields));
    addMenuButton(kEdit, 55, 339, 63, " Undo", {"u", kMenuModAlt, 'U'}, " ", "", undoLastEdit, 327,
                  c.on(editable && file.canUndo));
    addMenuButton(kEdit, 196, 339, 204, " Redo", {"r", kMenuModAlt, 'R'}, " ", "", redoLastEdit, 339,
                  c.on(editable && file.canRedo));
    // The history is useful in either direction, so one of the two is enough: after undoing every
    // step, canUndo is 0 but canRedo still enables it.
    addMenuButton(kEdit, 55, 312, 63, " Undo / redo history", kNoMenuKey, " ", "", undoRedoHistory, 342,
                  c.on(editable && (file.canUndo || file.canRedo)));
    menuAddHeading(kEdit, -1, 259, "Tielines", 1, 1);
    // Tielines are made from feature identifiers, so an editable file without them leaves the
    // button greyed.
    addMenuButton(kEdit, 55, 246, 63, " Create tielines", kNoMenuKey, "Please  wait...", "", computeFunnel, 92,
                  c.on(editable && file.hasFeatureIds));
    menuAddHeading(kEdit, -1, 194, "Data Line Tubes", 1, 1);
    // Tubes follow data lines, hence the test for line identifiers. They change how data is drawn
    // and not the data, so the stricter editable is not used here.
    addMenuButton(kEdit, 55, 179, 63, " Select tubes", kNoMenuKey, " ", "", tubeMenu, 194, c.on(e && l));
    addMenuToggle(kEdit, 181, 179, 189, " Cap tubes", kNoMenuKey, gDisplaySettings.tubecap, " ",
                  "Tubes will be capped", " ", "Tubes will be uncapped", setTubeCaps, 195, c.on(e && l));
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterWellPositioning, 86}, {kFooterCursor3d, 59}};
    return addMenuFooter(kEdit, -1, 127, footer, 3, 32);
}
