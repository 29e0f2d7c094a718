// Drawing a data model: the preparation steps by change request, the points pass (one
// vertex array in point display, kept between frames), the lines and Z sticks clipped to
// the range box with their dashed outer parts, the rubber bands of a line being built, the
// tubes, and the list's drawing entries.
#include "scatter/data_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/clip_box.h"
#include "scatter/line_tube.h"
#include "scatter/line_walk.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"

DataDrawEnvironment gDataDraw;

// ---------------------------------------------------------------------------------------
// The frame's scene
// ---------------------------------------------------------------------------------------

int dataPointInRangeBox(double x, double y, double z) {
    // An installed function decides alone, and the slack below then plays no part. Without one,
    // each axis is widened by 1e-8 of its length: an axis from 0 to 2000 gets a slack of 0.00002,
    // so 2000.00001 still counts as inside and rounding does not push a point off a face.
    if (gDataDraw.isPointInRangeBox != nullptr) return gDataDraw.isPointInRangeBox(x, y, z);
    const double* box = gDataDraw.rangeBox;
    const double p[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        double slack = 1e-8 * std::fabs(box[axis + 3] - box[axis]);
        if (p[axis] < box[axis] - slack || p[axis] > box[axis + 3] + slack) return 0;
    }
    return 1;
}

// World coordinates are expected, so callers holding model-local positions add the model's origin
// first.
int dataPointInModelBox(double x, double y, double z) {
    return gDataDraw.isPointInModelBox != nullptr ? gDataDraw.isPointInModelBox(x, y, z) : 1;
}

// The clamp covers the installed function's answer as well as the plain entry, so the result can
// index the table directly. With a tableSize of 16, entry 20 gives 15 and entry -3 gives 0.
// tableSize must be at least 1, because std::clamp needs its lower bound not to exceed the upper.
int dataKeyEntryColorIndex(int tableKind, int entry, int tableSize) {
    int index = gDataDraw.keyEntryColorIndex != nullptr ? gDataDraw.keyEntryColorIndex(tableKind, entry) : entry;
    return std::clamp(index, 0, tableSize - 1);
}

int SegClipX(const double p1[3], const double p2[3], double out[3], const double boxMin[3], const double boxMax[3]) {
    // The parameter along p1->p2 at which the segment first crosses a face outward.
    double leave = 1.0;
    bool crosses = false;
    for (int axis = 0; axis < 3; ++axis) {
        double d = p2[axis] - p1[axis];
        // 2.0 lies past the segment's end and means no crossing on this axis. An axis without
        // movement keeps it, which also avoids a division by zero.
        double t = 2.0;
        if (d > 0.0 && p2[axis] > boxMax[axis]) {
            t = (boxMax[axis] - p1[axis]) / d;
        } else if (d < 0.0 && p2[axis] < boxMin[axis]) {
            t = (boxMin[axis] - p1[axis]) / d;
        }
        if (t <= 1.0) {
            crosses = true;
            // A p1 lying a rounding error beyond the face gives a slightly negative t; raising it
            // to 0 puts the crossing at p1 rather than behind it.
            leave = std::min(leave, std::max(t, 0.0));
        }
    }
    if (!crosses) return 0;
    for (int axis = 0; axis < 3; ++axis) {
        out[axis] = p1[axis] + leave * (p2[axis] - p1[axis]);
        // The interpolation can miss the face by a rounding error, so the clamp brings the result
        // back within the bounds on each axis.
        out[axis] = std::clamp(out[axis], boxMin[axis], boxMax[axis]);
    }
    return 1;
}

namespace {

// Bit 0 holds the stored result of the range box test, so drawing reads it instead of testing the
// position again. It must be current before points or lines are drawn, which is why draw() handles
// change request 1 first.
bool rangeFlag(const ZValue& value) { return (value.flags & 1) != 0; }

// Sets the drawn byte of every Z value of the shown lines (inside the range box, in the
// property range, passing the id filters) and visits the drawn ones.
template <class Visit>
void forEachDrawnValue(DataLine* lines, Visit visit) {
    forEachLine(lines, [&](DataLine& line) {
        // Points of a hidden line are left untouched, so their drawn bytes keep the values of an
        // earlier pass.
        if (!line.shown) return;
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            PointCoordinates* record = point->coordinates;
            if (record == nullptr) continue;
            const bool passes = (point->flags & kPointInPropertyRange) && (point->flags & kPointPassesIdFilters);
            for (int z = 0; z < record->zCount; ++z) {
                ZValue& value = record->zValues[z];
                // The byte is written for failing values too, which clears the mark of an earlier
                // pass. drawLineHighlighted relies on it later to pick the points it repaints.
                value.drawn = passes && rangeFlag(value) ? 1 : 0;
                if (value.drawn) visit(*point, z);
            }
        }
    });
}

// Solid (0) and dashed (1) line pieces, each drawn as one array.
void drawLineArrays(const std::vector<float> (&vertices)[2], const std::vector<unsigned char> (&colours)[2]) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int dashed = 0; dashed < 2; ++dashed) {
        // data() of an empty vector may be null, so an empty kind is passed over before its
        // pointers are set.
        if (vertices[dashed].empty()) continue;
        if (dashed) {
            glEnable(GL_LINE_STIPPLE);
            // The pattern is read from the lowest bit: four pixels off, then four on, repeated
            // along the line.
            glLineStipple(1, 0xF0F0);
        }
        glVertexPointer(3, GL_FLOAT, 0, vertices[dashed].data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours[dashed].data());
        // Three floats make one vertex and two vertices one segment, so 12 floats give a count of
        // 4 and draw two lines.
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices[dashed].size() / 3));
        if (dashed) glDisable(GL_LINE_STIPPLE);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The line pieces of one pass, gathered before they are drawn.
struct LineBatch {
    std::vector<float> vertices[2];  // model-local: small enough for floats
    std::vector<unsigned char> colours[2];

    // The flag doubles as the array index, 0 solid and 1 dashed. Both ends get the same colour,
    // and vertices and colours grow by six entries together, which keeps the two arrays aligned
    // for drawLineArrays.
    void add(bool isDashed, const double a[3], const double b[3], const unsigned char colour[3]) {
        vertices[isDashed].insert(vertices[isDashed].end(),
                                  {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                                   static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])});
        colours[isDashed].insert(colours[isDashed].end(),
                                 {colour[0], colour[1], colour[2], colour[0], colour[1], colour[2]});
    }
    void clear() {
        for (int i = 0; i < 2; ++i) {
            vertices[i].clear();
            colours[i].clear();
        }
    }
    void flush() {
        drawLineArrays(vertices, colours);
        clear();
    }
};

// One batch serves all models, so a pass has to leave it empty: keepAndDrawLines and flush both
// clear it. Leftover pieces would show up in the next model's lines, under the wrong origin.
// Clearing keeps the allocated memory for the next pass.
LineBatch& lineBatch() {
    static LineBatch batch;
    return batch;
}

// The lighting, smoothing and width of a line pass, undone at its end.
struct LinePassState {
    // Member initialisers run before the constructor's body, so this reads the lighting state
    // before the body switches it off.
    GLboolean lit = glIsEnabled(GL_LIGHTING);
    LinePassState() {
        glDisable(GL_LIGHTING);
        if (gDataDraw.lineAntialias) {
            glEnable(GL_LINE_SMOOTH);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glLineWidth(static_cast<float>(std::max(1, gDataDraw.lineWidth)));
    }
    ~LinePassState() {
        if (lit) glEnable(GL_LIGHTING);
        glLineWidth(1.0f);
        // The setting is read again here, so it must not change while the object lives; otherwise
        // smoothing and blending would not be undone as they were set.
        if (gDataDraw.lineAntialias) {
            glDisable(GL_LINE_SMOOTH);
            glDisable(GL_BLEND);
        }
    }
};

// One segment (or Z stick) P-Q of a model drawn by the range-box flags of its ends; the
// piece inside the box is solid when insideSolid, else dashed with "lineclipdashed".
void drawClippedPiece(const ModelData& model, const double p[3], bool pInside, const double q[3], bool qInside,
                      bool insideSolid, const unsigned char colour[3]) {
    // p and q are model-local. Four cases follow from the two flags: both ends inside draws the
    // whole segment, one inside splits it at the box face, and both outside draws it whole and
    // dashed, or not at all.
    LineBatch& batch = lineBatch();
    const double* o = model.origin;
    const double* c = gDataDraw.sceneCentre;
    const bool dashing = gDataDraw.lineClipDashed != 0;
    // Pieces outside the range box need both the dashing setting and a data file as the current
    // entry, and their outer ends must lie in the primary model's box.
    const bool primaryDashing = dashing && gDataDraw.dataPrimary;
    auto vrml = [&](const double a[3], const double b[3]) {
        if (!gDataDraw.vrmlCapture || gDataDraw.vrmlWriteLineSegment == nullptr) return;
        const int rgb[3] = {colour[0], colour[1], colour[2]};
        // Adding the origin and subtracting the scene centre turns local positions into the
        // scene-centred ones the writer takes. A local 30 with origin 500 and centre 510 becomes
        // 20.
        gDataDraw.vrmlWriteLineSegment(a[0] + o[0] - c[0], a[1] + o[1] - c[1], a[2] + o[2] - c[2], b[0] + o[0] - c[0],
                                       b[1] + o[1] - c[1], b[2] + o[2] - c[2], rgb);
    };
    auto inside = [&](const double a[3], const double b[3]) {
        if (insideSolid) {
            batch.add(false, a, b, colour);
        } else if (dashing) {
            batch.add(true, a, b, colour);
        }
        vrml(a, b);
    };
    auto inModelBox = [&](const double a[3]) { return dataPointInModelBox(a[0] + o[0], a[1] + o[1], a[2] + o[2]) != 0; };
    const double* box = gDataDraw.rangeBox;
    // The range box is in world coordinates; taking off the origin brings it into the same local
    // system as p and q.
    const double boxMin[3] = {box[0] - o[0], box[1] - o[1], box[2] - o[2]};
    const double boxMax[3] = {box[3] - o[0], box[4] - o[1], box[5] - o[2]};
    double x[3];
    if (pInside && qInside) {
        inside(p, q);
    } else if (pInside) {
        if (!SegClipX(p, q, x, boxMin, boxMax)) return;
        inside(p, x);
        if (primaryDashing && inModelBox(q)) {
            batch.add(true, x, q, colour);
            vrml(x, q);
        }
    } else if (qInside) {
        // SegClipX wants the inside end first, so the ends are swapped for the call. The pieces
        // are still added in the direction from p to q.
        if (!SegClipX(q, p, x, boxMin, boxMax)) return;
        if (primaryDashing && inModelBox(p)) {
            batch.add(true, p, x, colour);
            vrml(p, x);
        }
        inside(x, q);
    } else if (primaryDashing && inModelBox(p) && inModelBox(q)) {
        batch.add(true, p, q, colour);
        vrml(p, q);
    }
}

// Both output flags are set on every call, also when the result is false, so the caller can choose
// between sticks and lines from them.
bool hasLineColumns(const ModelData& model, bool& lineid, bool& wellid) {
    lineid = model.coordinates && model.coordinates->lineid != kNoColumn;
    wellid = model.symbol && model.symbol->columns[kSlotWellid] != kNoColumn;
    return lineid || wellid;
}

int modelZCount(const ModelData& model) { return model.coordinates ? model.coordinates->zCount : 0; }

// The current line of the edit state when the model may show its rubber bands.
DataLine* rubberBandLine(const ModelData& model) {
    // Requiring exactly one Z column lets drawRubberBands read zValues[0] without a further count
    // check. A line without a last point has nothing to start a band from and gives null.
    if (!model.currentFlag || modelZCount(model) != 1 || !model.editState) return nullptr;
    DataLine* line = model.editState->currentLine;
    return line != nullptr && line->lastPoint() != nullptr ? line : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The model's draw
// ---------------------------------------------------------------------------------------

void DataDisplay::draw() {
    ModelData* model = owner;
    if (model == nullptr) return;
    // This is a reference, so bits added below take effect later in the same call, and clearing
    // them at the end clears them in the model.
    uint32_t& requests = model->changeRequests;
    // A range box that moved since the flags were set renews them, whoever forgot to ask.
    if (std::memcmp(cachedRangeBox, gDataDraw.rangeBox, sizeof cachedRangeBox) != 0) requests |= 1;
    // 0x1f covers the five request bits handled below. The kept arrays are dropped before any step
    // runs, so the passes further down gather from the updated values.
    if ((requests & 0x1f) != 0 || highlightLineId.has()) invalidate();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The vertices stay model-local and this translation, computed in doubles, places them. Large
    // world coordinates therefore never reach the float arrays. With origin 500000 and scene
    // centre 500100 the shift is -100, and a local 30 lands at -70.
    glTranslated(model->origin[0] - gDataDraw.sceneCentre[0], model->origin[1] - gDataDraw.sceneCentre[1],
                 model->origin[2] - gDataDraw.sceneCentre[2]);
    GLboolean normalize = glIsEnabled(GL_NORMALIZE);
    // Normals are rescaled to unit length, so a scale in the modelview matrix does not alter the
    // lighting. The previous setting comes back at the end.
    glEnable(GL_NORMALIZE);

    if (requests & 1) {
        // A changed range box also calls for new tubes. The bit is set ahead of the test for 0x10
        // below, so they are rebuilt in this same frame.
        requests |= 0x10;
        markRangeBox();
    }
    // A pending highlight forces a recolouring even without request 2, and highlight follows it,
    // so the highlight is applied last.
    if ((requests & 2) || highlightLineId.has()) recolor();
    if (highlightLineId.has()) {
        highlight(highlightLineId.get(), highlightSegment, highlightColor);
        requests |= 0x10;
        // The highlight is a one-time order: resetting it here keeps the next frame from
        // invalidating and recolouring again.
        highlightLineId.reset();
        highlightSegment = -1;
        highlightColor[0] = highlightColor[1] = highlightColor[2] = 255;
    }
    if ((requests & 4) && model->fileKind == 71 && model->property) markPropertyRange();
    if (requests & 8) applyDisplayFilters();
    if (requests & 0x10) rebuildTubes();

    drawPoints();
    bool lineid = false, wellid = false;
    if (linesShown && hasLineColumns(*model, lineid, wellid)) {
        // Several Z columns with a well id but no line id join the values of each point
        // vertically. Every other combination joins successive points, once per Z column.
        if (modelZCount(*model) > 1 && wellid && !lineid) {
            drawSticks();
        } else {
            drawLines();
            // drawLines has restored the lighting by the time it returns, so the tubes are not
            // drawn under the line pass's state.
            drawTubes();
        }
    }
    // Only the five bits handled above are cleared; higher bits stay set for whoever uses them.
    requests &= ~0x1fu;
    if (!normalize) glDisable(GL_NORMALIZE);
    glPopMatrix();
}

// ---------------------------------------------------------------------------------------
// Points
// ---------------------------------------------------------------------------------------

void DataDisplay::drawPointsBatched() {
    ModelData* model = owner;
    // While the cache is valid the lines are not walked at all, so the drawn bytes and each
    // record's current index stay as the last rebuild left them.
    if (!pointCacheValid) {
        pointVertices.clear();
        pointColors.clear();
        forEachDrawnValue(model->lines, [&](DataPoint& point, int z) {
            PointCoordinates* record = point.coordinates;
            const ZValue& value = record->zValues[z];
            // A missing value does not move current, so its vertex takes the height of the
            // record's current value but keeps its own colour. With column 0 at 5 and column 1
            // missing, both vertices lie at 5.
            if (!value.missing) record->current = z;
            const ZValue& shown = record->zValues[record->current];
            pointVertices.insert(pointVertices.end(), {static_cast<float>(record->x), static_cast<float>(record->y),
                                                       static_cast<float>(shown.value)});
            pointColors.insert(pointColors.end(), {value.color[0], value.color[1], value.color[2]});
        });
        pointCacheValid = true;
    }
    if (pointVertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pointVertices.data());
    glColorPointer(3, GL_UNSIGNED_BYTE, 0, pointColors.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(pointVertices.size() / 3));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DataDisplay::drawPoints() {
    ModelData* model = owner;
    const bool batched = pointDisplay && !model->hasFourCornerOrVector();
    GLboolean lit = glIsEnabled(GL_LIGHTING);
    if (batched) {
        // With lighting off, the colours in the array appear as stored.
        glDisable(GL_LIGHTING);
        glPointSize(2.0f * pointSizeFactor);
        if (gDataDraw.pointSmoothing) glEnable(GL_POINT_SMOOTH);
    }
    if (gDataDraw.dataPointClip) ClipBoxEnable(gDataDraw.clipBox);
    if (model->fourCorner) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);

    if (batched) {
        drawPointsBatched();
    } else {
        // Single drawing bypasses the arrays, so they are marked stale and a later return to point
        // display rebuilds them.
        pointCacheValid = false;
        forEachDrawnValue(model->lines, [&](DataPoint& point, int z) { point.draw(*model, z, 0, 0); });
    }
    // The target is drawn here, before the clip box and the point settings are undone, so it is
    // subject to the same clipping as the points.
    if (model->currentFlag && modelZCount(*model) == 1 && model->editState && model->editState->lineState == 2 &&
        model->editState->currentLine != nullptr && model->editState->currentLine->firstPoint() != nullptr)
        drawExtensionTarget();

    if (batched) {
        if (gDataDraw.pointSmoothing) glDisable(GL_POINT_SMOOTH);
        if (lit) glEnable(GL_LIGHTING);
    }
    if (gDataDraw.dataPointClip) ClipBoxDisable();
    if (model->fourCorner) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

void DataDisplay::drawExtensionTarget() {
    ModelData* model = owner;
    if (!gDataDraw.hasExtensionTarget) return;
    const double* t = gDataDraw.extensionTarget;
    if (!dataPointInRangeBox(t[0], t[1], t[2])) return;
    // A temporary point borrows the normal point drawing. This function owns it and destroys it on
    // both ways out after the creation.
    DataPoint* target = DataPoint::create(model, 1, 1, kRecordAll);
    if (target == nullptr || target->coordinates == nullptr) {
        DataPoint::destroy(target);
        return;
    }
    // The target is given in world coordinates, while a record holds model-local ones.
    target->coordinates->x = t[0] - model->origin[0];
    target->coordinates->y = t[1] - model->origin[1];
    ZValue& value = target->coordinates->zValues[0];
    value.value = t[2] - model->origin[2];
    value.missing = 0;
    value.color[0] = value.color[1] = value.color[2] = 255;
    target->line = model->editState->currentLine;
    target->draw(*model, 0, 0, 1);
    DataPoint::destroy(target);
}

// ---------------------------------------------------------------------------------------
// Lines, sticks and rubber bands
// ---------------------------------------------------------------------------------------

void DataDisplay::drawLine(DataLine* line, int z) {
    ModelData* model = owner;
    if (line == nullptr || !line->shown || line->firstPoint() == nullptr) return;
    DataPoint* previous = nullptr;
    double p[3] = {0, 0, 0};
    for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
        PointCoordinates* record = point->coordinates;
        bool visible = record != nullptr && z < record->zCount && (point->flags & kPointPassesIdFilters) &&
                       !record->zValues[z].missing;
        if (!visible) {
            // A missing or filtered point breaks the line instead of being bridged. Of the points
            // A, B, C, D with B missing, only C-D is drawn.
            previous = nullptr;
            continue;
        }
        record->current = z;
        const double q[3] = {record->x, record->y, record->zValues[z].value};
        if (previous != nullptr) {
            // Falling outside the property range does not break the line. It makes the part inside
            // the range box dashed, or leaves it out when dashing is off.
            const bool shown =
                (previous->flags & kPointInPropertyRange) && (point->flags & kPointInPropertyRange);
            // previous holds only points that passed the visibility test for this z, so its record
            // and column exist here. The segment takes the colour of its starting point.
            drawClippedPiece(*model, p, rangeFlag(previous->coordinates->zValues[z]), q,
                             rangeFlag(record->zValues[z]), shown, previous->lineColor);
        }
        std::memcpy(p, q, sizeof p);
        previous = point;
    }
}

bool DataDisplay::drawKeptLines(int kind) {
    // The kept pieces serve while nothing changed; a VRML capture walks the lines again to
    // write them.
    const int settings = kind | gDataDraw.lineClipDashed << 2 | gDataDraw.dataPrimary << 3;
    if (lineCacheValid && settings == lineCacheSettings && !gDataDraw.vrmlCapture) {
        drawLineArrays(lineVertices, lineColors);
        return true;
    }
    // Returning false obliges the caller to gather the pieces and call keepAndDrawLines, since the
    // settings are already recorded as those of the cache. The kind (1 lines, 2 sticks) fills the
    // two low bits, so kind 1 with dashing and a primary data file gives 1 + 4 + 8 = 13.
    lineCacheSettings = settings;
    return false;
}

void DataDisplay::keepAndDrawLines() {
    LineBatch& batch = lineBatch();
    for (int i = 0; i < 2; ++i) {
        // Swapping hands over the gathered pieces without copying. The batch receives the old kept
        // arrays, whose contents the clear below discards.
        lineVertices[i].swap(batch.vertices[i]);
        lineColors[i].swap(batch.colours[i]);
    }
    batch.clear();
    lineCacheValid = true;
    drawLineArrays(lineVertices, lineColors);
}

void DataDisplay::drawLines() {
    ModelData* model = owner;
    LinePassState state;
    if (!drawKeptLines(1)) {
        const int zCount = modelZCount(*model);
        for (int z = 0; z < zCount; ++z) {
            forEachLine(model->lines, [&](DataLine& line) { drawLine(&line, z); });
        }
        keepAndDrawLines();
    }
    // The bands follow the cursor and the edit state, so they are drawn afresh each frame and stay
    // out of the kept arrays. The line state is still in force, which gives them the same width
    // and no lighting.
    drawRubberBands();
}

void DataDisplay::drawPointSticks(DataPoint* point) {
    PointCoordinates* record = point->coordinates;
    if (record == nullptr || !(point->flags & kPointPassesIdFilters)) return;
    // a is the last present value, where the next stick starts. Missing values are bridged, unlike
    // in drawLine: with columns 0 and 2 present and 1 missing, one stick runs from 0 to 2. A point
    // with a single present value gets no stick.
    int a = -1;
    for (int z = 0; z < record->zCount; ++z) {
        if (!record->zValues[z].missing) {
            a = z;
            break;
        }
    }
    if (a < 0) return;
    for (int i = a + 1; i < record->zCount; ++i) {
        if (record->zValues[i].missing) continue;
        const double p[3] = {record->x, record->y, record->zValues[a].value};
        const double q[3] = {record->x, record->y, record->zValues[i].value};
        // The part inside the range box is always solid here, as sticks take no account of the
        // property range.
        drawClippedPiece(*owner, p, rangeFlag(record->zValues[a]), q, rangeFlag(record->zValues[i]), true,
                         point->lineColor);
        a = i;
    }
}

void DataDisplay::drawSticks() {
    LinePassState state;
    if (drawKeptLines(2)) return;
    forEachLine(owner->lines, [&](DataLine& line) {
        if (!line.shown) return;
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) drawPointSticks(point);
    });
    keepAndDrawLines();
}

void DataDisplay::drawRubberBands() {
    ModelData* model = owner;
    DataLine* line = rubberBandLine(*model);
    if (line == nullptr) return;
    DataPoint* last = line->lastPoint();
    PointCoordinates* record = last->coordinates;
    if (record == nullptr || record->zValues[0].missing) return;
    const double* o = model->origin;
    const double p[3] = {record->x, record->y, record->zValues[0].value};
    // Only the band's start is tested against the range box; its free end may lie outside.
    if (!dataPointInRangeBox(p[0] + o[0], p[1] + o[1], p[2] + o[2])) return;
    const int state = model->editState->lineState;
    double q[3];
    if ((state == 0 || state == 1) && gDataDraw.cursorShown) {
        // The cursor is stored relative to the scene centre, so it goes through world to
        // model-local coordinates. With centre 100, relative position 5 and origin 90, the band
        // ends at 15.
        for (int axis = 0; axis < 3; ++axis)
            q[axis] = gDataDraw.sceneCentre[axis] + gDataDraw.cursorRelative[axis] - o[axis];
        if (state == 0) {
            glColor3ubv(last->lineColor);
        } else {
            glColor3ub(255, 255, 255);
        }
    } else if (state == 2 && gDataDraw.hasExtensionTarget) {
        for (int axis = 0; axis < 3; ++axis) q[axis] = gDataDraw.extensionTarget[axis] - o[axis];
        glColor3ub(255, 255, 255);
    } else {
        return;
    }
    glBegin(GL_LINES);
    glVertex3dv(p);
    glVertex3dv(q);
    glEnd();
}

void DataDisplay::drawTubes() {
    forEachLine(owner->lines, [&](DataLine& line) {
        if (line.tube != nullptr && line.tube->shown) line.tube->draw(*this);
    });
}

// This runs outside draw(), so it sets up the model's translation itself. It relies on the drawn
// bytes of the last points pass to know which points are on screen.
void DataDisplay::drawLineHighlighted(DataLine* line, int z) {
    ModelData* model = owner;
    if (model == nullptr || line == nullptr || !line->shown || line->firstPoint() == nullptr) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(model->origin[0] - gDataDraw.sceneCentre[0], model->origin[1] - gDataDraw.sceneCentre[1],
                 model->origin[2] - gDataDraw.sceneCentre[2]);
    for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
        PointCoordinates* record = point->coordinates;
        if (record == nullptr || z >= record->zCount || !record->zValues[z].drawn) continue;
        ZValue& value = record->zValues[z];
        value.color[0] = value.color[1] = value.color[2] = 255;
        value.highlighted = 1;
        // The white is written into the stored colours, and drawLine below reads lineColor, so
        // this loop has to finish before the line is drawn.
        point->lineColor[0] = point->lineColor[1] = point->lineColor[2] = 255;
        point->draw(*model, z, 0, 1);
    }
    {
        LinePassState state;
        drawLine(line, z);
        // drawLine only gathers pieces. The flush draws them while the line state is still active
        // and empties the shared batch without touching the kept arrays.
        lineBatch().flush();
    }
    glPopMatrix();
    glFlush();
    // The stored colours have changed, so the arrays kept for the following frames no longer match
    // them.
    invalidate();
}

// ---------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------

void ModelData::drawAll() { drawAllExcept(nullptr); }

void ModelData::drawAllExcept(const ModelData* except) {
    for (ModelData* model : members()) {
        // A null except matches no member, which is how drawAll reaches every shown model that has
        // a display.
        if (model == except || !model->shownFlag || !model->display) continue;
        model->display->draw();
    }
}

int ModelData::anySupportsColorMode(int mode) const {
    for (ModelData* model : members()) {
        // The shown flag is not consulted, so a hidden model with a display also counts.
        if (model->display && model->display->supportsColorMode(mode)) return 1;
    }
    return 0;
}
