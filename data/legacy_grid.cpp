/*
 * Decodes length-framed big-endian records into a data header and, on request, a vector of node
 * values. The header records are first gathered in one work area, from which the fields are cut at
 * fixed offsets. The stream then stands at the node data, which has to be read or skipped before
 * the 3D trailer can be reached. Sizes the file claims for its node data and trailers are compared
 * with the bytes left before buffers are allocated for them. The name last noticed is the one
 * thing remembered between calls.
 */
#include "data/legacy_grid.h"

#include <cstdint>
#include <cstring>

#include "data/grid_file.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/units.h"
#include "platform/program_lines.h"

// ---- Record framing -------------------------------------------------------------------

namespace {

// Holds one name only, so reading A, B and A again prints three notices, while reading A twice
// running prints one.
std::string gLastNoticed;

const char* nameOf(const char* path) { return path != nullptr ? path : "(stdin)"; }

// Assembling the number by shifts makes the result independent of the machine's byte order: 00 00
// 01 40 gives 320. The shifts are unsigned because a high first byte would not fit a signed int. A
// short read, the end of the file included, returns false and leaves *value alone.
bool readBigEndian32(FILE* stream, int32_t* value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, stream) != 4) return false;
    *value = static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    return true;
}

// One record of exactly `length` bytes into buffer; false on any disagreement.
bool readFixedRecord(FILE* stream, unsigned char* buffer, int32_t length) {
    int32_t lead, trail;
    // The expected length is checked before the body is read, so the buffer receives at most the
    // length its caller made room for. After a false the stream may stand in the middle of a
    // record.
    if (!readBigEndian32(stream, &lead) || lead != length) return false;
    if (std::fread(buffer, 1, static_cast<size_t>(length), stream) != static_cast<size_t>(length)) return false;
    return readBigEndian32(stream, &trail) && trail == length;
}

// Measures by seeking to the end and back, so the caller's position is kept. A stream that cannot
// seek gives -1, which makes the size checks below refuse the file.
int64_t remainingBytes(FILE* stream) {
    off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(stream);
    fseeko(stream, here, SEEK_SET);
    return static_cast<int64_t>(end - here);
}

float bigEndianFloat(const unsigned char* p) {
    uint32_t bits = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    float value;
    // Copying the bits avoids reading the integer through a float pointer, which the language does
    // not allow; 3F 80 00 00 gives 1.0.
    std::memcpy(&value, &bits, 4);
    return value;
}

double bigEndianDouble(const unsigned char* p) {
    uint64_t bits = 0;
    // The first byte is the most significant: each step moves the earlier bytes up by eight bits.
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// The counterpart of readBigEndian32 for a record already in memory; FF FF FF FF gives -1. The
// caller must have four bytes at p.
int32_t bigEndianInt(const unsigned char* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

const char* text(const unsigned char* p) { return reinterpret_cast<const char*>(p); }

}  // namespace

int readOldGridRecords(FILE* stream, unsigned char* buffer) {
    // Blanks stand in for records the file does not have, so a field cut from such a place reads
    // as blank text and not as leftover memory.
    std::memset(buffer, ' ', kOldGridHeaderBytes);
    if (!readFixedRecord(stream, buffer, 320)) return 0;
    size_t used = 320;
    // Byte 24 begins the type word, and a '3' there marks a 3D file, which has no 80-byte record;
    // its byte 296 is therefore not taken as the flag.
    if (buffer[24] != '3' && buffer[296] == 'Y') {
        if (!readFixedRecord(stream, buffer + used, 80)) return 0;
        used += 80;
    }
    // The projection record goes right behind what was read so far, at 320 or at 400. In the
    // second case 400 + 160 fills the 560-byte work area exactly, and projectionOffset counts on
    // the same two places.
    if (buffer[152] == 'Y') {
        if (!readFixedRecord(stream, buffer + used, 160)) return 0;
    }
    return 1;
}

OldGridProjection parseOldGridProjection(const unsigned char* record, bool withValueUnits) {
    OldGridProjection projection;
    projection.projection = readFixedInt(text(record), 4);
    projection.zone = readFixedInt(text(record + 4), 4);
    projection.xyUnits = readFixedInt(text(record + 8), 4);
    projection.zUnits = getOldUnitCode(readFixedText(text(record + 12), 2).c_str());
    if (withValueUnits) projection.valueUnits = getOldUnitCode(readFixedText(text(record + 14), 2).c_str());
    // The eight parameters are 16 characters wide from byte 16 on; the last takes bytes 128 to
    // 143, within the 160-byte record.
    for (int i = 0; i < 8; ++i) projection.parameters[i] = readFixedReal(text(record + 16 + 16 * i), 16);
    return projection;
}

void resetOldGridNotice() { gLastNoticed.clear(); }

// ---- Header fields --------------------------------------------------------------------

namespace {

void applyProjection(DataHeader& header, const OldGridProjection& projection, GridInfo* grid) {
    Space& space = header.space;
    space.projection = projection.projection;
    space.zone = projection.zone;
    space.xyUnits = projection.xyUnits;
    space.zUnits = projection.zUnits;
    for (int i = 0; i < 8; ++i) space.projParams[i] = projection.parameters[i];
    // A 2D record is parsed without value units and leaves -1 here, which must not replace what
    // the grid already has.
    if (grid != nullptr && projection.valueUnits != -1) grid->valueUnits = projection.valueUnits;
}

// Offset of the projection record in the header work area, or 0 when the file has none.
size_t projectionOffset(const unsigned char* bytes, bool is3d) {
    // 0 can mean "none" because the main header occupies the start of the work area. The second
    // flag is consulted for 2D files only, in step with the order in which readOldGridRecords
    // stores the records.
    if (std::memcmp(bytes + 152, "Y   ", 4) != 0) return 0;
    if (!is3d && std::memcmp(bytes + 296, "Y   ", 4) == 0) return 400;
    return 320;
}

void readOldGrid2dHeader(DataHeader& header, GridInfo& grid, const unsigned char* bytes) {
    Space& space = header.space;
    space.xmin = readFixedReal(text(bytes + 160), 16);
    space.xmax = readFixedReal(text(bytes + 176), 16);
    space.ymin = readFixedReal(text(bytes + 192), 16);
    space.ymax = readFixedReal(text(bytes + 208), 16);
    // A 2D file gives no z range, which the flag records; the single layer set below lets the
    // count check and the body length treat both kinds alike.
    space.flags |= kSpaceNoZ;
    grid.nx = readFixedInt(text(bytes + 240), 4);
    grid.ny = readFixedInt(text(bytes + 244), 4);
    grid.nz = 1;
    grid.relatedPath = readFixedText(text(bytes + 248), 20);
    grid.secondPolygonPath = readFixedText(text(bytes + 268), 20);
    grid.valueName = readFixedText(text(bytes + 288), 8);
    // The fault path lies in two pieces, its first 16 characters at 304 and its last 4 at 300, so
    // they are joined in that order before the 20-character field is read.
    std::string fault(text(bytes + 304), 16);
    fault.append(text(bytes + 300), 4);
    grid.faultPath = readFixedText(fault.c_str(), 20);
    size_t offset = projectionOffset(bytes, false);
    if (offset != 0) applyProjection(header, parseOldGridProjection(bytes + offset, false), &grid);
}

void readOldGrid3dHeader(DataHeader& header, const unsigned char* bytes, GridInfo& grid) {
    Space& space = header.space;
    space.xmin = readFixedReal(text(bytes + 160), 16);
    space.xmax = readFixedReal(text(bytes + 176), 16);
    space.ymin = readFixedReal(text(bytes + 192), 16);
    space.ymax = readFixedReal(text(bytes + 208), 16);
    // The z range, nz and conformal type take up bytes that the 2D layout uses for paths and the
    // value name's neighbours, so the two header readers cannot stand in for each other.
    space.zmin = readFixedReal(text(bytes + 268), 16);
    space.zmax = readFixedReal(text(bytes + 304), 16);
    grid.nx = readFixedInt(text(bytes + 240), 4);
    grid.ny = readFixedInt(text(bytes + 244), 4);
    grid.nz = readFixedInt(text(bytes + 284), 4);
    grid.relatedPath = readFixedText(text(bytes + 248), 20);
    grid.valueName = readFixedText(text(bytes + 288), 8);
    grid.flags = 0;
    int conformalType = readFixedInt(text(bytes + 298), 2);
    // A conformal record is made here only for a nonzero type; the last trailer record creates one
    // later if it is still absent.
    if (conformalType != 0) {
        grid.conformal = std::make_unique<ConformalRecord>();
        grid.conformal->type = conformalType;
    }
    size_t offset = projectionOffset(bytes, true);
    if (offset != 0) applyProjection(header, parseOldGridProjection(bytes + offset, true), &grid);
}

// ---- Data records ---------------------------------------------------------------------

bool readOldGrid2dData(FILE* stream, std::vector<float>* values, int64_t nx, int64_t ny) {
    int64_t rowBytes = 4 * nx;
    // The length words are signed 32-bit, so a longer row could never match its own frame. The
    // widest row that passes has 536870911 nodes, or 2147483644 bytes.
    if (rowBytes > INT32_MAX) {
        setError(kErrGridLength, "Length wrong in old 2-D grid");
        return false;
    }
    // Every row is a record of rowBytes between two length words: counts that need more
    // bytes than the file has left are refused before anything is allocated.
    if (ny > remainingBytes(stream) / (rowBytes + 8)) {
        setError(kErrGridLength, "Length wrong in old 2-D grid");
        return false;
    }
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    // Without values the rows are still read and their frames checked, but nothing is stored.
    if (values != nullptr) values->assign(static_cast<size_t>(nx * ny), 0.0f);
    for (int64_t j = 0; j < ny; ++j) {
        int32_t lead, trail;
        if (!readBigEndian32(stream, &lead) || lead != rowBytes) {
            setError(kErrGridLength, "Length wrong in old 2-D grid");
            return false;
        }
        if (std::fread(row.data(), 1, row.size(), stream) != row.size() || !readBigEndian32(stream, &trail)) {
            setError(kErrGridLength, "Length wrong in old 2-D grid");
            return false;
        }
        if (trail != lead) {
            setError(kErrGridLength, "Length mismatch in old 2-D grid");
            return false;
        }
        if (values != nullptr) {
            // x runs fastest: with nx = 3, node (1, 2) is stored at 1 + 3 * 2 = 7.
            for (int64_t i = 0; i < nx; ++i) (*values)[static_cast<size_t>(i + nx * j)] = bigEndianFloat(&row[4 * i]);
        }
    }
    return true;
}

bool readOldGrid3dData(int64_t nx, std::vector<float>* values, FILE* stream, int64_t ny, int64_t nz) {
    int64_t bytes = 0;
    int32_t lead, trail;
    // The order of these tests matters: the length word is read only once the product is known to
    // fit one. A grid of 2000 x 2000 x 200 needs 3200000000 bytes and is refused before that.
    if (__builtin_mul_overflow(4 * nx, ny, &bytes) || __builtin_mul_overflow(bytes, nz, &bytes) || bytes > INT32_MAX ||
        !readBigEndian32(stream, &lead) || lead != bytes || bytes > remainingBytes(stream)) {
        setError(kErrGridLength, "Length wrong in old 3-D grid");
        return false;
    }
    if (values != nullptr) {
        std::vector<unsigned char> raw(static_cast<size_t>(bytes));
        if (std::fread(raw.data(), 1, raw.size(), stream) != raw.size()) {
            setError(kErrGridLength, "Length wrong in old 3-D grid");
            return false;
        }
        values->resize(static_cast<size_t>(nx * ny * nz));
        // Nodes keep the order they have in the file. The count cannot overflow here, as four
        // times as much has passed the check above.
        for (size_t i = 0; i < values->size(); ++i) (*values)[i] = bigEndianFloat(&raw[4 * i]);
    } else if (fseeko(stream, bytes, SEEK_CUR) != 0) {
        setError(kErrGridLength, "Length wrong in old 3-D grid");
        return false;
    }
    if (!readBigEndian32(stream, &trail) || trail != lead) {
        setError(kErrGridLength, "Length mismatch in old 3-D grid");
        return false;
    }
    return true;
}

// Reads one trailer record: 1 read, 0 at the end of the file, -1 (error set) when broken.
// accepted lists the lengths the record may have.
int readTrailerRecord(FILE* stream, std::vector<unsigned char>& body, std::initializer_list<int64_t> accepted,
                      const char* wrongText) {
    int32_t lead, trail;
    // Fewer than four bytes left count as the end of the file, which is what makes each trailer
    // record optional.
    if (!readBigEndian32(stream, &lead)) return 0;
    bool ok = false;
    for (int64_t length : accepted) ok = ok || lead == length;
    // The length must be one the caller expects and must fit in the file before body is resized to
    // it.
    if (!ok || lead > remainingBytes(stream)) {
        setError(kErrGridLength, "%s", wrongText);
        return -1;
    }
    // body ends up exactly as long as the record, so a caller that accepts two lengths can tell
    // them apart by its size.
    body.resize(static_cast<size_t>(lead));
    if (std::fread(body.data(), 1, body.size(), stream) != body.size()) {
        setError(kErrGridLength, "%s", wrongText);
        return -1;
    }
    if (!readBigEndian32(stream, &trail) || trail != lead) {
        setError(kErrGridLength, "Length mismatch in 3-D grid trailer");
        return -1;
    }
    return 1;
}

bool readOldGrid3dTrailer(GridInfo& grid, FILE* stream) {
    std::vector<unsigned char> body;
    int result = readTrailerRecord(stream, body, {64}, "Length wrong in 3-D grid trailer (1)");
    // Ending before any of the records is a success and keeps what was set so far; only a broken
    // record returns false. The same test follows each read below.
    if (result <= 0) return result == 0;
    auto& record3d = grid.grid3d ? *grid.grid3d : *(grid.grid3d = std::make_unique<Grid3dRecord>());
    // Three 20-character paths fill bytes 0 to 59, and the parameter count takes the last four of
    // the 64.
    for (int i = 0; i < 3; ++i) record3d.paths[i] = readFixedText(text(&body[20 * i]), 20);
    int32_t count = bigEndianInt(&body[60]);
    if (count > 0) {
        // The count fixes the next record's length: 5 parameters need 8 * 5 + 4 = 44 bytes. The
        // 64-bit cast keeps a large count from overflowing. With a count of 0 or less the record
        // is not expected, and the 28-byte one comes next.
        result = readTrailerRecord(stream, body, {8 * static_cast<int64_t>(count) + 4},
                                   "Length wrong in 3-D grid trailer (2a)");
        if (result <= 0) return result == 0;
        GridParameters& parameters = grid.parameters ? *grid.parameters : *(grid.parameters = std::make_unique<GridParameters>());
        parameters.kind = bigEndianInt(&body[0]);
        parameters.values.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) parameters.values[static_cast<size_t>(i)] = bigEndianDouble(&body[4 + 8 * i]);
    }
    result = readTrailerRecord(stream, body, {28}, "Length wrong in 3-D grid trailer (3)");
    if (result <= 0) return result == 0;
    // Only the last four bytes of this record are used.
    grid.realFactor = bigEndianFloat(&body[24]);
    result = readTrailerRecord(stream, body, {68, 76}, "Length wrong in 3-D grid trailer (4)");
    if (result <= 0) return result == 0;
    // A record made from the header's conformal type is reused, so that its type survives.
    ConformalRecord& conformal = grid.conformal ? *grid.conformal : *(grid.conformal = std::make_unique<ConformalRecord>());
    conformal.topPath = readFixedText(text(&body[0]), 20);
    conformal.bottomPath = readFixedText(text(&body[20]), 20);
    record3d.pathNumber42 = bigEndianFloat(&body[40]);
    record3d.pathNumber43 = bigEndianFloat(&body[44]);
    conformal.topNumber = bigEndianFloat(&body[48]);
    conformal.bottomNumber = bigEndianFloat(&body[52]);
    size_t at = 56;
    // The longer form inserts two integers at 56 and 60, which moves the flag and its pair from 56
    // to 64. Twelve more bytes then end at 68 or 76, the two accepted lengths.
    if (body.size() == 76) {
        conformal.topInteger = bigEndianInt(&body[56]);
        conformal.bottomInteger = bigEndianInt(&body[60]);
        at = 64;
    }
    record3d.hasPair47 = bigEndianInt(&body[at]) != 0;
    record3d.pair47[0] = bigEndianFloat(&body[at + 4]);
    record3d.pair47[1] = bigEndianFloat(&body[at + 8]);
    return true;
}

}  // namespace

// ---- Reader ---------------------------------------------------------------------------

DataHeaderPtr readOldGrid(FILE* stream, std::vector<float>* values, const char* path) {
    // Cleared first, so that a failure never leaves a previous grid's nodes with the caller.
    if (values != nullptr) values->clear();
    unsigned char bytes[kOldGridHeaderBytes];
    if (stream == nullptr || !readOldGridRecords(stream, bytes)) {
        setError(kErrOldGridHeader, "Could not read (old) grid header from `%s'", nameOf(path));
        return nullptr;
    }
    DataHeaderPtr header = newDataHeader();
    header->version = 0;
    std::string name = nameOf(path);
    // The notice comes before the type word is examined, so a file of another type is noticed as
    // well.
    if (name != gLastNoticed) {
        platformWriteProgramLinef("Grid %s is in a very old (ORT/ORX/TNK) format. This format will not be supported "
                                  "in future versions.",
                                  name.c_str());
        gLastNoticed = name;
    }
    std::string typeWord(text(bytes + 24), 4);
    bool is2d = typeWord == "GRID" || typeWord == "CALC" || typeWord == "TRND";
    bool is3d = typeWord == "3GRD" || typeWord == "3CLC" || typeWord == "3TRD";
    // Not an error: the caller gets a header without a grid record and has to check for that
    // before using it.
    if (!is2d && !is3d) return header;
    header->type = is2d ? 1 : 6;
    header->grid = newGridInfo(header->type);
    GridInfo& grid = *header->grid;
    std::string description = readFixedText(text(bytes + 40), 40);
    if (!isBlank(description.c_str())) header->description = description;
    if (is2d) readOldGrid2dHeader(*header, grid, bytes);
    else readOldGrid3dHeader(*header, bytes, grid);
    // The data readers divide and multiply by these counts, so they must be positive before any of
    // them runs.
    if (grid.nx < 1 || grid.ny < 1 || grid.nz < 1) {
        setError(kErrOldGridHeader, "Could not read (old) grid header from `%s'", nameOf(path));
        return nullptr;
    }
    // The node values are 32-bit reals, as a plain real body holds them: a later reader of
    // the values (the grid library's body read) knows the file by its body as it knows any
    // other grid file's.
    grid.storageKind = kGridStoreReal;
    grid.bodyToken = kTokRealBody;
    // Counts the node bytes alone, without the length words: a 2D grid of 10 x 20 gives 800,
    // though its rows occupy 20 * 48 = 960 bytes in the file.
    grid.bodyLength = 4 * grid.nx * grid.ny * grid.nz;
    if (is2d) {
        if (values != nullptr && !readOldGrid2dData(stream, values, grid.nx, grid.ny)) {
            values->clear();
            return nullptr;
        }
    } else {
        // The 3D data is passed over even when no values are wanted, because the trailer behind it
        // completes the header. For 2D nothing follows the rows, so without values they are left
        // unread.
        if (!readOldGrid3dData(grid.nx, values, stream, grid.ny, grid.nz) || !readOldGrid3dTrailer(grid, stream)) {
            if (values != nullptr) values->clear();
            return nullptr;
        }
    }
    Space& space = header->space;
    // Needs the projection parameters, so it has to come after the header fields are applied.
    space.ellipsoid = getEllipsoidFromAxes(space.projParams[kProjSemiMajor], space.projParams[kProjSemiMinor], nullptr);
    // Left until last because the trailer may still have added paths to the grid.
    fixGridPaths(path, header.get());
    return header;
}
