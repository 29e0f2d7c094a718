// Indicator grids and their files.
#include "grid/indicator_grid.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/replacing_file.h"
#include "data/sv_error.h"
#include "grid/geo_projection.h"
#include "grid/grid_stream.h"

namespace {

// Smallest records in the file, to bound a count by the bytes left.
constexpr uint64_t kSmallestText = 5;        // int32 length 1 and the NUL
constexpr uint64_t kSmallestAttribute = 13;  // an empty name, no names, no ids

const Ascii kExtension(".3igrd");

}  // namespace

// ---- Attributes -----------------------------------------------------------------------

IndicatorAttribute::IndicatorAttribute(GridStream& stream) { read(stream); }

int IndicatorAttribute::read(GridStream& stream) {
    name.read(stream);
    int32_t nameCount = 0;
    stream.read(&nameCount, 4, 1);
    if (!stream.good() || nameCount < 0 || static_cast<uint64_t>(nameCount) > stream.remaining() / kSmallestText ||
        names.setCount(static_cast<uint32_t>(nameCount)) != 0) {
        stream.setBad();
        return 3;
    }
    // The file holds the names from the last entry down to the first.
    for (int32_t i = nameCount - 1; i >= 0 && stream.good(); --i) names[static_cast<uint32_t>(i)].read(stream);
    int32_t idCount = 0;
    stream.read(&idCount, 4, 1);
    if (!stream.good() || idCount != nameCount || static_cast<uint64_t>(idCount) > stream.remaining() / 4 ||
        codes.setCount(static_cast<uint32_t>(idCount)) != 0) {
        stream.setBad();
        return 3;
    }
    if (idCount > 0) stream.read(codes.begin(), 4, static_cast<size_t>(idCount));
    selectionFlags.setCount(0);
    return stream.good() ? 0 : 3;
}

int IndicatorAttribute::write(GridStream& stream) const {
    name.write(stream);
    int32_t nameCount = static_cast<int32_t>(names.count());
    stream.write4(&nameCount, 1);
    for (int32_t i = nameCount - 1; i >= 0; --i) names[static_cast<uint32_t>(i)].write(stream);
    int32_t idCount = static_cast<int32_t>(codes.count());
    stream.write4(&idCount, 1);
    if (idCount > 0) stream.write4(codes.begin(), static_cast<size_t>(idCount));
    return stream.good() ? 0 : 3;
}

ArrayQ<bool>& IndicatorAttribute::selection() {
    if (selectionFlags.count() == 0 && codes.count() > 0 && selectionFlags.setCount(codes.count()) == 0) {
        for (uint32_t i = 0; i < codes.count(); ++i) selectionFlags[i] = codes[i] >= 0;
    }
    return selectionFlags;
}

void IndicatorAttribute::setSelection(const uint8_t* table, size_t tableSize) {
    if (selectionFlags.setCount(codes.count()) != 0) return;
    for (uint32_t i = 0; i < codes.count(); ++i) {
        int32_t id = codes[i];
        selectionFlags[i] = id >= 0 && table != nullptr && static_cast<size_t>(id) < tableSize && table[id] != 0;
    }
}

// ---- The grid -------------------------------------------------------------------------

IndicatorGrid3d::IndicatorGrid3d(const Ascii& path) { read(path); }

IndicatorAttribute* IndicatorGrid3d::findAttribute(const Ascii& attributeName) {
    for (IndicatorAttribute& attribute : attributes) {
        if (attribute.name.str() == attributeName.str()) return &attribute;
    }
    return nullptr;
}

void IndicatorGrid3d::combinedSelection(ArrayQ<bool>& out) {
    out.setCount(0);
    IndicatorAttribute* first = attributes.first();
    if (first == nullptr) return;
    ArrayQ<bool>& base = first->selection();
    if (out.setCount(base.count()) != 0) return;
    std::copy(base.begin(), base.end(), out.begin());
    for (IndicatorAttribute& attribute : attributes) {
        if (&attribute == first) continue;
        ArrayQ<bool>& other = attribute.selection();
        for (uint32_t i = 0; i < out.count(); ++i) out[i] = out[i] && i < other.count() && other[i];
    }
}

int IndicatorGrid3d::read(const Ascii& path) {
    if (!path.hasExtension(kExtension)) {
        setWrongExtension(path, kExtension);
        return 3;
    }
    GridStream stream;
    stream.flags = GridStream::kGood;
    if (stream.openRead(path.c_str(), kIndicatorMagic) != 0) {
        // The stream's reason (cannot be opened, and why; a bad magic number) stays the last
        // error: the status alone would say "no read access" of a file that has it.
        const std::string reason = getErrorText();
        stream.close();
        setNoReadAccess(path);
        setErrorText("%s", reason.c_str());
        return 3;
    }
    bool ok = readStream(stream, path) == 0 && stream.good();
    stream.close();
    if (!ok) {
        setReadError(path);
        return 3;
    }
    status = kStatusFine;
    return 0;
}

int IndicatorGrid3d::readStream(GridStream& stream, const Ascii& path) {
    attributes.deleteAll();
    setCount(0);
    baseSurface.clear();
    spacingSurface.clear();
    frameKind = kFrameNone;
    int32_t version = 0;
    stream.read(&version, 4, 1);
    if (!stream.good() || version < 1 || version > 3) {
        stream.setBad();
        return 3;
    }
    // Versions 2 and 3 lay out the same bytes: a GeoConform3d record is a GeoCube3d record,
    // the counts and the surfaces.
    if (GeoCube3d::read(stream) != 0 || readCountsAndSurfaces(stream, version >= 2) != 0) {
        stream.setBad();
        return 3;
    }
    // Compared for the user's sake only: an indicator grid of another projection still reads.
    projectionAgrees = checkAgainstReference(projection, path.c_str());
    return readAttributesAndCodes(stream);
}

int IndicatorGrid3d::readAttributesAndCodes(GridStream& stream) {
    int32_t count = 0;
    stream.read(&count, 4, 1);
    if (!stream.good() || count < 0 || static_cast<uint64_t>(count) > stream.remaining() / kSmallestAttribute) {
        stream.setBad();
        return 3;
    }
    for (int32_t a = 0; a < count; ++a) {
        attributes.append(new IndicatorAttribute(stream));
        if (!stream.good()) return 3;
    }
    uint64_t nodes = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny) * static_cast<uint64_t>(nz);
    if (nodes > stream.remaining() / 2 || nodes > UINT32_MAX || setCount(static_cast<uint32_t>(nodes)) != 0) {
        stream.setBad();
        return 3;
    }
    stream.read(begin(), 2, static_cast<size_t>(nodes));
    return stream.good() ? 0 : 3;
}

int IndicatorGrid3d::write(const Ascii& path) {
    if (!path.hasExtension(kExtension)) {
        setWrongExtension(path, kExtension);
        return 3;
    }
    ReplacingFile target;
    GridStream stream;
    stream.flags = GridStream::kGood;
    if (!target.open(path.str()) || stream.attachWrite(target.file(), kIndicatorMagic) != 0) {
        // What stands at the name and is no file (a folder, a pipe) cannot be written, as a
        // target that cannot be replaced; anything else is a place the user may not write.
        if (!target.refusedKind().empty()) {
            setWriteError(path);
        } else {
            setNoWriteAccess(path);
        }
        return 3;
    }
    target.released();  // the stream closes it
    bool ok = writeStream(stream) == 0 && stream.good();
    ok = stream.close() == 0 && ok;
    if (!ok || !target.commit()) {
        target.abandon();
        setWriteError(path);
        return 3;
    }
    status = kStatusFine;
    return 0;
}

int IndicatorGrid3d::writeStream(GridStream& stream) {
    int32_t version = 3;
    stream.write4(&version, 1);
    // The projection the grid was read with; the reference for a grid that has none.
    GeoProjection own = projection;
    if (projection.type == -1) projection = referenceProjection;
    GeoConform3d::write(stream);
    projection = own;
    int32_t count = static_cast<int32_t>(attributes.size());
    stream.write4(&count, 1);
    for (IndicatorAttribute& attribute : attributes) attribute.write(stream);
    uint32_t nodes = codeCount();
    if (nodes > 0) stream.write(begin(), 2, nodes);
    return stream.good() ? 0 : 3;
}
