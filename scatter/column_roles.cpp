// Column roles: claims, added columns, pick texts.
#include "scatter/column_roles.h"

#include <strings.h>

#include <cstring>

#include "data/field_def.h"
#include "data/strings.h"
#include "scatter/model_data.h"

namespace {

// Columns the coordinate and symbol groups add for texts are wider than the others.
constexpr int kAddedWidth = 12;
constexpr int kAddedTextWidth = 20;

// The result points into the field's own name string, so it holds only while that field and its
// name stay unchanged. It is null when the model has no such column.
const char* columnName(const ModelData* model, int column) {
    const FieldDef* field = model->column(column);
    return field != nullptr ? field->name.c_str() : nullptr;
}

bool named(const ModelData* model, int column, const char* name) {
    return fieldNameMatches(columnName(model, column), name) != 0;
}

// Changes the units in the model's own field record, so the claim outlasts the role that made it.
// A column index without a field is skipped.
void claimAs(ModelData* model, int column, ClaimUnits units) {
    if (FieldDef* field = model->column(column)) applyClaimUnits(*field, units);
}

// The pick text of a real: " " for a null value, else 10 significant digits.
std::string realText(double value) {
    if (isNullValue(value)) return " ";
    return formatReal(value, 10);
}

std::string integerText(int value) {
    if (value == kNullInteger) return " ";
    return std::to_string(value);
}

// Only a null pointer becomes the blank; an empty string stays empty.
std::string textOrBlank(const char* text) { return text != nullptr ? std::string(text) : std::string(" "); }

}  // namespace

// The codes are -2 for text, -3 for integer and -1 for a plain real. Any other code on the column
// survives a Real or Coordinate claim. The two differ on integers: a column with units -3 claimed
// as "dip" (Real) becomes -1, but claimed as "x" (Coordinate) it stays -3.
void applyClaimUnits(FieldDef& column, ClaimUnits units) {
    switch (units) {
        case ClaimUnits::Text: column.units = -2; break;
        case ClaimUnits::Integer: column.units = -3; break;
        case ClaimUnits::Real:
            if (column.units == -2 || column.units == -3) column.units = -1;
            break;
        case ClaimUnits::Coordinate:
            if (column.units == -2) column.units = -1;
            break;
        case ClaimUnits::AsDeclared: break;
    }
}

// ---------------------------------------------------------------------------------------
// Coordinates
// ---------------------------------------------------------------------------------------

int CoordinateRole::claim(int fileType, int column) {
    // Names are tried in turn and the first match takes the column. A later column matching the
    // same name replaces the earlier index. The FromFile flags set here tell a column found by
    // name from one added through setField, which stores the caller's own flag.
    if (named(owner, column, "x")) {
        x = column;
        xFromFile = 1;
    } else if (named(owner, column, "y")) {
        y = column;
        // "tvdss" counts as depth only for file type 69. With any other type it falls through to
        // the last branch and is left unclaimed.
        yFromFile = 1;
    } else if (named(owner, column, "z") || (fileType == 69 && named(owner, column, "tvdss"))) {
        z = column;
        zFromFile = 1;
    } else if (named(owner, column, "lineid")) {
        lineid = column;
        claimAs(owner, column, ClaimUnits::Text);
        // Returning here keeps the text units: the shared Coordinate claim below would turn the -2
        // just set back into -1.
        return 1;
    } else {
        return 0;
    }
    claimAs(owner, column, ClaimUnits::Coordinate);
    return 1;
}

// Maps a slot number to the model column that currently fills it; an unknown slot gives the same
// kNoColumn that marks an absent column.
int CoordinateRole::slotColumn(int slot) const {
    switch (slot) {
        case kCoordinateX: return x;
        case kCoordinateY: return y;
        case kCoordinateZ: return z;
        case kCoordinateLineid: return lineid;
        default: return kNoColumn;
    }
}

void CoordinateRole::setField(int slot, const char* name, int fromFile) {
    // The test takes kCoordinateLineid as the highest slot, and the last branch below treats
    // whatever is not line id, x or y as z. A new slot number would need changes in both places.
    if (slot < 0 || slot > kCoordinateLineid) return;
    if (slot == kCoordinateLineid) {
        // Each call appends a column and points the slot at it, even if the slot already had one,
        // so the caller decides whether a column is needed. For the line id, fromFile is ignored.
        lineid = owner->appendColumn(name, -2, kAddedTextWidth);
        ensureIdList(owner->lineIds);
        return;
    }
    int column = owner->appendColumn(name, -1, kAddedWidth);
    if (slot == kCoordinateX) {
        x = column;
        xFromFile = fromFile;
    } else if (slot == kCoordinateY) {
        y = column;
        yFromFile = fromFile;
    } else {
        z = column;
        zFromFile = fromFile;
    }
}

// Not quite everything: the main z is switched off, while each entry of zPicks is switched on.
void CoordinateRole::selectAll() {
    pickX = 1;
    pickY = 1;
    pickZ = 0;
    pickLineid = 1;
    for (int& pick : zPicks) pick = 1;
}

// Compares with the null default of the slot's own column, not with the global null value. A slot
// without a column answers 0, so no value counts as null there.
int CoordinateRole::isNullValue(int slot, double value) const {
    const FieldDef* field = owner->column(slotColumn(slot));
    return field != nullptr && isNearlyEqual(value, field->nullDefault) ? 1 : 0;
}

// A blank text means the item exists but has no value at this point; nullopt means that i names no
// item at all. Callers can tell the two apart.
std::optional<std::string> CoordinateRole::formatValue(const DataPoint& point, int i) const {
    const PointCoordinates* record = point.coordinates;
    switch (i) {
        case 0:
        case 1:
        case 2: {
            if (record == nullptr) return std::string(" ");
            double value = i == 0 ? record->x : i == 1 ? record->y : record->z;
            // The leading :: is required, because inside this class the plain name finds the
            // two-argument member instead. The test runs on the stored value, before the origin is
            // added.
            if (::isNullValue(value)) return std::string(" ");
            // Coordinates are stored relative to the model origin. A stored x of 12.5 with
            // origin[0] = 1000 is shown as 1012.5.
            return formatReal(value + owner->origin[i], 10);
        }
        case 3: {
            const DataLine* line = point.line;
            if (line == nullptr || !line->name.has()) return std::string(" ");
            return std::string(line->name.get());
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> CoordinateRole::formatZValue(const DataPoint& point, int i) const {
    const PointCoordinates* record = point.coordinates;
    // A point without coordinates, or with fewer z values than i needs, gives nullopt here,
    // whereas a z value that exists but is missing or null gives a blank.
    if (record == nullptr || i < 0 || i >= record->zCount) return std::nullopt;
    double value = record->zValues[i].value;
    if (record->zValues[i].missing || ::isNullValue(value)) return std::string(" ");
    // All the extra z values share the z origin, origin[2], whatever their index.
    return formatReal(value + owner->origin[2], 10);
}

// ---------------------------------------------------------------------------------------
// Symbol attributes
// ---------------------------------------------------------------------------------------

const SymbolSlotInfo kSymbolSlots[kSymbolSlotCount] = {
    {"borelabel", SlotValue::Text, false, ClaimUnits::Text, 0},
    {"comment", SlotValue::Text, false, ClaimUnits::Text, 1},
    {"commonid", SlotValue::Text, false, ClaimUnits::Text, 2},
    {"contourid", SlotValue::Text, false, ClaimUnits::Text, 3},
    {"datpt", SlotValue::Text, false, ClaimUnits::Text, 4},
    {"dip", SlotValue::Float, false, ClaimUnits::Real, 0},
    {"dipazm", SlotValue::Float, false, ClaimUnits::Real, 1},
    {"fault", SlotValue::Text, false, ClaimUnits::Text, 5},
    {"faultblock", SlotValue::Text, false, ClaimUnits::Text, 6},
    {"intersect_angle", SlotValue::Float, false, ClaimUnits::Real, 2},
    {"intersect_surface", SlotValue::Text, false, ClaimUnits::Text, 7},
    {"linecol", SlotValue::Integer, false, ClaimUnits::Integer, 0},
    {"md", SlotValue::Float, false, ClaimUnits::Real, 3},
    {"radius", SlotValue::Double, false, ClaimUnits::Real, 0},
    {"relative_dip", SlotValue::Float, false, ClaimUnits::Real, 4},
    {"shotpt", SlotValue::Text, false, ClaimUnits::Text, 8},
    {"straight", SlotValue::Integer, false, ClaimUnits::Integer, 1},
    {"symbol", SlotValue::Integer, false, ClaimUnits::Integer, 2},
    {"symcolor", SlotValue::Integer, false, ClaimUnits::Integer, 3},
    {"symdatasize", SlotValue::Double, true, ClaimUnits::Real, 1},
    {"symradius", SlotValue::Double, true, ClaimUnits::Real, 2},
    {"symsize", SlotValue::Float, false, ClaimUnits::Real, 5},
    {"symtrans", SlotValue::Integer, false, ClaimUnits::Integer, 4},
    {"traverse", SlotValue::Float, false, ClaimUnits::Real, 6},
    {"wellid", SlotValue::Text, false, ClaimUnits::Text, 9},
    {"zonecol", SlotValue::Integer, false, ClaimUnits::Integer, 5},
    {"zoneid", SlotValue::Text, false, ClaimUnits::Text, 10},
};

SymbolRole::SymbolRole(ModelData* model) : owner(model) {
    // kNoColumn marks a free slot. hasAny and addColumn both test for it, so the array must be
    // filled before either is used.
    for (int& column : columns) column = kNoColumn;
    setDefaultPickFlags();
}

void SymbolRole::setDefaultPickFlags() {
    for (int slot = 0; slot < kSymbolSlotCount; ++slot) {
        picks[slot] = (slot == kSlotLinecol || slot == kSlotSymbol || slot == kSlotSymcolor || slot == kSlotSymtrans) ? 0 : 1;
    }
}

int SymbolRole::claim(int column) {
    // Slot order, except that "commonid" is tested before "comment".
    static const int kOrder[kSymbolSlotCount] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    // The first matching slot wins and its earlier column, if any, is replaced. kOrder must list
    // every slot once: if the slot count grew without a new entry, the missing element would be 0,
    // so slot 0 would be tried twice and the new slot never.
    for (int slot : kOrder) {
        if (!named(owner, column, kSymbolSlots[slot].name)) continue;
        columns[slot] = column;
        claimAs(owner, column, kSymbolSlots[slot].units);
        return 1;
    }
    return 0;
}

int SymbolRole::hasAny() const {
    for (int column : columns) {
        if (column != kNoColumn) return 1;
    }
    return 0;
}

void SymbolRole::addColumn(int slot, const char* name) {
    // Unlike claim, this leaves an occupied slot alone, so a repeated call adds no second column.
    if (slot < 0 || slot >= kSymbolSlotCount || columns[slot] != kNoColumn) return;
    const SymbolSlotInfo& info = kSymbolSlots[slot];
    // Float and Double slots share the real code -1; only text gets the wider column. "radius" is
    // added with units -1 and width 12, "wellid" with -2 and width 20.
    int units = info.value == SlotValue::Text ? -2 : info.value == SlotValue::Integer ? -3 : -1;
    columns[slot] = owner->appendColumn(name, units, units == -2 ? kAddedTextWidth : kAddedWidth);
    if (slot == kSlotFaultblock) ensureIdList(owner->faultBlocks);
    // A fault block column needs both id lists, a well id column only the line ids.
    if (slot == kSlotFaultblock || slot == kSlotWellid) ensureIdList(owner->lineIds);
}

std::optional<std::string> SymbolRole::formatValue(const DataPoint& point, int slot) const {
    if (slot < 0 || slot >= kSymbolSlotCount) return std::nullopt;
    // Without a line id column the well id is shown from the name of the point's line, and the
    // point's symbol record is not consulted. Once a line id column exists, the symbol record's
    // own text is used. This test must come before the null check on the record, or points without
    // symbols would lose the line name.
    if (slot == kSlotWellid && (owner->coordinates == nullptr || owner->coordinates->lineid == kNoColumn)) {
        const DataLine* line = point.line;
        return textOrBlank(line != nullptr ? line->name.get() : nullptr);
    }
    const PointSymbol* record = point.symbol;
    if (record == nullptr) return std::string(" ");
    switch (kSymbolSlots[slot].value) {
        case SlotValue::Text: return textOrBlank(record->text(slot));
        case SlotValue::Float: {
            float value = record->floatValue(slot);
            if (isNullValue(value)) return std::string(" ");
            return formatFloat(value);
        }
        case SlotValue::Double: return realText(record->doubleValue(slot));
        case SlotValue::Integer: return integerText(record->integer(slot));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Features
// ---------------------------------------------------------------------------------------

int FeatureRole::claim(int column) {
    // Two names lead to the same name column, so if a file has both, the one claimed last is kept.
    if (named(owner, column, "FEATURE") || named(owner, column, "featureid")) {
        nameColumn = column;
        claimAs(owner, column, ClaimUnits::Text);
        return 1;
    }
    if (named(owner, column, "featurecol")) {
        colorColumn = column;
        claimAs(owner, column, ClaimUnits::Integer);
        return 1;
    }
    return 0;
}

int FeatureRole::hasAny() const { return colorColumn != kNoColumn || nameColumn != kNoColumn ? 1 : 0; }

// Kind 0 is the color and kind 1 the name, the same numbers formatValue uses. Only a name column
// fills in the existing points; a color column is just appended.
void FeatureRole::addColumn(int kind, const char* name) {
    if (kind == 0) {
        colorColumn = owner->appendColumn(name, -3, kAddedWidth);
        return;
    }
    if (kind != 1) return;
    nameColumn = owner->appendColumn(name, -2, kAddedWidth);
    ensureIdList(owner->featureIds);
    // Points read before the column existed get an empty feature, counted like any other.
    DataLine* lines = owner->lines;
    // The lines form a ring around a head entry, so both walks below start after the head and stop
    // on returning to it or at a sentinel.
    if (lines == nullptr) return;
    DataPoint* first = nullptr;
    for (DataLine* line = lines->next; line != lines && !line->isSentinel() && first == nullptr; line = line->next)
        first = line->firstPoint();
    // The first point found stands for the whole model: if it already has a feature, nothing is
    // added, which keeps the points from being counted again.
    if (first == nullptr || first->feature != nullptr) return;
    for (DataLine* line = lines->next; line != lines && !line->isSentinel(); line = line->next) {
        for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            if (point->feature == nullptr) point->feature = makeInPool<PointFeature>(&owner->pool);
            // Adds one count per point under a null name and null color, so lines of 3 and 2
            // points make 5 calls. The new feature records are allocated from the model's pool.
            owner->featureIds->add(nullptr, kNullInteger, 1);
        }
    }
}

int FeatureRole::firstUnusedColor() const {
    // Colors run from 1 to kFeatureColorCount inclusive, so useCounts needs one element more than
    // that. The 0 returned when all are in use is never a valid color.
    for (int color = 1; color <= kFeatureColorCount; ++color) {
        if (useCounts[color] == 0) return color;
    }
    return 0;
}

std::optional<std::string> FeatureRole::formatValue(const DataPoint& point, int i) const {
    const PointFeature* record = point.feature;
    if (i == 0) return record != nullptr ? integerText(record->color) : std::string(" ");
    if (i == 1) return textOrBlank(record != nullptr ? record->name.get() : nullptr);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Time and property
// ---------------------------------------------------------------------------------------

int TimeRole::claim(int newColumn) {
    if (!named(owner, newColumn, "time")) return 0;
    column = newColumn;
    claimAs(owner, newColumn, ClaimUnits::Real);
    return 1;
}

std::optional<std::string> TimeRole::formatValue(const DataPoint& point, int slot) const {
    if (slot != 0) return std::nullopt;
    if (point.time == nullptr || isNullValue(point.time->value)) return std::string(" ");
    return formatFloat(point.time->value);
}

// ---------------------------------------------------------------------------------------
// Unclaimed columns
// ---------------------------------------------------------------------------------------

int UnclaimedFields::add(int column) {
    // Both vectors grow together, because entry i of flags belongs to entry i of columns. That
    // index also selects a point's slot in formatValue, so the order of columns must match the
    // order of the slots.
    columns.push_back(column);
    flags.push_back(0);
    return 1;
}

int UnclaimedFields::indexOf(int column) const {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == column) return static_cast<int>(i);
    }
    return -1;
}

void UnclaimedFields::remove(int column) {
    int i = indexOf(column);
    if (i < 0) return;
    // Later entries move down by one: removing 7 from {4, 7, 9} moves 9 from index 2 to 1, so
    // indexes taken earlier must be looked up again. A column that is not listed leaves both
    // vectors untouched.
    columns.erase(columns.begin() + i);
    flags.erase(flags.begin() + i);
    if (columns.empty()) {
        columns.shrink_to_fit();
        flags.shrink_to_fit();
    }
}

namespace {

// Compares the whole name without regard to case, so "Row" matches "row" but "rowid" does not. A
// null name matches nothing.
bool isNamedExactly(const char* name, std::initializer_list<const char*> words) {
    if (name == nullptr) return false;
    for (const char* word : words) {
        if (strcasecmp(name, word) == 0) return true;
    }
    return false;
}

}  // namespace

int UnclaimedFields::isZColumnCandidate(int i) const {
    if (i < 0 || i >= count()) return 0;
    const FieldDef* field = owner->column(columns[static_cast<size_t>(i)]);
    // Text columns can't serve as z; any other units code passes, integers included. The names
    // below are then ruled out even when numeric.
    if (field == nullptr || field->units == -2) return 0;
    return isNamedExactly(field->name.c_str(), {"row", "column", "dogleg"}) ? 0 : 1;
}

int UnclaimedFields::hasZColumnCandidate() const {
    for (int i = 0; i < count(); ++i) {
        if (isZColumnCandidate(i)) return 1;
    }
    return 0;
}

int UnclaimedFields::isPropertyColumnCandidate(int i) const {
    if (!isZColumnCandidate(i)) return 0;
    // The field can be dereferenced without a check because isZColumnCandidate has already
    // returned 0 for a bad index or a missing field. A column named "kb" can therefore serve as z
    // but not as a property.
    return strcasecmp(owner->column(columns[static_cast<size_t>(i)])->name.c_str(), "kb") == 0 ? 0 : 1;
}

std::optional<std::string> UnclaimedFields::formatValue(const DataPoint& point, int i) const {
    if (i < 0 || i >= count()) return std::nullopt;
    const PointUnclaimed* record = point.unclaimed;
    // A point's record may hold fewer slots than there are columns; the columns beyond its count
    // show as blank rather than as an error.
    if (record == nullptr || i >= record->count || !record->slots[i].present) return std::string(" ");
    const UnclaimedSlot& slot = record->slots[i];
    // The slot's own kind picks the stored member, not the column's units: 1 is integer, 2 is
    // text, and any other kind is read as a real.
    switch (slot.kind) {
        case 1: return integerText(slot.integer);
        case 2: return textOrBlank(slot.text);
        default: return realText(slot.real);
    }
}
