// The 3D cursor's symbol sizes and automatic intervals.
#include "viewer/commands/cursor_scales.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/strings.h"
#include "viewer/commands/commands.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_value_bounds.h"

CursorScales gCursorScales;

namespace {

constexpr double kRadiusFactor = 0.002425;
bool gMeasuring = false;

// The zoom and view-changed flag of every model window, so that a measurement in
// perspective leaves them exactly as they were.
struct SavedZoom {
    int id;
    float zoom;
    int viewChanged;
};

std::vector<SavedZoom> saveZooms() {
    std::vector<SavedZoom> saved;
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        const WindowRecord* record = getWindowRecord(id);
        saved.push_back({id, record->zoom, record->viewChanged});
    }
    return saved;
}

void restoreZooms(const std::vector<SavedZoom>& saved, float globalZoom) {
    for (const SavedZoom& entry : saved) {
        WindowRecord* record = getWindowRecord(entry.id);
        record->zoom = entry.zoom;
        record->viewChanged = entry.viewChanged;
    }
    gView.zoom = globalZoom;
}

// Runs measure with the zooms of perspective viewing when the view is orthographic (and
// switch is set), then puts every window's zoom and view flag back exactly.
template <typename Measure>
void measureInPerspective(bool switchView, Measure measure) {
    const int id = getCurrentModelWindowId();
    const bool orthographic = switchView && !gDisplaySettings.perspective;
    std::vector<SavedZoom> saved;
    const float globalZoom = gView.zoom;
    if (orthographic) {
        saved = saveZooms();
        setPerspectiveZoom(1);
        setupModelProjection(id, 1, 1);
        computeEyePoint(id);
    }
    measure();
    if (orthographic) {
        setPerspectiveZoom(0);
        restoreZooms(saved, globalZoom);
        setupModelProjection(id, 1, 1);
        computeEyePoint(id);
    }
}

// A nice n-th of range, or the plain n-th where no nice number lies within the setting's range
// (a range below 1e-20 has none: the nice interval falls back to 1).
double intervalWithinRange(const char* key, double range, int n) {
    const double nice = getNiceInterval(range, n);
    if (settingRangeRule(key, nice).empty()) return nice;
    const double plain = range / std::max(n, 1);
    return settingRangeRule(key, plain).empty() ? plain : nice;
}

void computeAutoIntervals(double cursorDistance) {
    DisplaySettings& d = gDisplaySettings;
    const int n = autoCursorIntervalCount(cursorDistance, gModelBounds.viewRadius);
    d.curs3dxytickint = intervalWithinRange("curs3dxytickint", std::max(gModelBounds.range[0], gModelBounds.range[1]), n);
    d.curs3dztickint = intervalWithinRange("curs3dztickint", gModelBounds.range[2], n);
}

}  // namespace

double eyeDistanceTo(const double point[3]) {
    if (gModelBounds.viewRadius == 0.0) {
        for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) computeEyePoint(id);
    }
    double z = gModelBounds.zExaggeration * point[2];
    if (isDepthZUnit()) z = -z;
    const double dx = gView.eyePoint[0] - point[0];
    const double dy = gView.eyePoint[1] - point[1];
    const double dz = gView.eyePoint[2] - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int autoCursorIntervalCount(double eyeDistance, double viewRadius) {
    double ratio = viewRadius > 0.0 ? eyeDistance / viewRadius : 2.5;
    ratio = std::max(0.1, std::min(ratio, 2.5));
    return static_cast<int>(60.0 / ratio);
}

void autoCursorIntervals(int forcePerspective) {
    measureInPerspective(forcePerspective != 0, [] { computeAutoIntervals(eyeDistanceTo(gCursor3dPosition)); });
}

void updateCursorScales(double radii[3]) {
    if (gMeasuring) {
        if (radii != nullptr) std::copy(gCursorScales.radius, gCursorScales.radius + 3, radii);
        return;
    }
    gMeasuring = true;
    measureInPerspective(true, [] {
        DisplaySettings& d = gDisplaySettings;
        const double cursorDistance = eyeDistanceTo(gCursor3dPosition);
        if (d.curs3dshade) {
            gCursorScales.radius[0] = cursorDistance * kRadiusFactor;
            if (d.curs3dmark1) gCursorScales.radius[1] = eyeDistanceTo(d.curs3dmark1pos) * kRadiusFactor;
            if (d.curs3dmark2) gCursorScales.radius[2] = eyeDistanceTo(d.curs3dmark2pos) * kRadiusFactor;
        }
        if (d.curs3dautoints) computeAutoIntervals(cursorDistance);
        std::copy(gView.eyePoint, gView.eyePoint + 3, gCursorScales.eyePoint);
    });
    if (radii != nullptr) std::copy(gCursorScales.radius, gCursorScales.radius + 3, radii);
    gMeasuring = false;
}
