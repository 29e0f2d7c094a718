// The 3D cursor's position, marks and switch.
#include "viewer/commands/cursor3d.h"

#include <algorithm>
#include <cmath>

#include "data/space.h"
#include "data/strings.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

// Holds the 3D cursor's position and works out the values measured between it and the marks. The
// position setters store the new coordinates first and then run afterMove, which reads the mark
// flags and positions from gDisplaySettings and leaves its results in gCursorMarks; code that
// writes gCursor3dPosition directly gets none of this. A mark therefore has to be stored before a
// setter is called. The setters leave the menu sliders alone, so a caller follows them with
// syncCursorSliders.
double gCursor3dPosition[3] = {0.0, 0.0, 0.0};
SurfaceQuery gSurfaceQuery;
CursorMarkValues gCursorMarks;

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr int kCursorMenu = 19;
const char* const kSliderLabels[3] = {" X-axis cursor location", " Y-axis cursor location", " Z-axis cursor location"};

// The unit ratio when both units are known and unlike, else 1.
double unlikeUnitRatio() {
    if (!areModelUnitsKnown()) return 1.0;
    return getXyToZUnitRatio();
}

// An angle in degrees corrected for unlike units: atan(tan(angle) / r).
float correctForUnits(float angle) {
    const double r = unlikeUnitRatio();
    // A ratio of zero or less would divide by zero or turn the angle's sign. With r = 2, an angle
    // of 45 degrees has tangent 1, which becomes 0.5 and comes back as about 26.6 degrees.
    if (r == 1.0 || r <= 0.0) return angle;
    return static_cast<float>(std::atan(std::tan(angle / kDegrees) / r) * kDegrees);
}

void afterMove() {
    gSurfaceQuery.valid = 0;
    const DisplaySettings& d = gDisplaySettings;
    // Two marks and the cursor give a plane, one mark and the cursor a line; both cases write the
    // same angle pair, so just one of them runs. With no mark set the old values stay.
    if (d.curs3dmark1 && d.curs3dmark2) {
        updateMarkedPlane();
    } else if (d.curs3dmark1 || d.curs3dmark2) {
        updateMarkDistance();
        updateMarkVector();
    }
    if (gActiveEditFile != nullptr && d.wellExtendMode == 1 && activeEditFileState().hasWellExtensionLine) {
        wellExtensionToPoint(gCursor3dPosition);
    }
}

const double* markPosition() {
    const DisplaySettings& d = gDisplaySettings;
    return d.curs3dmark1 ? d.curs3dmark1pos : d.curs3dmark2pos;
}

int cursorSliderElement(int axis) {
    const MenuPanel& panel = gMenuPanels[kCursorMenu];
    for (int i = 0; i < gMenuCounts[kCursorMenu].sliders; ++i) {
        if (panel.sliders[i].label == kSliderLabels[axis]) return i;
    }
    return -1;
}

}  // namespace

// ---- position ---------------------------------------------------------------------------------

void setCursor3dX(double x) {
    gCursor3dPosition[0] = x;
    afterMove();
}

void setCursor3dY(double y) {
    gCursor3dPosition[1] = y;
    afterMove();
}

void setCursor3dZ(double z) {
    gCursor3dPosition[2] = z;
    afterMove();
}

void setCursor3dPosition(const double point[3]) {
    std::copy(point, point + 3, gCursor3dPosition);
    afterMove();
}

double clampToModelBox(int axis, double value) {
    return std::max(gModelBounds.minusHalfRange[axis], std::min(value, gModelBounds.plusHalfRange[axis]));
}

// ---- marks ------------------------------------------------------------------------------------

bool areModelUnitsKnown() {
    const Space* space = gModelTransform.space();
    if (space == nullptr) return false;
    // The depth flag is taken off positive codes only: -1 has all its bits set, so masking it
    // would give another number and the unknown unit would pass the test below.
    const int z = space->zUnits > 0 ? (space->zUnits & ~kDepthUnitFlag) : space->zUnits;
    return space->xyUnits != -1 && z != -1;
}

void updateMarkDistance() {
    const double* mark = markPosition();
    const double dx = mark[0] - gCursor3dPosition[0];
    const double dy = mark[1] - gCursor3dPosition[1];
    const double dz = mark[2] - gCursor3dPosition[2];
    double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!isNearlyEqual(distance, 0.0) && areModelUnitsKnown()) {
        const double r = getXyToZUnitRatio();
        // Only one part is scaled, so both terms are in one unit before they are added. With r =
        // 2, dx = 3, dy = 0 and dz = 8, the Z choice gives sqrt(64 + 4 * 9) = 10 and the XY choice
        // sqrt(64 / 4 + 9) = 5.
        if (gDisplaySettings.volumeunits == 1) {
            distance = std::sqrt(dz * dz + r * r * (dx * dx + dy * dy));
        } else {
            distance = std::sqrt(dz * dz / (r * r) + dx * dx + dy * dy);
        }
    }
    gCursorMarks.distance = distance;
}

void updateMarkVector() {
    const double* mark = markPosition();
    // The direction from the mark to the cursor, measured as the mark minus the cursor.
    const double v[3] = {mark[0] - gCursor3dPosition[0], mark[1] - gCursor3dPosition[1],
                         mark[2] - gCursor3dPosition[2]};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (isNearlyEqual(length, 0.0)) {
        gCursorMarks.angle[0] = gCursorMarks.angle[1] = 0.0f;
        return;
    }
    const double h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    // A vertical vector has no heading; -90 becomes azimuth 0 and bearing 0 below without a
    // division by h.
    double a = -90.0;
    if (h != 0.0) {
        const double c = std::max(-1.0, std::min(1.0, v[0] / h));
        a = v[1] >= 0.0 ? std::acos(c) * kDegrees : 360.0 - std::acos(c) * kDegrees;
    }
    // The quarter turn and the reversal below change a counterclockwise angle from +X into a
    // clockwise bearing from +Y, and also turn the vector round to point from mark to cursor. With
    // the mark at the origin and the cursor at (10, 0, 0), v is (-10, 0, 0), a is 180, azimuth 270
    // and bearing 90.
    double azimuth = a + 90.0;
    if (azimuth >= 360.0) azimuth -= 360.0;
    const double bearing = std::fmod(360.0 - azimuth, 360.0);
    // Positive when the cursor lies below the mark: v = (-10, 0, 10) gives acos(0.707) = 45
    // degrees and a plunge of 45.
    const double plunge = 90.0 - std::acos(std::max(-1.0, std::min(1.0, v[2] / length))) * kDegrees;
    gCursorMarks.angle[0] = correctForUnits(static_cast<float>(plunge));
    gCursorMarks.angle[1] = static_cast<float>(bearing);
}

void updateMarkedPlane() {
    const DisplaySettings& d = gDisplaySettings;
    auto floatLength = [](const double* a, const double* b) {
        const float dx = static_cast<float>(a[0] - b[0]);
        const float dy = static_cast<float>(a[1] - b[1]);
        const float dz = static_cast<float>(a[2] - b[2]);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    // A cursor on either mark leaves too few distinct points to fix a plane, so both angles become
    // 0.
    if (isNearlyEqual(floatLength(d.curs3dmark1pos, gCursor3dPosition), 0.0) ||
        isNearlyEqual(floatLength(d.curs3dmark2pos, gCursor3dPosition), 0.0)) {
        gCursorMarks.angle[0] = gCursorMarks.angle[1] = 0.0f;
        return;
    }
    double triangle[9];
    std::copy(d.curs3dmark1pos, d.curs3dmark1pos + 3, triangle);
    std::copy(d.curs3dmark2pos, d.curs3dmark2pos + 3, triangle + 3);
    std::copy(gCursor3dPosition, gCursor3dPosition + 3, triangle + 6);
    float normal[3] = {0.0f, 0.0f, 1.0f};
    computePolygonNormal(triangle, 3, normal);
    float dip = 0.0f, dipAzimuth = 0.0f;
    vectorToCursorAngles(normal, dip, dipAzimuth);
    // Only the dip mixes vertical and horizontal lengths; the azimuth lies in the XY plane, where
    // one unit serves both axes.
    gCursorMarks.angle[0] = correctForUnits(dip);
    gCursorMarks.angle[1] = dipAzimuth;
}

// ---- showing ----------------------------------------------------------------------------------

void setCursor3dOn(int on, int rebuildMenus, int redraw) {
    gModelSettings.cursor3d = on ? 1 : 0;
    OverlayBox& box = gOverlayBoxes[kBoxSurfaceQuery];
    box.visible = box.baseVisible = on ? 1 : 0;
    if (redraw) {
        gFrameDrawn = 0;
        redrawModelWindows(-1);
    }
    if (rebuildMenus && isMenuBuilt(0)) {
        static const int kMenus[4] = {2, 19, 20, 6};
        bool current = false;
        for (int menu : kMenus) {
            initMenu(menu, 0);
            current = current || gCurrentMenu == menu;
        }
        if (current) showMenu(gCurrentMenu, 0);
    }
}

// ---- the 3D CURSOR menu -----------------------------------------------------------------------------

double cursorShownCoordinate(int axis, double local) {
    // Local mode counts X and Y from the low edge of the box. With centre 2000 and half range 500,
    // local -500 shows as 0 in local mode and as 1500 otherwise.
    if (axis < 2 && gDisplaySettings.local) return local + gModelBounds.plusHalfRange[axis];
    return local + gModelBounds.center[axis];
}

void syncCursorSliders() {
    for (int axis = 0; axis < 3; ++axis) setCursorAxisSlider(axis, cursorShownCoordinate(axis, gCursor3dPosition[axis]));
}

void setCursorAxisSlider(int axis, double value) {
    if (axis < 0 || axis > 2) return;
    const int element = cursorSliderElement(axis);
    if (element >= 0) menuSetSlider(kCursorMenu, element, 0, 0, 1, value, 0, 0);
}
