// The model's axis ticks, numeric labels and captions, drawn with the plotting kernel's
// stroke text in a perspective view that matches the scene, so that they sit in 3D on the
// model box; and the reset of every axis setting.
//
// The kernel's view is set up from the window's view over a 4 x 4 mesh of the model box
// (MSHVUE); the ticks and labels are placed in that view's corner frame (the corner nearest
// the eye, the front line and its outward directions) in the model's data units, and every
// stroke goes through drawln, which subtracts the annotation origin (gAxisOrigin, the model
// centre set by initAnnotationPlotting) so that it lands in scene coordinates. The captions
// come from the kernel's VUECAC through the same pen. Main thread only; the model window's
// context must be current.
#pragma once

#include <string>
#include <vector>

// The annotation origin: subtracted from every point drawln receives.
extern double gAxisOrigin[3];

// ---- the layer -------------------------------------------------------------------------------

// Ticks, labels and captions of the three axes for the current window (the scene draws them
// first, while the window's zoom is at least 1 and axeslabels is on). With local coordinates
// the positions count from the model's minimum corner. The intervals not typed by the user
// follow the ranges (nice interval over 5).
void drawAxesCaptions();
// The captions of the axes whose caption switch is on, at the offsets the labels returned
// (X, Y, Z), through VUECAC.
void drawCaptionsBeyondLabels(const float captionOffsets[3]);
// Sets the kernel's view for the window: proportions with the Z exaggeration, the 4 x 4 grid
// of the model box, the window's zoom, inclination and azimuth, the mesh of the box's Z range
// and stroke font 1.
struct WindowRecord;
void setUpAxesView(const WindowRecord& record);
// Installs drawAxesCaptions as the scene's first layer.
void installAxisLabels();

// ---- the routines in the kernel's view ---------------------------------------------------------

// Axis codes: 1 X, 2 Y, 3 and 4 Z at the first and the second vertical edge of the view's
// front line, 5 and 6 the same for a Z shown reflected (depth units).
// Tick marks: when the kernel is not disabled, the arguments go to its call trace, plot
// state 29 is reported and qlvscl draws. Tick style 2 puts the ticks on the other side, 3 and
// above across the axis.
void vuescl(int axisCode, float offset, float reference, float interval, int tickStyle, float tickLength);
void qlvscl(int axisCode, float offset, float reference, float interval, int tickStyle, float tickLength);
// Labels: decimals chosen per value (-2); plot state 30; captionOffset receives how far
// (page units) a caption must stand to clear the labels (left as it was when the axis is not
// drawn).
void vuelab(int axisCode, float offset, float reference, float interval, int textStyle, float& captionOffset);
void qlvlab(int axisCode, float offset, float reference, float interval, int textStyle, int decimals,
            float& captionOffset);

// The axes' pen in the scene: op 2 moves the pen to (x, y, z) minus the annotation origin,
// op 1 draws a GL line from the pen to it. Any other op is a programming error that ends the
// program with "Invalid draw operation value.".
void drawln(float x, float y, float z, int op);
// Where drawln's scene points go instead of GL (tests); null restores GL.
using AxisPenSink = void (*)(double x, double y, double z, int op);
void setAxisPenSink(AxisPenSink sink);

// ---- rules (for the routines and their tests) ------------------------------------------------------

// The axis code of Z for a view: 3 when fmod(azimuth, 90) is below 45, else 4; 2 more for a
// depth Z unit (the axis shown reflected).
int zAxisCode(float azimuth, bool depth);
// The first value at or above bound on the grid of step through reference.
float firstValueAtOrAbove(float reference, float step, float bound);
// The reference of a reflected Z axis over zmin..zmax: the ticks then fall where the shown
// values zmin + zmax - z lie on the grid of interval through reference.
float reflectedReference(float zmin, float zmax, float reference, float interval);

// The labels of one axis as qlvlab lays them out: each value (the position along the axis),
// its text (the shown value), and its span along the text axis.
struct AxisLabel {
    float value = 0;
    std::string text;
    float low = 0, high = 0;
};
struct AxisLabelPlan {
    bool drawn = false;       // the view offers the axis
    bool reflected = false;
    bool mirrored = false;    // the text advances from the span's high end
    int textAxis = 0;         // 0 along X, 1 along Y
    float step = 0;           // the interval after thinning
    float baseline = 0;       // X and Y: the baseline's z (for Z labels: value - h / 2)
    float other = 0;          // the labels' coordinate on the other horizontal axis
    float height = 0;         // character height, page units
    float captionOffset = 0;  // page units
    std::vector<AxisLabel> labels;
};
AxisLabelPlan planAxisLabels(int axisCode, float offset, float reference, float interval, int textStyle,
                             int decimals);

// ---- reset ------------------------------------------------------------------------------------------

// Every axis setting back to its default: tick intervals the nice interval of each axis's
// range over 5 (and no longer typed), reference values 0, box, lattice, labels and captions
// with their widths and sizes, empty caption texts, rotation-axes width 2; then the AXES menu
// is rebuilt (menu 14).
void resetAxes();
