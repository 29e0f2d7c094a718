// The menu builders of LIGHTING, TRANSPARENCY, ANIMATION, AXES, IMAGE, ALLAN FAULT and
// WELL POSITIONING.
#include <cstdio>
#include <string>
#include <vector>

#include "model/faces.h"
#include "platform/keys.h"
#include "viewer/commands/allan_commands.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/display_switches.h"
#include "viewer/commands/lighting_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/commands/well_commands.h"
#include "viewer/menus/menu_build_helpers.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/script.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/well_toolbox.h"

// ---------------------------------------------------------------- LIGHTING

namespace {

// The menu number passed to each menu call in buildLightingMenu. The other builders here use 12 to
// 17 in the same way, so a number must stay unique to its menu.
constexpr int kLighting = 11;

// The dials pass the pointer angle; the light settings keep azimuths 90 degrees on.
const char* const kLightAzimuthLabels[4] = {"+90", "", "-90", "0"};
const char* const kLightInclinationLabels[4] = {"0", "+90", "", "-90"};

}  // namespace

// Builds the LIGHTING menu from the values now in gLighting and returns what the footer call
// returns. The dials, sliders and toggles get a copy of each setting as their starting value,
// while later changes go through the callback given with each element. Azimuth dials start at the
// stored angle less 90, so a stored 135 is passed as 45 and a stored 30 as -60, with no wrapping
// done here.
int buildLightingMenu() {
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kLighting, "LIGHTING ( ^3 )");
    // Reduced to exactly 0 or 1 because it serves three uses: the condition for both light 2
    // dials, the choice between a one-value and a two-value intensity slider, and the starting
    // state of the 2nd light source toggle.
    const int s2 = gLighting.light2On != 0 ? 1 : 0;
    menuAddHeading(kLighting, -1, 845, "Light Sources", 1, 1);
    menuAddDial(kLighting, 85, 760, 36, "Light 1 azimuth", kLightAzimuthLabels, 180, 0, 10.0f,
                gLighting.lightAzimuth - 90.0f, onLight1Azimuth, "Changing light 1 azimuth", " ", 122, c.on(1));
    menuAddDial(kLighting, 233, 760, 36, "Light 1 inclination", kLightInclinationLabels, 270, 90, 10.0f,
                gLighting.lightInclination, onLight1Inclination, "Changing light 1 inclination", " ", 123, c.on(1));
    menuAddDial(kLighting, 85, 594, 36, "Light 2 azimuth", kLightAzimuthLabels, 180, 0, 10.0f,
                gLighting.light2Azimuth - 90.0f, onLight2Azimuth, "Changing light 2 azimuth", " ", 156, c.on(s2));
    menuAddDial(kLighting, 233, 594, 36, "Light 2 inclination", kLightInclinationLabels, 270, 90, 10.0f,
                gLighting.light2Inclination, onLight2Inclination, "Changing light 2 inclination", " ", 157,
                c.on(s2));
    // Cleared before the branch, so that a build with one light leaves no index behind from an
    // earlier build with two. Only the two-value slider records its index here; the single slider
    // below does not.
    gMenuRoles.lightingTwoDecimals = -1;
    if (s2) {
        gMenuRoles.lightingTwoDecimals = menuAddRangeSlider(
            kLighting, -1, 40, 461, "Light intensities", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1,
            gLighting.light1Intensity, gLighting.light2Intensity, {}, -1, -1, 1, -1, -1, 1, setLight1Intensity,
            setLight2Intensity, "Changing intensity of~light source 1", "Changing intensity of~light source 2", " ",
            " ", 155, c.on(1));
    } else {
        // With one light the same place on the menu, x 40 and y 461, holds a plain slider for
        // light 1 alone. It uses the same setter, range and step as the first value of the
        // two-value slider.
        addRealSlider(kLighting, 40, 461, "Light intensities", 0.0, 1.0, 0.1, gLighting.light1Intensity,
                      setLight1Intensity, "Changing intensity~of light source", " ", 166, c.on(1));
    }
    addMenuToggle(kLighting, 39, 407, 63, " 2nd light source", kNoMenuKey, s2, "Please  wait...",
                  "2nd light source added", "Please  wait...", "2nd light source removed", onSecondLight, 158, c.on(1));
    menuAddHeading(kLighting, -1, 356, "Scene and Material Properties", 1, 1);
    addRealSlider(kLighting, 40, 306, " Scene ambience", 0.0, 1.0, 0.1, gLighting.ambience, setSceneAmbience,
                  "Changing Ambience", " ", 108, c.on(1));
    addRealSlider(kLighting, 40, 240, " Material specularity", 0.0, 1.0, 0.1, gLighting.specularity,
                  setMaterialSpecularity, "Changing Specularity", " ", 106, c.on(1));
    // The one element of this menu whose condition looks at the model: it fails when primaryType
    // is 25 and holds for every other type.
    addMenuToggle(kLighting, 39, 203, 63, " Smooth shading", {"g", kMenuModCtrl, 'G'}, gLighting.gouraudShading,
                  "Please  wait...", "Smooth shading~turned ON", "Please  wait...", "Smooth shading~turned OFF",
                  onSmoothShading, 135, c.on(c.primaryType != 25));
    menuAddHeading(kLighting, -1, 154, "Reset Lighting", 1, 1);
    addMenuButton(kLighting, 55, 141, 63, " Reset lighting", kNoMenuKey, "Please  wait...", "Lighting reset",
                  onResetLighting, 109, c.on(1));
    // The literal 1 in the footer call is the number of rows in this array. The two must change
    // together, as with the count 3 beside the three-row footers of other builders.
    static const FooterRow footer[] = {{kFooterMain, 59}};
    return addMenuFooter(kLighting, -1, 73, footer, 1, 32);
}

// ---------------------------------------------------------------- TRANSPARENCY

int buildTransparencyMenu() {
    constexpr int kTransparency = 12;
    // The conditions are read anew at each build, so the menu reflects the model at that moment.
    // Two of the three buttons depend on faces, while the color button depends on property volumes
    // instead. Positions are absolute, with y falling from heading to button to the next heading,
    // so a row inserted in the middle means moving its neighbours by hand.
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kTransparency, "TRANSPARENCY ( ^4 )");
    menuAddHeading(kTransparency, -1, 620, "Zone Transparency Display", 1, 1);
    addMenuButton(kTransparency, 55, 602, 63, " Zone transparency display", kNoMenuKey, "Editing zone transparency",
                  " ", onZoneTransparencyDisplay, 110, c.on(c.faces));
    menuAddHeading(kTransparency, -1, 542, "Zone Transparency Color", 1, 1);
    addMenuButton(kTransparency, 55, 524, 63, " Prop / zone transparency color", kNoMenuKey,
                  "Editing transparency color", " ", onTransparencyColor, 111, c.on(c.propertyVolumes));
    menuAddHeading(kTransparency, -1, 464, "Transparency Level", 1, 1);
    addMenuButton(kTransparency, 55, 446, 63, " Adjust transparency", kNoMenuKey, " ", " ", onAdjustTransparency, 34,
                  c.on(c.faces));
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterView, 59}};
    return addMenuFooter(kTransparency, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- ANIMATION

namespace {

// Kept at namespace scope rather than inside the builder, because the adapters below also need the
// number to find and redraw elements after the menu has been built.
constexpr int kAnimation = 13;

// Turns an optional hook into 0 or 1. A hook that is not set counts as a plain no, so callers can
// ask without a null test of their own.
int answersHook(int (*hook)()) { return hook != nullptr && hook() != 0 ? 1 : 0; }

// The menu's adapters over the animation commands: an element whose value a command
// refused shows the value still in effect again.
void onGrowingLinesRadio();
// Both radio callbacks are declared ahead of their bodies because selectAnimationKind compares
// against their addresses, while the bodies in turn call selectAnimationKind.
void onFrontPointsRadio();
// The kind radios select the kind in effect again (after a refusal), drawn when on show.
void selectAnimationKind() {
    // The radio is found by its callback and not by a stored index, so the order in which
    // buildAnimationMenu adds elements can change freely. This relies on each of the two callbacks
    // belonging to one radio only. With growingLines set, the loop passes over every radio until
    // it meets the one carrying onGrowingLinesRadio and shows that one as chosen in its own group.
    // If the menu has no radios yet, nothing happens.
    const MenuRadioCallback wanted = gDataAnimation.growingLines ? onGrowingLinesRadio : onFrontPointsRadio;
    for (int i = 0; i < gMenuCounts[kAnimation].radios; ++i) {
        const MenuRadio& radio = gMenuPanels[kAnimation].radios[i];
        if (radio.callback != wanted) continue;
        menuShowRadioChoice(kAnimation, radio.group, i);
    }
}
// A false result from setGrowingLines means the change was refused. The click has already been
// made on the radio by then, so the choice is set back from gDataAnimation.growingLines. After a
// success nothing more is needed here.
void onGrowingLinesRadio() {
    if (!setGrowingLines()) selectAnimationKind();
}
void onFrontPointsRadio() {
    if (!setFrontPoints()) selectAnimationKind();
}
// On refusal the toggle is redrawn from gDataAnimation.autoSequencing, not from the inverse of on,
// so it shows the stored state whatever the click asked for.
void onAutoSequencingToggle(int on) {
    if (!setAutoSequencing(on)) showMenuToggle(kAnimation, onAutoSequencingToggle, gDataAnimation.autoSequencing);
}
// Reads the increment through the timeStep hook and gives 0.0 when no hook is set. The builder and
// the refusal path of onTimeIncrementField both use it, so the field shows the same value either
// way.
double storedTimeIncrement() {
    return gDataAnimationHooks.timeStep != nullptr ? gDataAnimationHooks.timeStep() : 0.0;
}
// Field callbacks receive an integer, a real and a text argument, and each adapter uses the one
// that fits its field kind. This is a float field, so only the second counts.
void onTimeIncrementField(int, double value, const char*) {
    if (!setTimeIncrement(value)) showMenuField(kAnimation, onTimeIncrementField, storedTimeIncrement());
}
// Data animation and grid animation keep separate frame times. This adapter falls back to the one
// in gDataAnimation, and onGridFrameTimeField to the one in gAnimation; swapping them would show
// the wrong value after a refusal.
void onDataFrameTimeField(int, double value, const char*) {
    if (!setDataFrameTime(value))
        showMenuField(kAnimation, onDataFrameTimeField, gDataAnimation.frameTime);
}
void onGridFrameTimeField(int, double value, const char*) {
    if (!setGridFrameTime(value)) showMenuField(kAnimation, onGridFrameTimeField, gAnimation.frameTime);
}
// A null text is passed on as an empty name, so setAnimationImageBase alone decides whether an
// empty name is accepted.
void onImageBaseField(int, double, const char* text) {
    // A refused name: the name in effect shown again beside the refusal.
    if (!setAnimationImageBase(text != nullptr ? text : ""))
        showMenuField(kAnimation, onImageBaseField, 0.0, gAnimImageOutput.base.c_str());
}
// The one adapter that uses the integer argument, matching the kFieldInteger kind of the start
// index field.
void onImageIndexField(int value, double, const char*) { setAnimationImageIndex(value); }

}  // namespace

// Element indices of the two grid animation toggles: slot 0 holds the run toggle and slot 1 the
// pause toggle. Both are -1 until the menu is first built, and again from the start of each build
// until the toggles are added. The array lies outside the unnamed namespace, so other files can
// reach it.
int gAnimationToggles[2] = {-1, -1};

int buildAnimationMenu() {
    gAnimationToggles[0] = gAnimationToggles[1] = -1;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kAnimation, "ANIMATION ( ^5 )");
    const ActiveEditFileState file = activeEditFileState();
    // Data animation needs an edit file that is active, a time field reported by the hook, and no
    // more than one selected Z field. With two selected Z fields d is 0 and the conditions of the
    // whole Data Animation section fail. The hook is asked only when there is an active edit file.
    const int d = c.activeEdit && answersHook(gDataAnimationHooks.hasTimeField) && file.selectedZFields <= 1 ? 1 : 0;
    const int r = c.grid3d;
    // Run and pause need only a 3D grid (r), but the axis, cycle, direction and frame time
    // elements also need an animation state other than 0. Keeping k apart from r lets the user
    // start an animation before its settings become available.
    const int k = r && gAnimation.state != 0 ? 1 : 0;
    menuAddHeading(kAnimation, -1, 808, "Scripting", 1, 1);
    addMenuButton(kAnimation, 55, 792, 63, " Run script", {"t", kMenuModNone, 'T'}, "", "", runScriptFromMenu, 72,
                  c.on(1));
    addMenuButton(kAnimation, 55, 764, 63, " Resume previous script", {"t", kMenuModAlt, 'T'}, "", "", resumeScript,
                  217, c.on(!gScriptState.path.empty()));
    menuAddHeading(kAnimation, -1, 703, "Data Animation", 1, 1);
    addMenuButton(kAnimation, 55, 687, 63, " Run data animation", {"t", kMenuModCtrl, 'T'}, " ", " ",
                  runDataAnimation, 149, c.on(d));
    addMenuToggle(kAnimation, 39, 659, 63, " Auto sequencing", kNoMenuKey, gDataAnimation.autoSequencing, "",
                  "Automatic sequencing~being used", "", "Manual sequencing~being used", onAutoSequencingToggle, 153,
                  c.on(d));
    // On while the time box is on show (its one rule), off without a file to animate.
    addMenuToggle(kAnimation, 39, 630, 63, " Time information box", kNoMenuKey, timeBoxOnShow() ? 1 : 0, "",
                  "Time information box displayed", "", "Time information box removed", setTimeInfoBox, 193, c.on(d));
    addMenuRadio(kAnimation, 0, 39, 602, 63, " Growing lines", kNoMenuKey, gDataAnimation.growingLines,
                 "Please  wait...", "Growing lines will~be animated", onGrowingLinesRadio, 152, c.on(d));
    // The timeStep hook is consulted only when d holds; otherwise the disabled field shows 0.0.
    const double increment = d ? storedTimeIncrement() : 0.0;
    addMenuField(kAnimation, 22, 556, 63, " Time increment", kNoMenuKey, kFieldFloat, 0, increment, nullptr,
                 onTimeIncrementField, 150, c.on(d), 1, 0);
    addMenuField(kAnimation, 22, 529, 63, " Frame time (seconds)", kNoMenuKey, kFieldFloat, 0,
                 gDataAnimation.frameTime, nullptr, onDataFrameTimeField, 151, c.on(d), 1, 0);
    // An unset hook works in opposite directions in this test. Without hasLineOrWellIds the
    // condition fails, but without timeNotIncreasingAlongLine it is not blocked, because
    // answersHook gives 0 and the result is negated. Since d is tested first, neither hook is
    // asked when data animation is unavailable.
    const int frontPoints = d && answersHook(gDataAnimationHooks.hasLineOrWellIds) &&
                                    !answersHook(gDataAnimationHooks.timeNotIncreasingAlongLine)
                                ? 1
                                : 0;
    // Second member of radio group 0. Its starting state is the reverse of the Growing lines
    // radio, so exactly one of the pair starts out chosen. It shares y 602 with that radio even
    // though it is added after the two fields.
    addMenuRadio(kAnimation, 0, 196, 602, 206, " Front points", kNoMenuKey, gDataAnimation.growingLines ? 0 : 1,
                 "Please  wait...", "Front points will~be animated", onFrontPointsRadio, 165, c.on(frontPoints));
    menuAddHeading(kAnimation, -1, 486, "3D Grid Slice Animation", 1, 1);
    gAnimationToggles[0] =
        addMenuToggle(kAnimation, 39, 472, 63, " Run 3D grid animation", {"q", kMenuModAlt, 'Q'},
                      gAnimation.state != 1 ? 1 : 0, "", "", "", "", runGridAnimation, 312, c.on(r));
    gAnimationToggles[1] =
        addMenuToggle(kAnimation, 39, 443, 63, " Pause animation", {"space", kMenuModNone, kVkSpace},
                      gAnimation.state == 2 ? 1 : 0, "", "", "", "", pauseGridAnimation, 313, c.on(r));
    // The second argument is the radio group. Group 1 holds the three axes and group 2 Loop and
    // Swing, apart from group 0 for the data animation kind, so a choice in one group leaves the
    // others alone. Each starting state compares one stored number, for example axis 1 marks only
    // Y.
    addMenuRadio(kAnimation, 1, 39, 415, 63, " X", kNoMenuKey, gAnimation.axis == 0, "", "X grid slice animation set",
                 setGridAnimationAxisX, 314, c.on(k));
    addMenuRadio(kAnimation, 1, 142, 415, 155, " Y", kNoMenuKey, gAnimation.axis == 1, "",
                 "Y grid slice animation set", setGridAnimationAxisY, 315, c.on(k));
    addMenuRadio(kAnimation, 1, 239, 415, 255, " Z", kNoMenuKey, gAnimation.axis == 2, "",
                 "Z grid slice animation set", setGridAnimationAxisZ, 316, c.on(k));
    addMenuRadio(kAnimation, 2, 39, 386, 63, " Loop", kNoMenuKey, gAnimation.cycle == 0, "", "Animation set to loop",
                 setGridAnimationLoop, 317, c.on(k));
    addMenuRadio(kAnimation, 2, 185, 386, 200, " Swing", kNoMenuKey, gAnimation.cycle == 1, "",
                 "Animation set to swing", setGridAnimationSwing, 318, c.on(k));
    addMenuToggle(kAnimation, 39, 358, 63, " Front to back", kNoMenuKey, gAnimation.frontToBack, "",
                  "Animation set front to back", "", "Animation set back to front", setGridAnimationFrontToBack, 319,
                  c.on(k));
    addMenuField(kAnimation, 22, 312, 63, " Frame time (seconds)", kNoMenuKey, kFieldFloat, 0, gAnimation.frameTime,
                 nullptr, onGridFrameTimeField, 320, c.on(k), 1, 0);
    menuAddHeading(kAnimation, -1, 269, "Output Animation Images", 1, 1);
    // Image output serves both kinds of animation, so either one is enough. The value has already
    // been through c.on and is handed as it is to the toggle and the two fields below.
    const int output = c.on(d || r);
    addMenuToggle(kAnimation, 39, 255, 63, " Output animation images", kNoMenuKey, gAnimImageOutput.on, "", "", "",
                  "", setAnimationImageOutput, 353, output);
    const int base = addMenuField(kAnimation, 22, 209, 63, " Images' base name", kNoMenuKey, kFieldText, 0, 0.0,
                                  gAnimImageOutput.base.c_str(), onImageBaseField, 354, output, 1, 1);
    char prompt[160];
    // The extension follows the number directly in the example name and is taken from the output
    // format at build time, so a later change of format shows in this prompt only after a rebuild.
    // The fixed text is 65 characters, which leaves 94 for the extension before snprintf cuts the
    // result to fit the buffer and its terminator.
    std::snprintf(prompt, sizeof prompt,
                  "Enter base name used for~sequential output files of~form <base>_1%s",
                  getOutputFormatExtension(gDisplaySettings.outputformat));
    menuSetFieldPrompt(kAnimation, base, prompt);
    menuSetFieldWidth(kAnimation, base, 12);
    menuSetFieldTakesFileName(kAnimation, base);
    const int index = addMenuField(kAnimation, 22, 182, 63, " Images' start index", kNoMenuKey, kFieldInteger,
                                   gAnimImageOutput.start, 0.0, nullptr, onImageIndexField, 355, output, 1, 0);
    menuSetFieldPrompt(kAnimation, index,
                       "Enter integer to use as~starting index in sequence~for animation file output.");
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterGrid3d, 59}};
    return addMenuFooter(kAnimation, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- AXES

int buildAxesMenu() {
    constexpr int kAxes = 14;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kAxes, "AXES( ^6 )");
    // Two sources feed this menu: s holds the on and off flags and m the pixel widths and sizes
    // kept with the model. Both are const references, so the builder only reads them and all
    // changes go through the callbacks.
    const DisplaySettings& s = gDisplaySettings;
    const ModelDependentSettings& m = gModelSettings;
    const char* const wait = "Please  wait...";
    menuAddHeading(kAxes, -1, 791, "Axes and Labels Display", 1, 1);
    addMenuToggle(kAxes, 39, 776, 63, " Axes", {"a", kMenuModCtrl, 'A'}, s.axes, wait, "Axes displayed", wait,
                  "Axes removed", onAxes, 168, c.on(1));
    addMenuField(kAxes, 161, 758, 169, " Pixel width", kNoMenuKey, kFieldInteger, m.axespixwid, 0.0, nullptr,
                 onAxesPixelWidth, 138, c.on(1), 0, 0);
    // The only element of this menu with a real condition: rotation axes need a rotated frame. All
    // the others pass c.on(1).
    addMenuToggle(kAxes, 39, 750, 63, " Rotation axes", kNoMenuKey, s.axesrot, wait, "Rotational axes displayed", wait,
                  "Rotational axes removed", onRotationAxes, 168, c.on(isRotatedFrame()));
    addMenuToggle(kAxes, 39, 724, 63, " Labels", kNoMenuKey, s.axeslabels, wait, "Axes' labels displayed", wait,
                  "Axes' labels removed", onAxesLabels, 169, c.on(1));
    addMenuField(kAxes, 161, 706, 169, " Pixel width", kNoMenuKey, kFieldInteger, m.axeslabpixwid, 0.0, nullptr,
                 onLabelsPixelWidth, 170, c.on(1), 0, 0);
    addMenuField(kAxes, 22, 679, 63, " Labels' size", kNoMenuKey, kFieldInteger, m.axeslabsize, 0.0, nullptr,
                 onLabelsSize, 171, c.on(1), 0, 0);
    menuAddHeading(kAxes, -1, 646, "Tickmark Lattice Display", 1, 1);
    addMenuToggle(kAxes, 39, 630, 63, " Lattice", kNoMenuKey, s.lattice, wait, "Tickmark lattice displayed", wait,
                  "Tickmark lattice removed", onLattice, 35, c.on(1));
    addMenuField(kAxes, 161, 612, 169, " Pixel width", kNoMenuKey, kFieldInteger, m.latticepixwid, 0.0, nullptr,
                 onLatticePixelWidth, 128, c.on(1), 0, 0);
    menuAddHeading(kAxes, -1, 580, "Local Mode", 1, 1);
    addMenuToggle(kAxes, 39, 565, 63, " Local mode", {"l", kMenuModCtrl, 'L'}, s.local, wait, "Local mode turned ON",
                  wait, "Local mode turned OFF", onLocalMode, 188, c.on(1));
    menuAddHeading(kAxes, -1, 515, "Tickmark Interval / Reference", 1, 1);
    struct TickField {
        int y;
        const char* label;
        double value;
        MenuFieldCallback callback;
        int help;
    };
    // Each row ties a stored value to the callback that changes it, so the index and the callback
    // must name the same axis. The rows stand 24 apart within a group, as in 481, 457, 433, and 31
    // apart between the last interval and the first reference at 402.
    const TickField ticks[] = {
        {481, " X tickmark interval", gTickSettings.interval[0], onTickIntervalX, 179},
        {457, " Y tickmark interval", gTickSettings.interval[1], onTickIntervalY, 180},
        {433, " Z tickmark interval", gTickSettings.interval[2], onTickIntervalZ, 181},
        {402, " X tickmark reference", gTickSettings.reference[0], onTickReferenceX, 182},
        {378, " Y tickmark reference", gTickSettings.reference[1], onTickReferenceY, 183},
        {354, " Z tickmark reference", gTickSettings.reference[2], onTickReferenceZ, 184},
    };
    // The tick values go in as doubles, so the integer argument before them stays 0 and the text
    // argument stays null.
    for (const TickField& tick : ticks)
        addMenuField(kAxes, 22, tick.y, 90, tick.label, kNoMenuKey, kFieldDouble, 0, tick.value, nullptr,
                     tick.callback, tick.help, c.on(1), 1, 0);
    menuAddHeading(kAxes, -1, 322, "Axes' Captions", 1, 1);
    addMenuToggle(kAxes, 39, 308, 63, " X", kNoMenuKey, s.xcaptiondpy, wait, "X axis caption displayed", wait,
                  "X axis caption removed", onCaptionX, 172, c.on(1));
    addMenuToggle(kAxes, 139, 308, 155, " Y", kNoMenuKey, s.ycaptiondpy, wait, "Y axis caption displayed", wait,
                  "Y axis caption removed", onCaptionY, 173, c.on(1));
    addMenuToggle(kAxes, 239, 308, 255, " Z", kNoMenuKey, s.zcaptiondpy, wait, "Z axis caption displayed", wait,
                  "Z axis caption removed", onCaptionZ, 174, c.on(1));
    addMenuButton(kAxes, 55, 280, 63, " Edit axes' caption", kNoMenuKey, "", " ", onEditAxesCaption, 175, c.on(1));
    addMenuField(kAxes, 22, 233, 63, " Caption pixel width", kNoMenuKey, kFieldInteger, m.axescappixwid, 0.0, nullptr,
                 onCaptionPixelWidth, 176, c.on(1), 0, 0);
    addMenuField(kAxes, 22, 207, 63, " Caption size", kNoMenuKey, kFieldInteger, m.axescapsize, 0.0, nullptr,
                 onCaptionSize, 177, c.on(1), 0, 0);
    menuAddHeading(kAxes, -1, 174, "Reset Axes' Parameters", 1, 1);
    addMenuButton(kAxes, 55, 159, 63, " Reset axes", kNoMenuKey, wait, "Axes reset", onResetAxes, 186, c.on(1));
    static const FooterRow footer[] = {{kFooterMain, 59}};
    // The footer's result is dropped here, unlike in the other builders, because one more element
    // follows and its result is returned instead.
    addMenuFooter(kAxes, -1, 73, footer, 1, 32);
    // Held in a named string so that the pointer from c_str stays valid throughout the call below.
    const std::string busy = " Exiting " + menuProgramTitle();
    return addMenuKeyOnly(kAxes, kMenuModCtrl, 'Q', busy.c_str(), "", closeCurrentWindow);
}

// ---------------------------------------------------------------- IMAGE

namespace {

// Gives the slider a plain function that takes one double, and passes the location on unchanged.
void onZPlanarLocationSlider(double z) { onZPlanarLocation(z); }

}  // namespace

// The set of image flags that the menu was last built for, or -1 before the first build.
// buildImageMenu must store it before choosing its rows, since the conditions are worked out from
// this same value.
int gImageMenuImages = -1;

int buildImageMenu() {
    constexpr int kImage = 15;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kImage, "IMAGE ( ^7 )");
    // The rows follow the images loaded; each frame compares (refreshImageMenu).
    gImageMenuImages = loadedMenuImages();
    // Draping needs faces to drape on as well as a drape image, so both are tested. The Z plane
    // image needs only its own flag and can be shown without faces.
    const int i = c.faces && (gImageMenuImages & kImageMenuZoneDrape) != 0 ? 1 : 0;
    const int z = (gImageMenuImages & kImageMenuZPlane) != 0 ? 1 : 0;
    menuAddHeading(kImage, -1, 684, "Image Selection", 1, 1);
    addMenuButton(kImage, 55, 666, 63, " Select registration file", kNoMenuKey, " ", " ", onSelectRegistrationFile,
                  234, c.on(c.faces));
    menuAddHeading(kImage, -1, 615, "Zone Image Draping", 1, 1);
    addMenuButton(kImage, 55, 597, 63, " Image drape display", {"i", kMenuModCtrl, 'I'}, " ", " ", onImageDrapeDisplay,
                  136, c.on(i));
    addMenuToggle(kImage, 39, 565, 63, " Transparent image", kNoMenuKey, gFacesDisplaySettings.imageTransparent, " ",
                  "Image transparency ON", " ", "Image transparency OFF", onTransparentImage, 270, c.on(i));
    menuAddHeading(kImage, -1, 515, "Planar Image Display", 1, 1);
    addMenuToggle(kImage, 39, 499, 63, " Z planar image", kNoMenuKey, gFacesDisplaySettings.imageZPlanar, " ",
                  "Z planar image ON", " ", "Z planar image OFF", setZPlanarImage, 261, c.on(z));
    addMenuToggle(kImage, 39, 467, 63, " Z planar transparency", kNoMenuKey, gFacesDisplaySettings.imageZPlanarTransparent,
                  " ", "Z planar transparency ON", " ", "Z planar transparency OFF", onZPlanarTransparency, 201,
                  c.on(z));
    const double zMin = gModelBounds.minimum[2];
    const double zMax = gModelBounds.maximum[2];
    // The slider works in model Z, while imagezpos is an offset from the model's centre, so the
    // centre is added for the starting value. With bounds 1000 to 3000, centre 2000 and an offset
    // of -250, the slider starts at 1750 and its step is 2000 / 20 = 100.
    addRealSlider(kImage, 40, 391, " Z planar image location", zMin, zMax, (zMax - zMin) / 20.0,
                  gModelBounds.center[2] + gDisplaySettings.imagezpos, onZPlanarLocationSlider,
                  "Changing Z planar~image location", " ", 263, c.on(z));
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterView, 59}};
    return addMenuFooter(kImage, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- ALLAN FAULT

int buildAllanMenu() {
    constexpr int kAllan = 16;
    // Both roles are cleared first, so no index or label count from an earlier build stays in
    // force while this one is under way.
    gMenuRoles.allanPropertyLevels = -1;
    gMenuRoles.allanPropertyLevelNames = -1;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kAllan, "ALLAN FAULT ( ^8 )");
    // The fault count is asked for only when the model has faces. Most of the menu hangs on n:
    // display, zone display and reset use it alone, while the colors button also needs property
    // volumes and zones.
    const int n = c.faces && allanFaultCount() > 0 ? 1 : 0;
    menuAddHeading(kAllan, -1, 729, "Allan Fault Plane Display", 1, 1);
    addMenuButton(kAllan, 55, 711, 63, " Allan fault plane display", kNoMenuKey, " ", " ", onAllanFaultDisplay, 91,
                  c.on(n));
    menuAddHeading(kAllan, -1, 661, "Allan Property / Zone Colors", 1, 1);
    addMenuButton(kAllan, 55, 643, 63, " Allan property / zone colors", kNoMenuKey, " ", " ", onAllanPropertyColors,
                  206, c.on(n && c.propertyVolumes && c.zones));
    menuAddHeading(kAllan, -1, 593, "Allan Zone Display", 1, 1);
    addMenuButton(kAllan, 55, 575, 63, " Allan zone display", kNoMenuKey, " ", " ", onAllanZoneDisplay, 207, c.on(n));
    menuAddHeading(kAllan, -1, 522, "Allan Property Display", 1, 1);
    // The list runs from "min" through the level labels to "max". The step count is taken before
    // "max" is added, hence the + 1, and so equals the final number of labels. With three level
    // labels the list holds 4 entries at that point, stepCount becomes 5, and "max" makes the
    // fifth. Without faces the list is just "min" and "max", which matches the starting count of
    // 2.
    std::vector<std::string> labels{"min"};
    int stepCount = 2;
    if (c.faces) {
        for (const std::string& label : makeLevelLabels(allanPropertyLevels())) labels.push_back(label);
        stepCount = static_cast<int>(labels.size()) + 1;
    }
    labels.push_back("max");
    // Without faces the stored indices are not used, since they may not fit the two-entry list.
    // The slider then spans 0 to 1, that is from "min" to "max".
    const int lower = c.faces ? gFacesDisplaySettings.allanLowerIndex : 0;
    const int upper = c.faces ? gFacesDisplaySettings.allanUpperIndex : 1;
    // Shared by the level slider and the Inside and Outside radios. Without faces it takes
    // c.sensitivity directly instead of c.on(n), as n is then 0.
    const int levelsEnabled = c.faces ? c.on(n) : c.sensitivity;
    gMenuRoles.allanPropertyLevels = menuAddRangeSlider(
        kAllan, -1, 40, 464, " Allan property levels", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.0, 0.0, 0.0, labels,
        stepCount, 0, 1, lower, upper, 0, setAllanLevelMin, setAllanLevelMax,
        "Adjusting minimum~Allan property level", "Adjusting maximum~Allan property level", " ", " ", 208,
        levelsEnabled);
    // Counts all labels including "min" and "max", so the example of three levels stores 5.
    gMenuRoles.allanPropertyLevelNames = static_cast<int>(labels.size());
    addMenuRadio(kAllan, 0, 39, 409, 63, " Inside", {"~=", kMenuModCtrl, kVkOemPlus}, 1, "Please  wait...",
                 "Inside Allan property~levels displayed", onAllanInside, 209, levelsEnabled);
    addMenuRadio(kAllan, 0, 185, 409, 200, " Outside", {"~-", kMenuModCtrl, kVkOemMinus}, 0, "Please  wait...",
                 "Outside Allan property~levels displayed", onAllanOutside, 210, levelsEnabled);
    menuAddHeading(kAllan, -1, 354, "Reset Allan faults", 1, 1);
    addMenuButton(kAllan, 55, 340, 63, " Reset Allan Faults", kNoMenuKey, "Please  wait...", "Allan Faults reset",
                  onResetAllanFaults, 211, c.on(n));
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterManipulate, 86}, {kFooterZone, 59}};
    return addMenuFooter(kAllan, -1, 127, footer, 3, 32);
}

// ---------------------------------------------------------------- WELL POSITIONING

int buildWellPositioningMenu() {
    constexpr int kWell = 17;
    const MenuConditions c = readMenuConditions();
    menuSetTitle(kWell, "WELL POSITIONING ( ^9 )");
    const ActiveEditFileState a = activeEditFileState();
    // Set when the active edit file came from well design and isVaZizeraMode holds. It blocks
    // extending, interpolating, choosing a well and switching between the interpolated and control
    // sets, but not DLS highlighting.
    const int held = a.fromWellDesign && isVaZizeraMode() ? 1 : 0;
    // The file must be active, have line IDs and have at most one selected Z field. This is kept
    // apart from x, which adds the held test, because DLS highlighting needs the first without the
    // second.
    const int wells = c.activeEdit && a.selectedZFields <= 1 && a.hasLineIds ? 1 : 0;
    const int x = wells && !held ? 1 : 0;
    const int wc = isWellExtensionToCursorOn();
    const int wv = isWellExtensionAlongVectorOn();
    // The toggle shows whether the pair exists; the radios which of its sets is on show.
    const int interpolated = c.activeEdit && isActiveWellInterpolated() ? 1 : 0;
    const int showsInterpolated = c.activeEdit && isActiveWellShowingInterpolated() ? 1 : 0;
    menuAddHeading(kWell, -1, 745, "Well Extension", 1, 1);
    addMenuToggle(kWell, 39, 729, 63, " Extend well to 3D cursor", kNoMenuKey, wc, " ",
                  "3D cursor well~extension enabled", " ", "3D cursor well~extension disabled", onExtendWellToCursor,
                  219, c.on(x));
    addMenuToggle(kWell, 39, 701, 63, " Extend well along vector", kNoMenuKey, wv, " ", "Vector well~extension enabled",
                  " ", "Vector well~extension disabled", onExtendWellAlongVector, 228, c.on(x));
    // A click reaches the callback, which asks for the distance itself once it knows the
    // extension runs along the vector.
    menuAddValueField(kWell, 22, 655, 63, " Vector extend distance", "", kMenuKeyNone, 0, 0, kFieldDouble, 0,
                      gDisplaySettings.vecextenddist, nullptr, onVectorExtendDistance, 229, 1, -1, wv, 1,
                      c.on(x && wv), 0, 0);
    // Choosing a well or saving a point makes sense only while one of the two extension modes is
    // on. The test is separate from x: it asks for an active edit file but not for line IDs or a
    // limit on Z fields.
    const int wellChoice = c.on(c.activeEdit && (wc || wv) && !held);
    addMenuButton(kWell, 55, 645, 63, " Select well ID", kNoMenuKey, "", "", onSelectWellId, 235, wellChoice);
    addMenuButton(kWell, 55, 617, 63, " Save extended data point", kNoMenuKey, "", "", onSaveExtendedDataPoint, 236,
                  wellChoice);
    menuAddHeading(kWell, -1, 562, "Well Interpolation", 1, 1);
    addMenuToggle(kWell, 39, 544, 63, " Interpolate existing well", kNoMenuKey, interpolated, " ", "", " ", "",
                  onInterpolateWell, 224, c.on(x));
    // The radios need an interpolated set to exist already, whereas the toggle above needs only x,
    // since it is what creates the pair to choose from.
    const int twins = c.on(interpolated && !held);
    addMenuRadio(kWell, 0, 39, 516, 63, " Interpolated", kNoMenuKey, showsInterpolated, " ", "", onInterpolatedSet,
                 336, twins);
    addMenuRadio(kWell, 0, 191, 516, 199, " Control", kNoMenuKey, showsInterpolated ? 0 : 1, " ", "", onControlSet,
                 336, twins);
    addMenuField(kWell, 22, 463, 63, " Interval distance", kNoMenuKey, kFieldDouble, 0, gDisplaySettings.interpdist,
                 nullptr, onIntervalDistance, 223, c.on(x), 1, 0);
    const int dls = c.on(wells && a.hasDipInformation);
    addMenuToggle(kWell, 39, 453, 63, " DLS highlighting ", kNoMenuKey, gDisplaySettings.dlhighlight, " ",
                  "DLS highlighting enabled", " ", "DLS highlighting disabled", onDlsHighlighting, 227, dls);
    // The highlight flag is passed in the same position as wv in the vector distance field, tying
    // the field to its toggle. The last condition differs, though: this one uses dls alone, while
    // the vector field also requires wv.
    menuAddValueField(kWell, 22, 407, 63, " DLS minimum cutoff", "", kMenuKeyNone, 0, 0, kFieldFloat, 0,
                      gDisplaySettings.dlmincutoff, nullptr, onDlsMinimumCutoff, 226, 1, -1,
                      gDisplaySettings.dlhighlight, 1, dls, 1, 0);
    menuAddHeading(kWell, -1, 372, "Distance Units", 1, 1);
    // The struct is kept in a local so that units.text outlives the call that takes its c_str
    // pointer. The field's condition holds only when the units are known and differ.
    const VolumeUnitsText units = volumeUnitsText();
    addMenuField(kWell, 22, 337, 63, " Distance units", kNoMenuKey, kFieldText, 0, 0.0, units.text.c_str(),
                 onDistanceUnits, 26, c.on(units.known && units.differ), 0, 0);
    menuAddHeading(kWell, -1, 302, "Well Positioning Toolbox", 1, 1);
    addMenuButton(kWell, 55, 283, 63, " Well Positioning Toolbox", {"w", kMenuModAlt, 'W'}, "", "", onWellToolbox,
                  254, c.on(1));
    static const FooterRow footer[] = {{kFooterMain, 113}, {kFooterEditData, 86}, {kFooterCursor3d, 59}};
    return addMenuFooter(kWell, -1, 127, footer, 3, 32);
}
