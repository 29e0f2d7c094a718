// The grid library's unit table and its conversions.
#include "grid/grid_unit.h"

#include <ostream>

namespace {

// One row ties together the two numberings of a unit: family and member form the code a GridUnit
// holds, and fileIndex is the number in a file header. Neither 0 nor -1 appears as a fileIndex,
// which leaves both free for special handling in the conversions.
struct UnitEntry {
    int family;
    int member;
    const char* name;  // null: the entry has no name
    // Negative for the two non-measuring entries, which can therefore never carry the downward
    // flag in a file.
    int32_t fileIndex;
};

// Every unit the grid library knows, with its header index.
const UnitEntry kUnits[] = {
    {1, 1, "integer", -3},
    {1, 2, "non-numeric", -2},
    {2, 1, "inches", 1},
    {2, 2, "feet", 2},
    {2, 3, "yards", 3},
    {2, 4, "miles", 4},
    {2, 5, "fathoms", 23},
    {2, 6, "mm", 5},
    {2, 7, "cm", 6},
    {2, 8, "dm", 7},
    {2, 9, "meters", 8},
    {2, 10, "km", 9},
    {2, 11, "us survey feet", 68},
    {2, 12, "imperial feet", 84},
    {2, 13, "indian feet", 69},
    {2, 14, "sears feet", 70},
    {2, 15, "indian yards", 79},
    {3, 1, "ms", 12},
    {3, 2, "seconds", 13},
    {3, 3, "minutes", 62},
    {3, 4, "hours", 63},
    {3, 5, "days", 64},
    {3, 6, "weeks", 65},
    {3, 7, "months", 66},
    {3, 8, "years", 67},
    {3, 9, "microseconds", 104},
    {4, 1, "degrees of arc", 10},
    {4, 2, "seconds of arc", 11},
    {4, 3, "radians", 27},
    {4, 4, nullptr, 55},
    {5, 1, "fraction", 56},
    {5, 2, "percent", 26},
    {5, 3, "parts per thousand", 14},
    {5, 4, "parts per million", 15},
    {5, 5, "parts per billion", 16},
    {5, 6, nullptr, 113},
    {5, 7, nullptr, 114},
    {6, 1, "degrees c", 17},
    {6, 2, "degrees f", 18},
    {6, 3, "kelvins", 19},
    {7, 1, "feet/second", 20},
    {7, 2, "meters/second", 21},
    {7, 3, "km/second", 22},
    {7, 4, "meters/hour", 90},
    {7, 5, "feet/hour", 105},
    {8, 1, "dB", 24},
    {8, 2, "millidarcies", 25},
    {8, 3, "ohm-Meters", 28},
    {8, 6, "mg/liter", 31},
    {8, 7, "ug/liter", 32},
    {8, 10, "API units", 38},
    {8, 14, "deg-nT", 80},
    {8, 15, "1/m", 81},
    {8, 16, "degrees/hour2", 82},
    {8, 17, "degrees/sqrt_hr", 83},
    {8, 18, "degrees/meter", 85},
    {8, 19, "degrees/hour/gram", 86},
    {8, 20, "Hz", 100},
    {8, 21, "amperes", 107},
    {9, 1, "rad/second", 48},
    {9, 2, "rpm", 40},
    {9, 3, "deg/second", 49},
    {9, 4, "deg/minute", 50},
    {9, 5, "deg/hour", 51},
    {10, 1, "N", 52},
    {10, 2, "kft-lb", 39},
    {10, 3, "kN", 106},
    {11, 1, "Nm", 53},
    {11, 2, "radians/second", 41},
    {12, 1, "mhos/meter", 42},
    {12, 2, "millimhos/meter", 30},
    {13, 1, "m3/sec", 112},
    {13, 2, "cc/sec", 45},
    {13, 3, "km3/sec", 46},
    {13, 4, "liters/hour", 110},
    {13, 5, "gallons/hour", 111},
    {14, 1, "ms/ft", 43},
    {15, 1, "Pa", 89},
    {15, 2, "mPa", 44},
    {15, 3, "psi", 37},
    {15, 4, "bars", 87},
    {15, 5, "millibars", 88},
    {15, 6, "psia", 116},
    {16, 1, "g", 47},
    {16, 2, "meters/second2", 77},
    {16, 3, "feet/second2", 78},
    {16, 4, "milligals", 29},
    {17, 1, "specific gravity", 54},
    {18, 8, "degrees/30m", 33},
    {18, 9, "degrees/100ft", 34},
    {18, 11, "degrees/10m", 75},
    {18, 12, "degrees/100m", 76},
    {18, 13, "degrees/30ft", 74},
    {18, 20, "radians/meter", 91},
    {19, 1, "Mcf", 60},
    {19, 2, "barrels", 61},
    {19, 3, "cubic feet", 94},
    {19, 4, "cubic meters", 96},
    {19, 5, "Bcf", 98},
    {19, 6, "acre feet", 99},
    {19, 7, "liters", 109},
    {19, 8, "gallons", 108},
    {20, 1, "acres", 92},
    {20, 2, "hectares", 93},
    {20, 3, "square feet", 95},
    {20, 4, "square meters", 97},
    {21, 1, "grams", 101},
    {21, 2, "kg", 102},
    {21, 3, "tonnes", 103},
    {21, 4, "kilotonnes", 115},
    {22, 1, nullptr, 35},
    {22, 2, nullptr, 36},
    {25, 1, nullptr, 57},
    {25, 2, nullptr, 58},
    {26, 1, nullptr, 59},
    {26, 2, nullptr, 71},
    {26, 3, nullptr, 72},
    {26, 4, nullptr, 73},
};

// The family sits above the low byte and the member in it, so a member must stay below 256. Feet,
// family 2 and member 2, give 2 x 256 + 2 = 514.
int32_t codeOf(const UnitEntry& entry) { return entry.family << 8 | entry.member; }

// The first entry that fits, or null.
template <class Fits>
const UnitEntry* findUnit(Fits fits) {
    // Searches in table order, so an earlier row would win over a later one with the same key. The
    // pointer returned refers to the constant table and stays valid.
    for (const UnitEntry& entry : kUnits) {
        if (fits(entry)) return &entry;
    }
    return nullptr;
}

const UnitEntry* entryForIndex(int32_t index) {
    return findUnit([index](const UnitEntry& entry) { return entry.fileIndex == index; });
}

// Table codes carry no direction, so callers strip kGridUnitDownward before searching.
const UnitEntry* entryForCode(int32_t code) {
    return findUnit([code](const UnitEntry& entry) { return codeOf(entry) == code; });
}

// 514 is feet, and 523 to 526 are the us survey, imperial, indian and sears feet, members 11 to 14
// of family 2. Indian yards, 527, stay outside. Renumbering those rows means changing these bounds
// too.
bool isFeetCode(int32_t code) { return code == 514 || (code >= 523 && code <= 526); }

}  // namespace

int GridUnit::unitFromFileIndex(int32_t index) {
    int32_t downward = 0;
    // Only positive indices can carry the flag. In two's complement a small negative index such as
    // -2 has nearly all its bits set and would seem to be flagged.
    if (index > 0 && (index & kFileUnitDownward) != 0) {
        index &= ~kFileUnitDownward;
        downward = kGridUnitDownward;
    }
    // -1 is what unitToFileIndex gives when it finds no unit, so it reads back as code 0 and
    // counts as success.
    if (index == -1) {
        code = 0;
        return 0;
    }
    const UnitEntry* entry = index != 0 ? entryForIndex(index) : nullptr;
    // The code is replaced even when the lookup fails: an index of 0 or one not in the table gives
    // unit 0, keeps the direction bit and returns 3. Index 2 with the flag becomes 514 with
    // kGridUnitDownward.
    code = (entry != nullptr ? codeOf(*entry) : 0) | downward;
    return entry != nullptr ? 0 : 3;
}

int32_t GridUnit::unitToFileIndex() const {
    int32_t plain = code & ~kGridUnitDownward;
    const UnitEntry* entry = plain != 0 ? entryForCode(plain) : nullptr;
    if (entry == nullptr) return -1;
    // The flag goes only on positive indices, matching what unitFromFileIndex accepts; a downward
    // integer unit is written as plain -3.
    if (isDownward() && entry->fileIndex > 0) return entry->fileIndex | kFileUnitDownward;
    return entry->fileIndex;
}

// Code 514 with the downward bit gives "feet downward". An unknown code and a table entry with a
// null name both contribute an empty name.
std::string GridUnit::unitName() const {
    int32_t plain = code & ~kGridUnitDownward;
    const UnitEntry* entry = plain != 0 ? entryForCode(plain) : nullptr;
    std::string name = entry != nullptr && entry->name != nullptr ? entry->name : "";
    if (isDownward()) name += " downward";
    return name;
}

void GridUnit::writeUnitName(std::ostream& out) const { out << unitName(); }

// Equal codes are compatible, two codes of 0 included, and units of opposite direction are not.
// Otherwise only the kinds of feet match one another: feet (514) with us survey feet (523), but
// not feet with inches (513), though both are lengths.
bool GridUnit::unitsCompatible(GridUnit a, GridUnit b) {
    if (a.code == b.code) return true;
    if (a.isDownward() != b.isDownward()) return false;
    return isFeetCode(a.code) && isFeetCode(b.code);
}
