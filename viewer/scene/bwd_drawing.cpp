// Drawing of the loaded well display: ribbons along the well paths that face the viewer,
// with every record mapped from (value, depth) onto them. Plain lines and solid fills are
// drawn with GL; other line codes, pattern fills, symbols and texts go through the plotting
// kernel into wellDeviceCallback, which maps the kernel's page points back onto the ribbons.
#include <GL/gl.h>

#include <array>
#include <iterator>
#include <vector>

#include "krtdev/krtdev.h"
#include "viewer/scene/annotation_plotting.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

// The passes below turn a BwdFile's records into GL primitives, either directly or by way of the
// plotting kernel, which hands its strokes back to wellDeviceCallback. Both routes end in
// emitClippedVertex, so the range box cuts them alike. The callback is not told which record it
// serves: the path and track to map onto reach it through these two globals, which must be set
// before the kernel call. BwdFile::draw rebuilds the track edges if needed, prepares the kernel's
// device, runs the passes twice, then clears the globals and gives the device back.
const BwdPath* gWellPlotPath = nullptr;
BwdTrack* gWellPlotTrack = nullptr;

namespace {

// The plot half-extent L of the display being drawn and its emitter.
double gWellPlotExtent = 0.0;
// Set after the device setup in BwdFile::draw and null again once the passes are done;
// wellDeviceCallback ignores whatever arrives while it is null.
const BwdFile* gWellPlotFile = nullptr;

// A flat 2 x 2 grid of zeros for the kernel's surface routines, with a small work array.
float gFlatGrid[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// Shared by the krtSrfpac and krtSrftxc calls, which pass its length through std::size, so a new
// size needs no change there.
int gKernelWork[64] = {};

// ---- mapping -------------------------------------------------------------------------------------

// Maps the points onto the track (points outside the path dropped).
std::vector<std::array<double, 3>> mapPoints(const BwdTrack& track, const BwdPath& path, int n, const float* values,
                                             const double* depths) {
    // A dropped point leaves no gap: its neighbours become adjacent in the result and a line strip
    // joins them. The result can be shorter than n, or empty.
    std::vector<std::array<double, 3>> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::array<double, 3> p;
        if (mapOntoTrack(track, path, values[i], depths[i], p.data())) out.push_back(p);
    }
    return out;
}

// Emits points as one primitive through the range-box clip.
void emitPrimitive(const BwdFile& file, unsigned primitive, const std::vector<std::array<double, 3>>& points,
                   const std::vector<int>* order = nullptr) {
    // Lives across the whole primitive, so that a run of points outside the range box restarts it
    // once. For points in, out, out, in, the strip is closed at the second point, the third
    // changes nothing and the fourth begins the new strip.
    bool broken = false;
    glBegin(primitive);
    const int n = order != nullptr ? static_cast<int>(order->size()) : static_cast<int>(points.size());
    for (int k = 0; k < n; ++k) {
        const int i = order != nullptr ? (*order)[k] : k;
        file.emitClippedVertex(points[i].data(), primitive, broken);
    }
    glEnd();
}

// A solid fill of mapped points: the pairing strip, one triangle for 3, nothing below.
void emitFill(const BwdFile& file, const std::vector<std::array<double, 3>>& points) {
    if (points.size() < 3) return;
    // The order indexes the mapped points, so it is computed from the count left after mapping and
    // not from the record's own count.
    const std::vector<int> order = solidFillStripOrder(static_cast<int>(points.size()));
    emitPrimitive(file, GL_TRIANGLE_STRIP, points, &order);
}

// Sends a polyline of (value, -depth) map points to the kernel for the record's path and track.
void kernelLine(const BwdPath* path, BwdTrack* track, std::vector<float>& x, std::vector<float>& y, int lineCode) {
    // A single point makes no line. The y values are negated depths, which wellDeviceCallback
    // turns back into depths.
    if (x.size() < 2) return;
    gWellPlotPath = path;
    gWellPlotTrack = track;
    krtMaplne(x.data(), y.data(), static_cast<int>(x.size()), lineCode);
}

// Remembers the style of the previous record of a pass; true when it changed.
template <typename Style>
bool styleChanged(const Style*& previous, const Style* style) {
    // Compares addresses, not contents: two style objects with equal values count as a change,
    // which costs a repeated setting but draws the same.
    if (previous == style) return false;
    previous = style;
    return true;
}

// Callers start with previous null, so the first record of a pass sets its colour and width
// whatever the pass before left in GL.
void applyLineStyle(const BwdFile& file, const BwdLineStyle*& previous, const BwdLineStyle* style) {
    if (!styleChanged(previous, style)) return;
    file.setColour(style->colorIndex);
    setLineWidth(style->pixelWidth);
}

// ---- the scene layer ---------------------------------------------------------------------------------

void drawWellDisplayLayer(int) {
    // Tested at each draw, so the layer can be installed before any display is loaded.
    if (gBwdFile != nullptr) gBwdFile->draw();
}

}  // namespace

// ---- mapping and emission -------------------------------------------------------------------------

bool mapOntoTrack(const BwdTrack& track, const BwdPath& path, double value, double depth, double out[3]) {
    // The edge arrays are indexed like the points of the track's own path. Another path, or edges
    // whose count differs from the path's, would pair a depth with the wrong edge points or read
    // past the end.
    if (track.path != &path) return false;
    const int m = path.count();
    if (static_cast<int>(track.leftX.size()) != m || static_cast<int>(track.rightX.size()) != m) return false;
    // A negative index means that no interval holds the depth. As with the refusals above, out is
    // left untouched, so callers must test the result.
    const int i = findDepthInterval(m, path.depth.data(), depth);
    if (i < 0) return false;
    const double span = static_cast<double>(track.right) - track.left;
    // 0 is the left edge and 1 the right, and a scale may run backwards: with left 150 and right
    // 0, the value 100 gives -50 / -150, a third of the way across. The fraction is not clamped,
    // so values beyond the scale fall beside the ribbon. A scale of zero width uses 0 instead of
    // dividing by zero.
    const double fraction = span != 0.0 ? (value - track.left) / span : 0.0;
    const double* left[3] = {track.leftX.data(), track.leftY.data(), track.leftZ.data()};
    const double* right[3] = {track.rightX.data(), track.rightY.data(), track.rightZ.data()};
    interpolateBetweenCurves(left, right, path.depth.data(), i, depth, fraction, out);
    return true;
}

// Must be called between glBegin and glEnd, with the same broken variable for the whole primitive.
void BwdFile::emitClippedVertex(const double point[3], unsigned primitive, bool& broken) const {
    // Vertices are relative to loadCenter, while the range box is tested in full coordinates, so
    // the centre is added for the test only.
    if (isPointInRangeBox(point[0] + loadCenter[0], point[1] + loadCenter[1], point[2] + loadCenter[2])) {
        glVertex3d(point[0], point[1], point[2]);
        broken = false;
        return;
    }
    // Closing the primitive keeps the next inside point from being joined to the last one before
    // the gap. A new one is opened at once, because the caller still ends with glEnd. Whole
    // vertices are dropped, so a line stops at its last inside point and not at the face of the
    // box.
    if (!broken) {
        glEnd();
        glBegin(primitive);
        broken = true;
    }
}

void BwdFile::setColour(int colorIndex) const {
    // An index outside the colour table leaves the current GL colour in force.
    if (colorIndex < 0 || colorIndex >= static_cast<int>(colors.size())) return;
    const BwdColor& c = colors[static_cast<size_t>(colorIndex)];
    // Components from 0 to 255 become 0 to 1, so 51 gives 0.2.
    glColor3f(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f);
}

// Sets the complete state a text needs, since drawSymbols changes the kernel's symbol and text
// size as well as the GL colour and width.
void BwdFile::applyTextStyle(const BwdTextStyle& style) const {
    setLineWidth(1);
    setColour(style.colorIndex);
    krtSettxt(1, static_cast<float>(style.height * sizeScale));
    krtSetfnt(style.font);
    krtSetwgt(style.weight);
    // Replaces the symbol number left by drawSymbols, because texts and symbols go through the
    // same krtSrftxc call.
    krtSetsym(0);
    // Reverses the anchor numbering: 1 becomes 9, 7 becomes 3 and 5 stays 5.
    krtSetanc(10 - style.anchor);
}

// ---- the kernel's device ----------------------------------------------------------------------------

void initWellPlotDevice(const BwdFile& file) {
    const float l = static_cast<float>(file.plotHalfExtent);
    // Kept for wellDeviceCallback, which needs the same extent to undo the page mapping set up
    // here.
    gWellPlotExtent = file.plotHalfExtent;
    krtSetDeviceCallback(wellDeviceCallback);
    beginPlotToStdout();
    // The device is ours: no plot file is written. Its points must be page units whatever
    // the measure, and BGNPLT clears that flag, so it is set after the plot began.
    krtSetPlotFile(nullptr);
    krtQliplt(0.0f, 0.0f, 15);
    krtSetrpl(1, 0);
    krtSettov(1);
    // The map runs from -L to L both ways on a page of 2L by 2L, so one map unit is one page unit
    // and the callback needs only a shift. The map, page and window sizes must change together
    // with that shift.
    krtSetxyg(2, -l, l, 2, -l, l);
    krtSetpag(2.0f * l, 2.0f * l, 0.0f, 0.0f);
    krtSetwin(2.0f * l, 2.0f * l, 0.0f, 0.0f);
    krtSetmsr(static_cast<float>(file.sizeScale));
    nulmap();
}

void wellDeviceCallback(int& op, int&, int& count, int&, float* x, float* y) {
    // Single points and operations below 1 carry nothing to draw, and without a file, path and
    // track there is nothing to map onto.
    if (count < 2 || op < 1 || gWellPlotFile == nullptr || gWellPlotPath == nullptr || gWellPlotTrack == nullptr) {
        return;
    }
    const double l = gWellPlotExtent;
    std::vector<std::array<double, 3>> points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::array<double, 3> p;
        // Undoes the page shift and the negated depth. With L = 100, value 30 at depth 40 is map
        // point (30, -40) and page point (130, 60); back again, 130 - 100 = 30 and 100 - 60 = 40.
        if (mapOntoTrack(*gWellPlotTrack, *gWellPlotPath, x[i] - l, l - y[i], p.data())) points.push_back(p);
    }
    // Operations other than 1, 2 and 7 draw nothing. The colour and width are those the pass set
    // in GL before its kernel call.
    if (op == 1 || op == 2) {
        emitPrimitive(*gWellPlotFile, GL_LINE_STRIP, points);
    } else if (op == 7 && count > 2) {
        emitFill(*gWellPlotFile, points);
    }
}

// ---- the passes ---------------------------------------------------------------------------------------

void BwdFile::drawTrackLines() {
    const BwdLineStyle* previous = nullptr;
    for (const auto& line : trackLines) {
        // A negative interval marks an end for which there is no place on the path, so the line is
        // left out.
        if (line->topInterval < 0 || line->bottomInterval < 0) continue;
        applyLineStyle(*this, previous, line->style);
        const BwdPath& path = *line->path;
        // The line takes in the path's own depths between its ends, so that it bends with the
        // ribbon instead of cutting straight across a curve.
        std::vector<double> depths{line->top};
        for (int k = line->topInterval + 1; k <= line->bottomInterval + 1 && k < path.count(); ++k) {
            // Strict comparisons keep an end that coincides with a path point from being entered
            // twice. With path depths 0, 100, 200, 300, ends 50 and 250 and intervals 0 and 2, k
            // runs from 1 to 3 and the depths become 50, 100, 200, 250.
            if (path.depth[k] > line->top && path.depth[k] < line->bottom) depths.push_back(path.depth[k]);
        }
        depths.push_back(line->bottom);
        if (line->style->lineCode == 1) {
            const std::vector<float> values(depths.size(), line->value);
            emitPrimitive(*this, GL_LINE_STRIP,
                          mapPoints(*line->track, path, static_cast<int>(depths.size()), values.data(), depths.data()));
        } else {
            std::vector<float> x(depths.size(), line->value), y;
            for (double d : depths) y.push_back(static_cast<float>(-d));
            kernelLine(line->path, line->track, x, y, line->style->lineCode);
        }
    }
}

void BwdFile::drawDepthMarks() {
    const BwdLineStyle* previous = nullptr;
    for (const auto& mark : depthMarks) {
        if (mark->interval < 0) continue;
        applyLineStyle(*this, previous, mark->style);
        const BwdTrack& track = *mark->track;
        if (mark->style->lineCode == 1) {
            // The two scale ends map to fractions 0 and 1, so the mark spans the full width of the
            // track.
            const float values[2] = {track.left, track.right};
            const double depths[2] = {mark->depth, mark->depth};
            emitPrimitive(*this, GL_LINE_STRIP, mapPoints(track, *mark->path, 2, values, depths));
        } else {
            std::vector<float> x{track.left, track.right};
            std::vector<float> y(2, static_cast<float>(-mark->depth));
            kernelLine(mark->path, mark->track, x, y, mark->style->lineCode);
        }
    }
}

void BwdFile::drawFilledAreas() {
    const BwdFillStyle* previous = nullptr;
    for (const auto& area : filledAreas) {
        if (styleChanged(previous, area->style)) {
            setColour(area->style->colorIndex);
            setLineWidth(1);
        }
        const int n = static_cast<int>(area->values.size());
        if (area->style->pattern > kKrtMaxPatternNumber) continue;  // said at load
        // Pattern -1 is the solid fill and needs no kernel; its outline goes straight to the
        // pairing strip.
        if (area->style->pattern == -1) {
            emitFill(*this, mapPoints(*area->track, *area->path, n, area->values.data(), area->depths.data()));
            continue;
        }
        std::vector<float> x(area->values), y;
        for (double d : area->depths) y.push_back(static_cast<float>(-d));
        gWellPlotPath = area->path;
        gWellPlotTrack = area->track;
        // The pattern scale is stored in tenths: 10 gives a factor of 1. It is set for each
        // patterned area, even when the style has not changed.
        krtSetpat(area->style->scale / 10.0f, 0);
        krtSrfpac(x.data(), y.data(), n, area->style->pattern, "", 0, 1, gFlatGrid, 2, 2, gKernelWork,
                  static_cast<int>(std::size(gKernelWork)));
    }
}

void BwdFile::drawPathIntervals() {
    const BwdLineStyle* previous = nullptr;
    for (const auto& interval : pathIntervals) {
        applyLineStyle(*this, previous, interval->style);
        const int n = static_cast<int>(interval->depths.size());
        if (interval->style->lineCode == 1) {
            // These points carry their own coordinates, so no track mapping is made; they still
            // pass the range-box clip and must be relative to loadCenter like mapped ones.
            std::vector<std::array<double, 3>> points(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) points[i] = {interval->x[i], interval->y[i], interval->z[i]};
            emitPrimitive(*this, GL_LINE_STRIP, points);
        } else {
            // Through the kernel the interval is drawn at value 0 of its track, and the callback
            // finds the position from the depths.
            std::vector<float> x(static_cast<size_t>(n), 0.0f), y;
            for (double d : interval->depths) y.push_back(static_cast<float>(-d));
            kernelLine(interval->path, interval->track, x, y, interval->style->lineCode);
        }
    }
}

void BwdFile::drawCurves() {
    const BwdLineStyle* previous = nullptr;
    for (const auto& curve : curves) {
        applyLineStyle(*this, previous, curve->style);
        const int n = static_cast<int>(curve->values.size());
        if (curve->style->lineCode == 1) {
            emitPrimitive(*this, GL_LINE_STRIP,
                          mapPoints(*curve->track, *curve->path, n, curve->values.data(), curve->depths.data()));
        } else {
            std::vector<float> x(curve->values), y;
            for (double d : curve->depths) y.push_back(static_cast<float>(-d));
            kernelLine(curve->path, curve->track, x, y, curve->style->lineCode);
        }
    }
}

void BwdFile::drawSampledCurves() {
    const BwdLineStyle* previous = nullptr;
    for (const auto& curve : sampledCurves) {
        applyLineStyle(*this, previous, curve->style);
        const int n = static_cast<int>(curve->values.size());
        std::vector<double> depths(static_cast<size_t>(n));
        // Sampled curves store values only; the depths are worked out from the sample index, and
        // from here on the curve is handled like one with stored depths.
        for (int i = 0; i < n; ++i) depths[i] = curve->sampleDepth(i);
        if (curve->style->lineCode == 1) {
            emitPrimitive(*this, GL_LINE_STRIP,
                          mapPoints(*curve->track, *curve->path, n, curve->values.data(), depths.data()));
        } else {
            std::vector<float> x(curve->values), y;
            for (double d : depths) y.push_back(static_cast<float>(-d));
            kernelLine(curve->path, curve->track, x, y, curve->style->lineCode);
        }
    }
}

void BwdFile::drawSymbols() {
    const BwdSymbolStyle* previous = nullptr;
    for (const auto& symbol : symbols) {
        // The kernel would refuse the number and draw the symbol before in its place (said at load).
        if (symbol->style->symbol > kKrtMaxSymbolNumber) continue;
        // Tested after the skip above, so a refused style does not become the previous one. In the
        // second pass previous is null again, which restores the symbol settings that drawTexts
        // has replaced.
        if (styleChanged(previous, symbol->style)) {
            setLineWidth(1);
            setColour(symbol->style->colorIndex);
            krtSetsym(symbol->style->symbol);
            krtSettxt(1, static_cast<float>(symbol->style->size * sizeScale));
        }
        float x = symbol->value, y = static_cast<float>(-symbol->depth);
        gWellPlotPath = symbol->path;
        gWellPlotTrack = symbol->track;
        // The text length of 0 leaves just the symbol to be drawn at the point.
        krtSrftxc(&x, &y, 1, 1, 1, "", 0, gFlatGrid, 2, 2, gKernelWork, static_cast<int>(std::size(gKernelWork)));
    }
}

void BwdFile::drawTexts() {
    const BwdTextStyle* previous = nullptr;
    for (const auto& text : texts) {
        if (text->text.size() > static_cast<size_t>(kKrtMaxTextCount)) continue;  // said at load
        if (styleChanged(previous, text->style)) applyTextStyle(*text->style);
        float x = text->value, y = static_cast<float>(-text->depth);
        gWellPlotPath = text->path;
        gWellPlotTrack = text->track;
        krtSrftxc(&x, &y, 1, 1, 1, text->text.c_str(), static_cast<int>(text->text.size()), gFlatGrid, 2, 2,
                  gKernelWork, static_cast<int>(std::size(gKernelWork)));
    }
}

// Counts records once, not once per pass. The three conditions must stay the same as the skips in
// drawFilledAreas, drawSymbols and drawTexts, or the counts will not match what is drawn.
PlotLeftOut BwdFile::leftOut() const {
    PlotLeftOut left;
    for (const auto& area : filledAreas) left.fills += area->style->pattern > kKrtMaxPatternNumber ? 1 : 0;
    for (const auto& symbol : symbols) left.symbols += symbol->style->symbol > kKrtMaxSymbolNumber ? 1 : 0;
    for (const auto& text : texts) left.texts += text->text.size() > static_cast<size_t>(kKrtMaxTextCount) ? 1 : 0;
    return left;
}

// ---- the whole display ----------------------------------------------------------------------------------

void BwdFile::draw() {
    glPushMatrix();
    // Vertices are relative to the load centre and the scene to the model centre, so the
    // difference is applied. With centres 5000 and 5200 the shift is -200: a vertex at 150, which
    // stands for 5150, lands at -50.
    glTranslated(loadCenter[0] - gModelBounds.center[0], loadCenter[1] - gModelBounds.center[1],
                 loadCenter[2] - gModelBounds.center[2]);
    const WindowRecord* event = getEventWindowRecord();
    // The ribbons face the viewer, so their edges hold for one view. Clone windows share the same
    // edge arrays, so while any exist the edges are rebuilt at every draw. This must precede the
    // passes, which read the edges through mapOntoTrack.
    if ((event != nullptr && event->viewChanged) || gCloneWindowCount > 0) {
        for (auto& track : tracks) rebuildTrackEdges(*track);
    }
    initWellPlotDevice(*this);
    // Set only now, so that anything the kernel sends during the device setup is ignored.
    gWellPlotFile = this;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass draws the colours without writing depth; the second enters the
        // display into the depth buffer without touching the colours drawn.
        if (pass == 0) {
            glDepthMask(GL_FALSE);
        } else {
            glDepthMask(GL_TRUE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        }
        // With depth writes off in the first pass, records on the same ribbon do not hide one
        // another and later ones paint over earlier ones. The order of these calls therefore
        // decides what lies on top: fills cover track lines and depth marks, and texts come last.
        drawTrackLines();
        drawDepthMarks();
        drawFilledAreas();
        drawPathIntervals();
        drawCurves();
        drawSampledCurves();
        drawSymbols();
        drawTexts();
    }
    // Without this, later drawing would leave no colour. The depth mask needs no reset, since the
    // second pass leaves it on.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Cleared before the device changes hands, so that no later callback draws with this display's
    // pointers.
    gWellPlotFile = nullptr;
    gWellPlotPath = nullptr;
    gWellPlotTrack = nullptr;
    restoreAnnotationDevice();
    glPopMatrix();
}

void installWellDisplayDrawing() {
    gSceneLayers.draw[static_cast<int>(SceneLayer::WellDisplay)] = drawWellDisplayLayer;
}
