// The Space block: writers of both forms and the reader.
#include "data/space_block.h"

#include <cmath>
#include <cstdint>

#include "data/container.h"

namespace {

// A null file only counts bytes; any failed write makes the whole writer fail.
class BlockWriter {
public:
    explicit BlockWriter(FILE* file) : file_(file) {}
    void word(int32_t value) {
        bytes_ += 4;
        // A failure is remembered and not reported at once; bytes_ grows regardless, so result()
        // must be consulted for the -1.
        if (file_ && FileWr(file_, &value, 1, 4) < 0) failed_ = true;
    }
    void reals(const double* values, int count) {
        bytes_ += 8 * count;
        if (!file_ || count == 0) return;
        // The write gets a local copy, so it cannot alter the caller's const values. The array
        // bounds count at 16; the largest request here is the 15 projection parameters.
        double copy[16];
        for (int i = 0; i < count; ++i) copy[i] = values[i];
        if (FileWr(file_, copy, count, 8) < 0) failed_ = true;
    }
    int result() const { return failed_ ? -1 : bytes_; }

private:
    FILE* file_;
    int bytes_ = 0;
    bool failed_ = false;
};

// Reads that remember whether any of them came up short.
class BlockReader {
public:
    // After the first short read every later one is skipped and yields zeros, so a caller may read
    // several fields in a row and test ok() once before using them.
    explicit BlockReader(FILE* file) : file_(file) {}
    int32_t word() {
        int32_t value = 0;
        if (!ok_ || !file_ || FileRd(file_, &value, 1, 4) == 0) {
            ok_ = false;
            return 0;
        }
        return value;
    }
    void reals(double* values, int count) {
        if (!ok_ || !file_ || FileRd(file_, values, count, 8) == 0) {
            ok_ = false;
            for (int i = 0; i < count; ++i) values[i] = 0;
        }
    }
    bool ok() const { return ok_; }

private:
    FILE* file_;
    bool ok_ = true;
};

bool nearNull(double value) { return std::fabs(value - 1e20) <= 1e15; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------------------

int SpaceGeomCode(const Space* space) {
    // The z part is 0 for an unset box, 1 for x/y only and 2 with z; the frame part adds 0, 3 or
    // 6. A rotated box with z is 2 + 3 = 5, and a general frame with z is 2 + 6 = 8. The bounds
    // decide, not kSpaceNoZ.
    int zPart = space->xmin == -HUGE_VAL ? 0 : space->zmin == -HUGE_VAL ? 1 : 2;
    int framePart = 0;
    if (space->frameKind == kFrameRotated) framePart = 3;
    else if (space->frameKind == kFrame3d) framePart = 6;
    return zPart + framePart;
}

int SpaceGeomWr(const Space* space, FILE* file) {
    BlockWriter out(file);
    int code = SpaceGeomCode(space);
    out.word(code);
    switch (code) {
        case 1: {
            double v[4] = {space->xmin, space->xmax, space->ymin, space->ymax};
            out.reals(v, 4);
            break;
        }
        case 2: {
            double v[6] = {space->xmin, space->xmax, space->ymin, space->ymax, space->zmin, space->zmax};
            out.reals(v, 6);
            break;
        }
        case 4:
            out.reals(space->frame, 5);
            break;
        case 5: {
            // On file the z bounds follow the angle, as zmin and zmax. SpaceGeomRd depends on this
            // order when it rearranges them for the setter.
            double v[7] = {space->frame[0], space->frame[1], space->frame[2], space->frame[3],
                           space->frame[4], space->zmin,     space->zmax};
            out.reals(v, 7);
            break;
        }
        case 8:
            out.reals(space->frame, 12);
            break;
        default:
            break;
    }
    return out.result();
}

int SpaceProjWr(const Space* space, FILE* file) {
    BlockWriter out(file);
    out.word(space->projection);
    // A local or unknown projection takes up just its code word, and SpaceProjRd stops after
    // reading the same -1.
    if (space->projection != -1) {
        out.word(space->zone);
        out.word(space->ellipsoid);
        out.reals(space->projParams, kProjParamCount);
    }
    return out.result();
}

namespace {

// kind 0 writes the current form's body without a kind word.
int writeBlock(const Space* space, FILE* file, int kind) {
    // Pieces are written in file order and their sizes added up. A current block for a 2D box
    // without a projection takes 4 + 36 + 4 + 16 = 60 bytes. Later pieces are still attempted
    // after a failed one, so a result of -1 can leave a partial block in the file.
    BlockWriter head(file);
    if (kind != 0) head.word(kind);
    int geometry = SpaceGeomWr(space, file);
    int projection = SpaceProjWr(space, file);
    BlockWriter tail(file);
    tail.word(space->xyUnits);
    tail.word(space->zUnits);
    if (kind != kSpaceBlockOld) {
        // An unset datum goes to file as the null value 1e20, not as an infinity; readBody turns
        // it back.
        double datum = space->zDatum == HUGE_VAL ? 1e20 : space->zDatum;
        tail.reals(&datum, 1);
    }
    if (head.result() < 0 || geometry < 0 || projection < 0 || tail.result() < 0) return -1;
    return head.result() + geometry + projection + tail.result();
}

}  // namespace

int SpaceWr(const Space* space, FILE* file) { return writeBlock(space, file, kSpaceBlockCurrent); }
int SpaceWrOld(const Space* space, FILE* file) { return writeBlock(space, file, kSpaceBlockOld); }

int SpaceBodyWr(FILE* file, const Space* space) { return writeBlock(space, file, 0); }

// ---------------------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------------------

int SpaceGeomRd(FILE* file, Space* space) {
    BlockReader in(file);
    int32_t code = in.word();
    if (!in.ok()) return kSpaceRdTruncated;
    double v[12];
    switch (code) {
        case 0:
            SpaceReset(space);
            return kSpaceRdOk;
        case 1:
            in.reals(v, 4);
            if (!in.ok()) return kSpaceRdTruncated;
            SpaceSetXY(space, v[0], v[1], v[2], v[3], false);
            return kSpaceRdOk;
        case 2:
            in.reals(v, 6);
            if (!in.ok()) return kSpaceRdTruncated;
            SpaceSetBox(space, v[0], v[1], v[2], v[3], v[4], v[5], false);
            return kSpaceRdOk;
        case 4:
            in.reals(v, 5);
            if (!in.ok()) return kSpaceRdTruncated;
            SpaceSetRotated(space, v[0], v[1], v[2], v[3], v[4], false);
            return kSpaceRdOk;
        case 5:
            in.reals(v, 7);
            if (!in.ok()) return kSpaceRdTruncated;
            // The file holds angle, zmin, zmax, while the setter wants the z origin and an extent.
            // Stored bounds of -100 and 50 become z0 = -100 and zExtent = 150.
            SpaceSetRotated3d(space, v[0], v[1], v[5], v[2], v[3], v[6] - v[5], v[4], false);
            return kSpaceRdOk;
        case 8:
            in.reals(v, 12);
            if (!in.ok()) return kSpaceRdTruncated;
            // SpaceSetFrame resets only when the axes reduce to a plain box, so a general frame
            // would otherwise keep whatever the Space held before.
            SpaceReset(space);
            SpaceSetFrame(space, v[0], v[1], v[2], v + 3, false);
            return kSpaceRdOk;
        default:
            return kSpaceRdUnknown;
    }
}

int SpaceProjRd(Space* space, FILE* file) {
    BlockReader in(file);
    int32_t projection = in.word();
    if (!in.ok()) return kSpaceRdTruncated;
    if (projection == -1) {
        space->projection = -1;
        space->zone = 0;
        space->ellipsoid = -1;
        return kSpaceRdOk;
    }
    int32_t zone = in.word();
    int32_t ellipsoid = in.word();
    // Parameters go to a local array first, so a truncated read returns before any field of the
    // Space has changed.
    double params[kProjParamCount];
    in.reals(params, kProjParamCount);
    if (!in.ok()) return kSpaceRdTruncated;
    space->projection = projection;
    space->zone = zone;
    space->ellipsoid = ellipsoid;
    for (int i = 0; i < kProjParamCount; ++i) space->projParams[i] = params[i];
    return kSpaceRdOk;
}

namespace {

int readBody(FILE* file, Space* space, bool withDatum) {
    // Read into a scratch record: a failed read leaves the caller's Space as it was.
    Space scratch;
    SpaceReset(&scratch);
    // Geometry has to come first, in the file and here: its setters reset the Space to the
    // reference projection and units. The projection and unit codes read afterwards replace those
    // with the file's own.
    int status = SpaceGeomRd(file, &scratch);
    if (status != kSpaceRdOk) return status;
    status = SpaceProjRd(&scratch, file);
    if (status != kSpaceRdOk) return status;
    BlockReader in(file);
    int32_t xyUnits = in.word();
    int32_t zUnits = in.word();
    double datum = HUGE_VAL;
    if (withDatum) in.reals(&datum, 1);
    if (!in.ok()) return kSpaceRdTruncated;
    scratch.xyUnits = xyUnits;
    scratch.zUnits = zUnits;
    // The tolerance accepts a null datum that is slightly off 1e20. Without a datum in the block,
    // zDatum keeps the HUGE_VAL from the reset.
    if (withDatum) scratch.zDatum = nearNull(datum) ? HUGE_VAL : datum;
    SpaceCopy(space, &scratch);
    return kSpaceRdOk;
}

}  // namespace

int SpaceRdOld(FILE* file, Space* space) { return readBody(file, space, false); }
int SpaceRdBody(FILE* file, Space* space) { return readBody(file, space, true); }

int SpaceRd(Space* space, FILE* file, int* kind) {
    BlockReader in(file);
    int32_t word = in.word();
    if (!in.ok()) return kSpaceRdTruncated;
    // Stored before the word is judged, so the caller can see the value even when the result is
    // kSpaceRdUnknown.
    if (kind) *kind = word;
    if (word == kSpaceBlockOld) return SpaceRdOld(file, space);
    if (word == kSpaceBlockCurrent) return SpaceRdBody(file, space);
    return kSpaceRdUnknown;
}
