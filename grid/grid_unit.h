// Units of the grid library.
//
// A GridUnit is one int32 code: family << 8 | member, with bit 0x10000 for a quantity that
// counts positive downward (depth); 0 is no unit. Grid file headers carry the suite's small
// unit indices instead (data/units.h), where a positive index may carry 0x1000 for
// downward; the conversion happens at the file boundary, through the one table in
// grid_unit.cpp. Feet, for example, is code 514 (family 2, member 2) and header index 2.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

constexpr int32_t kGridUnitDownward = 0x10000;
constexpr int32_t kFileUnitDownward = 0x1000;

class GridUnit {
public:
    explicit GridUnit(int32_t code = 0) : code(code) {}

    // Stores the code of a header index: 0, or 3 for an index the table does not know (the
    // code is then 0). A positive index loses 0x1000 before the look-up and its code gains
    // 0x10000 (also when unknown). Index -1 gives code 0 and succeeds.
    int unitFromFileIndex(int32_t index);
    // The header index of the code; with 0x10000 the index of the code without it, plus
    // 0x1000. -1 for a code outside the table (0 among them), downward or not.
    int32_t unitToFileIndex() const;
    // The name from the table ("" for unknown codes and unnamed entries); with 0x10000 the
    // name of the code without it followed by " downward".
    std::string unitName() const;
    // Writes unitName() to the stream.
    void writeUnitName(std::ostream& out) const;
    bool isDownward() const { return (code & kGridUnitDownward) != 0; }

    // True when the codes are equal. Otherwise false when their downward bits differ, and
    // true only when both whole codes are among feet (514) and the survey, imperial,
    // indian and sears feet (523..526).
    static bool unitsCompatible(GridUnit a, GridUnit b);

    bool operator==(const GridUnit& other) const { return code == other.code; }
    bool operator!=(const GridUnit& other) const { return code != other.code; }

    int32_t code;
};
