// Stereo viewing: the record, the STEREO commands, starting and stopping, the layouts.
#include "viewer/shell/stereo.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "model/face_draw.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_value_bounds.h"

StereoParams gStereo;
SavedStereoGeometry gSavedStereoGeometry;
StereoMenuHooks gStereoMenuHooks;

const char* const kStereoNotEnabled = "Stereo mode not enabled.";
const char* const kStereoUnavailable = "Stereo mode is unavailable~with this graphics system.";
const char* const kOrthographicInStereo = "Orthographic projection~disabled while in~stereo mode.";

namespace {

// The STEREO menu.
constexpr int kStereoMenu = 23;
// The zoom of a stereo picture against a mono one.
constexpr float kStereoZoom = 0.56f;

// The refusals of the " Stereo3D mode" toggle by capability.
const char* const kCapabilityRefusals[3] = {
    "Stereo must be enabled on~this platform when first~starting the 3D Ivevuz. Use~the \"-s\" argument.",
    "Stereo cannot be disabled in~the 3D Ivevuz on this platform~once initiated on the command~line.",
    kStereoUnavailable};

const char* const kPerEyeHint =
    "Save separate left/right~images by saving image to~file with \"Send output\"~button on Output menu.";

void refuse(const char* text) {
    beep();
    postMessage(0, text, 1);
}

// Stereo asked for on the command line (-s) and refused: the terminal the program was
// started from hears of it too, as of every option the start cannot honour.
void refuseAtStart(const char* text) {
    refuse(text);
    writeProgramLine(text, true);
}

// Kept within the zoom's range, as the projection switch keeps it: a view written after it
// must read back.
void setMainZoom(float factor) {
    setZoom(limitZoom(getWindowRecord(gMainWindowId)->zoom * factor, nullptr), gMainWindowId);
}

// The stereo box off, with its toggle.
void hideStereoBox() {
    gStereo.infoBoxShown = 0;
    gOverlayBoxes[kBoxStereo].visible = 0;
}

// A changed factor is seen at once: the main window redrawn, with the stereo box shown for
// this one frame when it is off.
void redrawWithStereoBox() {
    OverlayBox& box = gOverlayBoxes[kBoxStereo];
    if (gStereo.infoBoxShown) {
        redrawModelWindows(gMainWindowId);
        return;
    }
    box.visible = 1;
    redrawModelWindows(gMainWindowId);
    box.visible = 0;
}

// The STEREO menu rebuilt and the menu on show drawn again.
void refreshStereoMenu() {
    initMenu(kStereoMenu, 0);
    showMenu(gCurrentMenu, 0);
}

bool isWorkArea1280x1024() { return gWorkAreaWidth == 1280 && gWorkAreaHeight == 1024; }

// Perspective viewing switched on, as its toggle switches it (every window's zoom keeping
// the picture's size), with the toggle shown on: stereo pictures are drawn in perspective.
void ensurePerspective() {
    if (gDisplaySettings.perspective) return;
    gDisplaySettings.perspective = 1;
    setPerspectiveZoom(1);
    showMenuToggle(kMenuView, onPerspective, 1);
}

// Changes a factor by base ^ step (divide for an increase), or refuses with stereo off.
void stepFactor(float& factor, float base, int step, bool increase) {
    if (gStereo.mode == 0) {
        refuse(kStereoNotEnabled);
        return;
    }
    const float change = std::pow(base, static_cast<float>(step));
    const float next = increase ? factor / change : factor * change;
    // The factor stops at the end of its range, so that the view keeps it.
    const char* key = &factor == &gStereo.focusFactor ? "stereoeyefocusfac" : "stereoeyeoffsetfac";
    if (const std::string rule = settingRangeRule(key, next); !rule.empty()) {
        beep();
        showPrompt(1, std::string(&factor == &gStereo.focusFactor ? "Focus factor" : "Eye offset factor") + "~must be " + rule);
        return;
    }
    factor = next;
    redrawWithStereoBox();
}

// Stereo on in a mode: the box toggle off, the factors and steps back to 1 without a redraw.
void enterStereoMode(int mode) {
    ensurePerspective();
    gStereo.mode = mode;
    hideStereoBox();
    const int suppressed = gRedrawSuppressed;
    gRedrawSuppressed = 1;
    resetStereoViewing();
    gRedrawSuppressed = suppressed;
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------

StereoParams::StereoParams() { perEyeSwap = std::getenv("SV_STEREO_DUALPRINT") != nullptr ? 1 : 0; }

double StereoParams::getEyeSeparation() const {
    return eyeOffsetFactor * gView.viewDistance * (mode == 1 ? 0.011 : 0.0194);
}

double StereoParams::getFocusOffset() const { return focusFactor * gView.viewDistance * (mode == 1 ? 1.4 : 0.72); }

// ---- STEREO menu commands ----------------------------------------------------------------------

void increaseEyeOffset() { stepFactor(gStereo.eyeOffsetFactor, 0.95f, gStereo.eyeOffsetStep, true); }
void decreaseEyeOffset() { stepFactor(gStereo.eyeOffsetFactor, 0.95f, gStereo.eyeOffsetStep, false); }
void increaseFocusPoint() { stepFactor(gStereo.focusFactor, 0.8f, gStereo.focusStep, true); }
void decreaseFocusPoint() { stepFactor(gStereo.focusFactor, 0.8f, gStereo.focusStep, false); }

namespace {
// A step outside its range refused with the rule it breaks.
bool refuseStep(const char* key, int step, const char* what) {
    const std::string rule = settingRangeRule(key, step);
    if (rule.empty()) return false;
    beep();
    showPrompt(1, std::string(what) + "~must be " + rule);
    return true;
}
}  // namespace

int setEyeOffsetStep(int step) {
    if (refuseStep("stereooffsetstep", step, "Eye offset step")) return 0;
    gStereo.eyeOffsetStep = step;
    return 1;
}
int setFocusPointStep(int step) {
    if (refuseStep("stereofocusstep", step, "Focus point step")) return 0;
    gStereo.focusStep = step;
    return 1;
}

void resetStereoViewing() {
    if (gStereo.mode == 0) return;
    gStereo.eyeOffsetFactor = 1.0f;
    gStereo.eyeOffsetStep = 1;
    gStereo.focusFactor = 1.0f;
    gStereo.focusStep = 1;
    refreshStereoMenu();
    redrawModelWindows(gMainWindowId);
}

void setStereoInfoBox(int on) {
    if (gStereo.mode == 0) return;
    gStereo.infoBoxShown = on ? 1 : 0;
    gOverlayBoxes[kBoxStereo].visible = gStereo.infoBoxShown;
    if (!on) {
        redrawModelWindows(gMainWindowId);
        return;
    }
    for (int id : {gMainWindowId, gStereoWindowId}) {
        if (id == gStereoWindowId && !gWindowLayout.sideBySideStereo) continue;
        if (getWindowHandle(id) == nullptr || getGlContext(id) == nullptr) continue;
        setLightingEnabled(0, id);
        drawOverlayBox(gOverlayBoxes[kBoxStereo], 1, id);
    }
}

void toggleStereo3d(int on) {
    if (gWindowLayout.sideBySideStereo) {
        if (on) ensurePerspective();
        gStereo.mode = on ? 1 : 0;
        compensateStereoZoom(on);
        redrawModelWindows(-1);
        // The entries that need stereo follow it.
        refreshStereoMenu();
        return;
    }
    const int capability = gStereo.capability >= 0 && gStereo.capability <= 2 ? gStereo.capability : 2;
    postMessage(0, kCapabilityRefusals[capability], 1);
    if (gStereoMenuHooks.setStereoToggle != nullptr) gStereoMenuHooks.setStereoToggle(on ? 0 : 1);
    beep();
}

// ---- starting and stopping ---------------------------------------------------------------------

void startStereo(int showHint) {
    // A refusal is posted after the redraw, whose own message would replace it.
    bool refused = false;
    if (!gStereo.layoutPath) {
        gStereo.layoutApplied = 1;
        if (gStereo.mode != 0) {
            gStereo.mode = 0;
            if (!gStereo.oneBuffer) setMainZoom(1.0f / kStereoZoom);
            hideStereoBox();
        } else if (!gStereo.oneBuffer) {
            // A pair in the window's own left and right buffers: none exist here.
            refused = true;
        } else {
            enterStereoMode(1);
        }
        redrawModelWindows(gMainWindowId);
        refreshStereoMenu();
        if (refused) refuseAtStart(kStereoUnavailable);
        else if (showHint && gStereo.perEyeSwap) postMessage(0, kPerEyeHint, 1);
        return;
    }

    if (!showHint) {
        gStereo.mode = 0;
        setMainZoom(1.0f / kStereoZoom);
        hideStereoBox();
        if (gStereo.layoutApplied && gSavedStereoGeometry.saved) {
            if (isWorkArea1280x1024()) resetFonts(-1);
            restoreMainWindowGeometry();
            placeMainWindow();
        } else {
            redrawModelWindows(gMainWindowId);
        }
    } else if (gStereo.layoutApplied) {
        // Stereo in the window with the menu beside it needs quad-buffered stereo.
        refused = true;
        redrawModelWindows(gMainWindowId);
    } else {
        // Above and below, for an external stereo device on the full screen.
        if (!gFullScreen) {
            gFullScreen = 1;
            if (gFrameHooks.applyFullScreen != nullptr) gFrameHooks.applyFullScreen();
        }
        ensurePerspective();
        setMainZoom(kStereoZoom);
        enterStereoMode(4);
        redrawModelWindows(gMainWindowId);
    }
    refreshStereoMenu();
    if (refused) refuseAtStart(kStereoUnavailable);
}

void compensateStereoZoom(int on) {
    if (on) gView.defaultZoom *= kStereoZoom;
    else gView.defaultZoom /= kStereoZoom;
    resetZoom();
}

void setStereoInWindow(int on) {
    if (on) ensurePerspective();
    compensateStereoZoom(on);
    gStereo.oneBuffer = on ? 1 : 0;
    gStereo.mode = on ? 1 : 0;
    gStereo.layoutPath = on ? 0 : 1;
}

const char* projectionSwitchRefusal(int perspective) {
    return gStereo.mode != 0 && !perspective ? kOrthographicInStereo : nullptr;
}

StereoPairScope::StereoPairScope() {
    if (gStereo.mode != 0) return;
    switched_ = true;
    stereo_ = gStereo;
    defaultZoom_ = gView.defaultZoom;
    perspective_ = gDisplaySettings.perspective;
    axesLabelsShown_ = shownMenuToggle(kMenuAxes, onAxesLabels);
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        if (const WindowRecord* record = getWindowRecord(id)) zooms_.push_back({id, record->zoom});
    }
    setStereoInWindow(1);
}

StereoPairScope::~StereoPairScope() {
    if (!switched_) return;
    gStereo = stereo_;
    gView.defaultZoom = defaultZoom_;
    if (!perspective_) {
        gDisplaySettings.perspective = 0;
        FaceSetDepthStep(0.9999f);
        showMenuToggle(kMenuView, onPerspective, 0);
    }
    for (const WindowZoom& kept : zooms_) setZoom(kept.zoom, kept.id);
    if (axesLabelsShown_ >= 0) showMenuToggle(kMenuAxes, onAxesLabels, axesLabelsShown_);
}

// ---- layouts ----------------------------------------------------------------------------------

namespace {

// The menu panel's width on a wide work area.
int widePanel() { return static_cast<int>(static_cast<long long>(gWorkAreaHeight) * 310 / 1024); }

}  // namespace

void setStereoMenuLayout() {
    if (gWindowLayout.dualScreen) return;
    WindowGeometry& menu = gMenuWindowGeometry;
    if (gWorkAreaWidth > 2500) {
        const int s = widePanel();
        menu.width = s - 63;
        menu.height = 730;
        menu.y = 263;
        menu.x = gWindowLayout.menuOnLeft ? 19 : gWorkAreaWidth - s - 504;
    } else if (isWorkArea1280x1024()) {
        menu.width = 234;
        menu.height = 730;
        menu.y = 261;
        if (!gWindowLayout.menuOnLeft) menu.x = 782;
    }
}

void setStereoWindowLayout(WindowRecord& record) {
    const bool besideMenu = gWindowLayout.menuOnLeft && !gWindowLayout.fullScreen;
    if (gWorkAreaWidth > 2500) {
        record.width = 2354;
        record.height = 730;
        record.y = 263;
        record.x = besideMenu ? widePanel() - 32 : 19;
        record.verticalScale = 730.0f / 1024.0f;
    } else if (isWorkArea1280x1024()) {
        record.height = 730;
        record.y = 261;
        if (besideMenu) record.x = 255;
        record.width = !gWindowLayout.fullScreen && !gWindowLayout.dualScreen ? 760 : 1008;
        record.verticalScale = 0.712890625f;
    }
}

void saveMainWindowGeometry() {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    SavedStereoGeometry& saved = gSavedStereoGeometry;
    saved.mainX = main.x;
    saved.mainY = main.y;
    saved.mainWidth = main.width;
    saved.mainHeight = main.height;
    saved.mainScale = main.verticalScale;
    saved.menuX = gMenuWindowGeometry.x;
    saved.menuY = gMenuWindowGeometry.y;
    saved.menuWidth = gMenuWindowGeometry.width;
    saved.menuHeight = gMenuWindowGeometry.height;
    saved.saved = true;
}

void restoreMainWindowGeometry() {
    const SavedStereoGeometry& saved = gSavedStereoGeometry;
    if (!saved.saved) return;
    WindowRecord& main = *getWindowRecord(gMainWindowId);
    main.x = saved.mainX;
    main.y = saved.mainY;
    main.width = saved.mainWidth;
    main.height = saved.mainHeight;
    main.verticalScale = saved.mainScale;
    gMenuWindowGeometry.x = saved.menuX;
    gMenuWindowGeometry.y = saved.menuY;
    gMenuWindowGeometry.width = saved.menuWidth;
    gMenuWindowGeometry.height = saved.menuHeight;
}
