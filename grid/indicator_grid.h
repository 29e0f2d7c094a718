// Indicator grids (.3igrd): a 16-bit code per node of a 3D grid and the attributes that
// say what each code stands for.
//
// For each code k every attribute (such as "Zone" or "FaultBlock") holds a name, an id and
// a selection flag: a node of code k is shown only when entry k is selected in every
// attribute; code 0xFFFF means no value. The file keeps everything in the byte order of
// the machine that wrote it; a reader recognises the other order by the magic number.
//
// File layout: int32 magic 0xF45E2AE3; int32 version (3 written; 1, 2 and 3 read); then
//   version 3: GeoConform3d record (grid/geo_space.h), attributes, node codes
//   version 2: GeoCube3d record, int32 nx, ny, nz, int32 surface flag and the surfaces,
//              attributes, node codes
//   version 1: GeoCube3d record, int32 nx, ny, nz, attributes, node codes
// Attributes: int32 count, then each: name (text record), int32 number of names m, the
// names from entry m - 1 down to entry 0, int32 number of ids k, k int32 ids. Node codes:
// nx x ny x nz uint16, x fastest. Every count and length is checked against the bytes the
// file has left and against each other before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grid/ascii.h"
#include "grid/containers.h"
#include "grid/geo_space.h"
#include "grid/storable_state.h"

class GridStream;

constexpr int32_t kIndicatorMagic = static_cast<int32_t>(0xF45E2AE3u);
constexpr uint16_t kIndicatorNoValue = 0xFFFF;

class IndicatorAttribute : public ListElement<IndicatorAttribute> {
public:
    IndicatorAttribute() = default;
    // An unlinked attribute read from the stream (read); the stream's good bit tells
    // whether it was read whole.
    explicit IndicatorAttribute(GridStream& stream);

    // Reads the attribute record; 0, or 3 (stream bad) for a short file, a count the file
    // cannot hold, or names and ids of different numbers.
    int read(GridStream& stream);
    int write(GridStream& stream) const;

    // The selection, first made (when empty) of one flag per id: set where the id is 0 or
    // more.
    ArrayQ<bool>& selection();
    // One flag per id from a table of tableSize flags indexed by id: a negative id, or one
    // the table does not reach, is not selected.
    void setSelection(const uint8_t* table, size_t tableSize);
    // Number of entries (ids).
    uint32_t entryCount() const { return codes.count(); }

    Ascii name;
    Array<Ascii> names;          // one per entry
    ArrayQ<int32_t> codes;       // the id of each entry; negative: none
    ArrayQ<bool> selectionFlags; // empty until first asked for
};

class IndicatorGrid3d : public GeoConform3d, public Storable, public ArrayQ<unsigned short> {
public:
    // nx, ny, nz 2, no surfaces, status 0, no codes and no attributes.
    IndicatorGrid3d() = default;
    // Defaults, then read(path); callers test status.
    explicit IndicatorGrid3d(const Ascii& path);

    // 0, or 3 with status 12 (the name does not end ".3igrd"), 3 (the file cannot be opened
    // or its magic is wrong) or 5 (an unknown version, a record version other than 1, a
    // count or length the file cannot hold, a short file). What was read before a failure
    // stays. The projection record is checked against the library's reference (the result
    // is only reported) and kept.
    int read(const Ascii& path) override;
    // Version 3, through a temporary file renamed over the target. 0, or 3 with status 12,
    // 2 (no file can be made there) or 4 (a write failed; the target is untouched). The
    // projection written is the grid's own, or the reference when it has none.
    int write(const Ascii& path) override;

    // The first attribute of that exact name, or null.
    IndicatorAttribute* findAttribute(const Ascii& attributeName);
    // out = the AND of every attribute's selection over the first attribute's entries (an
    // entry another attribute lacks is not selected); empty without attributes.
    void combinedSelection(ArrayQ<bool>& out);
    // The node codes' number (nx x ny x nz once read).
    uint32_t codeCount() const { return ArrayQ<unsigned short>::count(); }

    ListSv<IndicatorAttribute> attributes;
    // Whether the last read's projection agreed with the library's reference (a grid that
    // disagrees still reads; its user says so).
    bool projectionAgrees = true;

private:
    // The version word and the body of that version; 0, or 3 with the stream bad.
    int readStream(GridStream& stream, const Ascii& path);
    int readAttributesAndCodes(GridStream& stream);
    int writeStream(GridStream& stream);
};
