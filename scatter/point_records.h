// The per-point records of the column roles: symbol attributes, feature, time, property
// and unclaimed values, and the point snapshot and pick-information list built from them.
//
// Each record reads its role's columns from one record line already split (data/
// tokenizer.h RecordSplit), leaving a value that is missing, unreadable or null at its null
// (reals and floats 1e20, integers -999999, texts none); writes them back into a line
// through the record formatter (data/header_writer.h formatRecord), each into its own
// column; and is copied with its point. The coordinate record is in scatter/data_point.h,
// the glyph records in scatter/glyph_roles.h.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "data/header_writer.h"
#include "scatter/column_roles.h"
#include "scatter/data_point.h"

class RecordSplit;

// ---------------------------------------------------------------------------------------
// Symbol attributes
// ---------------------------------------------------------------------------------------

struct PointSymbol {
    PointSymbol();

    OwnedText texts[11];   // the text slots, in slot order
    float floats[7];       // dip, dipazm, intersect_angle, md, relative_dip, symsize, traverse
    double doubles[3];     // radius, symdatasize, symradius
    int integers[6];       // linecol, straight, symbol, symcolor, symtrans, zonecol
    OwnedText lineId;      // only in points that hold default and prompted values

    // The value of a slot by its kind (the slot must be of that kind).
    const char* text(int slot) const;
    float floatValue(int slot) const;
    double doubleValue(int slot) const;
    int integer(int slot) const;
    void setText(int slot, const char* value);
    void setFloat(int slot, float value);
    void setDouble(int slot, double value);
    void setInteger(int slot, int value);

    // Reads every slot the model has. Symbols outside 1..10 are null; a zonecol above the
    // model's highest zone colour and at most 256 becomes the highest; the faultblock (none
    // when unread) is counted in the fault-block list whenever that column exists; the
    // wellid is kept here when the model has a lineid column, else it names the point's
    // line (lineName) and is counted in the line-id list with the hint.
    void parse(ModelData& model, const RecordSplit& record, RecordLineId& lineName, IdNode*& hint);
    // Every slot the model has, wellid from the line's name without a lineid column; an
    // integer null as an empty field.
    void write(const ModelData& model, const DataLine* line, RecordValues& out) const;
};

// ---------------------------------------------------------------------------------------
// Feature, time, property
// ---------------------------------------------------------------------------------------

struct PointFeature {
    OwnedText name;
    int color = kNullInteger;  // 1..64

    // The name as text, the colour truncated and kept only in 1..64; the pair counted in
    // the feature list when the model has a name column, the colour's use counter raised
    // when it has a colour column.
    void parse(ModelData& model, const RecordSplit& record);
    void write(const ModelData& model, RecordValues& out) const;
};

struct PointTime {
    float value = kNullFloat;
    void parse(const ModelData& model, const RecordSplit& record);
    void write(const ModelData& model, RecordValues& out) const;
};

struct PointProperty {
    double value = kNullReal;
    // 1 when the property column was read.
    int parse(const ModelData& model, const RecordSplit& record);
    void write(const ModelData& model, RecordValues& out) const;
};

// ---------------------------------------------------------------------------------------
// Unclaimed columns
// ---------------------------------------------------------------------------------------

// One unclaimed value, of its column's type.
struct UnclaimedSlot {
    union {
        int integer;
        double real;
        char* text;
    };
    unsigned char kind = 0;     // 0 real, 1 integer, 2 text
    unsigned char present = 0;  // holds a value (a text may still be none)
    UnclaimedSlot() : real(kNullReal) {}
};

struct PointUnclaimed {
    PointUnclaimed() = default;
    PointUnclaimed(const PointUnclaimed&) = delete;
    PointUnclaimed& operator=(const PointUnclaimed&) = delete;

    int count = 0;
    UnclaimedSlot* slots = nullptr;  // in the same block, right after the record

    // A record with one empty slot per unclaimed column of the model, typed by the column.
    static PointUnclaimed* make(RecordPool* pool, const ModelData& model);
    // A record of the same slots as other, each value copied (texts duplicated).
    static PointUnclaimed* copyOf(RecordPool* pool, const PointUnclaimed& other);
    static void drop(RecordPool* pool, PointUnclaimed* record);
    // Copies the values of the slots both have.
    void assign(const PointUnclaimed& other);

    // Slot i's value as a real: the double of a real slot, the integer of an integer slot,
    // 1e20 when the slot is empty, null or a text.
    double getReal(int i) const;
    // Fill slot i with a value of the slot's kind (the kind is kept; a value of another
    // kind is converted, a text copied, a null text empties the slot). Out of range: nothing.
    void setInteger(int i, int value);
    void setReal(int i, double value);
    void setText(int i, const char* value);
    // Empties slot i: its kind's null, no value.
    void clear(int i);

    // Every slot from its column: integers truncated (-999999 when unread), texts (none
    // when unread), reals (1e20 when unread).
    void parse(const ModelData& model, const RecordSplit& record);
    // Every slot that holds a value; an integer null as an empty field.
    void write(const ModelData& model, RecordValues& out) const;
};

// ---------------------------------------------------------------------------------------
// Snapshot and pick information
// ---------------------------------------------------------------------------------------

// A point's place at one moment of the time animation.
struct PointSnapshot {
    PointSnapshot() = default;
    // The point's values with the used flag 0.
    explicit PointSnapshot(const DataPoint* point) { set(point, 0); }
    // x, y and the current Z value, the time (null without a time record), the symbol size
    // (1.0 without symbol attributes), the used flag and the point.
    void set(const DataPoint* point, int usedFlag);

    double x = kNullReal;
    double y = kNullReal;
    double z = kNullReal;
    float time = kNullFloat;
    float symbolSize = 1.0f;
    int used = 0;
    const DataPoint* point = nullptr;
};

// The (label, value) lines of a picked point's information, in order.
class InfoLineList {
public:
    struct Line {
        std::optional<std::string> label;
        std::optional<std::string> value;
    };
    // An empty list.
    void init() { lines_.clear(); }
    // Appends a line (either part may be none).
    void append(const char* label, std::optional<std::string> value);
    int size() const { return static_cast<int>(lines_.size()); }
    void destroy() { lines_.clear(); }
    const std::list<Line>& lines() const { return lines_; }

private:
    std::list<Line> lines_;
};
