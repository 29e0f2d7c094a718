// The scattered-data model: its fields, the claiming of its columns, its column accessors
// and one record line in and out.
#include "scatter/model_data.h"

#include <algorithm>
#include <cassert>

#include "data/field_def.h"
#include "data/strings.h"
#include "data/tokenizer.h"
#include "scatter/record_values.h"

// A list that already exists keeps what it holds, so callers may ask for the same list more than
// once; a new one is initialised before anything is counted in it.
void ensureIdList(std::unique_ptr<IdList>& list) {
    if (list) return;
    list = std::make_unique<IdList>();
    list->init();
}

// ---------------------------------------------------------------------------------------
// The ring of lines
// ---------------------------------------------------------------------------------------

void ModelData::freeLines() {
    // The ring is destroyed through its head. Clearing the pointer makes a second call do nothing
    // and lets initLines build a new ring.
    if (lines != nullptr) lines->destroyAll();
    lines = nullptr;
}

// An existing ring is kept with its lines, so the call can be repeated; otherwise the head is made
// first and then sets up the sentinels.
void ModelData::initLines() {
    if (lines != nullptr) return;
    lines = new DataLine(this, nullptr);
    lines->initListSentinels(this);
}

// ---------------------------------------------------------------------------------------
// Claiming the columns
// ---------------------------------------------------------------------------------------

void ModelData::createRoleGroups() {
    // Assigning a new group destroys the old one, so earlier claims are lost. Afterwards no group
    // pointer is null, which is why claimColumns can use coordinates without a test.
    coordinates = std::make_unique<CoordinateRole>(this);
    disk = std::make_unique<DiskRole>(this);
    focalMechanism = std::make_unique<FocalMechanismRole>(this);
    fourCorner = std::make_unique<FourCornerRole>(this);
    feature = std::make_unique<FeatureRole>(this);
    property = std::make_unique<PropertyRole>(this);
    symbol = std::make_unique<SymbolRole>(this);
    time = std::make_unique<TimeRole>(this);
    vector = std::make_unique<VectorRole>(this);
    wellDeviation = std::make_unique<WellDeviationRole>(this);
    unclaimed = std::make_unique<UnclaimedFields>(this);
}

// The order of the tests is the priority: the first group to claim the column ends the search, so
// a column that two groups would accept goes to the earlier one. Groups that no longer exist are
// passed over.
int ModelData::offerColumn(int index) {
    if (coordinates && coordinates->claim(fileKind, index)) return kRoleCoordinate;
    if (property && property->claim(index)) return kRoleProperty;
    if (symbol && symbol->claim(index)) return kRoleSymbol;
    if (time && time->claim(index)) return kRoleTime;
    if (feature && feature->claim(index)) return kRoleFeature;
    if (disk && disk->claim(index)) return kRoleDisk;
    if (focalMechanism && focalMechanism->claim(index)) return kRoleFocalMechanism;
    if (wellDeviation && wellDeviation->claim(index)) return kRoleWellDeviation;
    if (fourCorner && fourCorner->claim(index)) return kRoleFourCorner;
    if (vector && vector->claim(index)) return kRoleVector;
    // deleteEmptyRoleGroups may have dropped this list, so a column offered later makes it again.
    if (!unclaimed) unclaimed = std::make_unique<UnclaimedFields>(this);
    unclaimed->add(index);
    return kRoleUnclaimed;
}

// After this a null group pointer means that the model has no such role, so code that uses a group
// must test it first.
void ModelData::deleteEmptyRoleGroups() {
    if (property && property->column == kNoColumn) property.reset();
    if (symbol && !symbol->hasAny()) symbol.reset();
    if (time && !time->hasColumn()) time.reset();
    if (feature && !feature->hasAny()) feature.reset();
    if (disk && !disk->hasAny()) disk.reset();
    if (focalMechanism && !focalMechanism->hasAny()) focalMechanism.reset();
    if (wellDeviation && !wellDeviation->hasAny()) wellDeviation.reset();
    if (fourCorner && !fourCorner->hasAny()) fourCorner.reset();
    if (vector && !vector->hasAny()) vector.reset();
    if (unclaimed && unclaimed->count() == 0) unclaimed.reset();
}

int ModelData::hasFourCornerOrVector() const {
    // The group pointer alone is not enough: while columns are being claimed every group exists,
    // even one that took nothing.
    return (fourCorner && fourCorner->hasAny()) || (vector && vector->hasAny()) ? 1 : 0;
}

// Runs in a fixed order: offer the columns, settle x and y, choose the Z columns, choose the
// property, resolve double claims, make the id lists, drop empty groups. A failure returns at once
// and leaves the groups as they are at that step, empty ones included.
int ModelData::claimColumns(const char* requestedNames, const int* position, std::string* message) {
    if (!header) header = newDataHeader();
    createRoleGroups();
    for (size_t i = 0; i < header->fields.size(); ++i) {
        offerColumn(static_cast<int>(i));
        // Keeps the largest end column whatever the order of the fields: ends of 10, 25 and 18
        // give 25. appendColumn places new columns after it.
        if (header->fixedFormat) maxEndColumn = std::max(maxEndColumn, header->fields[i].last);
    }
    const bool glyphFile = hasFourCornerOrVector() != 0;
    if (glyphFile) {
        // A cell or a vector places its point: the coordinates it lacks are added.
        static const char* const kNames[3] = {"x", "y", "z"};
        for (int slot = kCoordinateX; slot <= kCoordinateZ; ++slot) {
            // Only missing slots are filled, so a coordinate found in the file keeps its column.
            // The name is looked up by slot, which relies on x, y and z being slots 0, 1 and 2.
            if (coordinates->slotColumn(slot) == kNoColumn) coordinates->setField(slot, kNames[slot], 0);
        }
    } else {
        // X is tested first, so a file with neither coordinate reports 4.
        if (coordinates->x == kNoColumn) return 4;
        if (coordinates->y == kNoColumn) return 5;
    }
    // For kind 71 the requested names mean the property column, so they are held back here and go
    // to selectColumn below.
    int status = coordinates->applyZFields(fileKind == 71 ? nullptr : requestedNames, position);
    if (status != 7) return status;
    // A picked point shows its x, y, line id and Z values until the user chooses otherwise.
    coordinates->selectAll();
    if (fileKind == 71 && property) {
        status = property->selectColumn(requestedNames, position, message);
        if (status != 7) return status;
        // The chosen property column may still stand in the unclaimed list; removing it keeps it
        // from being held in both places.
        if (unclaimed && property->column != kNoColumn) unclaimed->remove(property->column);
    }
    if (!glyphFile) {
        // A chosen Z column serves only as a Z column.
        for (int column : coordinates->zColumns) {
            // One branch per column is enough, because offerColumn gave it to a single group.
            // Without the z branch, PointCoordinates::write would add two values for the same
            // column, one from the z slot and one from the Z list.
            if (time && time->column == column) time->column = kNoColumn;
            else if (coordinates->z == column) coordinates->z = kNoColumn;
            else if (unclaimed) unclaimed->remove(column);
        }
    }
    // Line names can come from a lineid or a wellid column, so either one calls for the list.
    if (coordinates->lineid != kNoColumn || (symbol && symbol->columns[kSlotWellid] != kNoColumn)) ensureIdList(lineIds);
    if (feature && feature->nameColumn != kNoColumn) ensureIdList(featureIds);
    if (symbol && symbol->columns[kSlotFaultblock] != kNoColumn) ensureIdList(faultBlocks);
    // Comes last because giving up Z columns above can leave the time group or the unclaimed list
    // empty.
    deleteEmptyRoleGroups();
    return 7;
}

// ---------------------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------------------

int ModelData::appendColumn(const char* name, int units, int width) {
    if (!header) header = newDataHeader();
    // The position counts from 1 while the returned index counts from 0: with four columns
    // present, the new one gets position 5 and index 4.
    int position = static_cast<int>(header->fields.size()) + 1;
    addFieldDef(*header, name != nullptr ? name : "", position, units);
    FieldDef& field = header->fields.back();
    // Character columns count from 1 and both ends are included: with maxEndColumn 40 and width 12
    // the field takes 41 to 52. A free-format file ignores width.
    if (header->fixedFormat) {
        field.first = maxEndColumn + 1;
        field.last = maxEndColumn + width;
        maxEndColumn = field.last;
    }
    return static_cast<int>(header->fields.size()) - 1;
}

FieldDef* ModelData::coordinateColumn(int slot) const {
    assert(slot >= kCoordinateX && slot <= kCoordinateLineid);
    // Null has two sources here and in the accessors below: the group does not exist, or column()
    // finds the slot's index outside the header.
    return coordinates ? column(coordinates->slotColumn(slot)) : nullptr;
}

FieldDef* ModelData::featureColumn(int slot) const {
    assert(slot == 0 || slot == 1);
    if (!feature) return nullptr;
    return column(slot == 0 ? feature->colorColumn : feature->nameColumn);
}

FieldDef* ModelData::propertyColumn(int slot) const {
    // The assert disappears when NDEBUG is defined; the cast after it then keeps slot from being
    // reported as unused.
    assert(slot == 0);
    (void)slot;
    return property ? column(property->column) : nullptr;
}

FieldDef* ModelData::attributeColumn(int slot) const {
    // The slot indexes the array directly, so the caller must keep it in this range.
    assert(slot >= 0 && slot < kSymbolSlotCount);
    return symbol ? column(symbol->columns[slot]) : nullptr;
}

FieldDef* ModelData::timeColumn(int slot) const {
    assert(slot == 0);
    (void)slot;
    return time ? column(time->column) : nullptr;
}

// Despite its name this returns the column's definition; so do the third and fourth group
// accessors.
FieldDef* ModelData::secondGroupFieldName(int slot) const {
    assert(slot >= 0 && slot < DiskRole::kSlots);
    return disk ? column(disk->columns[slot]) : nullptr;
}

FieldDef* ModelData::thirdGroupFieldName(int slot) const {
    assert(slot >= 0 && slot < FocalMechanismRole::kSlots);
    return focalMechanism ? column(focalMechanism->columns[slot]) : nullptr;
}

FieldDef* ModelData::fourthGroupFieldName(int slot) const {
    assert(slot >= 0 && slot < FourCornerRole::kSlots);
    return fourCorner ? column(fourCorner->columns[slot]) : nullptr;
}

FieldDef* ModelData::vectorColumn(int slot) const {
    assert(slot >= 0 && slot < VectorRole::kSlots);
    return vector ? column(vector->columns[slot]) : nullptr;
}

FieldDef* ModelData::wellDeviationField(int slot) const {
    assert(slot >= 0 && slot < WellDeviationRole::kSlots);
    return wellDeviation ? column(wellDeviation->columns[slot]) : nullptr;
}

int ModelData::extraFieldFlag(int i) const {
    // The flags can be empty while columns are listed; every flag then reads 0, and i is not
    // checked.
    if (!unclaimed || unclaimed->flags.empty()) return 0;
    assert(i >= 0 && i < unclaimed->count());
    return unclaimed->flags[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------------------
// One record line in and out
// ---------------------------------------------------------------------------------------

DataPoint* ModelData::parseRecord(const RecordSplit& record, RecordLineId& lineName, IdNode*& hint,
                                  bool* notFinite) {
    // Both outputs are reset first, so a caller that reuses them sees nothing from the previous
    // record.
    lineName.present = false;
    if (notFinite != nullptr) *notFinite = false;
    DataPoint* point = DataPoint::create(this, coordinates ? coordinates->zCount : 0, 1, kRecordAll);
    // The coordinates are parsed first, whatever the kind of file, because this fills lineName and
    // hint for the symbol step. A failure drops the point only when the model has neither cells
    // nor vectors to place it.
    if (!point->coordinates->parse(*this, record, lineName, hint) && !hasFourCornerOrVector()) {
        DataPoint::destroy(point);
        return nullptr;
    }
    if (!point->coordinates->isFinite()) {
        // An infinite place has no extent to frame nor axis to label: the record is left out.
        if (coordinates && coordinates->lineid != kNoColumn && lineIds) {
            // Parsing the coordinates has already counted the line id, so one count is taken back.
            // hint is cleared so that the next record does not rely on the node just reduced. A
            // wellid needs no such step, since the symbol values are not parsed yet.
            lineIds->remove(lineName.present ? lineName.text.c_str() : nullptr, 1);
            hint = nullptr;
        }
        DataPoint::destroy(point);
        if (notFinite != nullptr) *notFinite = true;
        return nullptr;
    }
    // The cell decides first whether the point stays, so that a dropped point is counted
    // in none of the id lists.
    if (point->fourCorner != nullptr && !point->fourCorner->parse(*this, record)) {
        // The same count is taken back as for a place that is not finite, but notFinite stays
        // false, so the caller can tell the two cases apart.
        if (coordinates && coordinates->lineid != kNoColumn && lineIds) {
            lineIds->remove(lineName.present ? lineName.text.c_str() : nullptr, 1);
            hint = nullptr;
        }
        DataPoint::destroy(point);
        return nullptr;
    }
    // From here on the point is kept: the results of the remaining parsers are not looked at.
    if (point->property != nullptr) point->property->parse(*this, record);
    if (point->symbol != nullptr) point->symbol->parse(*this, record, lineName, hint);
    if (point->time != nullptr) point->time->parse(*this, record);
    if (point->feature != nullptr) point->feature->parse(*this, record);
    if (point->disk != nullptr) point->disk->parse(*this, record);
    if (point->focalMechanism != nullptr) point->focalMechanism->parse(*this, record);
    if (point->vector != nullptr) point->vector->parse(*this, record);
    if (point->wellDeviation != nullptr) point->wellDeviation->parse(*this, record);
    if (point->unclaimed != nullptr) point->unclaimed->parse(*this, record);
    return point;
}

void ModelData::collectRecordValues(const DataPoint& point, RecordValues& out) const {
    // The coordinates also receive the point's line, because the lineid text is the line's name
    // and is not held in the point. Disk, focal mechanism and well deviation add nothing to out.
    if (point.coordinates != nullptr) point.coordinates->write(*this, point.line, out);
    if (point.property != nullptr) point.property->write(*this, out);
    if (point.symbol != nullptr) point.symbol->write(*this, point.line, out);
    if (point.time != nullptr) point.time->write(*this, out);
    if (point.feature != nullptr) point.feature->write(*this, out);
    if (point.vector != nullptr) point.vector->write(*this, out);
    if (point.fourCorner != nullptr) point.fourCorner->write(*this, out);
    if (point.unclaimed != nullptr) point.unclaimed->write(*this, out);
}

void ModelData::rewriteRecord(const DataPoint& point, std::string& line) const {
    // The values are gathered from all writers first and then put into the line in a single pass;
    // line is both the input and the result.
    RecordValues values;
    collectRecordValues(point, values);
    formatRecord(line, isFixedFormat(), values);
}

// ---------------------------------------------------------------------------------------
// The coordinate record's writer (it needs the model's roles)
// ---------------------------------------------------------------------------------------

void PointCoordinates::write(const ModelData& model, const DataLine* line, RecordValues& out) const {
    const CoordinateRole* role = model.coordinates.get();
    if (role == nullptr) return;
    // A null coordinate is written as its column's null value: the origin moves only real
    // places.
    auto place = [&](int slot, double value, double origin) {
        const FieldDef* field = model.column(role->slotColumn(slot));
        if (field == nullptr) return;
        // Turns a local value into a world value: x 250 with origin 431000 is written as 431250.
        addRealValue(out, field, isNullValue(value) ? field->nullDefault : value + origin);
    };
    place(kCoordinateX, x, model.origin[0]);
    place(kCoordinateY, y, model.origin[1]);
    place(kCoordinateZ, z, model.origin[2]);
    // The point and the role each have their own count of Z values, and the smaller one keeps the
    // loop inside both arrays: 3 and 2 give 2.
    int n = std::min(zCount, role->zCount);
    for (int i = 0; i < n; ++i) {
        const FieldDef* field = model.column(role->zColumns[static_cast<size_t>(i)]);
        if (field == nullptr) continue;
        const ZValue& value = zValues[i];
        // Every Z value shares the one Z origin, so -120 with origin -2000 gives -2120. Here the
        // missing flag decides, not a test of the number.
        addRealValue(out, field, value.missing ? field->nullDefault : value.value + model.origin[2]);
    }
    // A point without a line passes a null text; a model without a lineid column adds nothing.
    if (const FieldDef* field = model.column(role->lineid)) addTextValue(out, field, line != nullptr ? line->name.get() : nullptr);
}
