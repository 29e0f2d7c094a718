// Preparing a data model for drawing: the colour mode, the marks the change requests renew
// (range box, colours, property range, id filters, tubes), highlights, the unit ratio of
// true dips, and picking by GL selection names.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "data/space.h"
#include "scatter/data_drawing.h"
#include "scatter/line_tube.h"
#include "scatter/line_walk.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"

namespace {

// Runs visit on the points of each line in list order, stopping at the sentinel or at a null first
// point. The next pointer is read after visit returns, so visit may change a point but must not
// free or unlink it.
template <class Visit>
void forEachPoint(DataLine* lines, Visit visit) {
    forEachLine(lines, [&](DataLine& line) {
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next)
            visit(*point);
    });
}

// Answers 1 when the model has a symbol role and a column is mapped to slot. The slot is used as
// an index unchecked, so callers pass one of the kSlot constants.
int symbolHas(const ModelData& model, int slot) {
    return model.symbol && model.symbol->columns[slot] != kNoColumn ? 1 : 0;
}

// Members of the loaded list other than model, plus model itself.
int loadedModelCount(const ModelData* model) {
    ModelData* list = scatterDataFileList();
    if (list == nullptr) return 1;
    // The count starts at 1 for model itself, whether or not it stands in the list, and the loop
    // skips it there. With A and B loaded, asking for A gives 2, while asking for a set kept off
    // the list gives 3.
    int count = 1;
    for (ModelData* member : list->members()) {
        if (member != model) ++count;
    }
    return count;
}

// Changes bit 0 alone; the other flag bits of the value keep their state.
void setRangeFlag(ZValue& value, bool inside) {
    if (inside) {
        value.flags |= 1;
    } else {
        value.flags &= static_cast<uint16_t>(~1u);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Colour modes
// ---------------------------------------------------------------------------------------

void DataDisplay::chooseColorMode() {
    const ModelData* model = owner;
    if (model == nullptr) {
        colorMode = kColorUniform;
        return;
    }
    // The first match wins, so the order of these tests is the precedence: time, feature, symbol,
    // zone, then property. A set with both a time column and a feature colour column is coloured
    // by time.
    if (model->time && model->time->hasColumn()) {
        colorMode = kColorByTime;
    } else if (model->feature && model->feature->colorColumn != kNoColumn) {
        colorMode = kColorByFeature;
    } else if (symbolHas(*model, kSlotSymcolor) || symbolHas(*model, kSlotLinecol)) {
        colorMode = kColorBySymbol;
    } else if (symbolHas(*model, kSlotZonecol)) {
        colorMode = kColorByZone;
    } else if (model->fileKind == 71 && model->property) {
        colorMode = kColorByProperty;
    } else {
        int entryType = gDataDraw.currentEntryFileType != nullptr ? gDataDraw.currentEntryFileType() : 0;
        int zCount = model->coordinates ? model->coordinates->zCount : 0;
        // Colouring by Z is the default just for a set with a single Z column, with neither
        // four-corner nor vector data and with no other set loaded. In the remaining cases the set
        // gets one uniform colour.
        bool lone = entryType == 25 && zCount == 1 && !model->fourCorner && !model->vector &&
                    loadedModelCount(model) == 1;
        colorMode = lone ? kColorByZ : kColorUniform;
    }
}

// Tells whether the data can back a mode, using the same column tests as chooseColorMode but
// without its precedence, so several modes can be supported at once. Uniform and by Z are accepted
// even without an owner.
int DataDisplay::supportsColorMode(int mode) const {
    const ModelData* model = owner;
    if (model == nullptr) return mode == kColorUniform || mode == kColorByZ ? 1 : 0;
    switch (mode) {
        case kColorByFeature:
            return model->feature && model->feature->colorColumn != kNoColumn ? 1 : 0;
        case kColorByProperty:
            return model->fileKind == 71 && model->property ? 1 : 0;
        case kColorBySymbol:
            return symbolHas(*model, kSlotSymcolor) || symbolHas(*model, kSlotLinecol) ? 1 : 0;
        case kColorByTime:
            return model->time && model->time->hasColumn() ? 1 : 0;
        case kColorByZone:
            return symbolHas(*model, kSlotZonecol);
        case kColorUniform:
        case kColorByZ:
            return 1;
        default:
            return 0;
    }
}

int DataDisplay::countTubes() const {
    int count = 0;
    if (owner != nullptr) forEachLine(owner->lines, [&](DataLine& line) { count += line.tube != nullptr ? 1 : 0; });
    return count;
}

// ---------------------------------------------------------------------------------------
// Highlights
// ---------------------------------------------------------------------------------------

namespace {

// Gives all Z values of a point the three bytes of colour, or, when colour is null, the colours
// setColor works out from the model. This is how highlight both lays a colour on and takes it off
// again.
void colourValues(const ModelData& model, DataPoint* point, const unsigned char* colour) {
    PointCoordinates* record = point->coordinates;
    if (record == nullptr) return;
    for (int z = 0; z < record->zCount; ++z) {
        if (colour != nullptr) {
            std::memcpy(record->zValues[z].color, colour, 3);
            record->zValues[z].highlighted = 0;
        } else {
            point->setColor(model, z);
        }
    }
}

// A point's line colour belongs to the stretch from that point to the next one, which is why
// highlight leaves it alone on the point that closes a segment.
void colourLine(const ModelData& model, DataPoint* point, const unsigned char* colour) {
    if (colour != nullptr) {
        std::memcpy(point->lineColor, colour, 3);
    } else {
        point->setLineColor(model);
    }
}

int isControlPoint(const DataPoint* point) {
    return point->wellDeviation != nullptr && point->wellDeviation->origPt != kNullInteger ? 1 : 0;
}

}  // namespace

// A negative segment means the whole line, otherwise segments count from 0. A null colour restores
// the model's own colours. An unknown name, an empty line or a segment past the end changes
// nothing.
void DataDisplay::highlight(const char* name, int segment, const unsigned char* colour) {
    ModelData* model = owner;
    if (model == nullptr || name == nullptr) return;
    DataLine* line = model->findLine(name);
    if (line == nullptr || line->firstPoint() == nullptr) return;
    if (segment < 0) {
        for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            colourValues(*model, point, colour);
            colourLine(*model, point, colour);
        }
        return;
    }
    // A single point has no segment to highlight, though a whole-line highlight above still
    // colours it.
    if (line->points->countPoints() < 2) return;
    const bool controlPoints = model->wellDeviation && model->wellDeviation->columns[10] != kNoColumn;
    if (controlPoints) {
        // Segments run between control points (orig_pt set), over the interpolated points.
        DataPoint* start = line->firstPoint();
        while (!start->isSentinel() && !isControlPoint(start)) start = start->next;
        // Steps from one control point to the next, segment times. With control points at
        // positions 0, 4 and 9, segment 1 starts at position 4; too large a number runs into the
        // sentinel and is dropped below.
        for (int i = 0; i < segment && !start->isSentinel(); ++i) {
            start = start->next;
            while (!start->isSentinel() && !isControlPoint(start)) start = start->next;
        }
        if (start->isSentinel() || start == line->lastPoint()) return;
        DataPoint* point = start;
        colourValues(*model, point, colour);
        colourLine(*model, point, colour);
        // Values are coloured up to and including the closing control point, line colours just up
        // to the point before it. In the example from 4 to 9, values 4 to 9 and line colours 4 to
        // 8 change. Without a closing control point the colour runs to the end of the line.
        for (point = point->next; !point->isSentinel(); point = point->next) {
            colourValues(*model, point, colour);
            if (isControlPoint(point)) break;
            colourLine(*model, point, colour);
        }
        return;
    }
    DataPoint* start = line->firstPoint();
    // Without control points, segment i joins points i and i + 1, so the last point starts no
    // segment.
    for (int i = 0; i < segment && !start->isSentinel(); ++i) start = start->next;
    if (start->isSentinel() || start->next->isSentinel()) return;
    colourValues(*model, start, colour);
    colourValues(*model, start->next, colour);
    colourLine(*model, start, colour);
}

// ---------------------------------------------------------------------------------------
// The preparation steps
// ---------------------------------------------------------------------------------------

void DataDisplay::markRangeBox() {
    ModelData* model = owner;
    if (model == nullptr) return;
    // Stored coordinates are relative to the model's origin while the range box test gets absolute
    // ones, so the origin is added back in each of the tests below.
    const double* o = model->origin;
    forEachPoint(model->lines, [&](DataPoint& point) {
        PointCoordinates* record = point.coordinates;
        if (record == nullptr || record->zCount < 1) return;
        // A valid vector is judged by its first end point alone, and the result goes to the first
        // Z value; the flags of further Z values are left as they were.
        if (point.vector != nullptr && point.vector->valid) {
            const double* e = point.vector->ends;
            setRangeFlag(record->zValues[0], dataPointInRangeBox(e[0] + o[0], e[1] + o[1], e[2] + o[2]) != 0);
            return;
        }
        // A four-corner point is treated the same way, by its first corner. Vector data is tested
        // first and wins when a point has both.
        if (point.fourCorner != nullptr && point.fourCorner->valid) {
            const double* c = point.fourCorner->corners;
            setRangeFlag(record->zValues[0], dataPointInRangeBox(c[0] + o[0], c[1] + o[1], c[2] + o[2]) != 0);
            return;
        }
        for (int z = 0; z < record->zCount; ++z) {
            ZValue& value = record->zValues[z];
            // A missing value has no position to test, so it counts as outside the box.
            if (value.missing) {
                setRangeFlag(value, false);
                continue;
            }
            // The record is left with current on its last value that is not missing.
            record->current = z;
            setRangeFlag(value, dataPointInRangeBox(record->x + o[0], record->y + o[1], value.value + o[2]) != 0);
        }
    });
    // Copied once the flags are set, so cachedRangeBox tells which box they were worked out for.
    std::memcpy(cachedRangeBox, gDataDraw.rangeBox, sizeof cachedRangeBox);
}

void DataDisplay::recolor() {
    ModelData* model = owner;
    if (model == nullptr) return;
    // With more than one set loaded, the ordering keys all take the first key's value before any
    // point is coloured: 5, 2, 9 becomes 5, 5, 5.
    if (loadedModelCount(model) > 1 && !orderingKeys.empty()) {
        for (int& key : orderingKeys) key = orderingKeys[0];
    }
    forEachPoint(model->lines, [&](DataPoint& point) {
        PointCoordinates* record = point.coordinates;
        if (record != nullptr) {
            for (int z = 0; z < record->zCount; ++z) point.setColor(*model, z);
        }
        // Outside the coordinates test on purpose of the data: a point without a coordinate record
        // still has a line colour to renew.
        point.setLineColor(*model);
    });
}

void DataDisplay::markPropertyRange() {
    ModelData* model = owner;
    // The same condition as for colouring by property; for other sets the point flags stay
    // untouched.
    if (model == nullptr || model->fileKind != 71 || !model->property) return;
    const PropertyRole& role = *model->property;
    forEachPoint(model->lines, [&](DataPoint& point) {
        // A point without a property record is tested as the null value, so isShown decides
        // whether such points count as in range.
        double value = point.property != nullptr ? point.property->value : kNullReal;
        if (role.isShown(value)) {
            point.flags |= kPointInPropertyRange;
        } else {
            point.flags &= ~static_cast<uint32_t>(kPointInPropertyRange);
        }
    });
}

void DataDisplay::applyDisplayFilters() {
    ModelData* model = owner;
    if (model == nullptr) return;
    // An id that is not in the list counts as shown; it takes a node with shown cleared to hide
    // something.
    auto shownIn = [](const IdList* list, const char* name) {
        const IdNode* node = list->find(name);
        return node == nullptr || node->shown != 0;
    };
    forEachLine(model->lines, [&](DataLine& line) {
        // Line and points are first reset to shown, so that whatever an earlier run hid comes back
        // when its id is switched on again.
        line.shown = 1;
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next)
            point->flags |= kPointPassesIdFilters;
        // A hidden line id settles the matter for all points of the line, and the feature and
        // fault block lists are not consulted.
        if (model->lineIds && !shownIn(model->lineIds.get(), line.name.get())) {
            line.shown = 0;
            for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next)
                point->flags &= ~static_cast<uint32_t>(kPointPassesIdFilters);
            return;
        }
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            bool hidden = false;
            if (model->featureIds && point->feature != nullptr)
                hidden = !shownIn(model->featureIds.get(), point->feature->name.get());
            // Either list is enough to hide a point, so the fault block is looked up just when the
            // feature has not hidden it already.
            if (!hidden && model->faultBlocks && point->symbol != nullptr)
                hidden = !shownIn(model->faultBlocks.get(), point->symbol->text(kSlotFaultblock));
            if (hidden) point->flags &= ~static_cast<uint32_t>(kPointPassesIdFilters);
        }
    });
}

void DataDisplay::rebuildTubes() {
    ModelData* model = owner;
    if (model == nullptr || model->lines == nullptr) return;
    for (DataLine* line = model->lines->next; line != model->lines && !line->isSentinel(); line = line->next) {
        if (line->points == nullptr) break;
        // Tubes are renewed here, not created: a line that has none, or has no name, is passed
        // over.
        if (line->tube == nullptr || !line->name.has()) continue;
        // A line whose rebuild fails loses its tube; the other lines' tubes are still
        // rebuilt, so one bad line does not leave every later tube stale.
        line->rebuildTube();
    }
}

double DataDisplay::zUnitRatio(const Space& space, const FieldDef* firstZ, int hasDip, int hasDipAzimuth,
                               std::string* message) {
    // The ratio is how many Z units make up one XY unit. With an XY factor of 3.28 feet and a Z
    // factor of 1 foot it is 3.28. Whenever it cannot be worked out the result is 1.0, which
    // treats both units as equal.
    int zUnit = firstZ != nullptr ? firstZ->units : -1;
    // Clears the flag bit so that the plain unit remains, for example 0x1002 becomes 2. The test
    // for a positive unit matters: clearing the bit in -1 would give -4097, and the unknown unit
    // would no longer be recognised below.
    if (zUnit > 0) zUnit &= ~0x1000;
    int xyUnit = space.xyUnits;
    if (zUnit == -1 || xyUnit == -1) return 1.0;
    double zFactor = 0.0, xyFactor = 0.0;
    int zKnown = gDataDraw.unitFactorToFeet != nullptr && zUnit > 0 ? gDataDraw.unitFactorToFeet(zUnit, zFactor) : 0;
    int xyKnown =
        gDataDraw.unitFactorToFeet != nullptr && xyUnit > 0 ? gDataDraw.unitFactorToFeet(xyUnit, xyFactor) : 0;
    if (zKnown && xyKnown && zFactor > 0.0) return xyFactor / zFactor;
    // The message is written just when both dip and dip azimuth are present. If neither factor is
    // known, the Z units are the ones named.
    if (hasDip && hasDipAzimuth && message != nullptr) {
        if (!zKnown) {
            *message = "Z units not specified.~Unitless space will be used.";
        } else {
            *message = "XY units not specified.~Unitless space will be used.";
        }
    }
    return 1.0;
}

// ---------------------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------------------

unsigned ModelData::drawPickNames(unsigned first) {
    if (!display) return first;
    DataDisplay& d = *display;
    // Names are dealt out in walk order and the range is half open. Starting at 100 with three
    // drawn values, they get 100 to 102, pickNameLast is 103, and 103 is returned as the next free
    // name, from which another model can go on.
    d.pickNameFirst = static_cast<int>(first);
    unsigned name = first;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Points are stored relative to the model's origin, so this shift places them in the scene,
    // which is drawn around sceneCentre.
    glTranslated(origin[0] - gDataDraw.sceneCentre[0], origin[1] - gDataDraw.sceneCentre[1],
                 origin[2] - gDataDraw.sceneCentre[2]);
    if (d.pointDisplay) {
        glPointSize(2.0f * d.pointSizeFactor);
        if (gDataDraw.pointSmoothing) glEnable(GL_POINT_SMOOTH);
    }
    forEachLine(lines, [&](DataLine& line) {
        if (!line.shown) return;
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            PointCoordinates* record = point->coordinates;
            if (record == nullptr) continue;
            for (int z = 0; z < record->zCount; ++z) {
                if (!record->zValues[z].drawn) continue;
                // glLoadName replaces the top of the name stack, so in selection mode the caller
                // must have pushed a name beforehand. It has to precede the draw call, since a hit
                // is reported with the name loaded at that moment.
                glLoadName(name++);
                point->draw(*this, z, 0, 1);
            }
        }
    });
    if (d.pointDisplay && gDataDraw.pointSmoothing) glDisable(GL_POINT_SMOOTH);
    glPopMatrix();
    d.pickNameLast = static_cast<int>(name);
    return name;
}

// Finds the point behind a name by repeating the walk of drawPickNames and counting again. Line
// visibility, drawn marks and the order of points must therefore be unchanged since the names were
// dealt out, or the name leads to a different point.
int ModelData::findPickedPoint(unsigned name, DataPickRecord* out) {
    if (!display) return 0;
    const DataDisplay& d = *display;
    if (static_cast<int>(name) < d.pickNameFirst || static_cast<int>(name) >= d.pickNameLast) return 0;
    unsigned next = static_cast<unsigned>(d.pickNameFirst);
    int lineIndex = 0;
    for (DataLine* line = lines->next; line != lines && !line->isSentinel(); line = line->next, ++lineIndex) {
        if (line->points == nullptr) break;
        if (!line->shown) continue;
        int count = 0;
        for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            PointCoordinates* record = point->coordinates;
            if (record == nullptr) continue;
            for (int z = 0; z < record->zCount; ++z) {
                if (!record->zValues[z].drawn) continue;
                // Counts the drawn values of this line from 1, not its points: a point with two
                // drawn Z values adds 2.
                ++count;
                if (next++ != name) continue;
                // The picked value becomes the record's current one, unless it is missing; the
                // caller still gets its index in zIndex.
                if (!record->zValues[z].missing) record->current = z;
                if (out != nullptr) {
                    out->point = point;
                    out->lineIndex = lineIndex;
                    out->count = count;
                    out->zIndex = z;
                }
                return 1;
            }
        }
    }
    return 0;
}
