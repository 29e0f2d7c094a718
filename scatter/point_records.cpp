// The per-point records of the column roles.
#include "scatter/point_records.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/field_def.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/tokenizer.h"
#include "scatter/model_data.h"
#include "scatter/record_values.h"

// ---------------------------------------------------------------------------------------
// Reading and writing single values
// ---------------------------------------------------------------------------------------

const char* readRecordText(const RecordSplit& record, const FieldDef* field) {
    // A missing field and a blank one both give null, which the callers store or pass on as "no
    // value".
    const char* text = record.field(field);
    return text != nullptr && !isBlank(text) ? text : nullptr;
}

int readRecordDouble(const RecordSplit& record, const FieldDef* field, double* value) {
    return readFieldAsDouble(record, field, value);
}

int readRecordFloat(const RecordSplit& record, const FieldDef* field, float* value) {
    return readFieldsAsFloats(record, {{field, value}});
}

int readRecordInteger(const RecordSplit& record, const FieldDef* field, int* value) {
    // The result is set to null before reading, so a failed read leaves a null even in callers
    // that ignore the return value.
    float number = kNullFloat;
    *value = kNullInteger;
    if (!readRecordFloat(record, field, &number)) return 0;
    // Toward zero; a number no int holds is no value.
    double truncated = std::trunc(static_cast<double>(number));
    // Truncation turns 3.9 into 3 and -3.9 into -3. Written as a negated range test, the condition
    // also rejects NaN. The float nearest to 2147483647 is 2147483648, which no int holds, so it
    // is rejected too.
    if (!(truncated >= INT_MIN && truncated <= INT_MAX)) return 0;
    *value = static_cast<int>(truncated);
    return 1;
}

// A null field adds nothing, so callers can pass the result of a column lookup without testing it.
void addRealValue(RecordValues& out, const FieldDef* field, double value) {
    if (field == nullptr) return;
    RecordValue record;
    record.field = field;
    record.number = value;
    // The column's units decide which form is filled: -3 gets an integer, -2 gets text, and all
    // others keep just the number. The limits are tested before rounding because lround's result
    // must fit an int. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (field->units == -3) {
        // A real written into an integer column: its nearest integer, or empty for a null.
        if (isNullValue(value) || !std::isfinite(value) || std::fabs(value) >= 2147483647.0) record.blank = true;
        else record.integer = static_cast<int>(std::lround(value));
    } else if (field->units == -2) {
        if (isNullValue(value)) record.blank = true;
        else record.text = formatReal(value, 10);
    }
    out.push_back(std::move(record));
}

void addIntegerValue(RecordValues& out, const FieldDef* field, int value) {
    if (field == nullptr) return;
    RecordValue record;
    record.field = field;
    if (value == kNullInteger) {
        record.blank = true;
    } else {
        // Both numeric forms are filled, so the value suits integer and real columns alike; only a
        // text column also needs the string.
        record.integer = value;
        record.number = value;
        if (field->units == -2) record.text = std::to_string(value);
    }
    out.push_back(std::move(record));
}

void addTextValue(RecordValues& out, const FieldDef* field, const char* value) {
    if (field == nullptr) return;
    RecordValue record;
    record.field = field;
    // Null makes the value blank, while an empty string is kept as text and not marked blank.
    if (value != nullptr) record.text = value;
    else record.blank = true;
    out.push_back(std::move(record));
}

// ---------------------------------------------------------------------------------------
// Symbol attributes
// ---------------------------------------------------------------------------------------

PointSymbol::PointSymbol() {
    // parse skips a slot whose column the model lacks, so these nulls are what such a slot reads
    // as afterwards.
    for (float& value : floats) value = kNullFloat;
    for (double& value : doubles) value = kNullReal;
    for (int& value : integers) value = kNullInteger;
}

// A slot number is turned into a place within the array of one value type. Neither this nor the
// other accessors check that type, so the caller must pick the accessor that matches the slot's
// entry in kSymbolSlots, as the switches in parse and write do.
const char* PointSymbol::text(int slot) const { return texts[kSymbolSlots[slot].index].get(); }
float PointSymbol::floatValue(int slot) const { return floats[kSymbolSlots[slot].index]; }
double PointSymbol::doubleValue(int slot) const { return doubles[kSymbolSlots[slot].index]; }
int PointSymbol::integer(int slot) const { return integers[kSymbolSlots[slot].index]; }
void PointSymbol::setText(int slot, const char* value) { texts[kSymbolSlots[slot].index].set(value); }
void PointSymbol::setFloat(int slot, float value) { floats[kSymbolSlots[slot].index] = value; }
void PointSymbol::setDouble(int slot, double value) { doubles[kSymbolSlots[slot].index] = value; }
void PointSymbol::setInteger(int slot, int value) { integers[kSymbolSlots[slot].index] = value; }

// Besides filling this record, parsing feeds lists shared by the whole model: line ids, fault
// blocks and the highest zone colour. hint carries the node returned by one insertion into the
// next, so the caller should keep the same variable from record to record.
void PointSymbol::parse(ModelData& model, const RecordSplit& record, RecordLineId& lineName, IdNode*& hint) {
    const SymbolRole* role = model.symbol.get();
    if (role == nullptr) return;
    const bool hasLineid = model.coordinates != nullptr && model.coordinates->lineid != kNoColumn;
    for (int slot = 0; slot < kSymbolSlotCount; ++slot) {
        const FieldDef* field = model.column(role->columns[slot]);
        // A slot without a column keeps its earlier value, which on a fresh record is null.
        if (field == nullptr) continue;
        const SymbolSlotInfo& info = kSymbolSlots[slot];
        switch (info.value) {
            case SlotValue::Text: {
                const char* value = readRecordText(record, field);
                if (slot == kSlotWellid && !hasLineid) {
                    // Without a lineid column the well id groups the points into lines.
                    lineName.present = value != nullptr;
                    if (value != nullptr) lineName.text = value;
                    ensureIdList(model.lineIds);
                    // The id goes to the line list and lineName and is not stored in this record's
                    // texts; write takes it back from the line's name. The break leaves the
                    // switch, and the loop goes on with the next slot.
                    hint = model.lineIds->add(value, 0, 1, hint);
                    break;
                }
                setText(slot, value);
                if (slot == kSlotFaultblock) {
                    ensureIdList(model.faultBlocks);
                    // The block is added to the list even for a blank field, with null as its
                    // name.
                    model.faultBlocks->add(value, 0, 1);
                }
                break;
            }
            case SlotValue::Float: {
                float value = kNullFloat;
                readRecordFloat(record, field, &value);
                setFloat(slot, value);
                break;
            }
            case SlotValue::Double: {
                double value = kNullReal;
                if (info.readAsFloat) {
                    float narrow = kNullFloat;
                    // Copied only after a successful read, so a failure leaves the double null in
                    // place instead of a widened float null.
                    if (readRecordFloat(record, field, &narrow)) value = narrow;
                } else {
                    readRecordDouble(record, field, &value);
                }
                setDouble(slot, value);
                break;
            }
            case SlotValue::Integer: {
                int value = kNullInteger;
                readRecordInteger(record, field, &value);
                // Codes outside 1 to 10 become null, which DataPoint::draw resolves to the dip
                // symbol or the cube. A stored code of 12 would reach drawSymbolShape and draw
                // nothing.
                if (slot == kSlotSymbol && (value < 1 || value > 10)) value = kNullInteger;
                // Zones above 256 are stored but do not raise the maximum: after 3, 300 and 7 a
                // maximum that began at 0 is 7.
                if (slot == kSlotZonecol && value != kNullInteger && value > model.maxZoneColor && value <= 256)
                    model.maxZoneColor = value;
                setInteger(slot, value);
                break;
            }
        }
    }
}

// Walks the slots in the same order as parse, with the column's field deciding the written form
// and the slot's type deciding where the value comes from.
void PointSymbol::write(const ModelData& model, const DataLine* line, RecordValues& out) const {
    const SymbolRole* role = model.symbol.get();
    if (role == nullptr) return;
    const bool hasLineid = model.coordinates != nullptr && model.coordinates->lineid != kNoColumn;
    for (int slot = 0; slot < kSymbolSlotCount; ++slot) {
        // No edit changes these; a saved point keeps their text from its source line.
        if (slot == kSlotIntersectAngle || slot == kSlotIntersectSurface || slot == kSlotMd || slot == kSlotRelativeDip)
            continue;
        const FieldDef* field = model.column(role->columns[slot]);
        if (field == nullptr) continue;
        switch (kSymbolSlots[slot].value) {
            case SlotValue::Text: {
                const char* value = text(slot);
                // The counterpart of parse: without a lineid column the well id lives in the
                // line's name. A point with no line gets a blank.
                if (slot == kSlotWellid && !hasLineid) value = line != nullptr ? line->name.get() : nullptr;
                addTextValue(out, field, value);
                break;
            }
            case SlotValue::Float: addRealValue(out, field, static_cast<double>(floatValue(slot))); break;
            case SlotValue::Double: addRealValue(out, field, doubleValue(slot)); break;
            case SlotValue::Integer: addIntegerValue(out, field, integer(slot)); break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Feature, time, property
// ---------------------------------------------------------------------------------------

void PointFeature::parse(ModelData& model, const RecordSplit& record) {
    FeatureRole* role = model.feature.get();
    if (role == nullptr) return;
    if (const FieldDef* field = model.column(role->nameColumn)) name.set(readRecordText(record, field));
    if (const FieldDef* field = model.column(role->colorColumn)) {
        int value = kNullInteger;
        readRecordInteger(record, field, &value);
        // Colours outside 1 to kFeatureColorCount become null. The use count below is indexed by
        // this value, so the range must hold before that step.
        color = (value >= 1 && value <= kFeatureColorCount) ? value : kNullInteger;
    }
    if (role->nameColumn != kNoColumn) {
        ensureIdList(model.featureIds);
        // Must follow the colour reading, because the list entry takes the colour along with the
        // name.
        model.featureIds->add(name.get(), color, 1);
    }
    if (role->colorColumn != kNoColumn && color != kNullInteger) ++role->useCounts[color];
}

void PointFeature::write(const ModelData& model, RecordValues& out) const {
    const FeatureRole* role = model.feature.get();
    if (role == nullptr) return;
    // Either column may be absent; the add functions skip a null field, so no test is needed here.
    addTextValue(out, model.column(role->nameColumn), name.get());
    addIntegerValue(out, model.column(role->colorColumn), color);
}

void PointTime::parse(const ModelData& model, const RecordSplit& record) {
    if (model.time == nullptr) return;
    if (const FieldDef* field = model.column(model.time->column)) {
        // Reset before reading, so that parsing a blank field over an older value leaves a null
        // and not the old time.
        value = kNullFloat;
        readRecordFloat(record, field, &value);
    }
}

void PointTime::write(const ModelData& model, RecordValues& out) const {
    if (model.time == nullptr) return;
    addRealValue(out, model.column(model.time->column), static_cast<double>(value));
}

// Unlike the feature and time records, this one tells its caller whether a value was read; a
// missing role or column also counts as none.
int PointProperty::parse(const ModelData& model, const RecordSplit& record) {
    if (model.property == nullptr) return 0;
    const FieldDef* field = model.column(model.property->column);
    if (field == nullptr) return 0;
    value = kNullReal;
    return readRecordDouble(record, field, &value);
}

void PointProperty::write(const ModelData& model, RecordValues& out) const {
    if (model.property == nullptr) return;
    addRealValue(out, model.column(model.property->column), value);
}

// ---------------------------------------------------------------------------------------
// Unclaimed columns
// ---------------------------------------------------------------------------------------

namespace {

// The kind says which of a slot's members (real, integer or text) holds its value. Code that
// changes a kind must clear the slot under the old kind first.
enum : unsigned char { kSlotReal = 0, kSlotInteger = 1, kSlotText = 2 };

// Uses the same unit codes as the add functions above: -3 for integer and -2 for text. A missing
// field is treated as real.
unsigned char slotKindOf(const FieldDef* field) {
    if (field == nullptr) return kSlotReal;
    if (field->units == -3) return kSlotInteger;
    if (field->units == -2) return kSlotText;
    return kSlotReal;
}

// Works by the kind the slot has now and leaves that kind unchanged. For text it frees the string,
// so a caller that set a new kind first would leak the old text or free something that is not a
// string. present becomes 0, and callers that mean "set, but null" raise it again.
void clearSlot(UnclaimedSlot& slot) {
    if (slot.kind == kSlotText) {
        std::free(slot.text);
        slot.text = nullptr;
    } else if (slot.kind == kSlotInteger) {
        slot.integer = kNullInteger;
    } else {
        slot.real = kNullReal;
    }
    slot.present = 0;
}

// Clears the target before its kind changes, so its old text is released correctly. Text is
// duplicated, so each record owns its strings. Source and target must differ, or the text would be
// freed before it is copied.
void copySlot(UnclaimedSlot& to, const UnclaimedSlot& from) {
    clearSlot(to);
    to.kind = from.kind;
    to.present = from.present;
    if (from.kind == kSlotText) to.text = from.text != nullptr ? SvNewString(from.text) : nullptr;
    else if (from.kind == kSlotInteger) to.integer = from.integer;
    else to.real = from.real;
}

// Used for both taking and giving back a block, so the two sizes agree as long as the record's
// count does not change in between.
size_t recordBytes(int count) { return sizeof(PointUnclaimed) + sizeof(UnclaimedSlot) * static_cast<size_t>(count); }

// A record and its slots in one block.
PointUnclaimed* makeRecord(RecordPool* pool, int count) {
    if (count < 0) count = 0;
    void* block = takeBlock(pool, recordBytes(count));
    PointUnclaimed* record = new (block) PointUnclaimed();
    record->count = count;
    // The slots start directly behind the record in the same block, so they are never freed on
    // their own, and the number of slots is fixed for the record's life.
    record->slots = count > 0 ? reinterpret_cast<UnclaimedSlot*>(record + 1) : nullptr;
    for (int i = 0; i < count; ++i) new (record->slots + i) UnclaimedSlot();
    return record;
}

}  // namespace

PointUnclaimed* PointUnclaimed::make(RecordPool* pool, const ModelData& model) {
    PointUnclaimed* record = makeRecord(pool, model.unclaimedCount());
    for (int i = 0; i < record->count; ++i) {
        UnclaimedSlot& slot = record->slots[i];
        // The kinds come from the model's unclaimed columns as they stand now. The setters go by
        // the slot's kind and do not look at the model.
        slot.kind = slotKindOf(model.extraFieldName(i));
        if (slot.kind == kSlotText) slot.text = nullptr;
        else if (slot.kind == kSlotInteger) slot.integer = kNullInteger;
    }
    return record;
}

// Needs no model, since copySlot brings the kinds along with the values. The texts are copies, so
// either record can be dropped first.
PointUnclaimed* PointUnclaimed::copyOf(RecordPool* pool, const PointUnclaimed& other) {
    PointUnclaimed* record = makeRecord(pool, other.count);
    for (int i = 0; i < other.count; ++i) copySlot(record->slots[i], other.slots[i]);
    return record;
}

void PointUnclaimed::drop(RecordPool* pool, PointUnclaimed* record) {
    if (record == nullptr) return;
    // Read before the destructor runs, because the block's size is needed after the record is
    // gone. The texts are separate allocations and must be freed before the block goes back to the
    // pool it came from.
    int count = record->count;
    for (int i = 0; i < count; ++i) clearSlot(record->slots[i]);
    record->~PointUnclaimed();
    giveBlock(pool, record, recordBytes(count));
}

void PointUnclaimed::assign(const PointUnclaimed& other) {
    if (this == &other) return;
    // Copies the slots both records have. If this one has 5 and the other 3, slots 3 and 4 keep
    // their values; if it has fewer, the surplus of the other is ignored.
    int n = count < other.count ? count : other.count;
    for (int i = 0; i < n; ++i) copySlot(slots[i], other.slots[i]);
}

double PointUnclaimed::getReal(int i) const {
    if (i < 0 || i >= count || !slots[i].present) return kNullReal;
    const UnclaimedSlot& slot = slots[i];
    // The integer null is a different value from the real one and has to be translated, or it
    // would pass as an ordinary number. Text slots give null without any attempt to read a number
    // from them.
    if (slot.kind == kSlotInteger) return slot.integer == kNullInteger ? kNullReal : slot.integer;
    if (slot.kind == kSlotText) return kNullReal;
    return slot.real;
}

void PointUnclaimed::setInteger(int i, int value) {
    if (i < 0 || i >= count) return;
    if (slots[i].kind != kSlotInteger) {
        // A real slot takes the integer as a real, with the null translated. A text slot stays as
        // it is, since setReal ignores it.
        setReal(i, value == kNullInteger ? kNullReal : value);
        return;
    }
    slots[i].integer = value;
    slots[i].present = 1;
}

void PointUnclaimed::setReal(int i, double value) {
    if (i < 0 || i >= count) return;
    UnclaimedSlot& slot = slots[i];
    // An integer slot drops the fraction, so 7.9 is stored as 7, and values from 1e20 up count as
    // null. A text slot returns here before present is touched.
    if (slot.kind == kSlotInteger) slot.integer = value >= 1e20 ? kNullInteger : static_cast<int>(value);
    else if (slot.kind == kSlotReal) slot.real = value;
    else return;
    slot.present = 1;
}

void PointUnclaimed::setText(int i, const char* value) {
    if (i < 0 || i >= count || slots[i].kind != kSlotText) return;
    // Frees the old string before the new one is copied, so value must not point to this slot's
    // own text.
    clearSlot(slots[i]);
    slots[i].text = value != nullptr ? SvNewString(value) : nullptr;
    slots[i].present = 1;
}

void PointUnclaimed::clear(int i) {
    if (i < 0 || i >= count) return;
    clearSlot(slots[i]);
    // Marks the slot as set although its value is null: write then puts a null into the column,
    // where a slot with present at 0 would be left out altogether.
    slots[i].present = 1;
}

void PointUnclaimed::parse(const ModelData& model, const RecordSplit& record) {
    int n = model.unclaimedCount();
    // The record's count was fixed when it was made, while the model's may have changed since, so
    // the smaller one bounds the loop.
    if (n > count) n = count;
    for (int i = 0; i < n; ++i) {
        const FieldDef* field = model.extraFieldName(i);
        UnclaimedSlot& slot = slots[i];
        // Has to come before the kind is set anew, because clearSlot uses the old kind to decide
        // whether there is a string to free.
        clearSlot(slot);
        slot.kind = slotKindOf(field);
        // Set whether or not a value is read, so a blank field is written back as a blank.
        slot.present = 1;
        if (slot.kind == kSlotInteger) {
            readRecordInteger(record, field, &slot.integer);
        } else if (slot.kind == kSlotText) {
            const char* text = readRecordText(record, field);
            slot.text = text != nullptr ? SvNewString(text) : nullptr;
        } else {
            readRecordDouble(record, field, &slot.real);
        }
    }
}

void PointUnclaimed::write(const ModelData& model, RecordValues& out) const {
    int n = model.unclaimedCount();
    if (n > count) n = count;
    for (int i = 0; i < n; ++i) {
        const UnclaimedSlot& slot = slots[i];
        // A slot that is not present adds nothing to out. For the rest, the slot's own kind picks
        // the member to read and the field's units settle the written form.
        if (!slot.present) continue;
        const FieldDef* field = model.extraFieldName(i);
        if (slot.kind == kSlotInteger) addIntegerValue(out, field, slot.integer);
        else if (slot.kind == kSlotText) addTextValue(out, field, slot.text);
        else addRealValue(out, field, slot.real);
    }
}

// ---------------------------------------------------------------------------------------
// Snapshot and pick information
// ---------------------------------------------------------------------------------------

void PointSnapshot::set(const DataPoint* from, int usedFlag) {
    // Keeps the bare pointer and takes no ownership, so the point must outlive the snapshot or at
    // least any use of this member. The values below are copied and stay as they were when the
    // point changes.
    point = from;
    used = usedFlag;
    // Everything is reset first, so a null point, or one lacking some record, shows nulls and size
    // 1 instead of values from the previous pick.
    x = y = z = kNullReal;
    time = kNullFloat;
    symbolSize = 1.0f;
    if (from == nullptr) return;
    if (const PointCoordinates* record = from->coordinates) {
        x = record->x;
        y = record->y;
        // Takes the Z value that is current, which drawing may have changed; without one, z stays
        // null.
        if (const ZValue* value = record->currentZ()) z = value->value;
    }
    // The time is taken bit for bit.
    if (from->time != nullptr) std::memcpy(&time, &from->time->value, sizeof time);
    if (from->symbol != nullptr) symbolSize = from->symbol->floatValue(kSlotSymsize);
}

// An absent value and an empty string stay distinct in the stored line. A null label leaves the
// line's label at its default.
void InfoLineList::append(const char* label, std::optional<std::string> value) {
    Line line;
    if (label != nullptr) line.label = label;
    line.value = std::move(value);
    lines_.push_back(std::move(line));
}
