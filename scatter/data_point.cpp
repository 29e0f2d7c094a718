// Point and line nodes of a data model.
#include "scatter/data_point.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/strings.h"
#include "data/tokenizer.h"
#include "scatter/line_tube.h"
#include "scatter/model_data.h"

// ---------------------------------------------------------------------------------------
// The coordinate record
// ---------------------------------------------------------------------------------------

namespace {

// isNearlyEqual(value, nullValue) for a value read: one far from the null value, as nearly
// every value is, is told without a call (the bound is wider than isNearlyEqual's).
inline bool isNearNull(double value, double nullValue) {
    // The added 1.0 keeps the bound above zero when both numbers are 0. For a value of 1234.5 and
    // a null of -999.25 the difference is 2233.75 against a bound near 2e-12, so the answer comes
    // at once.
    if (std::fabs(value - nullValue) > (std::fabs(value) + std::fabs(nullValue) + 1.0) * 1e-15) return false;
    return isNearlyEqual(value, nullValue) != 0;
}

}  // namespace

// With one Z value zValues points into the record itself. A record must therefore not be copied
// member by member, or the copy would point into its source; copies go through make and assign.
PointCoordinates* PointCoordinates::make(RecordPool* pool, int zCount) {
    PointCoordinates* record = makeInPool<PointCoordinates>(pool);
    if (zCount == 1) {
        // The common point of one Z value holds it itself (resizeZ's result, without a call).
        record->zValues = &record->single;
        record->zCount = 1;
    } else {
        record->resizeZ(pool, zCount);
    }
    return record;
}

// Resizing to 0 first ends the Z values and gives a separate array back to the pool; after the
// record is dropped its pointer and count could no longer be read.
void PointCoordinates::drop(RecordPool* pool, PointCoordinates* record) {
    if (record == nullptr) return;
    record->resizeZ(pool, 0);
    dropInPool(pool, record);
}

// The first min(n, zCount) values are kept and new ones start as a default ZValue. Going from 3 to
// 1 moves the first value into single and releases the array; going from 1 to 3 moves single into
// the first place of a new array. A negative n counts as 0.
void PointCoordinates::resizeZ(RecordPool* pool, int n) {
    if (n < 0) n = 0;
    if (n == zCount) return;
    // One Z value lives in the record itself; more take an array of the pool.
    ZValue* values = nullptr;
    if (n == 1) {
        values = &single;
    } else if (n > 1) {
        values = static_cast<ZValue*>(takeBlock(pool, sizeof(ZValue) * static_cast<size_t>(n)));
        for (int i = 0; i < n; ++i) new (values + i) ZValue();
    }
    for (int i = 0; i < std::min(n, zCount); ++i) {
        if (values + i != zValues + i) values[i] = std::move(zValues[i]);
    }
    // The old values are ended and their block returned only after the move above. The size given
    // back is reckoned from the old zCount, so zCount may change only below.
    if (zValues != nullptr && zValues != &single) {
        for (int i = 0; i < zCount; ++i) zValues[i].~ZValue();
        giveBlock(pool, zValues, sizeof(ZValue) * static_cast<size_t>(zCount));
    }
    // A record that no longer uses its own place empties it, so that nothing the old value owned,
    // such as a highlight record, lives on there.
    if (values != &single) single = ZValue();
    zValues = values;
    zCount = n;
    // An index past the new end returns to the first value. With no values left it is 0 as well,
    // and currentZ then answers null because of its own check.
    if (current >= n) current = 0;
}

ZValue* PointCoordinates::currentZ() const {
    if (zValues == nullptr || current < 0 || current >= zCount) return nullptr;
    return zValues + current;
}

// Returns 1 when the record gives the point its place and 0 when it does not. A 0 does not always
// mean that nothing was read: where the model has cells or vectors the line id may have been taken
// too. The hint and lineName carry over from record to record, so the same pair must be passed for
// a whole file.
int PointCoordinates::parse(ModelData& model, const RecordSplit& record, RecordLineId& lineName, IdNode*& hint) {
    const CoordinateRole* role = model.coordinates.get();
    if (role == nullptr || (role->x == kNoColumn && role->y == kNoColumn)) return 0;
    // Called only at the points where the record is known to be kept here, so that a record
    // refused for its x and y does not add its line id to the model's list.
    auto readLineName = [&] {
        if (role->lineid == kNoColumn) return;
        size_t length = 0;
        const char* text = record.field(model.column(role->lineid), &length);
        const bool present = text != nullptr && !isBlank(text);
        ensureIdList(model.lineIds);
        lineName.present = present;
        // The lengths are compared first, so that memcmp stays within both texts and an id that
        // merely begins like the last one is not taken for it.
        if (present && hint != nullptr && lineName.text.size() == length &&
            std::memcmp(lineName.text.data(), text, length) == 0) {
            // The id last read, as most records of a file have: the text kept and the hint
            // (the node it was added to) stand, and it counts once more there.
            hint = model.lineIds->addAgain(hint, 1);
            return;
        }
        if (present) lineName.text.assign(text, length);
        else lineName.text.clear();
        // A record without an id is entered under null, and the hint then moves to that node,
        // matching the emptied text in lineName.
        hint = model.lineIds->add(present ? lineName.text.c_str() : nullptr, 0, 1, hint);
    };
    if (role->x != kNoColumn && role->y != kNoColumn) {
        const FieldDef* xColumn = model.column(role->x);
        const FieldDef* yColumn = model.column(role->y);
        double readX = kNullReal;
        double readY = kNullReal;
        // Both must be read for the place to stand: one failed or null coordinate makes x and y
        // null together. Each is compared with the null value of its own column, since the two may
        // differ.
        const bool read = readFieldAsDouble(record, xColumn, &readX) && readFieldAsDouble(record, yColumn, &readY);
        if (!read || isNearNull(readX, xColumn->nullDefault) || isNearNull(readY, yColumn->nullDefault)) {
            // Kept as the suite's null whatever the column's null value, so that moving
            // the point into local coordinates and writing it back never shifts a null.
            x = kNullReal;
            y = kNullReal;
            // A cell or a vector gives the point its place later.
            if (!model.hasFourCornerOrVector()) return 0;
        } else {
            x = readX;
            y = readY;
        }
    }
    // The reading of the z column is handed on to parseZValues, so that the same field is not
    // converted twice when it is also one of the Z columns.
    int zRead = 0;
    double readZ = kNullReal;
    if (role->z != kNoColumn) {
        const FieldDef* zColumn = model.column(role->z);
        zRead = readFieldAsDouble(record, zColumn, &readZ);
        if (!zRead || isNearNull(readZ, zColumn->nullDefault)) {
            z = kNullReal;
            // Only a record whose single Z column is the z column ends here. With several Z
            // columns, say three of which the first is null, parsing goes on, because the others
            // may still hold values.
            if (role->zCount == 1 && role->zColumns[0] == role->z) {
                // The Z value was not read: it is missing, so that a cell or a vector that
                // keeps the point gives it its place; such a point keeps its line id too.
                for (int i = 0; i < zCount; ++i) zValues[i].missing = 1;
                if (model.hasFourCornerOrVector()) readLineName();
                return 0;
            }
        } else {
            z = readZ;
        }
    }
    parseZValues(model, record, role->z, readZ, zRead);
    readLineName();
    return 1;
}

// The column numbered known is not read again: knownValue and knownRead stand for it. A field that
// cannot be read stores the column's null value and is marked missing, so later code should test
// missing before it uses the value.
void PointCoordinates::parseZValues(ModelData& model, const RecordSplit& record, int known, double knownValue,
                                    int knownRead) {
    const CoordinateRole* role = model.coordinates.get();
    if (role == nullptr) return;
    // The smaller count keeps the index within both the point's values and the role's list of
    // columns.
    int n = std::min(zCount, role->zCount);
    for (int i = 0; i < n; ++i) {
        const int index = role->zColumns[static_cast<size_t>(i)];
        const FieldDef* column = model.column(index);
        if (column == nullptr) continue;
        double value = kNullReal;
        int read = 0;
        if (known != kNoColumn && index == known) {
            value = knownValue;
            read = knownRead;
        } else {
            read = readFieldAsDouble(record, column, &value);
        }
        if (read) {
            zValues[i].value = value;
            zValues[i].missing = 0;
        } else {
            zValues[i].value = column->nullDefault;
            zValues[i].missing = 1;
        }
    }
}

// True needs at least one Z value that is not missing and a place that is not null. On a box still
// inside out, a point at 10, 20 with Z values 5 and 8 gives minima 10, 20, 5 and maxima 10, 20, 8.
bool PointCoordinates::extendBounds(double box[6]) const {
    bool found = false;
    for (int i = 0; i < zCount; ++i) {
        const ZValue& value = zValues[i];
        if (value.missing) continue;
        box[2] = std::min(box[2], value.value);
        box[5] = std::max(box[5], value.value);
        found = true;
    }
    if (!found || isNullValue(x) || isNullValue(y)) return false;
    box[0] = std::min(box[0], x);
    box[3] = std::max(box[3], x);
    box[1] = std::min(box[1], y);
    box[4] = std::max(box[4], y);
    return true;
}

// Missing Z values are passed over, as what they hold was not read from the record.
bool PointCoordinates::isFinite() const {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    for (int i = 0; i < zCount; ++i) {
        if (!zValues[i].missing && !std::isfinite(zValues[i].value)) return false;
    }
    return true;
}

// The highlight is left out: its record is not copied and the mark is cleared, so that
// restoreHighlight on the copy changes nothing.
void PointCoordinates::assign(RecordPool* pool, const PointCoordinates& other) {
    if (this == &other) return;
    x = other.x;
    y = other.y;
    z = other.z;
    // Resized first, so that both sides have the same number of values for the loop. The current
    // index is set after it, because resizeZ may put it back to 0.
    resizeZ(pool, other.zCount);
    current = other.current;
    for (int i = 0; i < zCount; ++i) {
        ZValue& to = zValues[i];
        const ZValue& from = other.zValues[i];
        to.value = from.value;
        std::memcpy(to.color, from.color, sizeof to.color);
        to.missing = from.missing;
        to.drawn = from.drawn;
        to.flags = from.flags;
        to.highlighted = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Points: construction, copies and release
// ---------------------------------------------------------------------------------------

DataPoint* DataPoint::create(ModelData* model, int zCount, int follow, unsigned mask) {
    // The point is built in a block taken for it, so it must be released with destroy, never with
    // delete. Without a model the pool is null, and no unclaimed or glyph records are made.
    RecordPool* pool = model != nullptr ? &model->pool : nullptr;
    DataPoint* point = new (takeBlock(pool, sizeof(DataPoint))) DataPoint(pool);
    // With follow set a record is made only for a role the model has.
    auto wanted = [&](unsigned bit, bool modelHasRole) {
        // Asked for a feature record on a model without features, follow 1 makes none and follow 0
        // makes an empty one. Coordinates do not go through this test: their bit alone decides.
        return (mask & bit) != 0 && (!follow || modelHasRole);
    };
    if (mask & kRecordCoordinates) point->coordinates = PointCoordinates::make(pool, zCount);
    if (wanted(kRecordFeature, model != nullptr && model->feature)) point->feature = makeInPool<PointFeature>(pool);
    if (wanted(kRecordProperty, model != nullptr && model->property)) point->property = makeInPool<PointProperty>(pool);
    if (wanted(kRecordSymbol, model != nullptr && model->symbol)) point->symbol = makeInPool<PointSymbol>(pool);
    if (wanted(kRecordTime, model != nullptr && model->time)) point->time = makeInPool<PointTime>(pool);
    if (model != nullptr && (mask & kRecordUnclaimed) && model->unclaimedCount() > 0)
        point->unclaimed = PointUnclaimed::make(pool, *model);
    // One bit stands for all five glyph records, and each is made only where the model has the
    // role, whatever follow says.
    if (model != nullptr && (mask & kRecordGlyphs)) {
        if (model->disk) point->disk = makeInPool<PointDisk>(pool);
        if (model->focalMechanism) point->focalMechanism = makeInPool<PointFocalMechanism>(pool);
        if (model->fourCorner) point->fourCorner = makeInPool<PointFourCorner>(pool);
        if (model->vector) point->vector = makeInPool<PointVector>(pool);
        if (model->wellDeviation) point->wellDeviation = makeInPool<PointWellDeviation>(pool);
    }
    return point;
}

// Carries no records and belongs to no ring yet; initSentinels links it. The walks over points
// stop at its sentinel_ mark, so it must never be set on a point that holds data.
DataPoint* DataPoint::createSentinel(RecordPool* pool) {
    DataPoint* point = new (takeBlock(pool, sizeof(DataPoint))) DataPoint(pool);
    point->sentinel_ = true;
    return point;
}

DataPoint::~DataPoint() { freeRecords(); }

void DataPoint::freeRecords() {
    PointCoordinates::drop(pool_, coordinates);
    dropInPool(pool_, disk);
    dropInPool(pool_, focalMechanism);
    dropInPool(pool_, fourCorner);
    dropInPool(pool_, feature);
    dropInPool(pool_, property);
    dropInPool(pool_, symbol);
    dropInPool(pool_, time);
    dropInPool(pool_, vector);
    dropInPool(pool_, wellDeviation);
    PointUnclaimed::drop(pool_, unclaimed);
    // Cleared so that a call made before the destructor does not lead to a second release.
    coordinates = nullptr;
    disk = nullptr;
    focalMechanism = nullptr;
    fourCorner = nullptr;
    feature = nullptr;
    property = nullptr;
    symbol = nullptr;
    time = nullptr;
    vector = nullptr;
    wellDeviation = nullptr;
    unclaimed = nullptr;
}

void DataPoint::destroy(DataPoint* point) {
    if (point == nullptr) return;
    // The pool is taken out first, because the point may not be read once its destructor has run.
    RecordPool* pool = point->pool_;
    point->~DataPoint();
    giveBlock(pool, point, sizeof(DataPoint));
}

namespace {

// A record the source lacks stays null, so the copy has no more roles than the source.
template <class T>
T* copyRecord(RecordPool* pool, const T* from) {
    return from != nullptr ? makeInPool<T>(pool, *from) : nullptr;
}

template <class T>
void assignRecord(T* to, const T* from) {
    // Copies only into a record that is already there; none is made or dropped to match the
    // source.
    if (to != nullptr && from != nullptr && to != from) *to = *from;
}

}  // namespace

// The copy comes from the same pool as its source. It still names the source's line, until
// insertPointBefore gives it its own.
DataPoint* DataPoint::copyOf(const DataPoint& other, unsigned mask) {
    RecordPool* pool = other.pool_;
    DataPoint* point = new (takeBlock(pool, sizeof(DataPoint))) DataPoint(pool);
    if ((mask & kRecordCoordinates) && other.coordinates != nullptr) {
        point->coordinates = PointCoordinates::make(pool, other.coordinates->zCount);
        point->coordinates->assign(pool, *other.coordinates);
    }
    if (mask & kRecordFeature) point->feature = copyRecord(pool, other.feature);
    if (mask & kRecordProperty) point->property = copyRecord(pool, other.property);
    if (mask & kRecordSymbol) point->symbol = copyRecord(pool, other.symbol);
    if (mask & kRecordTime) point->time = copyRecord(pool, other.time);
    if ((mask & kRecordUnclaimed) && other.unclaimed != nullptr)
        point->unclaimed = PointUnclaimed::copyOf(pool, *other.unclaimed);
    if (mask & kRecordGlyphs) {
        point->disk = copyRecord(pool, other.disk);
        point->focalMechanism = copyRecord(pool, other.focalMechanism);
        point->fourCorner = copyRecord(pool, other.fourCorner);
        point->vector = copyRecord(pool, other.vector);
        point->wellDeviation = copyRecord(pool, other.wellDeviation);
    }
    // The offset and the edited mark go together: they decide whether a save copies the kept
    // record as it stands or rewrites it. The copy therefore refers to the same source record.
    point->fileOffset = other.fileOffset;
    point->edited = other.edited;
    point->flags = other.flags;
    std::memcpy(point->lineColor, other.lineColor, sizeof point->lineColor);
    point->line = other.line;
    return point;
}

// The links to the neighbours are left alone, so the point keeps its place in its ring. A role
// that only one of the two points has is passed over.
void DataPoint::assign(const DataPoint& other, unsigned mask, ModelData* /*model*/) {
    if (this == &other) return;
    if ((mask & kRecordCoordinates) && coordinates != nullptr && other.coordinates != nullptr)
        coordinates->assign(pool_, *other.coordinates);
    if (mask & kRecordFeature) assignRecord(feature, other.feature);
    if (mask & kRecordProperty) assignRecord(property, other.property);
    if (mask & kRecordSymbol) assignRecord(symbol, other.symbol);
    if (mask & kRecordTime) assignRecord(time, other.time);
    if ((mask & kRecordUnclaimed) && unclaimed != nullptr && other.unclaimed != nullptr)
        unclaimed->assign(*other.unclaimed);
    if (mask & kRecordGlyphs) {
        assignRecord(disk, other.disk);
        assignRecord(focalMechanism, other.focalMechanism);
        assignRecord(fourCorner, other.fourCorner);
        assignRecord(vector, other.vector);
        assignRecord(wellDeviation, other.wellDeviation);
    }
    fileOffset = other.fileOffset;
    edited = other.edited;
    flags = other.flags;
    line = other.line;
}

// ---------------------------------------------------------------------------------------
// Points: the ring of a line
// ---------------------------------------------------------------------------------------

void DataPoint::initSentinels(DataLine* owningLine) {
    // Called on the head sentinel, it adds the tail and closes the ring. From then on the head's
    // next is the first point and its prev is the tail; in an empty line both are the tail.
    sentinel_ = true;
    DataPoint* tail = createSentinel(pool_);
    next = tail;
    prev = tail;
    tail->next = this;
    tail->prev = this;
    line = owningLine;
    tail->line = owningLine;
}

// Starts behind this node: the head sentinel gives the whole line, a point gives those after it.
int DataPoint::countPoints() const {
    int n = 0;
    for (const DataPoint* point = next; point != nullptr && !point->sentinel_; point = point->next) ++n;
    return n;
}

int DataPoint::indexInLine() const {
    int n = 0;
    for (const DataPoint* point = prev; point != nullptr && !point->sentinel_; point = point->prev) ++n;
    return n;
}

// The search begins with this point itself, so a caller that wants the one after it must start
// from next. An index z outside a point's values counts as not visible.
DataPoint* DataPoint::nextVisible(int z) {
    for (DataPoint* point = this; point != nullptr && !point->sentinel_; point = point->next) {
        const PointCoordinates* record = point->coordinates;
        if (record != nullptr && z >= 0 && z < record->zCount && !record->zValues[z].missing) return point;
    }
    return nullptr;
}

// Must be called on the head sentinel. The tail goes in the loop with the points, and each
// successor is read before its node is released. The head goes last, because the loop compares
// with it, and the caller's pointer to it is dead afterwards.
void DataPoint::destroyList() {
    DataPoint* point = next;
    while (point != nullptr && point != this) {
        DataPoint* following = point->next;
        destroy(point);
        point = following;
    }
    destroy(this);
}

// Brings back the color that setExtra put aside, for the current Z value only. Changing the
// current index in between would leave the highlighted value as it is.
void DataPoint::restoreHighlight() {
    ZValue* z = coordinates != nullptr ? coordinates->currentZ() : nullptr;
    if (z == nullptr || !z->highlighted) return;
    if (z->highlightRecord) std::memcpy(z->color, z->highlightRecord->color, sizeof z->color);
    z->highlightRecord.reset();
    z->highlighted = 0;
}

void DataPoint::setExtra(int first, int second) {
    ZValue* value = coordinates != nullptr ? coordinates->currentZ() : nullptr;
    if (value == nullptr) return;
    // The color is saved only when the record is made. A second call changes the two numbers but
    // keeps the first color, which would otherwise be overwritten by a highlight color. The call
    // must come before the value is recolored.
    if (!value->highlightRecord) {
        value->highlightRecord = std::make_unique<HighlightRecord>();
        std::memcpy(value->highlightRecord->color, value->color, sizeof value->color);
    }
    value->highlightRecord->first = first;
    value->highlightRecord->second = second;
}

// ---------------------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------------------

DataLine::DataLine(ModelData* model, const char* lineName) : owner(model), prev(this), next(this) {
    // A new line is linked to itself, which lets unlink run on it before it is in any list. It has
    // no ring of points until append or copyOf makes one.
    name.set(lineName);
}

DataLine::~DataLine() {
    clear();
    unlink();
}

void DataLine::unlink() {
    // For a line linked to itself these steps change nothing, so unlinking twice does no harm.
    prev->next = next;
    next->prev = prev;
    prev = this;
    next = this;
}

// The copy belongs to the same model but is in no list; the caller has to append it or delete it.
DataLine* DataLine::copyOf(const DataLine& other) {
    DataLine* copy = new DataLine(other.owner, other.name.get());
    copy->shown = other.shown;
    const PointSnapshot* snapshot = other.snapshot;
    if (other.points != nullptr) {
        // The ring must stand before the first appendPoint, which ignores a point when there is
        // none, and the copied point would then be lost.
        copy->points = DataPoint::createSentinel(other.points->pool());
        copy->points->initSentinels(copy);
        for (DataPoint* point = other.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            DataPoint* copied = DataPoint::copyOf(*point, kRecordAll);
            copy->appendPoint(copied);
            // A snapshot refers to a point by address, so it is turned to the copy of that point
            // while both are at hand.
            if (snapshot != nullptr && snapshot->point == point) {
                copy->snapshot = new PointSnapshot(*snapshot);
                copy->snapshot->point = copied;
            }
        }
    }
    // A snapshot of no point of the line (or of none) is copied without its point, so that
    // the copy never refers into the other line.
    if (snapshot != nullptr && copy->snapshot == nullptr) {
        copy->snapshot = new PointSnapshot(*snapshot);
        copy->snapshot->point = nullptr;
    }
    return copy;
}

// Points are paired by position and the shorter line ends the work: with 5 points here and 3 in
// the other, the last two stay as they were.
void DataLine::assignPoints(const DataLine& other, unsigned mask) {
    DataPoint* to = firstPoint();
    const DataPoint* from = other.firstPoint();
    while (to != nullptr && !to->isSentinel() && from != nullptr && !from->isSentinel()) {
        to->assign(*from, mask, owner);
        to = to->next;
        from = from->next;
    }
}

// Makes this line the head of a list with a second sentinel as its end. The head's prev is that
// end, which lets append find the place for a new line without a walk.
void DataLine::initListSentinels(ModelData* model) {
    owner = model;
    sentinel_ = true;
    DataLine* end = new DataLine(model, nullptr);
    end->sentinel_ = true;
    next = end;
    prev = end;
    end->next = this;
    end->prev = this;
}

void DataLine::append(DataLine* line) {
    if (line == nullptr) return;
    // A line gets its ring of points here at the latest, so it has to be appended before points
    // are added to it, as the reading of a file does.
    if (line->points == nullptr) {
        line->points = DataPoint::createSentinel(owner != nullptr ? &owner->pool : nullptr);
        line->points->initSentinels(line);
    }
    // Unlinked before the end is looked at: if the line is already the last one, end->prev would
    // otherwise be the line itself and it would be linked to itself.
    line->unlink();
    DataLine* end = prev;
    line->next = end;
    line->prev = end->prev;
    end->prev->next = line;
    end->prev = line;
}

// Searches the lines after this one, so it is called on the head to cover the whole list. Lines
// without a name never match.
DataLine* DataLine::find(const char* lineName) const {
    if (lineName == nullptr) return nullptr;
    for (DataLine* line = next; line != this && !line->sentinel_; line = line->next) {
        if (line->name.has() && std::strcmp(line->name.get(), lineName) == 0) return line;
    }
    return nullptr;
}

int DataLine::index() const {
    int n = 0;
    for (const DataLine* line = prev; line != this && !line->sentinel_; line = line->prev) ++n;
    return n;
}

// The line stays in its list but has no ring afterwards, so appendPoint ignores points until
// append is called on it again.
void DataLine::clear() {
    if (points != nullptr) points->destroyList();
    points = nullptr;
    name.reset();
    delete tube;
    tube = nullptr;
    delete snapshot;
    snapshot = nullptr;
}

void DataLine::destroyAll() {
    DataLine* line = next;
    while (line != this) {
        // Read before the delete, because the destructor unlinks the line and sets its next to
        // itself. The end sentinel is deleted in this loop too, and its next leads back to the
        // head.
        DataLine* following = line->next;
        delete line;
        line = following;
    }
    delete this;
}

DataPoint* DataLine::firstPoint() const {
    if (points == nullptr || points->next == nullptr || points->next->isSentinel()) return nullptr;
    return points->next;
}

// This is the tail sentinel, not a point with data: the place before which a new last point goes.
DataPoint* DataLine::endPoint() const { return points != nullptr ? points->prev : nullptr; }

DataPoint* DataLine::lastPoint() const {
    // In an empty ring both links of the head lead to the tail. With one point, next is that point
    // and prev the tail, whose prev is the point again.
    if (points == nullptr || points->next == points->prev) return nullptr;
    return points->prev->prev;
}

void DataLine::appendPoint(DataPoint* point) {
    if (point == nullptr || points == nullptr) return;
    insertPointBefore(point, points->prev);
}

// The point is not taken out of a ring it may be in, so it must be in none. The other node must be
// a point of this line or its tail sentinel; before the head the new point would land behind the
// tail, where no walk reaches it.
void DataLine::insertPointBefore(DataPoint* point, DataPoint* other) {
    if (point == nullptr || other == nullptr) return;
    point->next = other;
    point->prev = other->prev;
    other->prev->next = point;
    other->prev = point;
    point->line = this;
}
