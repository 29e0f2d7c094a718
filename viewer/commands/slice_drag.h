// Dragging cuts in the model window, and the cut slider callbacks the drags act through.
//
// The cut handles are short named line segments along the model's edges, one run per axis
// on the side the window's chair sides choose, drawn in selection mode: the picked name
// gives the axis and the place along it. Four drags use them: the picked drag moves the
// scene's cuts to fine positions (1000 segments an axis), the model drag by slice steps, the
// grid drag the 3D grid's own cut indices (one segment a node), and the plane drag the 3D
// grid's planar slices. A drag changes the cuts and marks them changed; the caller redraws.
// Main thread, with the model window's GL context current.
#pragma once

class ModelGrid3d;
struct WindowRecord;

// Segments per axis of the picked drag.
constexpr int kSlicePickSegments = 1000;

// The names the handle drawing gave each axis: count names from first.
struct SlicePickNames {
    unsigned first[3] = {1, 1, 1};
    int count[3] = {0, 0, 0};
};

// ---- handles ----------------------------------------------------------------------------------

// Draws count segments of length segment along the axis from lower to upper under
// consecutive GL names from names.first[axis] (segment k from lower + (k - 1.5) x segment to
// lower + (k - 0.5) x segment, the first starting at lower and the last ending at upper),
// at the two fixed coordinates of the other axes in axis order; the next axis's first name
// follows the last one used.
void drawSliceHandles(int axis, double lower, double upper, const double fixed[2], double segment, int count,
                      SlicePickNames& names);
// The axis and the 1-based place along it of a picked name; false for a name of no axis.
bool decodeSliceName(const SlicePickNames& names, unsigned name, int& axis, int& place);
// The position a picked place stands for: minimum + (place - 0.5) x extent / 999.
double pickedSlicePosition(double minimum, double extent, int place);
// Draws the grid's handles in selection mode (one segment a node, in the grid's drawing
// coordinates) around the window point (x, y; y up) and returns the nearest picked name, 0
// when none.
unsigned pickGridSliceHandle(SlicePickNames& names, const ModelGrid3d& grid, const WindowRecord& record, int x, int y);

// ---- the cut slider callbacks ---------------------------------------------------------------------

// The MANIPULATE menu's cut sliders: a 0-based node index for the lower, upper or chair cut
// of an axis. While slicing acts on the 3D grid its cut index moves (and the scene's too when
// the grid is the primary model); otherwise the scene's cut index and position. The cuts are
// then marked changed.
void setSliceMinX(int index);
void setSliceMinY(int index);
void setSliceMinZ(int index);
void setSliceMaxX(int index);
void setSliceMaxY(int index);
void setSliceMaxZ(int index);
void setChairSliceX(int index);
void setChairSliceY(int index);
void setChairSliceZ(int index);
// The 3D GRID menu's planar slice locations (0-based node index).
void setGridSliceX(int index);
void setGridSliceY(int index);
void setGridSliceZ(int index);

// ---- the MANIPULATE menu's slice selection -----------------------------------------------------

// Whether the slice selection is on (left presses in picking mode then drag cuts) and
// whether a handle of the cut sliders is selected (the drags then move the cuts by slice
// steps instead of fine picked positions). The menu system gives both from MANIPULATE's
// state (isSliceSelectionActive: MANIPULATE on show; a handle: the last action in
// MANIPULATE took a cut slider's handle); the setters turn them on whatever the menu shows
// (a program driving the drags without the menu window). Both setters off at start.
int isSliceDragSelected();
void setSliceDragSelected(int on);
int isCutSliderHandleSelected();
void setCutSliderHandleSelected(int on);

// ---- the drags ---------------------------------------------------------------------------------

// Each picks at the window point (x, y; y up) of the current model window and returns 1
// when a cut moved; 0 when nothing was picked, or with a beep when the cut could not move
// there (across the chair cut or the opposite cut). dragGridPlane gives 0 with a warning on
// the prompt line when the moved planar slice is not shown.
int dragPickedSlice(int x, int y);
int dragModelSlice(int x, int y);
int dragGridSlice(int x, int y);
int dragGridPlane(int x, int y);
// The drag a left press in picking mode starts: the plane drag while plane picking of the
// 3D grid is on, else the picked drag when no cut slider handle is selected, else the grid
// drag when the MANIPULATE menu acts on the 3D grid, else the model drag.
int (*chooseSliceDrag())(int, int);
// Runs the chosen drag at the press and again at every move of the pointer until the left
// button is released, redrawing the model windows after each change. x, y: the press in
// the window (y up). Returns 1 when any cut moved.
int followSliceDrag(int x, int y);
// Plane picking of the 3D grid ("grd3planepick").
extern int gGridPlanePick;
