// Writers of binary grid files and legacy grid files for tests, benchmarks and demo data.
//
// A binary grid is assembled in memory token by token, in any of the six magic words and
// byte orders, with real, byte or 16-bit bodies, plain or in bricks, with or without border
// nodes, polygons and a Space token. Broken variants of a finished grid test that the
// reader refuses bad files cleanly. Legacy grids are the old big-endian record files.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "data/space.h"

namespace tools {

enum class GridLayout {
    OldBig,     // "----" / "====": 32-bit lengths, big-endian
    NewLittle,  // "v-v-" / "v=v=": 64-bit lengths, little-endian
    NewBig      // "-v-v" / "=v=v": 64-bit lengths, big-endian
};

enum class GridBody {
    None,        // header only
    Real,        // token 30
    Byte,        // token 83
    Short,       // token 88
    BrickReal,   // token 85
    BrickByte,   // token 86
    BrickShort   // token 89
};

struct GridPolygonPlan {
    std::vector<double> x;
    std::vector<double> y;
};

// ---- Fields computed node by node ------------------------------------------------------

enum class FieldKind {
    SphereDistance,   // distance of the node from the grid's centre, in node steps
    LayeredPorosity   // porosity-like layers (0.04 .. 0.36) bent laterally, with a little noise
};

// A field over nx x ny x nz nodes that a writer samples as it goes, so that large grids
// never sit in memory. With step > 0 each value is held to the levels offset + c x step
// (c = 0 .. levels - 1, computed in float as an 8- or 16-bit grid decodes them), so that a
// float file and a file of codes hold exactly the same values.
struct FieldSpec {
    FieldKind kind = FieldKind::LayeredPorosity;
    int nx = 10, ny = 10, nz = 10;
    uint32_t seed = 1;
    bool nullPockets = false;  // a few spherical pockets of null nodes (1e20)
    float step = 0.0f;
    float offset = 0.0f;
    int levels = 255;
};
float fieldValue(const FieldSpec& field, int i, int j, int k);
// Every value, x fastest (for grids small enough to hold).
std::vector<float> fieldValues(const FieldSpec& field);

// Frames of the Space token (token 73), in the run's reference projection: an axis-parallel
// box, a box rotated about the vertical (angle in radians) and a 3-D frame (origin, then
// three axis vectors).
Space boxSpace(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
Space rotatedSpace(double x0, double y0, double z0, double width, double height, double zExtent, double angle);
Space frameSpace(const double origin[3], const double axes[9]);

// The conformal record of a 3D grid: tokens 52 to 58, 67 and the arrays 64 (base surface),
// 65 (spacing surface) and 66 (per-cell flags), each written when not empty.
struct ConformalPlan {
    int type = 1;
    double realParameter = 0.0;   // 67
    std::string topPath;          // 53
    std::string bottomPath;       // 54
    double topNumber = 0.0;       // 55
    double bottomNumber = 0.0;    // 56
    int topInteger = 0;           // 57
    int bottomInteger = 0;        // 58
    std::vector<float> base;      // 64
    std::vector<float> spacing;   // 65
    std::vector<int32_t> cellFlags;  // 66
};

struct GridFilePlan {
    bool is3d = false;
    GridLayout layout = GridLayout::NewLittle;
    int nx = 3, ny = 2, nz = 1;  // stored counts (with the border when border is set)
    GridBody body = GridBody::Real;
    // Node values in plain order (x fastest), stored counts. Byte and 16-bit bodies store
    // codes: round((v - offset) / scale), with 1e20 written as the null code.
    std::vector<float> values;
    float scale = 1.0f;
    float offset = 0.0f;
    int brickSize[3] = {2, 2, 2};
    bool border = false;
    int version = 80;
    std::string description;
    std::string valueName;
    std::string date;
    std::string relatedPath;  // token 12
    std::string faultPath;    // token 14 (2D)
    std::string secondPolygonPath;  // token 15 (2D)
    std::vector<std::string> history;
    std::vector<GridPolygonPlan> polygons;         // token 69
    std::vector<GridPolygonPlan> secondPolygons;   // token 70
    int nullCount = -1;
    int valueUnits = -1;
    // The box as tokens 3 to 8 (when no Space token is written).
    double box[6] = {0, 100, 0, 50, 0, 10};
    bool writeSpaceToken = false;
    Space space{};          // used with writeSpaceToken
    int conformalType = -1; // token 52 when 0 or above (and no conformal record)
    std::optional<ConformalPlan> conformal;
    int gridKind = -1;      // token 75 when 0 or above
    std::optional<std::pair<float, float>> extremes;  // token 76
    std::optional<std::vector<int32_t>> integers87;   // token 87 (five words)
    // Values sampled from a field instead of values (stored counts).
    std::optional<FieldSpec> field;
    std::vector<double> parameterValues;  // token 62 (with token 61 kind 1) when not empty
    // Extra raw tokens written before the body (values in file order); without a declared
    // length the value's size is written.
    struct RawToken {
        int id = 0;
        std::vector<uint8_t> value;
        std::optional<int64_t> declaredLength;
    };
    std::vector<RawToken> extraTokens;
    // Raw tokens written last, after the body, the polygons and the history.
    std::vector<RawToken> tokensAfterBody;
    // Deliberate faults for broken variants.
    int64_t bodyLengthDelta = 0;       // added to the body token's declared length
    int64_t firstBrickCountDelta = 0;  // added to the first brick's count
    int dataOrderOverride = 0;         // token 78 value when not 0
    int brickSizeXOverride = -1;       // token 79 x value when 0 or above
    // A second body section, of this kind and of a correct length, written before the main
    // body (the grid's header then names the main body's element; readers meet this first).
    GridBody bodyBefore = GridBody::None;
};

// The node values of a stored grid with a recognisable pattern: v = i + 100 j + 10000 k,
// with every seventh node null (1e20) when withNulls.
std::vector<float> patternValues(int nx, int ny, int nz, bool withNulls);

// The finished file.
std::vector<uint8_t> buildGridFile(const GridFilePlan& plan);
// Writes it, streaming the body (a field is sampled as the file is written); false on any
// failure.
bool writeGridFile(const std::string& path, const GridFilePlan& plan);

// Ways to break a grid file.
enum class GridDamage {
    BadMagic,             // the magic word changed
    TokenIdTooLarge,      // a token with id 101 inserted before the body
    BodyLengthWrong,      // the body token's length one element short
    TruncatedBody,        // the file cut off inside the body
    LengthPastEnd,        // a description token whose length runs past the end of the file
    NegativeLength,       // a description token with a negative length
    ZeroNodeCount,        // NX token 0
    HugeNodeCounts,       // NX, NY, NZ of 2^31 - 1 (the node count overflows 32 bits)
    VersionLengthWrong,   // token 2 with length 5
    BadConformalType,     // token 52 with value 4
    BrickCountWrong,      // the first brick's count off by one (bricked bodies)
    BricksWithoutOrder,   // a bricked body with dataOrder 1
    BrickSizeZero,        // brickSize 0 in x (bricked bodies)
    PolygonLengthWrong,   // a token 69 whose length disagrees with its count
    BorderTooSmall,       // border flag on a grid 2 nodes wide
    CountAfterBody,       // an NX token after the body that changes the count
    ScaleNotANumber,      // a 16-bit body whose scale is NaN
    OffsetInfinite        // a 16-bit body whose offset is infinite
};
std::vector<GridDamage> allGridDamages();
const char* gridDamageName(GridDamage damage);
// A plan that suits the damage (bricked for the brick damages) and the broken file.
GridFilePlan planForDamage(GridDamage damage, GridLayout layout);
std::vector<uint8_t> damagedGridFile(GridDamage damage, GridLayout layout);

// ---- Grids of 8-bit values -----------------------------------------------------------

// A 3-D grid of bytes: values i + 3 j + 7 k (mod 250) in code units, every fifth node null,
// with scale and offset (tokens 81, 82) so that value = code x scale + offset. bricked: 86
// in bricks of 4 x 4 x 4, else planes (83). border: the stored counts are two larger on
// every axis.
GridFilePlan byteGridPlan(int nx, int ny, int nz, bool bricked, GridLayout layout, bool border);
// The fixture kept byte for byte: 10 x 10 x 10 bytes in 4 x 4 x 4 bricks (27 bricks, the
// last of each axis two layers thick), "v=v=", no border: section 86 of length 1216.
GridFilePlan byteBrickFixture();

// Ways to break a byte grid; the header of the intact file stays readable for comparison.
enum class ByteGridDamage {
    SectionOneShort,   // the byte section's length one below its planes or bricks
    BrickCountOff,     // the first brick's count one too many (bricked)
    TruncatedBody,     // the file cut off inside the byte section
    NegativeLength,    // a description token with a negative length before the body
    RealBodyFirst,     // a plain real section (30) before the byte section
    RealBricksFirst,   // a bricked real section (85) before the byte bricks
    LegacyWord         // the first word replaced by the legacy grid's 320
};
std::vector<ByteGridDamage> allByteGridDamages();
const char* byteGridDamageName(ByteGridDamage damage);
// The intact plan a damage applies to (bricked for the brick damages).
GridFilePlan planForByteDamage(ByteGridDamage damage, GridLayout layout);
std::vector<uint8_t> damagedByteGridFile(ByteGridDamage damage, GridLayout layout);

// ---- Null cases -----------------------------------------------------------------------

// How a grid's header (token 68) and values state its nulls.
enum class GridNullCase {
    CountUnknown,  // token 68 = -1, some nulls
    CountZero,     // token 68 = 0, no nulls
    CountExact,    // token 68 = the true count
    AllNull        // every node null, token 68 = the node count
};
// A 4 x 3 x 2 grid of the body kind in that case. Real bodies hold their nulls as 1e20,
// as a value near 1e20 (1e20 + 5e14) and as NaN, so that every null spelling is met.
GridFilePlan nullCasePlan(GridNullCase nullCase, GridBody body);
// The nulls the plan's values hold.
int nullsInPlan(const GridFilePlan& plan);

// ---- Legacy record-framed grids -------------------------------------------------------

struct LegacyGridPlan {
    bool is3d = false;
    std::string typeWord;  // "" for "GRID" / "3GRD"
    int nx = 3, ny = 2, nz = 1;
    std::vector<float> values;  // x fastest
    double box[6] = {0, 100, 0, 50, 0, 10};
    std::string description = "legacy grid";
    std::string valueName = "DEPTH";
    std::string faultPath;          // 2D: 20 characters at most
    bool withProjection = false;    // a 160-byte projection record
    bool with80ByteRecord = false;  // 2D: the unused 80-byte record
    int projection = 1, zone = 31, xyUnits = 8;
    std::string zUnits = "M";
    double parameters[8] = {6378137.0, 6356752.3142, 0, 0, 0, 0, 0, 0};
    int trailerRecords = 0;  // 3D: how many trailer records follow (0 to 4)
    int parameterCount = 2;  // 3D trailer record 2
};

std::vector<uint8_t> buildLegacyGrid(const LegacyGridPlan& plan);
// A small legacy 3D grid ("3GRD") of nx x ny x nz nodes over the plan's default box, without
// trailer, whose node (i, j, k) holds i + 10 j + 100 k: every value tells its node.
LegacyGridPlan legacyGrid3dPlan(int nx, int ny, int nz);

enum class LegacyDamage {
    HeaderLengthWrong,    // header record framed as 321 bytes
    HeaderTrailerWrong,   // the header's trailing length differs
    RowLengthWrong,       // 2D: a row record one value short
    RowTrailerWrong,      // 2D: a row's trailing length differs
    DataLengthWrong,      // 3D: the data record's length wrong
    TrailerLengthWrong,   // 3D: trailer record 1 of 60 bytes
    Truncated,            // cut inside the data
    CountsPastEnd         // 2D: a header of 9999 x 9999 nodes and no rows (328 bytes)
};
std::vector<LegacyDamage> allLegacyDamages();
const char* legacyDamageName(LegacyDamage damage);
std::vector<uint8_t> damagedLegacyGrid(LegacyDamage damage);

}  // namespace tools
