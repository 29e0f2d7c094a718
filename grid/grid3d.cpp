// 3D grids: reading the header and the body of a grid file.
#include "grid/grid3d.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "grid/messages.h"
#include "grid/xform_grids.h"
#include "data/input_file.h"
#include "platform/program_lines.h"

namespace {

// Closes the file on every way out.
class OpenFile {
public:
    // A null path text opens nothing and leaves errno at ENOENT, so the caller handles it like a
    // missing file. The reason for a failure lives only in errno, which the caller must read
    // straight after construction.
    explicit OpenFile(const Ascii& path) : file_(path.text() != nullptr ? openInputFile(path.c_str(), "rb") : nullptr) {
        if (path.text() == nullptr) errno = ENOENT;
    }
    ~OpenFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    // Copying is off because two owners of one FILE would close it twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// The status of a file that cannot be opened: 1 when it is not there, else 3.
void recordOpenFailure(StorableState& state, const Ascii& path, int error) {
    // ENOTDIR means that a parent in the path is no folder, so the file cannot exist either.
    if (error == ENOENT || error == ENOTDIR || path.text() == nullptr) state.setDoesNotExist(path);
    else state.setNoReadAccess(path);
}

// Passes the data library's reason for a refusal on to the message stream; the status
// recorded next replaces the last error with its own sentence.
void reportReason() {
    // Stays silent when the library stored no error. Call it before setting a status, or the
    // library's text is already gone.
    if (getErrorCode() != 0) messageStream() << getErrorText() << errorMessage;
}

// Takes the count in 64 bits so that it is tested before any narrowing: 1 and 2147483647 pass, 0
// and 2147483648 do not.
bool fitsCount(int64_t n) { return n >= 1 && n <= std::numeric_limits<int32_t>::max(); }

}  // namespace

// ---- Construction ---------------------------------------------------------------------

Grid3d::Grid3d(const Ascii& path, bool forceFloatValues) : forceFloat(forceFloatValues) { read(path); }

Grid3d::Grid3d(int32_t countX, int32_t countY, int32_t countZ) {
    nx = countX;
    ny = countY;
    nz = countZ;
    auto grid = std::make_unique<Grid32>(this);
    // Built here: its values are its own, never read from or dropped for a file.
    grid->flags = kGridDetached;
    grid->cachedNullCount = 0;
    // The counts must be set by now, because nodeCount() reads them. A failed resize gives only
    // the message; the constructor still finishes and hands over the node grid.
    if (grid->resize(nodeCount()) != 0) {
        messageStream() << "(Grid3dIO): Not enough memory for grid.  Consider bricking it." << errorMessage;
    }
    values = std::move(grid);
}

Grid3d::~Grid3d() = default;

uint64_t Grid3d::nodeCount() const {
    // One count below 1 makes the whole grid empty, which also keeps negative counts out of the
    // unsigned casts. The factors are widened first: 2000 x 2000 x 2000 is 8,000,000,000, more
    // than 32 bits hold.
    if (nx < 1 || ny < 1 || nz < 1) return 0;
    return static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny) * static_cast<uint64_t>(nz);
}

void Grid3d::failedNodeGrid(const Ascii& path) {
    // Replaces the node grid, so callers record the failure status after this call, not before.
    // The emptied facts_ has bodyToken 0, which makes a later readBody refuse the named file
    // before taking memory.
    values = std::make_unique<Grid32>(this);
    values->fileName = path;
    facts_ = FileFacts();
}

// ---- Header ---------------------------------------------------------------------------

int Grid3d::read(const Ascii& path) {
    installGridFileHooks();
    OpenFile file(path);
    if (file.get() == nullptr) {
        // Saved at once: the allocations in failedNodeGrid may change errno.
        int error = errno;
        failedNodeGrid(path);
        // A folder holds no grid header: refused as a header that cannot be read.
        if (error == EISDIR)
            values->setCorruptHeader(path);
        else
            recordOpenFailure(*values, path, error);
        return 3;
    }
    // An error left by earlier work would otherwise be passed on by reportReason as this file's
    // reason.
    clearErrors();
    DataHeaderPtr header = readGridHeader(file.get(), path.c_str());
    if (!header || !header->grid) {
        reportReason();
        failedNodeGrid(path);
        values->setCorruptHeader(path);
        return 3;
    }
    GridInfo& info = *header->grid;

    // The node grid by the file's value kind.
    if (info.storageKind == kGridStoreByte && !forceFloat) {
        auto grid = std::make_unique<Grid8>(this);
        grid->scale = info.scale;
        grid->offset = info.offset;
        values = std::move(grid);
    } else if (info.storageKind == kGridStore16 && !forceFloat) {
        auto grid = std::make_unique<Grid16>(this);
        grid->scale = info.scale;
        grid->offset = info.offset;
        values = std::move(grid);
    } else {
        // Taken for the other storage kinds and, under forceFloat, for 8- and 16-bit files too; no
        // scale or offset is handed to the node grid here.
        values = std::make_unique<Grid32>(this);
    }
    values->clear();
    baseSurface.clear();
    spacingSurface.clear();
    frameKind &= ~kFrameZPassed;  // whatever an earlier file's surfaces made of z
    // readBody refuses a detached grid, so the flag has to be off for the values to be loaded from
    // this file.
    values->flags &= ~kGridDetached;
    values->fileName = path;
    values->flags |= kGridNullsStale;
    // Emptied here and filled only at the very end, so that each failure return in between leaves
    // bodyToken 0 and readBody cannot load values under a half-accepted header.
    facts_ = FileFacts();

    if (header->type != 6) {
        values->setUnexpectedHeader(path);
        return 3;
    }
    // Read into a local first: a projection that disagrees with the reference leaves the member as
    // it was.
    GeoProjection fileProjection;
    fileProjection.fromHeader(header->space);
    if (!checkAgainstReference(fileProjection, path.c_str())) {
        values->setInconsistentProjection(path);
        return 3;
    }
    projection = fileProjection;
    zUnit.unitFromFileIndex(header->space.zUnits);
    zDatum = header->space.zDatum;
    if (!fitsCount(info.nx) || !fitsCount(info.ny) || !fitsCount(info.nz)) {
        messageStream() << "Grid " << path << " has counts " << info.nx << " x " << info.ny << " x " << info.nz
                        << " that no grid can have" << errorMessage;
        values->setCorruptHeader(path);
        return 3;
    }
    // Assigned directly, not through setNx, setNy and setNz, which would mark the new node grid
    // detached and clear it.
    nx = static_cast<int32_t>(info.nx);
    ny = static_cast<int32_t>(info.ny);
    nz = static_cast<int32_t>(info.nz);
    // A bordered file counts the nulls of its border too: the body read counts them again.
    bool bordered = (info.flags & kGridBorderFlag) != 0;
    // Needs the counts set just above for nodeCount(). A bordered file passes -1 in place of its
    // count.
    values->applyHeaderNullCount(bordered ? -1 : info.nullCount, nodeCount());
    // Kinds outside 1 to 5 are stored as 0, so a 7 in the file becomes 0.
    values->dataType = info.gridKind >= 1 && info.gridKind <= 5 ? info.gridKind : 0;
    if (info.integers87[0] != 0) {
        // The first word is reduced to a kind: 1 stays 1, while 5 or -3 becomes 2. The four words
        // after it are kept unchanged; with a first word of 0, extra is not touched.
        extraKind = info.integers87[0] == 1 ? 1 : 2;
        for (int i = 0; i < 4; ++i) extra[i] = info.integers87[i + 1];
    } else {
        extraKind = 0;
    }
    name = Ascii(info.valueName.empty() ? "undefined" : info.valueName.c_str());
    valueUnit.unitFromFileIndex(info.valueUnits);
    values->text1 = Ascii(info.relatedPath.c_str());
    values->text3 = Ascii(header->date.c_str());
    values->history.insert(values->history.end(), info.history.begin(), info.history.end());
    // A null extreme in the header means none was given, and the cached value then stays as it is.
    if (!isNullValue(info.pair76[0])) values->cachedMinimum = info.pair76[0];
    if (!isNullValue(info.pair76[1])) values->cachedMaximum = info.pair76[1];

    if (info.conformal && info.conformal->type != 0) {
        const ConformalRecord& record = *info.conformal;
        // A surface holds one value for each x, y column, so its size does not depend on nz. A
        // grid of 100 x 50 x 20 needs 5000 values, not 100,000.
        uint64_t layer = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny);
        // The reader takes the arrays as the file gives them: they must fit this grid.
        bool spacingFits = record.transform65.empty() || record.transform65.size() == layer;
        if (record.transform64.size() != layer || !spacingFits) {
            messageStream() << "The conformal surfaces of grid " << path << " do not hold its " << nx << " x " << ny
                            << " nodes" << errorMessage;
            values->setCorruptHeader(path);
            return 3;
        }
        // Only bare pointers are passed, so the sizes had to be checked beforehand. This comes
        // before the frame is set because the 3d frame case asks isConformal().
        setConformSurfaces(record.transform64.data(),
                           record.transform65.empty() ? nullptr : record.transform65.data());
    }

    const Space& space = header->space;
    int frameStatus = 0;
    switch (space.frameKind) {
    case kFrameBox: {
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
        SpaceGetBox3d(&space, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
        if (!SpaceHasZ(&space) && nz == 1) zmin = zmax = 0.0;  // one layer without a z range: at 0
        frameStatus = setBox(xmin, xmax, ymin, ymax, zmin, zmax);
        break;
    }
    case kFrameRotated: {
        double x0 = 0, y0 = 0, z0 = 0, width = 0, height = 0, zExtent = 0, angle = 0;
        SpaceGetRotated3d(&space, &x0, &y0, &z0, &width, &height, &zExtent, &angle);
        if (!SpaceHasZ(&space) && nz == 1) z0 = zExtent = 0.0;
        frameStatus = setRotatedBox(x0, y0, z0, width, height, zExtent, angle);
        break;
    }
    case kFrame3d: {
        if (isConformal()) {
            messageStream() << "The grid '" << path << "' is conformal and rotated in 3d"
                            << "this is not supported." << errorMessage;
            values->setCorruptHeader(path);
            return 3;
        }
        // The matrix is three rows of four, with row r and column c at m[4r + c]. Columns 0, 1 and
        // 2 are the axes u, v and w, and column 3 is the origin; v is therefore m[1], m[5], m[9].
        double m[12];
        SpaceGetMatrix(&space, m);
        const double origin[3] = {m[3], m[7], m[11]};
        const double u[3] = {m[0], m[4], m[8]};
        const double v[3] = {m[1], m[5], m[9]};
        const double w[3] = {m[2], m[6], m[10]};
        frameStatus = setFrame3d(origin, u, v, w);
        break;
    }
    // frameStatus stays 0, so a header with another frame kind is accepted without setting a frame
    // from it.
    default:
        break;
    }
    if (frameStatus != 0) {
        messageStream() << "The frame of grid " << path << " cannot be set: it places no volume" << errorMessage;
        values->setCorruptHeader(path);
        return 3;
    }

    // The stamp is taken from the open file, not from the path, so it belongs to the file whose
    // header was just read. If it cannot be had, known is false and readBody later refuses the
    // file as changed.
    facts_.known = platformFileStamp(file.get(), &facts_.stamp);
    facts_.nx = info.nx;
    facts_.ny = info.ny;
    facts_.nz = info.nz;
    facts_.storageKind = info.storageKind;
    facts_.bodyToken = info.bodyToken;
    facts_.bodyLength = info.bodyLength;
    facts_.flags = info.flags;
    return 0;
}

// ---- Body -----------------------------------------------------------------------------

int Grid3d::readBody(int removeMean) {
    if (values && hasDebugWord("readBody"))
        platformWriteStandardErrorText(std::string("Reading grid body ") + values->fileName.c_str() + ".");
    // Stops grids built in memory as well as those whose counts were set by hand, since both are
    // detached.
    if (!values || (values->flags & kGridDetached)) {
        messageStream() << "Attempt to access undefined grid" << errorMessage;
        return 3;
    }
    GridSv& grid = *values;
    uint64_t nodes = nodeCount();
    bool blank = grid.fileName.empty();
    // No more memory than the file's body can fill: every node takes at least one byte of it.
    if (!blank && (facts_.bodyToken == 0 || facts_.bodyLength < 0 ||
                   static_cast<uint64_t>(facts_.bodyLength) < nodes)) {
        // A failed header read ends here too, through bodyToken 0. For 100 x 100 x 10 nodes, a
        // bodyLength of 99,999 is refused. Negative lengths are tested separately because the
        // unsigned cast would turn -1 into a huge length that passes.
        grid.clear();
        messageStream() << "Could not read grid data from `" << grid.fileName << "'" << errorMessage;
        grid.setCorrupt(grid.fileName);
        return 3;
    }
    // Zero nodes share the memory message, and no status is recorded for either case.
    if (nodes == 0 || grid.resize(nodes) != 0) {
        messageStream() << "(Grid3dIO): Not enough memory for grid.  Consider bricking it." << errorMessage;
        return 3;
    }
    if (blank) {
        if (allowBlankFile) {
            // The room for the nodes was made by the resize above, so the nulls can be written
            // without a file.
            grid.cachedNullCount = nodes;
            grid.setAllNull();
            grid.flags &= ~kGridNullsStale;
            grid.flags |= kGridHasNulls | kGridAllNull;
            return 0;
        }
        grid.clear();
        messageStream() << "Grid could not be read because its filename is blank." << errorMessage;
        return 3;
    }
    OpenFile file(grid.fileName);
    if (file.get() == nullptr) {
        int error = errno;
        grid.clear();
        recordOpenFailure(grid, grid.fileName, error);
        return 3;
    }
    // The values must come from the file whose header this grid holds.
    PlatformFileStamp stamp;
    // A stamp missing on either side counts as a change, not as a match.
    bool sameFile = facts_.known && platformFileStamp(file.get(), &stamp) && stamp == facts_.stamp;
    if (!sameFile) {
        grid.clear();
        messageStream() << "Grid " << grid.fileName << " has changed since its header was read" << errorMessage;
        grid.setCorrupt(grid.fileName);
        return 3;
    }
    // The header is read again because the node grid's reader needs a full DataHeader, and this
    // object kept only facts_.
    clearErrors();
    // Only the layout is compared: a conformal grid's transform grids were built with its header.
    DataHeaderPtr header = readGridHeaderUnprepared(file.get(), grid.fileName.c_str());
    if (!header || !header->grid) {
        reportReason();
        grid.clear();
        grid.setCorruptHeader(grid.fileName);
        return 3;
    }
    const GridInfo& info = *header->grid;
    // Compared even when the stamps agree: the node grid was sized from the first header's counts,
    // and the body must have that same layout.
    if (header->type != 6 || info.nx != facts_.nx || info.ny != facts_.ny || info.nz != facts_.nz ||
        info.storageKind != facts_.storageKind || info.bodyToken != facts_.bodyToken ||
        info.bodyLength != facts_.bodyLength || info.flags != facts_.flags) {
        grid.clear();
        messageStream() << "Grid " << grid.fileName << " has changed since its header was read" << errorMessage;
        grid.setCorrupt(grid.fileName);
        return 3;
    }
    // The body reader converts the file's nulls and counts them: the values decide.
    if (!grid.readBody(*header, file.get(), grid.fileName.c_str())) {
        reportReason();
        grid.clear();
        grid.setCorrupt(grid.fileName);
        return 3;
    }
    // Runs only after a complete body read; the blank-file path has already returned.
    if (removeMean != 0) grid.removeMean(nodes);
    return 0;
}

// ---- Counts ---------------------------------------------------------------------------

void Grid3d::setNx(int32_t n) {
    GeoConform3d::setNx(n);
    if (values) {
        // Values laid out for the old counts must not be used with the new ones. The grid stays
        // detached until read() makes a new node grid.
        values->flags |= kGridDetached;
        values->clear();
    }
}

void Grid3d::setNy(int32_t n) {
    GeoConform3d::setNy(n);
    if (values) {
        // As in setNx: a new row count changes where each node lies in the values.
        values->flags |= kGridDetached;
        values->clear();
    }
}

void Grid3d::setNz(int32_t n) {
    // The surfaces can stay, as they hold nx x ny values whatever nz is; the node values cannot.
    GeoConform3d::setNz(n);
    if (values) {
        values->flags |= kGridDetached;
        values->clear();
    }
}
