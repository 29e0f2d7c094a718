// The information overlay boxes.
#include "viewer/commands/pick_boxes.h"

#include <GL/gl.h>

#include <cstdio>

#include "color/color_tables.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"

namespace {

// The look every information box shares, from the box's clamping to the end of its
// drawing: fill, frame, text colour and font; the front buffer when asked.
class BoxDrawing {
public:
    BoxDrawing(OverlayBox& box, int toFront, int windowId) : box_(box), windowId_(windowId) {
        WindowRecord& record = *getWindowRecord(windowId);
        front_ = toFront && windowId != -1;
        if (front_) {
            makeWindowCurrent(windowId);
            previous_ = switchToFrontBuffer(windowId, 1);
        }
        box.clampToWindow(record);
        pushOverlayProjection(0.0f, static_cast<float>(record.width), 0.0f, static_cast<float>(record.height));
        const RgbColor& background = gBackgroundColors.background;
        const RgbColor& foreground = gBackgroundColors.foreground;
        setColorRgb(background.red, background.green, background.blue);
        fillRect(box.x, box.y, box.x + box.width, box.y + box.height);
        setColorRgb(foreground.red, foreground.green, foreground.blue);
        setLineWidth(1);
        drawRectOutline(box.x, box.y, box.x + box.width, box.y + box.height);
        drawRectOutline(box.x + 1, box.y + 1, box.x + box.width - 1, box.y + box.height - 1);
        selectFont(1);
    }
    ~BoxDrawing() {
        popOverlayProjection();
        if (front_) restoreDrawBuffer(windowId_, previous_);
        glFlush();
    }
    BoxDrawing(const BoxDrawing&) = delete;
    BoxDrawing& operator=(const BoxDrawing&) = delete;

    // Text with its baseline at (dx, dy) from the box's lower-left corner.
    void text(const char* line, int dx, int dy) const {
        drawGlText(line, static_cast<float>(box_.x + dx), static_cast<float>(box_.y + dy));
    }

private:
    OverlayBox& box_;
    int windowId_;
    bool front_ = false;
    int previous_ = 0;
};

bool drawsInto(int windowId) { return windowId == gMainWindowId || windowId == gStereoWindowId; }

}  // namespace

void drawStereoInfoBox(int toFront, int windowId) {
    if (!drawsInto(windowId)) return;
    OverlayBox& box = gOverlayBoxes[kBoxStereo];
    {
        BoxDrawing drawing(box, toFront, windowId);
        char line[96];
        std::snprintf(line, sizeof line, "Stereo eye offset: %f", gStereo.getEyeSeparation());
        drawing.text(line, 20, 50);
        std::snprintf(line, sizeof line, "Stereo eye focus: %f", gStereo.getFocusOffset());
        drawing.text(line, 20, 20);
    }
    box.stale = 0;
}

void drawSurfaceQueryBox(int) {}

void drawDataQueryBox(int, int) {}

void drawAnimationInfoBox(int, int) {}

void drawVolumeBox(int, int) {}

void drawWellExtensionBox(int) {}
