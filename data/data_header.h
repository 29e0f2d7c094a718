// Data-file headers: the DataHeader record that describes every data file of the suite
// (text or binary), the GridInfo record of grid files, and the readers that open a data
// file and read its header by kind: the "#"-line text header, LAS well-log headers,
// horizon tables and binary or legacy grid files.
//
// Readers leave their failure in the last-error store (data/sv_error.h) and return null;
// problems in a text header are gathered into one warning (code -2) whose text starts
// "Header problem(s):", with one line per problem ending "(file %s, line %d)".
//
// Every header keeps a Space (data/space.h); a new header's Space starts reset in the run's
// reference projection, and a grid's Space token is read as a Space block
// (data/space_block.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/field_def.h"
#include "data/space.h"

struct DataObject;

// ---- Grid information (binary grid tokens) --------------------------------------------

// One polygon of a grid's polygon set (tokens 69 and 70).
struct GridPolygon {
    std::vector<double> x;
    std::vector<double> y;
};

// The polygon set a grid carries: the polygons of its token 69 list, or the path of the
// polygon file that token 14 (or 15) names, with the file type the set stands for (101,
// vertical fault, for the polygons stored in the grid file).
struct GridPolygonSet {
    int fileType = 0;
    std::vector<GridPolygon> polygons;
};

// 3D grid tokens 41 to 47 and 60.
struct Grid3dRecord {
    std::string paths[3];               // tokens 41, 42, 43
    double pathNumber42 = 0.0;          // token 44
    double pathNumber43 = 0.0;          // token 45
    float pair47[2] = {0.0f, 0.0f};     // token 47
    bool hasPair47 = false;
    std::vector<std::pair<std::string, double>> pathList;  // token 60, reverse file order
};

// Conformal record: tokens 52 to 58, 67 and the transform arrays 64 to 66.
struct ConformalRecord {
    int type = 0;                        // token 52, 0 to 3
    std::string topPath;                 // token 53
    std::string bottomPath;              // token 54
    double topNumber = 0.0;              // token 55
    double bottomNumber = 0.0;           // token 56
    int topInteger = 0;                  // token 57
    int bottomInteger = 0;               // token 58
    double realParameter = 0.0;          // token 67
    std::vector<float> transform64;      // one value per node of a layer
    std::vector<float> transform65;
    std::vector<int32_t> transform66;    // one value per cell of a layer
};

// Parameter record: tokens 61, 62 and 71.
struct GridParameters {
    int kind = 0;
    std::vector<double> values;
    std::vector<double> origin;  // 2 values (2D) or 3 (3D); empty when not given
};

// Storage kinds of node values.
enum : int { kGridStoreReal = 0, kGridStoreByte = 1, kGridStore16 = 2 };
// dataOrder values.
enum : int { kGridOrderPlain = 1, kGridOrderBricks = 4 };
// Flag bit of token 25: the stored grid carries one extra node on every side.
constexpr uint8_t kGridBorderFlag = 0x08;

struct GridInfo {
    int type = 0;                    // 1 (2D grid) or 6 (3D grid)
    int64_t nx = 0, ny = 0, nz = 0;  // node counts of the user's grid (border removed)
    std::string relatedPath;         // token 12 ("" for none)
    std::string valueName;           // token 13
    std::string faultPath;           // token 14, 2D grids
    std::string secondPolygonPath;   // token 15, 2D grids
    std::string path63;              // token 63
    int valueUnits = -1;             // token 22
    std::vector<std::string> history;  // token 24, in file order
    uint8_t flags = 0;               // token 25
    double realFactor = 1.0;         // token 32
    int gridKind = 0;                // token 75 (4: seismic)
    float pair74[2] = {1e20f, 1e20f};
    float pair76[2] = {1e20f, 1e20f};
    int nullCount = -1;              // token 68
    int dataOrder = kGridOrderPlain; // token 78
    int brickSize[3] = {0, 0, 0};    // token 79
    float scale = 1.0f;              // token 81
    float offset = 0.0f;             // token 82
    int32_t integers87[5] = {0, 0, 0, 0, 0};
    bool byteReversed = false;       // the file's numbers need their bytes reversed
    bool wideLengths = false;        // new layout: 64-bit token lengths
    int storageKind = kGridStoreReal;
    int bodyToken = 0;               // id of the first body section (0: none)
    int64_t bodyLength = -1;         // its declared length
    std::vector<int64_t> brickOffsets;  // file offset of each brick's values
    std::unique_ptr<Grid3dRecord> grid3d;
    std::unique_ptr<ConformalRecord> conformal;
    std::unique_ptr<GridParameters> parameters;
    GridPolygonSet firstPolygons;    // token 69 polygons (vertical fault traces)
    GridPolygonSet secondPolygons;   // token 70 polygons
    // The first polygon object: the token 69 polygons as a polygon object of file type 101
    // (vertical fault), made by the reader whenever the file carries them, with or without
    // node values. It stands before the file that token 14 names.
    std::shared_ptr<DataObject> firstPolygonObject;
};

// A GridInfo with the defaults of a fresh grid of the given file type.
std::unique_ptr<GridInfo> newGridInfo(int fileType);
// Appends a copy of a line to the grid history.
void appendGridHistory(GridInfo& grid, const std::string& line);

// ---- The header -----------------------------------------------------------------------

// Attached table of texts and values, freed with the header.
struct AttachedTable {
    std::vector<std::string> names;  // one text per name and one more
    std::vector<double> values;
    std::vector<std::string> texts1;
    std::vector<std::string> texts2;
};

enum : int { kDateMmdd = 0, kDateDdmm = 1, kDateNotGiven = 2 };

struct DataHeader {
    int type = 0;                          // file-type code, 0 unknown
    int version = 80;                      // version x 10 for versions 8 and later
    std::string description;               // lines joined with "\n"
    std::vector<FieldDef> fields;          // in the order read
    int fixedFormat = 0;                   // 1: records read by column ranges
    std::unique_ptr<GridInfo> grid;        // grid files only
    std::unique_ptr<AttachedTable> table;
    std::string wellId;                    // LAS: well name, then "~" and the unique identifier
    std::vector<std::string> otherData;    // lines kept verbatim after "# Other_data:"
    int wrap = 0;                          // LAS files with wrapped data lines
    std::vector<std::string> dittoNames;   // lower-cased
    int lineDecimation = 1;
    Space space;                           // reset by resetHeaderSpace
    std::string date;
    int dateFormat = kDateNotGiven;
    // Header lines longer than any header line holds, passed over: how many, and the line
    // number of the first (0 for none), so that the reader of the records can say so.
    int overlongLines = 0;
    int firstOverlongLine = 0;
};

using DataHeaderPtr = std::unique_ptr<DataHeader>;

// A new header with the defaults above and its Space reset.
DataHeaderPtr newDataHeader();
// 1 when the header has a grid record whose flags carry the border bit, else 0.
int hasGridBorder(const DataHeader* header);
// Clears the border bit of the header's grid record.
void clearGridBorder(DataHeader* header);

// Resets a header's Space (SpaceReset: box unset, units -1, z datum unset, then the run's
// reference projection).
void resetHeaderSpace(Space* space);

// ---- Readers --------------------------------------------------------------------------

// Opens a data file and reads its header by kind (see data/header_reader.cpp): grid magic
// words go to the grid readers, type 50 to the horizon-table reader, 59 to the LAS reader,
// 108 gives an empty header, anything else the "#"-line text header. A named file's type is
// that of its extension. With fromStdin the header is read from standard input with the
// given type. firstDataChar, when given, receives the first character after a text header
// instead of it being pushed back. Null with the last error set on failure.
DataHeaderPtr readDataHeader(bool fromStdin, const char* path, int fileType, int* firstDataChar);
// The header of an open stream that holds no grid, read as readDataHeader reads standard
// input (by the given type); path, when given, names the stream in messages.
DataHeaderPtr readDataHeaderFromStream(FILE* stream, const char* path, int fileType, int* firstDataChar);
// readDataHeader of a named file; a null path reads standard input.
DataHeaderPtr openDataHeader(const char* path);
// Reads the "#"-line text header from an open stream (path null: standard input). The
// stream is left at the first record line (or firstDataChar receives its first character).
DataHeaderPtr parseDataHeader(FILE* stream, const char* path, int fileType, int* firstDataChar);
// The file type a "# Type:" value names (43 keywords; "well" skips to the second word); 0
// when none matches.
int getFileTypeFromKeyword(const char* value);

// The header reader's problem report, shared by the field-definition checks: one line per
// problem, "(file %s, line %d)" filled in by the caller's format.
void addHeaderProblem(const std::string& problem);
// "(stdin)" for a null path, else the path.
const char* headerFileName(const char* path);
