// Faces files made from simple geometric descriptions.
#include "tools/lib/faces_writer.h"
#include "tools/lib/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/container.h"
#include "data/replacing_file.h"
#include "model/faces_reader.h"
#include "data/space.h"
#include "data/space_block.h"
#include "model/topology.h"

namespace {

constexpr uint16_t kNoRow = 0xFFFF;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------
// Big-endian byte buffer
// ---------------------------------------------------------------------------------------

struct ByteBuffer {
    std::vector<unsigned char> bytes;

    size_t size() const { return bytes.size(); }
    void put8(uint8_t v) { bytes.push_back(v); }
    void put16(uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        bytes.push_back(static_cast<unsigned char>(v));
    }
    void put32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<unsigned char>(v >> s));
    }
    void putFloat(float f) {
        uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        put32(v);
    }
    void putDouble(double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        put32(static_cast<uint32_t>(v >> 32));
        put32(static_cast<uint32_t>(v));
    }
    void putBytes(const unsigned char* data, size_t length) { bytes.insert(bytes.end(), data, data + length); }
    void pad4() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void patch32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
    uint32_t read32(size_t at) const {
        return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
               (static_cast<uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
    }
};

// ---------------------------------------------------------------------------------------
// Model description
// ---------------------------------------------------------------------------------------

struct Point3 {
    float x, y, z;
};

// One surface before it is turned into file records.
struct SurfaceBuild {
    std::string name;
    uint16_t flags = 0;
    uint16_t surfaceClass = 0;
    int16_t indexBox[6] = {0, 0, 0, 0, 0, 0};
    float plane[4] = {0, 0, 0, 0};
    uint16_t firstRow = kNoRow;   // volume listing it in its first list
    uint16_t secondRow = kNoRow;  // volume listing it in its second list
    uint32_t pair = 0xFFFFFFFFu;  // surface volume pair: low half drawn from the stored front
    uint32_t polygonPair = 0xFFFFFFFFu;  // each polygon's pair (layouts with 0x100)
    uint8_t polygonClass = 0;     // class of every polygon (1: fault face)
    std::vector<uint32_t> polygonPairs;        // one pair per polygon instead of polygonPair
    std::vector<uint16_t> moreFirstRows, moreSecondRows;  // further volumes listing it
    std::vector<Point3> vertices;
    std::vector<std::vector<uint32_t>> polygons;  // vertex numbers
    std::vector<std::vector<uint16_t>> codes;     // edge code per corner
    std::vector<int32_t> cells;
};

struct VolumeRow {
    uint32_t flags = 0;
    float box[6] = {1, 1, 1, -1, -1, -1};
    uint16_t id = 0;
    uint16_t parent = kNoRow, next = kNoRow, child = kNoRow;
    std::vector<uint32_t> firstList, secondList;
};

struct Layout {
    const FacesFileDescription& description;
    int blocks;
    int faultColumn;
    double zoneThickness;

    explicit Layout(const FacesFileDescription& s) : description(s) {
        blocks = s.fault ? 2 : 1;
        faultColumn = s.faultColumn >= 1 && s.faultColumn < s.columns ? s.faultColumn : s.columns / 2;
        if (faultColumn < 1) faultColumn = 1;
        zoneThickness = 2.0 / s.zones;
    }
    int firstColumn(int block) const { return block == 0 ? 0 : faultColumn; }
    int endColumn(int block) const { return (blocks == 1 || block == 1) ? description.columns : faultColumn; }
    double x(int i) const { return -1.0 + 2.0 * i / description.columns; }
    double y(int j) const { return -1.0 + 2.0 * j / description.rows; }
    // Height of horizon m (0 bottom .. zones top) in a block.
    double horizon(int m, int block, double x, double y) const {
        if (m <= 0) return -1.0;
        const double slope = description.horizonSlope * (x - 1.0) * m / description.zones;
        if (m >= description.zones) return 1.0 + slope;
        double bump = std::cos(kPi * x / 2) * std::cos(kPi * y / 2);
        double shift = block == 1 ? description.faultThrow * zoneThickness : 0.0;
        return -1.0 + m * zoneThickness + description.curvature * zoneThickness * bump + shift + slope;
    }
    // Volume rows: 0 root, 1 exterior, 2 hierarchy, then per block its fault block and per
    // zone the zone and its property volume.
    uint16_t blockRow(int b) const { return static_cast<uint16_t>(3 + b * (1 + 2 * description.zones)); }
    uint16_t zoneRow(int b, int m) const { return static_cast<uint16_t>(blockRow(b) + 1 + 2 * m); }
    uint16_t propertyRow(int b, int m) const { return static_cast<uint16_t>(zoneRow(b, m) + 1); }
    int rowCount() const { return 3 + blocks * (1 + 2 * description.zones); }
};

void cross(const Point3& a, const Point3& b, const Point3& c, double* n) {
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
}

// Adds a polygon, reversed when its normal points against the wanted outward direction.
void addPolygon(SurfaceBuild* surface, std::vector<uint32_t> corners, const double* outward,
                const std::vector<uint16_t>& codesIn) {
    double n[3];
    const auto& v = surface->vertices;
    cross(v[corners[0]], v[corners[1]], v[corners[2]], n);
    std::vector<uint16_t> codes = codesIn;
    if (n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] < 0) {
        // Reverse the corners; the edge from corner c to c+1 becomes the edge of the reversed
        // neighbour pair.
        size_t count = corners.size();
        std::vector<uint32_t> reversed(count);
        std::vector<uint16_t> reversedCodes(count);
        for (size_t c = 0; c < count; ++c) reversed[c] = corners[count - 1 - c];
        for (size_t c = 0; c < count; ++c) reversedCodes[c] = codes[(2 * count - 2 - c) % count];
        corners.swap(reversed);
        codes.swap(reversedCodes);
    }
    surface->polygons.push_back(std::move(corners));
    surface->codes.push_back(std::move(codes));
}

// ---------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------
//
// How a surface is tied to its volumes decides what the drawing passes make of it:
//  - A general surface between two volumes stands in the first list of the one it faces
//    (stored normal pointing out of it, low half of the pair) and in the second list of the
//    other (high half); drawing that one flips the surface and exchanges the halves.
//  - A boundary surface of the model faces the exterior (volume 1, the high half).
//  - On a lattice, a plane surface shows only the boundary of the index range: unswapped
//    the low boundary, swapped the high one. The high-side walls (east, north, top) therefore
//    stand in the volume's second list, which draws them swapped and flipped; their stored
//    normal points into the volume. A plane surface keeps its pair when swapped, so the
//    volume stays in the low half; its polygons' pairs are exchanged by the flip, so they
//    are stored with the halves the other way round.
//  - Horizons between zones and the fault between blocks are general surfaces with cell
//    lists, drawn wherever the volumes on their two sides are shown differently.

constexpr uint16_t kExteriorRow = 1;
// Boundary lines marked on both sides, so that a line shows from whichever side is drawn.
constexpr uint16_t kZoneLine = kEdgeZone | kEdgeFirstSide | kEdgeSecondSide;
uint16_t faultLine(int block) {
    return static_cast<uint16_t>((block == 0 ? 1 : 2) | kEdgeFirstSide | kEdgeSecondSide);
}

uint32_t pairOf(uint16_t low, uint16_t high) { return (static_cast<uint32_t>(high) << 16) | low; }
uint32_t exchanged(uint32_t pair) { return (pair >> 16) | (pair << 16); }

// A boundary of volume row against the exterior; highSidePlane: a lattice plane on the high
// side of the index range (second list, stored facing inward).
void bindOuter(SurfaceBuild* surface, uint16_t row, bool highSidePlane) {
    surface->pair = pairOf(row, kExteriorRow);
    if (highSidePlane) {
        surface->secondRow = row;
        surface->polygonPair = exchanged(surface->pair);
    } else {
        surface->firstRow = row;
        surface->polygonPair = surface->pair;
    }
}

// A general surface facing out of row `front` into row `back`.
void bindBetween(SurfaceBuild* surface, uint16_t front, uint16_t back) {
    surface->firstRow = front;
    surface->secondRow = back;
    surface->pair = pairOf(front, back);
    surface->polygonPair = surface->pair;
}

void setPlane(SurfaceBuild* surface, const double* normal, const Point3& p) {
    surface->flags = static_cast<uint16_t>((surface->flags & ~3u) | 2u);
    for (int a = 0; a < 3; ++a) surface->plane[a] = static_cast<float>(normal[a]);
    surface->plane[3] = static_cast<float>(normal[0] * p.x + normal[1] * p.y + normal[2] * p.z);
}

void setIndexBox(SurfaceBuild* surface, int i0, int j0, int k0, int i1, int j1, int k1) {
    const int v[6] = {i0, j0, k0, i1, j1, k1};
    for (int a = 0; a < 6; ++a) surface->indexBox[a] = static_cast<int16_t>(v[a]);
}

// A horizon of one block: a grid of quads over the block's columns. The bottom and top of the
// model are lattice k-planes on a sliced model; horizons between zones are general surfaces
// whose polygons belong to the cells of the zone below.
// role: 0 the model's own horizon; 1 a lattice k-plane closing the zone above horizon m (the
// low boundary of an index range); 2 one closing the zone below it (the high boundary).
SurfaceBuild makeHorizon(const Layout& layout, int block, int m, int role = 0) {
    const FacesFileDescription& description = layout.description;
    SurfaceBuild surface;
    surface.name = "Horizon_" + std::to_string(m) + (layout.blocks > 1 ? (block ? "_B" : "_A") : "");
    const int i0 = layout.firstColumn(block), i1 = layout.endColumn(block);
    for (int i = i0; i <= i1; ++i)
        for (int j = 0; j <= description.rows; ++j) {
            double x = layout.x(i), y = layout.y(j);
            surface.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>(layout.horizon(m, block, x, y))});
        }
    auto vertexAt = [&](int i, int j) { return static_cast<uint32_t>((i - i0) * (description.rows + 1) + j); };
    auto edgeCode = [&](int ia, int ja, int ib, int jb) -> uint16_t {
        if (layout.blocks > 1 && ia == ib && ia == layout.faultColumn) return faultLine(block);
        if ((ia == ib && (ia == 0 || ia == description.columns)) || (ja == jb && (ja == 0 || ja == description.rows)))
            return kZoneLine;
        return kEdgeNone;
    };
    if (m > 0 && m < description.zones && !role) surface.surfaceClass = static_cast<uint16_t>(description.horizonClass);
    if (role) surface.name = "Plane_k" + std::to_string(m) + (role == 1 ? "_up" : "_down") + (layout.blocks > 1 ? (block ? "_B" : "_A") : "");
    const bool bottom = m == 0 || role == 1, top = m == description.zones || role == 2;
    const bool highSidePlane = description.sliced && top;
    const double normal[3] = {0, 0, bottom || highSidePlane ? -1.0 : 1.0};
    std::vector<int> splitCells;
    for (int i = i0; i < i1; ++i)
        for (int j = 0; j < description.rows; ++j) {
            int ci[4] = {i, i + 1, i + 1, i};
            int cj[4] = {j, j, j + 1, j + 1};
            std::vector<uint32_t> corners(4);
            std::vector<uint16_t> codes(4);
            for (int c = 0; c < 4; ++c) {
                corners[c] = vertexAt(ci[c], cj[c]);
                codes[c] = edgeCode(ci[c], cj[c], ci[(c + 1) % 4], cj[(c + 1) % 4]);
            }
            const int cell = (i - i0) * description.rows + j;
            if (description.triangleCells > 0 && cell % description.triangleCells == 0) {
                // Split along the diagonal from corner 0 to corner 2, which borders nothing.
                addPolygon(&surface, {corners[0], corners[1], corners[2]}, normal, {codes[0], codes[1], kEdgeNone});
                addPolygon(&surface, {corners[0], corners[2], corners[3]}, normal, {kEdgeNone, codes[2], codes[3]});
                splitCells.push_back(cell);
                continue;
            }
            addPolygon(&surface, corners, normal, codes);
        }
    const bool flat = m == 0 || (description.horizonSlope == 0.0 && (m == description.zones || description.curvature == 0.0));
    if (flat) setPlane(&surface, normal, surface.vertices[0]);
    if (role == 1)
        bindOuter(&surface, layout.propertyRow(block, m), false);
    else if (role == 2)
        bindOuter(&surface, layout.propertyRow(block, m - 1), highSidePlane);
    else if (bottom)
        bindOuter(&surface, layout.propertyRow(block, 0), false);
    else if (top)
        bindOuter(&surface, layout.propertyRow(block, description.zones - 1), highSidePlane);
    else
        bindBetween(&surface, layout.propertyRow(block, m - 1), layout.propertyRow(block, m));
    if (description.sliced) {
        if (bottom || top) {
            surface.flags |= 12;
            setIndexBox(&surface, i0, 0, m, i1 - 1, description.rows - 1, m);
        } else {
            setIndexBox(&surface, i0, 0, m - 1, i1 - 1, description.rows - 1, m - 1);
        }
        surface.cells.assign(static_cast<size_t>(i1 - i0) * description.rows, 1);
        for (int cell : splitCells) surface.cells[static_cast<size_t>(cell)] = 2;
    }
    return surface;
}

// Height of one line on the fault plane: horizon h of a block.
struct FaultLine {
    int block;
    int horizon;
};

// A vertical strip of quads along a line of lattice points (i, j), between two horizon lines
// of a block (or of both blocks on the fault), with its stored normal.
SurfaceBuild makeStrip(const Layout& layout, const std::vector<std::pair<int, int>>& line, FaultLine low, FaultLine high,
                       const double* normal, const std::string& name, uint16_t endCode) {
    SurfaceBuild surface;
    surface.name = name;
    for (const auto& p : line) {
        double x = layout.x(p.first), y = layout.y(p.second);
        surface.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(layout.horizon(low.horizon, low.block, x, y))});
        surface.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(layout.horizon(high.horizon, high.block, x, y))});
    }
    const size_t quads = line.size() - 1;
    for (size_t s = 0; s < quads; ++s) {
        uint32_t b0 = static_cast<uint32_t>(2 * s), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        std::vector<uint32_t> corners = {b0, b1, t1, t0};
        std::vector<uint16_t> codes = {kZoneLine, s + 1 == quads ? endCode : static_cast<uint16_t>(kEdgeNone), kZoneLine,
                                       s == 0 ? endCode : static_cast<uint16_t>(kEdgeNone)};
        addPolygon(&surface, corners, normal, codes);
    }
    setPlane(&surface, normal, surface.vertices[0]);
    return surface;
}

// A wall of zone m of a block; on a sliced model a lattice plane (lattice flag, index box).
SurfaceBuild makeWall(const Layout& layout, int block, int m, const std::vector<std::pair<int, int>>& line,
                      const double* outward, bool highSide, const std::string& name, uint16_t lattice, const int* box,
                      uint16_t endCode) {
    const bool sliced = layout.description.sliced;
    const bool highSidePlane = sliced && highSide;
    double normal[3] = {outward[0], outward[1], outward[2]};
    if (highSidePlane)
        for (double& n : normal) n = -n;
    SurfaceBuild surface = makeStrip(layout, line, {block, m}, {block, m + 1}, normal, name, endCode);
    bindOuter(&surface, layout.propertyRow(block, m), highSidePlane);
    if (sliced) {
        surface.flags |= lattice;
        setIndexBox(&surface, box[0], box[1], box[2], box[3], box[4], box[5]);
        surface.cells.assign(line.size() - 1, 1);
    }
    return surface;
}

// The fault plane between the blocks, in pieces: zone m of the west block against zone k of
// the east block wherever their heights overlap on the fault. Horizon differences along the
// fault are constant between inner horizons, and the model's bottom and top are flat, so
// the order of the lines is the same along the whole fault.
// One contact of the fault: zone m of the west block against zone k of the east block.
struct FaultContact {
    int m, k;
    SurfaceBuild strip;
};

// The contacts as one fault surface "Fault" whose polygons are fault faces, each with the
// volume pair of its own contact, listed by every volume it bounds. Its own pair names the
// root on both sides, so that the passes leave the choice to each polygon's pair. On a
// lattice its cells are those of the west block's zones along the fault, and its polygons
// stand in cell order (j, then k, then the contacts of that zone).
SurfaceBuild mergeFaultContacts(const Layout& layout, const std::vector<FaultContact>& contacts) {
    const FacesFileDescription& description = layout.description;
    SurfaceBuild fault;
    fault.name = "Fault";
    fault.flags = static_cast<uint16_t>(contacts.front().strip.flags | kSurfPolyPair);
    std::copy(contacts.front().strip.plane, contacts.front().strip.plane + 4, fault.plane);
    fault.pair = pairOf(0, 0);
    fault.polygonClass = 1;
    std::vector<uint32_t> firstVertex;
    auto add = [](std::vector<uint16_t>* rows, uint16_t row) {
        if (std::find(rows->begin(), rows->end(), row) == rows->end()) rows->push_back(row);
    };
    for (const FaultContact& contact : contacts) {
        firstVertex.push_back(static_cast<uint32_t>(fault.vertices.size()));
        fault.vertices.insert(fault.vertices.end(), contact.strip.vertices.begin(), contact.strip.vertices.end());
        add(&fault.moreFirstRows, layout.propertyRow(0, contact.m));
        add(&fault.moreSecondRows, layout.propertyRow(1, contact.k));
    }
    for (int j = 0; j < description.rows; ++j)
        for (int m = 0; m < description.zones; ++m) {
            int count = 0;
            for (size_t c = 0; c < contacts.size(); ++c) {
                if (contacts[c].m != m) continue;
                std::vector<uint32_t> corners = contacts[c].strip.polygons[static_cast<size_t>(j)];
                for (uint32_t& corner : corners) corner += firstVertex[c];
                fault.polygons.push_back(std::move(corners));
                fault.codes.push_back(contacts[c].strip.codes[static_cast<size_t>(j)]);
                fault.polygonPairs.push_back(pairOf(layout.propertyRow(0, m), layout.propertyRow(1, contacts[c].k)));
                ++count;
            }
            if (description.sliced) fault.cells.push_back(count);
        }
    if (description.sliced) {
        const int f = layout.faultColumn;
        setIndexBox(&fault, f - 1, 0, 0, f - 1, description.rows - 1, description.zones - 1);
    }
    return fault;
}

void addFaultContacts(const Layout& layout, std::vector<SurfaceBuild>* surfaces) {
    const FacesFileDescription& description = layout.description;
    std::vector<FaultContact> contacts;
    const int f = layout.faultColumn;
    const double x = layout.x(f);
    std::vector<std::pair<int, int>> line;
    for (int j = 0; j <= description.rows; ++j) line.push_back({f, j});
    auto height = [&](FaultLine l, int j) { return layout.horizon(l.horizon, l.block, x, layout.y(j)); };
    const double east[3] = {1, 0, 0};
    for (int m = 0; m < description.zones; ++m)
        for (int k = 0; k < description.zones; ++k) {
            FaultLine a0{0, m}, a1{0, m + 1}, b0{1, k}, b1{1, k + 1};
            FaultLine low = height(a0, 0) >= height(b0, 0) ? a0 : b0;
            FaultLine high = height(a1, 0) <= height(b1, 0) ? a1 : b1;
            bool overlap = true;
            for (int j = 0; j <= description.rows && overlap; ++j) overlap = height(high, j) - height(low, j) > 1e-6;
            if (!overlap) continue;
            SurfaceBuild surface = makeStrip(layout, line, low, high, east,
                                             "Fault_" + std::to_string(m + 1) + "_" + std::to_string(k + 1), faultLine(0));
            bindBetween(&surface, layout.propertyRow(0, m), layout.propertyRow(1, k));
            if (description.sliced) {
                setIndexBox(&surface, f - 1, 0, m, f - 1, description.rows - 1, m);
                surface.cells.assign(static_cast<size_t>(description.rows), 1);
            }
            if (description.faultFaces) {
                contacts.push_back({m, k, std::move(surface)});
            } else {
                surfaces->push_back(std::move(surface));
            }
        }
    if (!contacts.empty()) surfaces->push_back(mergeFaultContacts(layout, contacts));
}

// Lattice planes between the cells inside each zone of each block, a pair per plane: one
// closing the cells above it (shown when an index range or a cut starts there), one closing
// the cells below it (shown when one ends there). The volumes they bound face the exterior
// across them, as the range makes them do.
void addRangePlanes(const Layout& layout, std::vector<SurfaceBuild>* surfaces) {
    const FacesFileDescription& description = layout.description;
    std::vector<std::pair<int, int>> line;
    for (int b = 0; b < layout.blocks; ++b) {
        const int i0 = layout.firstColumn(b), i1 = layout.endColumn(b);
        const std::string suffix = layout.blocks > 1 ? (b ? "_B" : "_A") : "";
        for (int m = 0; m < description.zones; ++m) {
            const std::string zone = "_" + std::to_string(m + 1) + suffix;
            for (int i = i0 + 1; i < i1; ++i) {
                line.clear();
                for (int j = 0; j <= description.rows; ++j) line.push_back({i, j});
                const int box[6] = {i, 0, m, i, description.rows - 1, m};
                const double west[3] = {-1, 0, 0}, east[3] = {1, 0, 0};
                const std::string name = "Plane_i" + std::to_string(i) + zone;
                surfaces->push_back(makeWall(layout, b, m, line, west, false, name + "_up", 4, box, kEdgeNone));
                surfaces->push_back(makeWall(layout, b, m, line, east, true, name + "_down", 4, box, kEdgeNone));
            }
            for (int j = 1; j < description.rows; ++j) {
                line.clear();
                for (int i = i0; i <= i1; ++i) line.push_back({i, j});
                const int box[6] = {i0, j, m, i1 - 1, j, m};
                const double south[3] = {0, -1, 0}, north[3] = {0, 1, 0};
                const std::string name = "Plane_j" + std::to_string(j) + zone;
                surfaces->push_back(makeWall(layout, b, m, line, south, false, name + "_up", 8, box, kEdgeNone));
                surfaces->push_back(makeWall(layout, b, m, line, north, true, name + "_down", 8, box, kEdgeNone));
            }
        }
        for (int m = 1; m < description.zones; ++m) {
            surfaces->push_back(makeHorizon(layout, b, m, 1));
            surfaces->push_back(makeHorizon(layout, b, m, 2));
        }
    }
}

std::vector<SurfaceBuild> makeSurfaces(const Layout& layout) {
    const FacesFileDescription& description = layout.description;
    std::vector<SurfaceBuild> surfaces;
    for (int b = 0; b < layout.blocks; ++b)
        for (int m = 0; m <= description.zones; ++m) surfaces.push_back(makeHorizon(layout, b, m));
    for (int b = 0; b < layout.blocks; ++b) {
        const int i0 = layout.firstColumn(b), i1 = layout.endColumn(b);
        const std::string suffix = layout.blocks > 1 ? (b ? "_B" : "_A") : "";
        for (int m = 0; m < description.zones; ++m) {
            const std::string zone = "_" + std::to_string(m + 1) + suffix;
            std::vector<std::pair<int, int>> line;
            // Walls across x at the block's west and east edges. On the fault they are lattice
            // planes for an index range that ends at the fault; the fault contacts close the
            // blocks otherwise, so an unsliced model has no such walls.
            for (int side = 0; side < 2; ++side) {
                const int i = side == 0 ? i0 : i1;
                const bool fault = (side == 0 && i0 != 0) || (side == 1 && i1 != description.columns);
                if (fault && !description.sliced) continue;
                line.clear();
                for (int j = 0; j <= description.rows; ++j) line.push_back({i, j});
                const double outward[3] = {side == 0 ? -1.0 : 1.0, 0, 0};
                const int box[6] = {i, 0, m, i, description.rows - 1, m};
                const std::string name = (fault ? "Fault" : side == 0 ? "West" : "East") + zone;
                surfaces.push_back(makeWall(layout, b, m, line, outward, side == 1, name, 4, box,
                                            fault ? faultLine(b) : kZoneLine));
            }
            // Walls across y at the south and north edges.
            for (int side = 0; side < 2; ++side) {
                const int j = side == 0 ? 0 : description.rows;
                line.clear();
                for (int i = i0; i <= i1; ++i) line.push_back({i, j});
                const double outward[3] = {0, side == 0 ? -1.0 : 1.0, 0};
                const int box[6] = {i0, j, m, i1 - 1, j, m};
                surfaces.push_back(makeWall(layout, b, m, line, outward, side == 1, (side == 0 ? "South" : "North") + zone,
                                            8, box, kZoneLine));
            }
        }
    }
    if (layout.blocks > 1) addFaultContacts(layout, &surfaces);
    if (description.sliced && description.rangePlanes) addRangePlanes(layout, &surfaces);
    for (auto& surface : surfaces) surface.flags |= description.extraSurfaceFlags;
    return surfaces;
}

std::vector<VolumeRow> makeVolumes(const Layout& layout, const std::vector<SurfaceBuild>& surfaces) {
    const FacesFileDescription& description = layout.description;
    std::vector<VolumeRow> rows(static_cast<size_t>(layout.rowCount()));
    rows[0].flags = 13 | 0x300;
    rows[0].child = 1;
    rows[1].flags = 14;
    rows[1].parent = 0;
    rows[1].next = 2;
    rows[2].flags = 15 | 0x300;
    rows[2].parent = 0;
    rows[2].child = layout.blockRow(0);
    for (int b = 0; b < layout.blocks; ++b) {
        VolumeRow& block = rows[layout.blockRow(b)];
        block.flags = 0 | 0x300;
        block.id = static_cast<uint16_t>(b);
        block.parent = 2;
        block.next = b + 1 < layout.blocks ? layout.blockRow(b + 1) : kNoRow;
        block.child = layout.zoneRow(b, 0);
        for (int m = 0; m < description.zones; ++m) {
            VolumeRow& zone = rows[layout.zoneRow(b, m)];
            zone.flags = 1 | 0x300;
            zone.id = static_cast<uint16_t>(m);
            zone.parent = layout.blockRow(b);
            zone.next = m + 1 < description.zones ? layout.zoneRow(b, m + 1) : kNoRow;
            zone.child = layout.propertyRow(b, m);
            VolumeRow& property = rows[layout.propertyRow(b, m)];
            property.flags = 2 | 0x300;
            property.id = static_cast<uint16_t>(m);
            property.parent = layout.zoneRow(b, m);
        }
    }
    // Lists and boxes from the surfaces.
    for (uint32_t s = 0; s < surfaces.size(); ++s) {
        const SurfaceBuild& surface = surfaces[s];
        auto grow = [&](uint16_t row) {
            for (uint16_t r = row; r != kNoRow; r = rows[r].parent) {
                float* box = rows[r].box;
                for (const Point3& p : surface.vertices) {
                    box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y), box[2] = std::min(box[2], p.z);
                    box[3] = std::max(box[3], p.x), box[4] = std::max(box[4], p.y), box[5] = std::max(box[5], p.z);
                }
            }
        };
        if (surface.firstRow != kNoRow) {
            rows[surface.firstRow].firstList.push_back(s);
            grow(surface.firstRow);
        }
        if (surface.secondRow != kNoRow) {
            rows[surface.secondRow].secondList.push_back(s);
            grow(surface.secondRow);
        }
        for (uint16_t row : surface.moreFirstRows) {
            rows[row].firstList.push_back(s);
            grow(row);
        }
        for (uint16_t row : surface.moreSecondRows) {
            rows[row].secondList.push_back(s);
            grow(row);
        }
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// Surface data blocks
// ---------------------------------------------------------------------------------------

struct EncodedSurface {
    std::vector<unsigned char> block;  // W, polygon part, vertex part, cell part
    uint32_t polygons = 0, nodes = 0, vertices = 0;
};

// Builds the surface in memory with the topology functions (rings sorted into fans, normals
// computed when the flags ask for them) and encodes it as a data block.
EncodedSurface encodeSurface(const SurfaceBuild& build, FacesDefect defect, bool firstSurface) {
    Surf surf;
    SurfInit(&surf, build.flags);
    const SurfLayout* memory = &surf.vertices.layout;
    VrtxAdd(&surf, static_cast<uint32_t>(build.vertices.size()));
    for (size_t v = 0; v < build.vertices.size(); ++v) {
        float* p = VrtxPoint(VrtxRecord(&surf.vertices, static_cast<uint32_t>(v)));
        p[0] = build.vertices[v].x;
        p[1] = build.vertices[v].y;
        p[2] = build.vertices[v].z;
    }
    size_t bytes = 0;
    for (const auto& polygon : build.polygons) bytes += PolyBytes(memory, static_cast<int>(polygon.size()));
    surf.polygons = static_cast<char*>(MemAllocZero(bytes ? bytes : 1));
    surf.polygonCount = static_cast<int32_t>(build.polygons.size());
    surf.state |= kSurfStateInline;
    const uint32_t pair = build.polygonPair;
    std::vector<char*> starts;
    starts.reserve(build.polygons.size());
    char* poly = surf.polygons;
    std::vector<char*> corners;
    for (size_t p = 0; p < build.polygons.size(); ++p) {
        const auto& polygon = build.polygons[p];
        PolySetCornerCount(poly, static_cast<uint16_t>(polygon.size()));
        poly[0] = static_cast<char>(build.polygonClass & 7);
        const uint32_t own = p < build.polygonPairs.size() ? build.polygonPairs[p] : pair;
        if (memory->polyPairOffset) std::memcpy(poly + memory->polyPairOffset, &own, sizeof own);
        corners.clear();
        for (uint32_t v : polygon) corners.push_back(VrtxRecord(&surf.vertices, v));
        NodeCreate(PolyNodes(poly, memory), static_cast<int>(polygon.size()), corners.data(), build.codes[p].data());
        starts.push_back(poly);
        poly = PolyNext(poly, memory);
    }
    surf.nodeCount = 0;
    for (const auto& polygon : build.polygons) surf.nodeCount += static_cast<int32_t>(polygon.size());
    SurfSortNodes(&surf);
    if (build.flags & kSurfVertexNormal) SurfCalNormals(&surf);
    if (build.flags & kSurfPolyNormal) SurfCalPolyNormals(&surf);

    // Node numbers by polygon.
    std::vector<uint32_t> firstNumber(starts.size());
    uint32_t g = 0;
    for (size_t p = 0; p < starts.size(); ++p) {
        firstNumber[p] = g;
        g += PolyCornerCount(starts[p]);
    }
    const uint32_t nodeCount = g;
    auto number = [&](const Node* node) -> uint32_t {
        if (!node) return nodeCount;
        const char* at = reinterpret_cast<const char*>(node);
        size_t p = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at,
                                                        [](const char* a, const char* b) { return a < b; }) -
                                       starts.begin()) -
                   1;
        return firstNumber[p] + static_cast<uint32_t>(node - PolyNodes(starts[p], memory));
    };

    SurfLayout file;
    SurfLayoutCreate(&file, build.flags, 1, false);
    ByteBuffer out;
    out.put32(0);  // W, patched below
    for (size_t p = 0; p < starts.size(); ++p) {
        char* at = starts[p];
        out.put8(static_cast<uint8_t>(at[0]));
        out.put8(0);
        uint16_t count = PolyCornerCount(at);
        if (defect == FacesDefect::CornerCountTwo && firstSurface && p == 0) count = 2;
        out.put16(count);
        if (file.polyPairOffset) out.put32(p < build.polygonPairs.size() ? build.polygonPairs[p] : pair);
        if (file.polyNormalOffset) {
            float n[3];
            std::memcpy(n, at + memory->polyNormalOffset, sizeof n);
            for (float f : n) out.putFloat(f);
        }
    }
    for (size_t p = 0; p < starts.size(); ++p) {
        Node* nodes = PolyNodes(starts[p], memory);
        for (int c = 0; c < PolyCornerCount(starts[p]); ++c) {
            uint32_t word = number(nodes[c].next);
            if (defect == FacesDefect::NodeWordOutOfRange && firstSurface && p == 0 && c == 0) word = nodeCount + 5;
            out.put32(word);
        }
    }
    // Edge codes, run-length coded.
    std::vector<uint16_t> codes;
    for (char* at : starts) {
        Node* nodes = PolyNodes(at, memory);
        for (int c = 0; c < PolyCornerCount(at); ++c) codes.push_back(nodes[c].edge);
    }
    if (defect == FacesDefect::EdgeRunPastEnd && firstSurface) {
        out.put8(255);
        out.put8(255);
    }
    for (size_t n = 0; n < codes.size();) {
        if (codes[n] != kEdgeNone) {
            out.put8(static_cast<uint8_t>(codes[n]));
            ++n;
            continue;
        }
        size_t run = 1;
        while (n + run < codes.size() && codes[n + run] == kEdgeNone && run < 256) ++run;
        out.put8(255);
        out.put8(static_cast<uint8_t>(run - 1));
        n += run;
    }
    out.pad4();
    uint32_t partBytes = static_cast<uint32_t>(out.size() - 4);
    out.patch32(0, defect == FacesDefect::OversizedPolygonPart && firstSurface ? 0x7FFFFF00u : partBytes);

    for (uint32_t v = 0; v < surf.vertices.count; ++v) {
        char* record = VrtxRecord(&surf.vertices, v);
        const float* p = VrtxPoint(record);
        out.putFloat(p[0]);
        out.putFloat(p[1]);
        out.putFloat(p[2]);
        uint32_t first = number(VrtxFirstNode(record));
        if (defect == FacesDefect::FirstNodeOutOfRange && firstSurface && v == 0) first = nodeCount + 3;
        // The last vertex's ring: started at vertex 0's first node, or missing.
        const bool last = firstSurface && v + 1 == surf.vertices.count;
        if (defect == FacesDefect::RingIntoAnotherVertex && last) first = number(VrtxFirstNode(VrtxRecord(&surf.vertices, 0)));
        if (defect == FacesDefect::VertexWithoutRing && last) first = nodeCount;
        out.put32(first);
        if (file.vertexNormalOffset) {
            float n[3];
            std::memcpy(n, record + memory->vertexNormalOffset, sizeof n);
            for (float f : n) out.putFloat(f);
        }
        if (file.vertexExtra8Offset) {
            out.put32(0);
            out.put32(0);
        }
        if (file.vertexExtra4Offset) out.put32(0);
    }
    for (size_t c = 0; c < build.cells.size(); ++c) {
        int32_t cell = build.cells[c];
        if (defect == FacesDefect::CellListTooLong && firstSurface && c == 0) cell = build.cells[c] + 1000;
        out.put32(static_cast<uint32_t>(cell));
    }

    EncodedSurface encoded;
    encoded.polygons = static_cast<uint32_t>(starts.size());
    encoded.nodes = nodeCount;
    encoded.vertices = surf.vertices.count;
    encoded.block = std::move(out.bytes);
    SurfFree(&surf, 1);
    return encoded;
}

// ---------------------------------------------------------------------------------------
// Header pieces
// ---------------------------------------------------------------------------------------

std::vector<unsigned char> spaceBlock(const FacesFileDescription& description) {
    Space space;
    SpaceReset(&space);
    space.xyUnits = description.xyUnits;
    space.zUnits = description.zUnits;
    space.projection = description.projection;
    space.zone = description.zone;
    space.ellipsoid = description.ellipsoid;
    for (double& p : space.projParams) p = 0.0;
    SpaceSetBox(&space, description.xmin, description.xmax, description.ymin, description.ymax, description.zmin, description.zmax, true);
    std::vector<unsigned char> bytes;
    FILE* file = std::tmpfile();
    if (!file) return bytes;
    int length = description.currentSpaceBlock ? SpaceWr(&space, file) : SpaceWrOld(&space, file);
    if (length > 0) {
        bytes.resize(static_cast<size_t>(length));
        std::rewind(file);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    }
    std::fclose(file);
    return bytes;
}

struct StringTable {
    std::vector<std::string> texts;
    uint32_t add(const std::string& text) {
        texts.push_back(text);
        return static_cast<uint32_t>(texts.size() - 1);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// File assembly
// ---------------------------------------------------------------------------------------

std::vector<unsigned char> buildFacesFile(const FacesFileDescription& description, FacesFileSummary* summary) {
    Layout layout(description);
    std::vector<SurfaceBuild> surfaces = makeSurfaces(layout);
    std::vector<VolumeRow> rows = makeVolumes(layout, surfaces);
    const FacesDefect defect = description.defect;

    StringTable strings;
    uint32_t nameIndex = strings.add(description.name);
    uint32_t infoIndex = strings.add(description.info);
    if (defect == FacesDefect::StringIndexOutOfRange) nameIndex = 1000;

    ByteBuffer out;
    // Container header; the string-table offset is patched at the end.
    out.put32(kFacesMagic);
    out.put32(0);
    out.put32(0);
    out.put32(1);
    out.put32(0);
    out.put32(0);

    // Faces header.
    uint32_t headerFlags = description.extraHeaderFlags & (kFacesHeaderBit2 | kFacesHeaderBit3 | kFacesHeaderBit4);
    if (description.scrambled) headerFlags |= kFacesHeaderScrambled;
    if (!description.sliced) headerFlags |= kFacesHeaderBit1;
    int32_t ni = description.sliced ? description.columns : 1, nj = description.sliced ? description.rows : 1, nk = description.sliced ? description.zones : 1;
    uint32_t versionWord = defect == FacesDefect::Version3 ? 3u : static_cast<uint32_t>(description.version);
    size_t tableOffsetAt = 0;
    out.put32(versionWord);
    out.put32(headerFlags);
    if (description.version == 1) {
        out.putDouble(description.xmin);
        out.putDouble(description.ymin);
        out.putDouble(description.zmin);
        out.putDouble(description.xmax);
        out.putDouble(description.ymax);
        out.putDouble(description.zmax);
        for (int i = 0; i < 12; ++i) out.putDouble(0.0);
        for (int i = 0; i < 3; ++i) out.put32(0);
        out.put32(static_cast<uint32_t>(ni));
        out.put32(static_cast<uint32_t>(nj));
        out.put32(static_cast<uint32_t>(nk));
        out.put32(nameIndex);
        out.put32(infoIndex);
        for (int i = 0; i < 10; ++i) out.put32(0);
        tableOffsetAt = out.size();
        out.put32(0);
        out.put32(0);
    } else {
        for (float f : description.up) out.putFloat(f);
        out.put32(static_cast<uint32_t>(ni));
        out.put32(static_cast<uint32_t>(nj));
        out.put32(static_cast<uint32_t>(nk));
        out.put32(nameIndex);
        out.put32(infoIndex);
        tableOffsetAt = out.size();
        out.put32(0);
        out.put32(0);
        std::vector<unsigned char> block = spaceBlock(description);
        out.putBytes(block.data(), block.size());
    }

    // Volume types: fault blocks, zones (zone number data), properties (value data).
    out.put32(defect == FacesDefect::SlotCountFour ? 4u : 3u);
    out.put32(static_cast<uint32_t>(layout.blocks));
    out.put32(0);
    for (int b = 0; b < layout.blocks; ++b) out.put32(strings.add(b ? "Block_B" : "Block_A"));
    out.put32(static_cast<uint32_t>(description.zones));
    out.put32(4);
    std::vector<std::string> zoneNames;
    for (int m = 0; m < description.zones; ++m)
        zoneNames.push_back(m < static_cast<int>(description.zoneNames.size()) ? description.zoneNames[m] : "Zone_" + std::to_string(m + 1));
    for (int m = 0; m < description.zones; ++m) out.put32(strings.add(zoneNames[m]));
    for (int m = 0; m < description.zones; ++m) out.put32(static_cast<uint32_t>(m + 1));
    out.put32(static_cast<uint32_t>(description.zones));
    out.put32(8);
    for (int m = 0; m < description.zones; ++m) out.put32(strings.add("Property_" + zoneNames[m]));
    for (int m = 0; m < description.zones; ++m)
        out.putDouble(m < static_cast<int>(description.zoneProperties.size()) ? description.zoneProperties[m] : 0.1 * (m + 1));
    if (defect == FacesDefect::SlotCountFour) {
        out.put32(0);
        out.put32(0);
    }

    // Volume table, surface ids and surface directory.
    uint32_t tableOffset = static_cast<uint32_t>(out.size());
    out.patch32(tableOffsetAt, defect == FacesDefect::TruncatedVolumeTable ? 0x7FFFFFF0u : tableOffset);
    std::vector<uint32_t> rowWords;
    std::vector<uint32_t> ids;
    for (size_t r = 0; r < rows.size(); ++r) {
        VolumeRow& row = rows[r];
        uint16_t parent = row.parent, next = row.next;
        if (defect == FacesDefect::ParentRowOutOfRange && r == 3) parent = static_cast<uint16_t>(rows.size() + 5);
        if (defect == FacesDefect::SiblingLoop && r == 3) next = 3;
        uint16_t firstCount = static_cast<uint16_t>(row.firstList.size());
        if (defect == FacesDefect::ListCountMismatch && r == layout.propertyRow(0, 0)) ++firstCount;
        rowWords.push_back(row.flags);
        for (float f : row.box) {
            uint32_t w;
            std::memcpy(&w, &f, sizeof w);
            rowWords.push_back(w);
        }
        rowWords.push_back(0);
        rowWords.push_back(0);
        rowWords.push_back((static_cast<uint32_t>(firstCount) << 16) | static_cast<uint16_t>(row.secondList.size()));
        rowWords.push_back((static_cast<uint32_t>(row.id) << 16) | parent);
        rowWords.push_back((static_cast<uint32_t>(next) << 16) | row.child);
        for (uint32_t s : row.firstList) ids.push_back(s);
        for (uint32_t s : row.secondList) ids.push_back(s);
    }
    if (defect == FacesDefect::SurfaceIdOutOfRange && !ids.empty()) ids[0] = static_cast<uint32_t>(surfaces.size() + 7);
    if (description.scrambled) {
        ContainerScrambleWords(rowWords.data(), rowWords.size(), kScrambleKeyVolumeRows);
        ContainerScrambleWords(ids.data(), ids.size(), kScrambleKeySurfaceIds);
    }
    out.put32(static_cast<uint32_t>(rows.size()));
    for (uint32_t w : rowWords) out.put32(w);
    out.put32(static_cast<uint32_t>(ids.size()));
    for (uint32_t w : ids) out.put32(w);

    // Encode the surfaces now: the directory needs their counts.
    std::vector<EncodedSurface> encoded;
    encoded.reserve(surfaces.size());
    for (size_t s = 0; s < surfaces.size(); ++s) encoded.push_back(encodeSurface(surfaces[s], defect, s == 0));

    out.put32(static_cast<uint32_t>(surfaces.size()));
    out.put32(defect == FacesDefect::DirectoryRecordLength17 ? 17u : 18u);
    std::vector<size_t> offsetAt(surfaces.size());
    for (size_t s = 0; s < surfaces.size(); ++s) {
        const SurfaceBuild& surface = surfaces[s];
        offsetAt[s] = out.size();
        out.put32(0);  // data offset, patched
        out.put32(0);
        out.put32(strings.add(surface.name));
        out.put32(static_cast<uint32_t>(surface.cells.size()));
        out.put32(encoded[s].polygons);
        out.put32(encoded[s].nodes);
        out.put32(encoded[s].vertices);
        out.put32(surface.pair);
        out.put32(0);
        out.put32(0);
        for (float f : surface.plane) out.putFloat(f);
        for (int16_t v : surface.indexBox) out.put16(static_cast<uint16_t>(v));
        out.put16(defect == FacesDefect::SurfaceFlagsNone && s == 0 ? uint16_t{0xFFFF} : surface.flags);
        out.put16(surface.surfaceClass);
    }

    // String table.
    out.patch32(4, static_cast<uint32_t>(out.size()));
    out.put32(static_cast<uint32_t>(strings.texts.size()));
    for (const std::string& text : strings.texts) {
        out.put32(static_cast<uint32_t>(text.size()));
        out.putBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        out.pad4();
    }

    // Surface data blocks after the string table, so that a cut file keeps its strings.
    size_t lastBlock = 0;
    for (size_t s = 0; s < surfaces.size(); ++s) {
        lastBlock = out.size();
        out.patch32(offsetAt[s], static_cast<uint32_t>(lastBlock));
        out.putBytes(encoded[s].block.data(), encoded[s].block.size());
    }
    if (defect == FacesDefect::TruncatedSurfaceBlock) out.bytes.resize(lastBlock + (out.size() - lastBlock) / 2);

    if (summary) {
        *summary = FacesFileSummary{};
        summary->volumes = static_cast<int>(rows.size());
        summary->surfaces = static_cast<int>(surfaces.size());
        summary->surfaceIds = static_cast<int>(ids.size());
        for (size_t s = 0; s < surfaces.size(); ++s) {
            summary->polygons += encoded[s].polygons;
            summary->nodes += encoded[s].nodes;
            summary->vertices += encoded[s].vertices;
            summary->surfaceNames.push_back(surfaces[s].name);
        }
        summary->bytes = out.size();
    }
    return std::move(out.bytes);
}

bool writeFacesFile(const std::string& path, const FacesFileDescription& description, FacesFileSummary* summary, std::string* error) {
    std::vector<unsigned char> bytes = buildFacesFile(description, summary);
    if (tools::writeOutputBytes(path, bytes.data(), bytes.size())) return true;
    if (error) *error = "cannot write " + tools::lastOutputFailure();
    return false;
}

FacesFileDescription demoFacesDescription() { return demoFacesDescription(104, 104, true); }

FacesFileDescription demoFacesDescription(int columns, int rows, bool rangePlanes) {
    FacesFileDescription description;
    description.rangePlanes = rangePlanes;
    description.version = 4;
    description.currentSpaceBlock = true;
    description.sliced = true;
    description.name = "Demo reservoir";
    description.info = "*Title1|Demo reservoir model*Title2|Four zones, two fault blocks*Units|m";
    // UTM zone 31 North, metres; Z is depth below the datum in metres.
    description.xmin = 452000.0;
    description.xmax = 464000.0;
    description.ymin = 6781000.0;
    description.ymax = 6793000.0;
    description.zmin = 1800.0;
    description.zmax = 2600.0;
    description.xyUnits = 8;
    description.zUnits = 8 | 0x1000;
    description.projection = 1;
    description.zone = 31;
    description.ellipsoid = 11;
    description.zones = 4;
    description.columns = columns;
    description.rows = rows;
    description.curvature = 0.35;
    description.fault = true;
    description.faultColumn = columns * 2 / 5;
    description.faultThrow = 0.3;
    description.extraSurfaceFlags = kSurfVertexNormal;
    description.zoneNames = {"Upper_Shale", "Sand_A", "Sand_B", "Lower_Carbonate"};
    // The properties slot's values are the property levels (class boundaries), read in
    // order: they must ascend, or the colour key lists them out of order.
    description.zoneProperties = {0.05, 0.11, 0.19, 0.24};
    return description;
}
