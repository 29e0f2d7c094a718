// Stereo viewing: the stereo record, the eye separation and focus, the STEREO menu's
// commands, switching stereo on and off with its zoom compensation, and the window layouts
// of stereo in a window.
//
// Three ways to show a stereo pair exist: side-by-side windows (option -ss: the main
// window shows the left eye, the partner window the right, each into its own back buffer),
// above-and-below bands for an external stereo device (mode 4), and pairs drawn one after
// the other into one buffer (to capture each eye as an image). Quad-buffered stereo in one
// window (left and right back buffers) does not exist on this platform: every start of it
// beeps, says "Stereo mode is unavailable~with this graphics system." and stays mono. The
// frame itself (eye buffers, viewports, the eye's frustum) is in viewer/shell/redraw.h.
// Main thread only.
#pragma once

#include <vector>

struct WindowRecord;

// ---- the stereo record ---------------------------------------------------------------------

struct StereoParams {
    // 0 off; 1 a pair (in one buffer, or in side-by-side windows); 4 above and below (bands
    // of 452 pixels, the left eye raised by 532).
    int mode = 0;
    // Which refusal the " Stereo3D mode" toggle posts: 2, no quad-buffered stereo here.
    int capability = 2;
    // Eyes drawn: bit 0 left, bit 1 right.
    int eyeMask = 3;
    // Set by a start of stereo; chooses the window re-layout of the layout path.
    int layoutApplied = 0;
    // Both eyes drawn one after the other into the ordinary back buffer.
    int oneBuffer = 0;
    // Starting and stopping go through the window layouts, and the frame does not track
    // mode changes; set when one-buffer stereo is switched off.
    int layoutPath = 0;
    // Each eye is shown as soon as it is drawn (SV_STEREO_DUALPRINT, to capture each eye).
    int perEyeSwap = 0;
    // Vue keywords stereoeyeoffsetfac, stereoeyeoffsetstep, stereoeyefocusfac,
    // stereoeyefocusstep.
    float eyeOffsetFactor = 1.0f;
    int eyeOffsetStep = 1;
    float focusFactor = 1.0f;
    int focusStep = 1;
    // The " Stereo information box" toggle.
    int infoBoxShown = 0;

    // The frame's state: the mode of the previous frame, the eye being drawn (+1 left, -1
    // right, 0 mono) and the window's size.
    int previousMode = 0;
    int eye = 0;
    int width = 0, height = 0;

    StereoParams();
    // Eye offset factor x the view distance of the window being drawn x 0.011 in mode 1,
    // x 0.0194 in the other modes.
    double getEyeSeparation() const;
    // Focus factor x the view distance x 1.4 in mode 1, x 0.72 otherwise.
    double getFocusOffset() const;
};
extern StereoParams gStereo;

// The main and menu window geometry kept while a stereo layout is shown.
struct SavedStereoGeometry {
    bool saved = false;
    int mainX = 0, mainY = 0, mainWidth = 0, mainHeight = 0;
    float mainScale = 0.0f;
    int menuX = 0, menuY = 0, menuWidth = 0, menuHeight = 0;
};
extern SavedStereoGeometry gSavedStereoGeometry;

// What the stereo commands show in the STEREO menu; installed by the menu system, a null
// entry does nothing.
struct StereoMenuHooks {
    // The " Stereo3D mode" toggle put to state and redrawn.
    void (*setStereoToggle)(int state) = nullptr;
};
extern StereoMenuHooks gStereoMenuHooks;

// ---- STEREO menu commands ----------------------------------------------------------------------

// The eye offset factor divided (increase) or multiplied (decrease) by 0.95 ^ step, the
// focus factor by 0.8 ^ step; the main window is redrawn with the stereo box shown for that
// one frame when it is off. With stereo off: a beep and "Stereo mode not enabled." instead.
void increaseEyeOffset();
void decreaseEyeOffset();
void increaseFocusPoint();
void decreaseFocusPoint();
// The exponents of the steps above: 1 when taken; a step below 1 (which would leave the factor
// as it is or step it the other way) is refused with a beep and its rule, and 0 returned.
int setEyeOffsetStep(int step);
int setFocusPointStep(int step);
// Factors and steps back to 1, the STEREO menu rebuilt and the main window redrawn;
// nothing with stereo off.
void resetStereoViewing();
// Shows (into the front buffers at once) or removes the stereo box; nothing with stereo off.
void setStereoInfoBox(int on);
// In side-by-side stereo: stereo on (perspective with it) or off, the zoom compensated, and
// the windows redrawn.
// Elsewhere stereo cannot be switched: the refusal for the capability is posted, the toggle
// goes back to its previous state and the program beeps.
void toggleStereo3d(int on);

// ---- starting and stopping ---------------------------------------------------------------------

// Switches stereo on or off (option -s at start; showHint set from there): see the
// implementation for its four cases. A start that needs quad-buffered stereo is refused.
void startStereo(int showHint);
// The default zoom multiplied (on) or divided (off) by 0.56, then every window's zoom reset.
void compensateStereoZoom(int on);
// One-buffer stereo for capturing a pair (side-by-side stereo at start-up too): perspective
// switched on (on), the zoom compensated, one-buffer on, mode 1 (on) or 0, the layout path
// off (on) or on.
void setStereoInWindow(int on);

// Stereo pictures are drawn in perspective only, and every start of stereo switches
// perspective on: while stereo is on, a switch to the orthographic projection (perspective 0)
// is refused, by the VIEW toggle and its key as by a view or a script, with this text.
// Null when the switch may be made.
const char* projectionSwitchRefusal(int perspective);

// While one lives, a stereo pair's pictures can be drawn: with stereo off it is switched on
// as setStereoInWindow does (perspective on, the zoom compensated), so that each eye is the
// picture the window shows with stereo on; at its end everything the switch changed (the
// stereo record, the default zoom, every window's zoom, the projection, the toggles that
// show them) is put back as it was. With stereo on nothing changes.
class StereoPairScope {
public:
    StereoPairScope();
    ~StereoPairScope();
    StereoPairScope(const StereoPairScope&) = delete;
    StereoPairScope& operator=(const StereoPairScope&) = delete;

private:
    bool switched_ = false;
    StereoParams stereo_;
    float defaultZoom_ = 0.0f;
    int perspective_ = 0;
    int axesLabelsShown_ = -1;
    struct WindowZoom {
        int id;
        float zoom;
    };
    std::vector<WindowZoom> zooms_;
};

// ---- layouts ----------------------------------------------------------------------------------

// The menu window's place beside a stereo picture (nothing with a dual screen): on a work
// area wider than 2500 pixels and on a 1280 x 1024 one.
void setStereoMenuLayout();
// The main window's place for stereo in a window, into its record.
void setStereoWindowLayout(WindowRecord& record);
// Keep and give back the main window record's x, y, width, height and scale and the menu
// window's geometry.
void saveMainWindowGeometry();
void restoreMainWindowGeometry();

// The texts the stereo commands post.
extern const char* const kStereoNotEnabled;
extern const char* const kStereoUnavailable;
extern const char* const kOrthographicInStereo;
