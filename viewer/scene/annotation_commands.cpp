// Annotation over the model: loading, one plot per load, planar sheets, the drape and the
// POST DATA commands.
#include "viewer/scene/annotation_commands.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/model.h"
#include "annotation/annotation_device.h"
#include "annotation/annotation_drawing.h"
#include "annotation/annotation_object.h"
#include "color/color_tables.h"
#include "data/header_problems.h"
#include "data/held_files.h"
#include "data/data_object.h"
#include "data/input_file.h"
#include "data/paths.h"
#include "data/sv_error.h"
#include "krtdev/krtdev.h"
#include "model/face_draw.h"
#include "model/faces.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/annotation_plotting.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

PlanarAnnotationState gPlanarAnnotation;

namespace {

constexpr int kPostDataMenu = 5;
constexpr int kWaitCursor = 20;

void refuse(const char* text) {
    beep();
    postMessage(1, text, 1);
}

// The data menu shows the annotation buttons' states: built again whatever menu is on show
// (a key chooses the file from any menu, and the menu must come up ready), and drawn again
// when it is the one on show.
void refreshDataMenu() {
    if (!isMenuBuilt(kPostDataMenu)) return;
    initMenu(kPostDataMenu, 0);
    if (gCurrentMenu == kPostDataMenu) showMenu(kPostDataMenu, 0);
}

// A width from the environment: its decimal value, or 0.01 when unset or blank.
double widthFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return 0.01;
    char* end = nullptr;
    const double width = std::strtod(value, &end);
    if (end == value) return 0.01;
    return width;
}

// The line defaults of a plot: QLI_DEFAULT_LINE_WIDTH and QLI_DEFAULT_BOLD_WIDTH.
void applyLineDefaultsFromEnvironment() {
    setAnnotationKindDefaults(kAttrLine, widthFromEnvironment("QLI_DEFAULT_LINE_WIDTH"), 1, 1, 50);
    setBoldLineDefault(2, widthFromEnvironment("QLI_DEFAULT_BOLD_WIDTH"));
}

void recordModelFrame() {
    AnnotationFrame& frame = gAnnotationDevice.frame;
    for (int axis = 0; axis < 3; ++axis) {
        frame.minimum[axis] = gModelBounds.minimum[axis] - gModelBounds.center[axis];
        frame.halfRange[axis] = gModelBounds.range[axis] / 2.0;
        frame.center[axis] = gModelBounds.center[axis];
    }
}

bool anyDrapeZone() {
    for (int zone = 0; zone <= kMaxZoneSwitches; ++zone) {
        if (gFacesDisplaySettings.zoneAnnotationDrape[zone]) return true;
    }
    return false;
}

int isAnnotationDraped() { return gPlanarAnnotation.drape != nullptr && anyDrapeZone() ? 1 : 0; }

std::string shownAnnotationFile() {
    if (gPlanarAnnotation.path.empty()) return std::string();
    return gDisplaySettings.annotation || isAnnotationDraped() ? gPlanarAnnotation.path : std::string();
}

void drawPlanarLayer(int) {
    if (gDisplaySettings.annotation && !gPlanarAnnotation.path.empty()) drawPlanarAnnotation();
}

void renderDrapeForWindow(int windowId) { renderAnnotationDrape(getWindowRecord(windowId)); }

// Plots the tree into the annotation device once per load.
void plotOncePerLoad() {
    PlanarAnnotationState& s = gPlanarAnnotation;
    if (!s.needsPlot) {
        setAnnotationDefaults();
        return;
    }
    // The plot is made in world coordinates.
    WorldCoordinatesScope world;
    if (setAnnotationDefaults()) {
        AnnotationNode* tree = nullptr;
        if (s.object != nullptr && s.object->structure != nullptr) {
            void* structure = nullptr;
            if (s.object->structure(s.object, &structure) == 0) tree = static_cast<AnnotationNode*>(structure);
        }
        resetAnnotationPrimitives();
        krtSetDeviceCallback(annotationDeviceCallback);
        gAnnotationDevice.recording = true;
        drawAnnotation(tree, s.plotScale, s.plotScale, nullptr);
        gAnnotationDevice.recording = false;
        ++s.listGeneration;
        sayPlotLeftOut(s.path, annotationLeftOut());
    }
    s.needsPlot = false;
}

// ---- GL batches of the primitives -----------------------------------------------------------

// Consecutive primitives of one colour (and width) become one vertex array, so that the
// drawing order stays the list order while a file of many lines costs a few calls. The
// further places of a repeated text are a batch of their own: the text's vertices once and
// the offsets of its places, drawn in pieces of a bounded scratch array.
struct Batch {
    int color = 1;
    int pixelWidth = 1;
    std::vector<float> vertices;  // x, y pairs: segment ends for lines, triangles for polygons
    const AnnotationRepeat* repeat = nullptr;  // the repeat whose places it draws; null for a plain batch
    // The places [firstPlace, endPlace) of a run of glyphs it draws, each glyph's vertices
    // moved to its place; null for none.
    const AnnotationGlyphRun* run = nullptr;
    size_t firstPlace = 0, endPlace = 0;
};

struct Batches {
    int generation = -1;
    std::vector<Batch> lines;
    std::vector<Batch> polygons;
    std::vector<const AnnotationPrimitive*> concave;
    // Per glyph: its lines' segment ends and its fills' triangles.
    std::vector<std::vector<float>> glyphLines, glyphPolygons;
};
Batches gBatches;

void appendLineVertices(const AnnotationPrimitive& line, std::vector<float>& v) {
    for (int i = 0; i + 1 < line.count(); ++i) v.insert(v.end(), {line.x[i], line.y[i], line.x[i + 1], line.y[i + 1]});
}

void appendPieceVertices(const AnnotationPrimitive& piece, std::vector<float>& v) {
    for (int i = 1; i + 1 < piece.count(); ++i) {
        v.insert(v.end(), {piece.x[0], piece.y[0], piece.x[i], piece.y[i], piece.x[i + 1], piece.y[i + 1]});
    }
}

// Walks the primitives of one list in order beside the repeats (first and count give a
// repeat's primitives in this list).
class RepeatCursor {
public:
    RepeatCursor(size_t AnnotationRepeat::*first, size_t AnnotationRepeat::*count) : first_(first), count_(count) {}
    // The repeat whose strokes include primitive k (k rising from call to call); null for none.
    const AnnotationRepeat* at(size_t k) {
        const std::vector<AnnotationRepeat>& repeats = gAnnotationDevice.repeats;
        while (next_ < repeats.size() &&
               (repeats[next_].*count_ == 0 || repeats[next_].*first_ + repeats[next_].*count_ <= k)) {
            ++next_;
        }
        return next_ < repeats.size() && repeats[next_].*first_ <= k ? &repeats[next_] : nullptr;
    }
    size_t first(const AnnotationRepeat& r) const { return r.*first_; }
    bool last(const AnnotationRepeat& r, size_t k) const { return k + 1 == r.*first_ + r.*count_; }

private:
    size_t AnnotationRepeat::*first_;
    size_t AnnotationRepeat::*count_;
    size_t next_ = 0;
};

// The batches of the glyph runs that stand before primitive k of a list (from run `next` on):
// consecutive places whose glyphs share colour and width are one batch.
void batchGlyphRuns(size_t k, size_t AnnotationGlyphRun::*at, bool polygons, size_t& next, std::vector<Batch>& out) {
    const std::vector<AnnotationGlyphRun>& runs = gAnnotationDevice.glyphRuns;
    const std::vector<AnnotationGlyph>& glyphs = gAnnotationDevice.glyphs;
    for (; next < runs.size() && runs[next].*at <= k; ++next) {
        const AnnotationGlyphRun& run = runs[next];
        for (size_t i = 0; i < run.places.size(); ++i) {
            const AnnotationGlyph& glyph = glyphs[run.places[i].glyph];
            const std::vector<AnnotationPrimitive>& strokes = polygons ? glyph.polygons : glyph.lines;
            if (strokes.empty()) continue;
            const int color = strokes.front().color, width = strokes.front().pixelWidth;
            if (out.empty() || out.back().run != &run || out.back().endPlace != i || out.back().color != color ||
                out.back().pixelWidth != width) {
                out.push_back(Batch{color, width, {}, nullptr, &run, i, i});
            }
            out.back().endPlace = i + 1;
        }
    }
}

// The batches of one list: its primitives in order, a repeat's batch (its strokes at every
// place) where its strokes stand, the batches of glyph runs where they stand.
void batchList(const std::vector<AnnotationPrimitive>& list, size_t AnnotationRepeat::*first,
               size_t AnnotationRepeat::*count, size_t AnnotationGlyphRun::*at, bool polygons, std::vector<Batch>& out,
               std::vector<const AnnotationPrimitive*>& concave) {
    RepeatCursor repeats(first, count);
    size_t nextRun = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        batchGlyphRuns(k, at, polygons, nextRun, out);
        const AnnotationPrimitive& p = list[k];
        const AnnotationRepeat* r = repeats.at(k);
        if (r != nullptr) {
            if (!repeats.last(*r, k)) continue;
            Batch batch{list[repeats.first(*r)].color, list[repeats.first(*r)].pixelWidth, {}, r};
            for (size_t i = repeats.first(*r); i <= k; ++i) {
                if (polygons) {
                    appendPieceVertices(list[i], batch.vertices);
                } else {
                    appendLineVertices(list[i], batch.vertices);
                }
            }
            if (!batch.vertices.empty()) out.push_back(std::move(batch));
        } else if (polygons && p.count() > 2 && !p.convex) {
            concave.push_back(&p);
        } else if (p.count() > (polygons ? 2 : 1)) {
            if (out.empty() || out.back().repeat != nullptr || out.back().run != nullptr || out.back().color != p.color ||
                out.back().pixelWidth != p.pixelWidth) {
                out.push_back(Batch{p.color, p.pixelWidth, {}, nullptr});
            }
            if (polygons) {
                appendPieceVertices(p, out.back().vertices);
            } else {
                appendLineVertices(p, out.back().vertices);
            }
        }
    }
    batchGlyphRuns(list.size(), at, polygons, nextRun, out);
}

void buildBatches() {
    Batches& b = gBatches;
    b.lines.clear();
    b.polygons.clear();
    b.concave.clear();
    batchList(gAnnotationDevice.lines, &AnnotationRepeat::firstLine, &AnnotationRepeat::lineCount,
              &AnnotationGlyphRun::atLine, false, b.lines, b.concave);
    batchList(gAnnotationDevice.polygons, &AnnotationRepeat::firstPolygon, &AnnotationRepeat::polygonCount,
              &AnnotationGlyphRun::atPolygon, true, b.polygons, b.concave);
    const std::vector<AnnotationGlyph>& glyphs = gAnnotationDevice.glyphs;
    b.glyphLines.assign(glyphs.size(), {});
    b.glyphPolygons.assign(glyphs.size(), {});
    for (size_t g = 0; g < glyphs.size(); ++g) {
        for (const AnnotationPrimitive& line : glyphs[g].lines) appendLineVertices(line, b.glyphLines[g]);
        for (const AnnotationPrimitive& piece : glyphs[g].polygons) appendPieceVertices(piece, b.glyphPolygons[g]);
    }
    b.generation = gPlanarAnnotation.listGeneration;
}

// Draws a batch: a plain one at once, a repeat's copies moved by their offsets through a
// scratch array of at most a few hundred kilobytes; the segments of a copy of lines the page
// edge cuts are clipped to it (a repeat's fills lie within it).
void drawBatch(const Batch& batch, GLenum mode) {
    static std::vector<float> scratch;
    constexpr size_t kScratchFloats = size_t{1} << 16;
    if (batch.run != nullptr) {
        const std::vector<std::vector<float>>& vertices = mode == GL_LINES ? gBatches.glyphLines : gBatches.glyphPolygons;
        scratch.clear();
        auto flush = [&] {
            glVertexPointer(2, GL_FLOAT, 0, scratch.data());
            glDrawArrays(mode, 0, static_cast<int>(scratch.size() / 2));
            glFlush();
            scratch.clear();
        };
        for (size_t i = batch.firstPlace; i < batch.endPlace; ++i) {
            const AnnotationGlyphPlace& place = batch.run->places[i];
            const std::vector<float>& v = vertices[place.glyph];
            if (!scratch.empty() && scratch.size() + v.size() > kScratchFloats) flush();
            for (size_t j = 0; j + 1 < v.size(); j += 2) {
                scratch.push_back(v[j] + place.dx);
                scratch.push_back(v[j + 1] + place.dy);
            }
        }
        if (!scratch.empty()) flush();
        return;
    }
    if (batch.repeat == nullptr) {
        glVertexPointer(2, GL_FLOAT, 0, batch.vertices.data());
        glDrawArrays(mode, 0, static_cast<int>(batch.vertices.size() / 2));
        return;
    }
    const AnnotationRepeat& r = *batch.repeat;
    const std::vector<float>& v = batch.vertices;
    const std::vector<float>& offsets = r.offsets;
    const size_t copies = offsets.size() / 2;
    const size_t perDraw = std::max<size_t>(1, kScratchFloats / v.size());
    for (size_t start = 0; start < copies; start += perDraw) {
        const size_t end = std::min(copies, start + perDraw);
        scratch.resize((end - start) * v.size());
        float* out = scratch.data();
        for (size_t c = start; c < end; ++c) {
            const float dx = offsets[2 * c], dy = offsets[2 * c + 1];
            if (mode != GL_LINES || r.lineBox.within(r.clip, dx, dy)) {
                for (size_t i = 0; i + 1 < v.size(); i += 2) {
                    *out++ = v[i] + dx;
                    *out++ = v[i + 1] + dy;
                }
                continue;
            }
            for (size_t i = 0; i + 3 < v.size(); i += 4) {
                float x1 = v[i] + dx, y1 = v[i + 1] + dy, x2 = v[i + 2] + dx, y2 = v[i + 3] + dy;
                if (!clipAnnotationSegment(x1, y1, x2, y2, r.clip)) continue;
                *out++ = x1;
                *out++ = y1;
                *out++ = x2;
                *out++ = y2;
            }
        }
        const int vertices = static_cast<int>((out - scratch.data()) / 2);
        glVertexPointer(2, GL_FLOAT, 0, scratch.data());
        glDrawArrays(mode, 0, vertices);
        // A driver may keep what it is given until the frame ends: the strokes of a million
        // places would all be held there.
        glFlush();
    }
}

void setPrimitiveColor(int index) {
    int r = 0, g = 0, bl = 0;
    annotationColorOfIndex(r, g, bl, index);
    setColorRgb(r, g, bl);
}

void GLAPIENTRY tessVertex(void* data) {
    const double* v = static_cast<const double*>(data);
    glVertex2d(v[0], v[1]);
}

// A piece the ear clipping left concave goes through GLU's tessellator.
void drawConcavePiece(const AnnotationPrimitive& piece) {
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) return;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(GLAPIENTRY*)()>(glBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void(GLAPIENTRY*)()>(tessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void(GLAPIENTRY*)()>(glEnd));
    std::vector<double> coords(3 * piece.x.size());
    gluTessBeginPolygon(tess, nullptr);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < piece.x.size(); ++i) {
        coords[3 * i] = piece.x[i];
        coords[3 * i + 1] = piece.y[i];
        coords[3 * i + 2] = 0.0;
        gluTessVertex(tess, &coords[3 * i], &coords[3 * i]);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

// ---- depth of wide lines ----------------------------------------------------------------------

// GL gives every fragment of a wide line the depth of the line's centre, while the sheet the
// line lies on (and the model's top just under it) comes nearer and goes farther across the
// line's width on screen: seen obliquely, the half of a wide line towards the eye would fail
// the depth test against the surface under it. The lines are therefore drawn nearer the eye
// by their half width (and the smoothed fringe) times the sheet's depth slope: every fragment
// then lies at or in front of the sheet, and whatever stands farther in front of the sheet
// than that still hides them.

// The steepest depth slope a sheet is given: one seen edge-on, or nearly, would otherwise
// bring its lines through everything.
constexpr double kEdgeOnSlope = 2e-3;

// Length of the window-depth gradient of the plane z = 0 of the current model-view frame, in
// depth units per pixel (the depth of a plane is linear in window x and y, so three points
// give it exactly), at most kEdgeOnSlope.
double sheetDepthSlope() {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double step = std::max({gModelBounds.range[0], gModelBounds.range[1], 1.0}) / 10.0;
    const double points[3][2] = {{0.0, 0.0}, {step, 0.0}, {0.0, step}};
    double window[3][3];
    for (int i = 0; i < 3; ++i) {
        if (gluProject(points[i][0], points[i][1], 0.0, model, projection, viewport, &window[i][0], &window[i][1],
                       &window[i][2]) != GL_TRUE) {
            return kEdgeOnSlope;
        }
    }
    const double ux = window[1][0] - window[0][0], uy = window[1][1] - window[0][1], uz = window[1][2] - window[0][2];
    const double vx = window[2][0] - window[0][0], vy = window[2][1] - window[0][1], vz = window[2][2] - window[0][2];
    const double area = ux * vy - uy * vx;
    // Less than a pixel squared over a tenth of the model: the sheet is seen edge-on.
    if (std::fabs(area) < 1.0) return kEdgeOnSlope;
    const double dx = (uz * vy - uy * vz) / area, dy = (ux * vz - uz * vx) / area;
    return std::min(std::hypot(dx, dy), kEdgeOnSlope);
}

// Draws nearer the eye by a shift in window depth (the projection is moved in clip space, so
// the shift is the same at every depth) while the object lives; the projection is put back
// at its end.
class WindowDepthShift {
public:
    WindowDepthShift() { glGetDoublev(GL_PROJECTION_MATRIX, saved_); }
    ~WindowDepthShift() {
        if (shift_ == 0.0) return;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(saved_);
        glMatrixMode(GL_MODELVIEW);
    }
    WindowDepthShift(const WindowDepthShift&) = delete;
    WindowDepthShift& operator=(const WindowDepthShift&) = delete;

    void set(double shift) {
        if (shift == shift_) return;
        shift_ = shift;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Window depth is (ndc z + 1) / 2: a shift of s there is 2 s in ndc z.
        glTranslated(0.0, 0.0, -2.0 * shift);
        glMultMatrixd(saved_);
        glMatrixMode(GL_MODELVIEW);
    }

private:
    GLdouble saved_[16];
    double shift_ = 0.0;
};

void handToVrml(double height, int side) {
    std::vector<VrmlPolyline> lines, areas;
    const double* c = gAnnotationDevice.frame.center;
    auto convert = [&](const AnnotationPrimitive& p, float dx, float dy) {
        VrmlPolyline v;
        v.colorIndex = p.color;
        // The colours the screen shows: the file's own colour definitions where it has them.
        annotationColorOfIndex(v.rgb[0], v.rgb[1], v.rgb[2], p.color);
        for (int i = 0; i < p.count(); ++i) {
            v.x.push_back(p.x[i] + dx + c[0]);
            v.y.push_back(p.y[i] + dy + c[1]);
        }
        return v;
    };
    // Each list in its drawing order: a repeated text's places where its strokes stand.
    // The glyph runs that stand before primitive k: each place's glyph strokes moved to it.
    auto convertRuns = [&](size_t k, size_t AnnotationGlyphRun::*at, bool ofLines, size_t& next,
                           std::vector<VrmlPolyline>& out) {
        const std::vector<AnnotationGlyphRun>& runs = gAnnotationDevice.glyphRuns;
        for (; next < runs.size() && runs[next].*at <= k; ++next) {
            for (const AnnotationGlyphPlace& place : runs[next].places) {
                const AnnotationGlyph& glyph = gAnnotationDevice.glyphs[place.glyph];
                for (const AnnotationPrimitive& p : ofLines ? glyph.lines : glyph.polygons) {
                    out.push_back(convert(p, place.dx, place.dy));
                }
            }
        }
    };
    auto convertList = [&](const std::vector<AnnotationPrimitive>& list, size_t AnnotationRepeat::*first,
                           size_t AnnotationRepeat::*count, size_t AnnotationGlyphRun::*at,
                           std::vector<VrmlPolyline>& out) {
        const bool ofLines = &list == &gAnnotationDevice.lines;
        RepeatCursor repeats(first, count);
        size_t nextRun = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            convertRuns(k, at, ofLines, nextRun, out);
            const AnnotationRepeat* r = repeats.at(k);
            if (r == nullptr) {
                out.push_back(convert(list[k], 0.0f, 0.0f));
                continue;
            }
            if (!repeats.last(*r, k)) continue;
            for (size_t o = 0; o + 1 < r->offsets.size(); o += 2) {
                const float dx = r->offsets[o], dy = r->offsets[o + 1];
                const bool cut = ofLines && !r->lineBox.within(r->clip, dx, dy);
                for (size_t i = repeats.first(*r); i <= k; ++i) {
                    if (!cut) {
                        out.push_back(convert(list[i], dx, dy));
                        continue;
                    }
                    AnnotationPrimitive moved = list[i], piece = list[i];
                    for (int j = 0; j < moved.count(); ++j) {
                        moved.x[j] += dx;
                        moved.y[j] += dy;
                    }
                    clipAnnotationPolyline(moved.x.data(), moved.y.data(), moved.count(), r->clip,
                                           [&](const std::vector<float>& x, const std::vector<float>& y) {
                                               piece.x = x;
                                               piece.y = y;
                                               out.push_back(convert(piece, 0.0f, 0.0f));
                                           });
                }
            }
        }
        convertRuns(list.size(), at, ofLines, nextRun, out);
    };
    convertList(gAnnotationDevice.lines, &AnnotationRepeat::firstLine, &AnnotationRepeat::lineCount,
                &AnnotationGlyphRun::atLine, lines);
    convertList(gAnnotationDevice.polygons, &AnnotationRepeat::firstPolygon, &AnnotationRepeat::polygonCount,
                &AnnotationGlyphRun::atPolygon, areas);
    vrmlWriteAnnotation(lines, areas, height + gModelBounds.center[2], side);
}

}  // namespace

// ---- drawing -----------------------------------------------------------------------------------

void drawAnnotationPrimitives(double height, int withColor, int vrmlSide) {
    if (gBatches.generation != gPlanarAnnotation.listGeneration) buildBatches();
    const AnnotationFrame& frame = gAnnotationDevice.frame;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(frame.center[0] - gModelBounds.center[0], frame.center[1] - gModelBounds.center[1],
                 frame.center[2] - gModelBounds.center[2] + height);
    const GLboolean smooth = glIsEnabled(GL_LINE_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (!gBatches.lines.empty()) {
        const double slope = sheetDepthSlope();
        WindowDepthShift nearer;
        for (const Batch& batch : gBatches.lines) {
            if (withColor) setPrimitiveColor(batch.color);
            glLineWidth(static_cast<float>(batch.pixelWidth));
            // The farthest fragment of a smoothed line lies half its width and a pixel of
            // fringe from its centre.
            nearer.set((batch.pixelWidth / 2.0 + 1.0) * slope);
            drawBatch(batch, GL_LINES);
        }
    }
    if (smooth) glDisable(GL_LINE_SMOOTH);
    for (const Batch& batch : gBatches.polygons) {
        if (withColor) setPrimitiveColor(batch.color);
        drawBatch(batch, GL_TRIANGLES);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    for (const AnnotationPrimitive* piece : gBatches.concave) {
        if (withColor) setPrimitiveColor(piece->color);
        drawConcavePiece(*piece);
    }
    glPopMatrix();
    if (smooth) glEnable(GL_LINE_SMOOTH);
    if (withColor && gVrmlCapture) handToVrml(height, vrmlSide);
}

void drawPlanarAnnotation() {
    plotOncePerLoad();
    const double d = 0.004 * gModelBounds.range[2];
    double top = gModelBounds.plusHalfRange[2] + d;
    double bottom = gModelBounds.minusHalfRange[2] - d;
    if (gDisplaySettings.annfollowz) {
        top = gGridCut.upper[2] + d;
        bottom = gGridCut.lower[2] - d;
        // The sheets are placed in the model's upward frame: with a depth Z the model's top
        // is its shallowest cut, the lower Z slice.
        if (isDepthZUnit()) {
            top = -gGridCut.lower[2] + d;
            bottom = -gGridCut.upper[2] - d;
        }
    }
    const int mode = gDisplaySettings.annpos;
    const bool atTop = mode == 0 || mode == 2, atBottom = mode == 1 || mode == 2;
    glDepthMask(GL_FALSE);
    if (atTop) drawAnnotationPrimitives(top, 1, 1);
    if (atBottom) drawAnnotationPrimitives(bottom, 1, 0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (atTop) drawAnnotationPrimitives(top, 0, 1);
    if (atBottom) drawAnnotationPrimitives(bottom, 0, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLineWidth(1.0f);
    endplt();
}

void drawDrapedAnnotation() {
    gPlanarAnnotation.draping = true;
    gAnnotationColors.draping = 1;
    plotOncePerLoad();
    drawAnnotationPrimitives(0.0, 1, 1);
    gPlanarAnnotation.draping = false;
    gAnnotationColors.draping = 0;
    glLineWidth(1.0f);
    endplt();
}

void renderAnnotationDrape(WindowRecord* record) {
    PlanarAnnotationState& s = gPlanarAnnotation;
    if (gFacesModel == nullptr || s.path.empty()) return;
    setCursorShape(kWaitCursor);
    const int previous = gCurrentWindow;
    if (s.drape != nullptr) {
        if (facesDrawStyle()->texture2d == s.drape->texture) facesDrawStyle()->texture2d = nullptr;
        freeDrapeTexture(s.drape);
        s.drape = nullptr;
    }
    const int id = record != nullptr ? record->id : gMainWindowId;
    if (isDepthZUnit()) setupModelProjection(id, 1, 1);
    int size[2] = {0, 0};
    std::vector<uint32_t> pixels = renderAnnotationBitmap(size);
    if (isDepthZUnit()) setupModelProjection(id, 1, 1);
    if (pixels.empty()) {
        beep();
        postMessage(1, "Couldn't render annotation~at an intermediate stage!", 1);
        setCursorShape(0);
        return;
    }
    int status = 0;
    DrapeImage* image = makeDrapeImageFromPixels(nullptr, pixels, size, &status);
    if (status == 1 || buildDrapeTexture(image, gFacesModel->space, 3) != 0) {
        freeDrapeTexture(image);
    } else {
        s.drape = image;
        facesDrawStyle()->texture2d = image->texture;
        gFacesDisplaySettings.drapeAnnotationLoaded = 1;
        setDisplayListRebuild(-1, 1);
    }
    setCursorShape(0);
    if (previous >= 0 && previous != gCurrentWindow) makeWindowCurrent(previous);
}

// ---- loading -----------------------------------------------------------------------------------

namespace {

// What the reader skipped (a bad command or argument is left out, its file and line named)
// is said, so that a user knows why part of the annotation is missing: the count and the
// first line in the error slot, every problem in the log file.
void reportAnnotationProblems(const std::string& path, const std::vector<std::string>& lists) {
    int count = 0;
    long firstLine = 0;
    for (const std::string& list : lists) {
        size_t start = 0;
        bool heading = true;
        while (start < list.size()) {
            size_t end = list.find('\n', start);
            if (end == std::string::npos) end = list.size();
            const std::string line = list.substr(start, end - start);
            start = end + 1;
            // Each list opens with a heading ("Annotation problem(s):").
            if (heading && !line.empty() && line.back() == ':') {
                heading = false;
                continue;
            }
            heading = false;
            if (line.empty()) continue;
            ++count;
            logLinef("%s", line.c_str());
            const size_t at = line.rfind("line ");
            if (firstLine == 0 && at != std::string::npos) firstLine = std::strtol(line.c_str() + at + 5, nullptr, 10);
        }
    }
    if (count == 0) return;
    std::string text = "Warning: " + std::to_string(count) + " problem(s) in~\"" + getBaseName(path) + "\" skipped";
    text += firstLine > 0 ? ",~the first at line " + std::to_string(firstLine) + "." : ".";
    postMessage(1, text.c_str(), 3);
}

}  // namespace

void reloadShownAnnotation() {
    if (shownAnnotationFile().empty()) return;
    if (loadPlanarAnnotation()) return;
    gPlanarAnnotation.path.clear();
    gSecondaryOverlays.annotationFile.clear();
    gSceneSwitches.annotation = 0;
}

int loadPlanarAnnotation() {
    PlanarAnnotationState& s = gPlanarAnnotation;
    setCursorShape(kWaitCursor);
    if (s.object != nullptr) {
        destroyDataObject(s.object);
        s.object = nullptr;
    }
    releaseHeldFileOwner(&s);
    showPrompt(1, "Reading " + s.path + "...");
    AnnotationFileSettings settings;
    ColorDefinitions colors;
    // The commands are read now, once, with the line defaults every plot uses (the same at
    // each plot of the run), so that what the reader skips is said at the load and each line
    // it passes over reaches standard error once.
    applyLineDefaultsFromEnvironment();
    clearErrors();
    // What cannot be opened at all (missing, a folder, a pipe, a device, a link loop) is not
    // handed to the reader, which would say it again in words of its own.
    const std::string unreadable = describeUnreadableInput(s.path.c_str());
    s.object = unreadable.empty() ? createAnnotationObject(nullptr, s.path.c_str(), &settings, &colors) : nullptr;
    const std::string readerError = s.object == nullptr && getErrorCode() != 0 ? getErrorText() : "";
    std::vector<std::string> problems;
    bool holdsAnnotation = false;
    if (s.object != nullptr) {
        // The header's own problems are said as every loaded file's are (sayHeaderProblems).
        if (getMessageCode() != 0 && s.object->messages.value_or("") != getMessageText())
            problems.push_back(getMessageText());
        clearErrors();
        void* tree = nullptr;
        if (s.object->structure != nullptr) s.object->structure(s.object, &tree);
        holdsAnnotation = tree != nullptr;
        if (getMessageCode() != 0) problems.push_back(getMessageText());
        clearErrors();
    }
    uint8_t palette[64][3];
    for (int i = 0; i < 64; ++i) getPaletteColor(i + 1, palette[i]);
    buildAnnotationPalette(colors.red.data(), colors.highestIndex, colors.green.data(), colors.blue.data(), palette);
    showPrompt(1, " ");
    setCursorShape(0);
    if (s.object == nullptr) {
        // One reason each: an empty file is said as one; any other file not taken in the
        // loader's own words, in the error slot where the redraw's own prompt lines do not
        // replace it, with why beside them on standard error.
        std::error_code error;
        if (unreadable.empty() && std::filesystem::file_size(s.path, error) == 0 && !error) {
            reportFailedLoad("Error: \"" + getBaseName(s.path) + "\" is empty:~no annotation read.", 3);
            return 0;
        }
        const std::string text = "Error opening \"" + getBaseName(s.path) + "\"";
        const std::string why = !unreadable.empty() ? unreadable : readerError;
        writeFailedLoadLine(why.empty() ? text : text + "~(" + s.path + ": " + why + ")");
        postStandingMessage(1, text, 3);
        return 0;
    }
    if (!holdsAnnotation) {
        // The reader passes over every line that is no command (random bytes, a text of
        // another kind, nothing at all) and says nothing: said here, as every failed load is.
        const std::string what = holdsOnlyNulBytes(s.path) ? "holds only NUL bytes" : "holds nothing to draw";
        // Refused: nothing of it is shown, kept or read again.
        reportFailedLoad("Error: \"" + getBaseName(s.path) + "\" " + what + ":~no annotation read.", 3);
        destroyDataObject(s.object);
        s.object = nullptr;
        resetAnnotationPrimitives();
        ++s.listGeneration;
        return 0;
    }
    sayHeaderProblems(s.object);
    reportAnnotationProblems(s.path, problems);
    // Held from every writer while it is loaded.
    holdReadFile(s.path, HeldFile::Read, &s, Holding::Reads);
    s.metric = settings.metric;
    s.fileScale = settings.scale;
    resetAnnotationPrimitives();
    ++s.listGeneration;
    recordModelFrame();
    s.needsPlot = true;
    return 1;
}

int loadSecondaryAnnotation(const std::string& path, int show) {
    PlanarAnnotationState& s = gPlanarAnnotation;
    const bool directoryPart = path.find('/') != std::string::npos || path.find('\\') != std::string::npos;
    if (!s.path.empty() && s.object != nullptr && !directoryPart && isSamePath(s.path.c_str(), path.c_str())) return 1;
    s.path = path;
    gSecondaryOverlays.annotationFile = makeModelFullPath(path.c_str());
    if (!loadPlanarAnnotation()) {
        s.path.clear();
        gSecondaryOverlays.annotationFile.clear();
        gSceneSwitches.annotation = 0;
        return 2;
    }
    gSceneSwitches.annotation = 1;
    if (show) {
        freeAnnotationDrape();
        gDisplaySettings.annotation = 1;
    }
    return 0;
}

void freeAnnotationDrape() {
    PlanarAnnotationState& s = gPlanarAnnotation;
    if (s.drape != nullptr) {
        if (facesDrawStyle()->texture2d == s.drape->texture) facesDrawStyle()->texture2d = nullptr;
        freeDrapeTexture(s.drape);
        s.drape = nullptr;
    }
    for (int zone = 0; zone <= kMaxZoneSwitches; ++zone) gFacesDisplaySettings.zoneAnnotationDrape[zone] = 0;
    gFacesDisplaySettings.drapeAnnotationLoaded = 0;
    gDisplaySettings.annotation = 0;
    setDisplayListRebuild(-1, 1);
}

void clearPlanarAnnotation() {
    PlanarAnnotationState& s = gPlanarAnnotation;
    if (s.object != nullptr) destroyDataObject(s.object);
    s.object = nullptr;
    releaseHeldFileOwner(&s);
    s.path.clear();
    gSecondaryOverlays.annotationFile.clear();
    freeAnnotationDrape();
    gDisplaySettings.annotation = 0;
    gDisplaySettings.annpos = 0;
    gSceneSwitches.annotation = 0;
    resetAnnotationPrimitives();
    ++s.listGeneration;
    s.needsPlot = false;
}

int isAnnotationFileLoaded() { return !gPlanarAnnotation.path.empty() && gPlanarAnnotation.object != nullptr ? 1 : 0; }

bool setAnnotationDefaults() {
    PlanarAnnotationState& s = gPlanarAnnotation;
    initAnnotationPlotting();
    const double f = s.metric == 1 ? 2.54 : 1.0;
    const double xr = gModelBounds.maximum[0] - gModelBounds.minimum[0];
    const double yr = gModelBounds.maximum[1] - gModelBounds.minimum[1];
    if (!(xr > 0.0) || !(yr > 0.0)) {
        postMessage(1, "Annotation not plotted:~the model has no~X or Y extent.", 1);
        return false;
    }
    s.plotScale = isUnsetAttributeValue(s.fileScale) ? defaultAnnotationScale(f, xr, yr) : s.fileScale / f;
    if (!(s.plotScale > 0.0)) s.plotScale = defaultAnnotationScale(f, xr, yr);
    const float pageX = static_cast<float>(xr / s.plotScale), pageY = static_cast<float>(yr / s.plotScale);
    if (s.metric == 1) krtSetmsr(2.54f);
    krtSetpag(pageX, pageY, 0.0f, 0.0f);
    krtSetwin(pageX, pageY, 0.0f, 0.0f);
    krtSetxyg(2, static_cast<float>(gModelBounds.minimum[0]), static_cast<float>(gModelBounds.maximum[0]), 2,
              static_cast<float>(gModelBounds.minimum[1]), static_cast<float>(gModelBounds.maximum[1]));
    krtSetprp(1, 1.0f, 1.0f, gModelBounds.zExaggeration > 0.0f ? gModelBounds.zExaggeration : 1.0f);
    const WindowRecord* record = getCurrentWindowRecord();
    if (record == nullptr) record = getWindowRecord(gMainWindowId);
    const float inclination = record != nullptr ? record->inclination : kDefaultInclination;
    const float azimuth = record != nullptr ? std::fmod(std::fmod(record->azimuth, 360.0f) + 360.0f, 360.0f)
                                            : kDefaultAzimuth;
    const float distance = record != nullptr && record->zoom >= 1.0f ? std::min(record->zoom, 1000.0f) : kDefaultZoom;
    krtSetvue(distance, inclination, azimuth);
    AnnotationPlotGrid& grid = gAnnotationPlotGrid;
    // No null corners: the kernel leaves out texts and symbols over null parts of its surface.
    grid.elevations[0] = static_cast<float>(gModelBounds.minimum[2]);
    grid.elevations[1] = static_cast<float>(gModelBounds.minimum[2]);
    grid.elevations[2] = static_cast<float>(gModelBounds.maximum[2]);
    grid.elevations[3] = static_cast<float>(gModelBounds.maximum[2]);
    krtMshvue(grid.elevations, 2, 2, grid.work, 1);
    nulmap();
    applyLineDefaultsFromEnvironment();
    return true;
}

// ---- menu commands ---------------------------------------------------------------------------

void selectAnnotationFile() {
    PlanarAnnotationState& s = gPlanarAnnotation;
    int answer = 0;
    const std::string chosen =
        chooseFileFromDirectory(nullptr, 0, nullptr, &answer, s.path.empty() ? nullptr : s.path.c_str(), 14);
    if (chosen.empty()) return;
    if (!s.path.empty() && isSamePath(s.path.c_str(), chosen.c_str())) {
        clearPlanarAnnotation();
        setDisplayListRebuild(-1, 1);
        redrawModelWindows(-1);
        refreshDataMenu();
        return;
    }
    const bool draped = s.drape != nullptr;
    // Another file: a full path, so that it replaces the loaded one even under the same name.
    const std::string path = chosen.find('/') != std::string::npos ? chosen : joinPath(".", chosen.c_str());
    if (loadSecondaryAnnotation(path, 0) == 2) return;
    if (draped && anyDrapeZone()) renderAnnotationDrape(nullptr);
    if (gDisplaySettings.annotation || isAnnotationDraped()) {
        redrawModelWindows(-1);
    } else {
        postMessage(1, "Please select either \"Planar\"~or \"Draped\" display.", 1);
    }
    refreshDataMenu();
}

void setPlanarAnnotation() {
    if (gPlanarAnnotation.path.empty()) {
        refuse("Please specify annotation~file name first.");
        return;
    }
    const int on = gDisplaySettings.annotation, mode = gDisplaySettings.annpos;
    PopupMenu* menu = popupCreate("Annotation Display");
    popupAddItem(menu, "   Top", on && mode == 0 ? 1 : 0, 1);
    popupAddItem(menu, "   Bottom", on && mode == 1 ? 1 : 0, 2);
    popupAddItem(menu, "   Top and Bottom", on && mode == 2 ? 1 : 0, 3);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "   Annotation off", on ? 0 : 1, 4);
    const int choice = popupRunAtPointer(menu);
    if (choice >= 1 && choice <= 3) {
        gDisplaySettings.annpos = choice - 1;
        gDisplaySettings.annotation = 1;
    } else if (choice == 4) {
        gDisplaySettings.annotation = 0;
    } else {
        return;
    }
    redrawModelWindows(-1);
}

void setDrapedAnnotation() {
    if (gFacesModel == nullptr) {
        refuse("Draped annotation only allowed~with faces files.");
        return;
    }
    if (gPlanarAnnotation.path.empty()) {
        refuse("Please specify annotation~file name first.");
        return;
    }
    if (gDrapeImages[kDrapeZone] != nullptr && gFacesDisplaySettings.drapeImageLoaded) {
        std::string answer;
        const char* question =
            "Warning: Image draping must~be disabled before draping~annotation. Disable image?~(y/n) [y] >";
        const int answered = promptText(question, 0, promptLineY(question), kMenuWindowId, nullptr, 1, &answer);
        if (!answered) return;
        if (!answer.empty() && answer[0] != 'y') return;
        removeDrapeImage(kDrapeZone);
    }
    const int redrew = chooseDrapeZones("Annotation drape zones: ", gFacesDisplaySettings.zoneAnnotationDrape,
                                        renderDrapeForWindow);
    // Zones chosen without immediate update still need their drape.
    if (anyDrapeZone() && gPlanarAnnotation.drape == nullptr) renderAnnotationDrape(nullptr);
    if (anyDrapeZone() && gPlanarAnnotation.drape != nullptr) facesDrawStyle()->texture2d = gPlanarAnnotation.drape->texture;
    setDisplayListRebuild(-1, 1);
    if (!redrew) redrawModelWindows(-1);
}

void toggleAnnotationFollowsSlices(int state) {
    if (gPlanarAnnotation.path.empty()) {
        gDisplaySettings.annfollowz = 0;
        refuse("Annotation not selected~for this display file.");
        refreshDataMenu();
        return;
    }
    if (!gDisplaySettings.annotation) {
        gDisplaySettings.annfollowz = 0;
        refuse("Annotation not displayed.");
        refreshDataMenu();
        return;
    }
    gDisplaySettings.annfollowz = state ? 1 : 0;
    redrawModelWindows(-1);
}

// ---- installation -----------------------------------------------------------------------------

void installPlanarAnnotation() {
    gSceneLayers.draw[static_cast<int>(SceneLayer::PlanarAnnotation)] = drawPlanarLayer;
    gDrapeHooks.drawDrapedAnnotation = drawDrapedAnnotation;
    gDrapeHooks.isAnnotationDraped = isAnnotationDraped;
    gDrapeHooks.freeAnnotationDrape = freeAnnotationDrape;
    gDrapeHooks.renderAnnotationDrape = renderAnnotationDrape;
    gVrmlSources.shownAnnotationFile = shownAnnotationFile;
}
