// Faces files made from simple geometric descriptions, for tests, benchmarks and the demo.
//
// The model is a box split into zones by horizons (flat or gently curved), optionally cut by
// a vertical planar fault into two fault blocks with a throw between them. Each zone of each
// block is a property volume under its zone under its fault block; its bounding surfaces are
// the horizons above and below it, the box walls and the fault. Every zone draws as a closed
// volume, and hiding zones leaves the others closed: horizons between zones and the fault
// (in pieces, zone against zone) are general surfaces listed by the volumes on both sides;
// on a sliced model the outer walls, bottom and top are lattice planes, those on the high
// side (east, north, top) in their volume's second list, and with rangePlanes every lattice
// plane inside a zone is there too, so that an index range or a cut is closed as well.
// Surfaces are built in memory with the model library's topology functions (rings sorted
// into fans) and written in the faces file format: every header version, plain or scrambled,
// sliced (on an i, j, k lattice with cell lists) or unsliced, and deliberately broken
// variants for reader tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Ways to break a faces file on purpose.
enum class FacesDefect {
    None,
    Version3,                // version word 3
    DirectoryRecordLength17, // surface directory record length 17 words
    TruncatedSurfaceBlock,   // the file ends inside the last surface's data block
    TruncatedVolumeTable,    // the volume table's offset lies beyond the end of the file
    ParentRowOutOfRange,     // a volume row names a parent row past the table
    SiblingLoop,             // a volume's next sibling is itself
    SurfaceIdOutOfRange,     // a surface id not below the surface count
    ListCountMismatch,       // the volume list counts do not add up to the id count
    SlotCountFour,           // four volume types declared
    StringIndexOutOfRange,   // the model name's string index is past the string table
    NodeWordOutOfRange,      // a node word above the node count (found when the surface loads)
    FirstNodeOutOfRange,     // a vertex's first-node number above the node count (on load)
    CornerCountTwo,          // a polygon with 2 corners (on load)
    OversizedPolygonPart,    // a surface block claims a polygon part past the end (on load)
    EdgeRunPastEnd,          // an edge-code run longer than the nodes left (on load)
    CellListTooLong,         // a cell list handing out more polygons than the surface has (on load)
    SurfaceFlagsNone,        // the first surface's flags word 0xFFFF (no record layout)
    RingIntoAnotherVertex,   // the last vertex's ring starts at vertex 0's first node (on load)
    VertexWithoutRing        // the last vertex names no first node: its nodes belong to none (on load)
};

struct FacesFileDescription {
    // Header.
    int version = 2;               // version word: 1, 2 or 4
    bool currentSpaceBlock = true; // versions 2 and 4: Space block of kind 2 (reads as version 4)
    bool scrambled = false;        // volume rows and surface ids scrambled (header flag bit 0)
    bool sliced = true;            // on an index lattice with cell lists; false: unsliced file
    bool rangePlanes = false;      // sliced: lattice planes between all cells of a zone, so that
                                   // an index range or a cut box inside the model shows closed
                                   // faces (about four times the polygons of the walls)
    uint32_t extraHeaderFlags = 0; // header flag bits 2, 3, 4 as wanted
    float up[3] = {0.0f, 0.0f, 1.0f};
    std::string name = "model";
    std::string info;              // "*key|value" entries

    // World box and coordinates.
    double xmin = 0, xmax = 1000, ymin = 0, ymax = 1000, zmin = 0, zmax = 100;
    int32_t xyUnits = 8;           // metres
    int32_t zUnits = 8;            // add 0x1000 for depth
    int32_t projection = -1;       // 1 UTM
    int32_t zone = 0;
    int32_t ellipsoid = -1;

    // Geometry.
    int zones = 2;                 // zones stacked along z
    int columns = 4;               // cells along x
    int rows = 3;                  // cells along y
    double curvature = 0.0;        // horizon bulge as a fraction of a zone's thickness (< 0.4)
    int horizonClass = 0;          // surface class of the interior horizons (2: property isosurfaces)
    double horizonSlope = 0.0;     // horizon m drops by slope x (1 - x) x m / zones (model units):
                                   // the top dips toward -x; below 1 the zones stay apart
    bool fault = false;            // vertical fault at column faultColumn
    int faultColumn = -1;          // -1: the middle column line
    double faultThrow = 0.25;      // throw of block 1 as a fraction of a zone's thickness
    bool faultFaces = false;       // with fault: the polygons where the blocks meet are fault
                                   // faces (polygon class 1), which fault colouring greys and
                                   // Allan fault planes draw
    uint16_t extraSurfaceFlags = 0;// 0x10, 0x20, 0x40, 0x80, 0x100 added to every surface
    int triangleCells = 0;         // > 0: every n-th cell of a horizon is two triangles, so that
                                   // its polygons differ in size
    std::vector<std::string> zoneNames;      // default "Zone_1" ...
    std::vector<double> zoneProperties;      // one value per zone (properties slot data)

    FacesDefect defect = FacesDefect::None;
};

// What the writer put into the file.
struct FacesFileSummary {
    int volumes = 0;
    int surfaces = 0;
    int64_t polygons = 0;
    int64_t nodes = 0;
    int64_t vertices = 0;
    int surfaceIds = 0;
    uint64_t bytes = 0;
    std::vector<std::string> surfaceNames;
};

// The bytes of a faces file for the description.
std::vector<unsigned char> buildFacesFile(const FacesFileDescription& description, FacesFileSummary* summary = nullptr);
// Writes the file through a temporary file in the target's directory, renamed over path.
// True on success; false with the reason in error ("cannot write PATH: " and the system's reason).
bool writeFacesFile(const std::string& path, const FacesFileDescription& description, FacesFileSummary* summary = nullptr,
                    std::string* error = nullptr);
// The demo model: four zones, two fault blocks, UTM coordinates in metres and depth below
// datum as Z; about columns x rows x 5 polygons, about 27 x columns x rows with rangePlanes.
FacesFileDescription demoFacesDescription(int columns, int rows, bool rangePlanes = false);
// The demo as quarry-gen writes it: a 104 x 104 x 4 lattice with its range planes, so that
// index ranges and cuts show closed faces (about 300 000 polygons).
FacesFileDescription demoFacesDescription();
