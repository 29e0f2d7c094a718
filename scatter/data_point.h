// Point and line nodes of a data model.
//
// Every record line of a data file becomes one DataPoint; consecutive points with the same
// line id form one DataLine. A point owns one record per column role of its model (the
// coordinates with one ZValue per selected Z column, and the feature, property, symbol
// attribute, time, glyph and unclaimed-column records), made only for the roles the model
// has, from the model's record pool (scatter/record_pool.h), so that a large file costs no
// heap block per record.
//
// A line keeps its points in a ring with two sentinels, a head and a tail:
//
//     head -> first point -> ... -> last point -> tail -> head
//
// head.next is the first point and head.prev the tail; an empty line has head.next = tail.
// A model keeps its lines the same way, between a head line and an end sentinel line, in
// file order. Points are made and freed through DataPoint::create and DataPoint::destroy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/header_writer.h"
#include "scatter/record_pool.h"

class ModelData;
class DataLine;
class LineTube;
class RecordSplit;
struct IdNode;
struct PointCoordinates;
struct PointDisk;
struct PointFocalMechanism;
struct PointFourCorner;
struct PointFeature;
struct PointProperty;
struct PointSymbol;
struct PointTime;
struct PointVector;
struct PointWellDeviation;
struct PointUnclaimed;
struct PointSnapshot;

// Values a record writes into its line, gathered from every role before the line is
// formatted once (data/header_writer.h formatRecord).
using RecordValues = std::vector<RecordValue>;

// The suite's null values in data records.
constexpr double kNullReal = 1e20;
constexpr float kNullFloat = 1e20f;
constexpr int kNullInteger = -999999;

// Mask bits of the records a point is made or copied with.
enum : unsigned {
    kRecordCoordinates = 0x01,
    kRecordFeature = 0x02,
    kRecordProperty = 0x04,
    kRecordSymbol = 0x08,
    kRecordTime = 0x10,
    kRecordUnclaimed = 0x20,
    kRecordGlyphs = 0x40,  // disk, focal mechanism, four-corner, vector, well deviation
    kRecordAll = 0xff,
};

// Point flags.
enum : uint32_t {
    kPointInPropertyRange = 4,  // passes the property range filter
    kPointPassesIdFilters = 8,  // passes the line, feature and fault-block filters
};

// ---------------------------------------------------------------------------------------
// Z values and the coordinate record
// ---------------------------------------------------------------------------------------

// The highlight of a picked Z value: the pick's screen position and the colour the value
// had before it was highlighted.
struct HighlightRecord {
    int first = 0;
    int second = 0;
    unsigned char color[3] = {0, 0, 0};
};

struct ZValue {
    double value = kNullReal;            // model-local after loading; null 1e20
    unsigned char color[3] = {0, 0, 0};  // the point's colour for this Z column
    unsigned char missing = 0;           // the column had no value: never drawn nor joined
    unsigned char drawn = 0;             // the last points pass drew it
    unsigned char highlighted = 0;       // shown highlighted until the colours are restored
    uint16_t flags = 0xffff;             // 1: inside the active range box
    std::unique_ptr<HighlightRecord> highlightRecord;  // not copied with the point
};

// The line id a record names (the lineid column, else the wellid column): its text, or
// none. Kept by the reader from one record to the next, so that reading allocates nothing.
struct RecordLineId {
    std::string text;
    bool present = false;
};

struct PointCoordinates {
    PointCoordinates() = default;
    PointCoordinates(const PointCoordinates&) = delete;
    PointCoordinates& operator=(const PointCoordinates&) = delete;

    double x = kNullReal;  // model-local
    double y = kNullReal;
    double z = kNullReal;  // the "z" column's value (not a Z value)
    ZValue* zValues = nullptr;  // the record's own single value, or an array of the pool
    int zCount = 0;
    int current = 0;  // the Z value the last draw or colour operation addressed
    ZValue single;    // the Z value of the common point of one Z column

    // A record with x, y and z null and zCount new Z values, from the pool (or the heap).
    static PointCoordinates* make(RecordPool* pool, int zCount);
    static void drop(RecordPool* pool, PointCoordinates* record);
    // Gives the record n Z values: those kept keep their values, new ones are null.
    void resizeZ(RecordPool* pool, int n);
    // The current Z value, or null when there is none.
    ZValue* currentZ() const;

    // Reads x, y, z, the Z values and the line id of one record; 0 when the point must be
    // rejected (no x or y column, a null x or y outside four-corner and vector files, a null
    // z when z is the only Z column), else 1. The line id is added to the model's line-id
    // list; hint is the node it was last added to, and is renewed.
    int parse(ModelData& model, const RecordSplit& record, RecordLineId& lineName, IdNode*& hint);
    // Z value i from Z column i: the value read, or the column's null with missing set.
    // The column known (when not kNoColumn) was read already as knownValue (knownRead 1 when
    // it was a number and not null) and is not read again.
    void parseZValues(ModelData& model, const RecordSplit& record, int known = -1, double knownValue = 0.0,
                      int knownRead = 0);
    // x and y with the origin added, the z column with the origin's z added, every Z
    // column's value likewise, and the line's name into the lineid column. A null
    // coordinate or a missing Z value is written as its column's null value.
    void write(const ModelData& model, const DataLine* line, RecordValues& out) const;
    // Copies x, y, z, the count, the current index and every Z value's value, colour,
    // missing, drawn and flags; highlighted is cleared and highlight records stay behind.
    void assign(RecordPool* pool, const PointCoordinates& other);
    // Widens box (x, y, z minima then maxima) by the place and the Z values: a place
    // without a value, or a value without a place, widens x and y nothing. True when the
    // record has both.
    bool extendBounds(double box[6]) const;
    // False when x, y, z or a Z value that is there is not finite.
    bool isFinite() const;
};

// ---------------------------------------------------------------------------------------
// Points
// ---------------------------------------------------------------------------------------

class DataPoint {
public:
    // A new point of model with zCount Z values and the records the mask asks for; with
    // follow set only the records of roles the model has. The disk, focal-mechanism,
    // four-corner, vector and well-deviation records (mask 0x40) and the unclaimed record
    // (0x20) are made only when the model has the role, whatever follow says. A null model
    // makes the coordinate, feature, property, symbol and time records only, on the heap.
    // Flags 0xffff, file offset -1, not edited, no links.
    static DataPoint* create(ModelData* model, int zCount, int follow, unsigned mask);
    // A sentinel node (no records, file offset -1) of the pool.
    static DataPoint* createSentinel(RecordPool* pool);
    // Frees a point and every record it owns (texts included). Null does nothing.
    static void destroy(DataPoint* point);
    // A new point with copies of the masked records the other has (unclaimed values by
    // their columns' types); file offset, edited, flags, line colour and line taken over;
    // no links.
    static DataPoint* copyOf(const DataPoint& other, unsigned mask);

    // Copies the masked role values of other into the records both points have, and takes
    // over file offset, edited, flags and line.
    void assign(const DataPoint& other, unsigned mask, ModelData* model);

    // ---- the ring of a line ----
    // On a fresh head node: makes the tail, links head and tail both ways, sets the line of
    // both.
    void initSentinels(DataLine* owningLine);
    // On a head: the points between head and tail.
    int countPoints() const;
    // The 0-based position of the point in its line.
    int indexInLine() const;
    // From this point on, the first point whose Z value z is not missing; null at the tail.
    DataPoint* nextVisible(int z);
    // On a head: frees every node of the ring, the head last.
    void destroyList();
    bool isSentinel() const { return sentinel_; }

    // On the current Z value: replaces the two integers of its highlight record, or makes
    // one with them and a copy of the Z value's colour. Nothing without a Z value.
    void setExtra(int first, int second);
    // On the current Z value: when highlighted, its colour comes back from its highlight
    // record, which is freed, and it is no longer highlighted.
    void restoreHighlight();

    RecordPool* pool() const { return pool_; }

    // ---- colours and drawing (scatter/point_drawing.cpp) ----
    // The colour of Z value z by the model's colour mode; grey 170 when the mode's rule
    // does not apply (missing column, null or out-of-range value).
    void computeColor(const ModelData& model, int z, unsigned char rgb[3]) const;
    // computeColor into Z value z, its highlighted byte cleared.
    void setColor(const ModelData& model, int z);
    // The line colour: the linecol palette colour outside the uniform mode, else the
    // model's uniform data colour.
    void setLineColor(const ModelData& model);
    // Draws Z value z in the model's local frame: with translate the model's shift to the
    // scene is applied around it; with single a GL point is its own batch, else a vertex of
    // the caller's GL_POINTS batch. The Z value becomes current unless it is missing.
    void draw(const ModelData& model, int z, int translate, int single);
    // Multiplies the modelview by the symbol's scale for shape code; the XY scale.
    double applySymbolScale(const ModelData& model, int code) const;
    // Draws symbol shape code (1..10, others nothing) around the origin, the modelview
    // translated to the point; the size the VRML cube takes.
    double drawSymbolShape(const ModelData& model, int code, const ZValue& value) const;

    // ---- the records and the node ----
    PointCoordinates* coordinates = nullptr;
    PointDisk* disk = nullptr;
    PointFocalMechanism* focalMechanism = nullptr;
    PointFourCorner* fourCorner = nullptr;
    PointFeature* feature = nullptr;
    PointProperty* property = nullptr;
    PointSymbol* symbol = nullptr;
    PointTime* time = nullptr;
    PointVector* vector = nullptr;
    PointWellDeviation* wellDeviation = nullptr;
    PointUnclaimed* unclaimed = nullptr;
    DataLine* line = nullptr;
    DataPoint* prev = nullptr;
    DataPoint* next = nullptr;
    int64_t fileOffset = -1;  // of the point's record line in the file; -1 none
    // The small members together, so that a million points hold no padding.
    uint32_t flags = 0xffff;
    int edited = 0;
    unsigned char lineColor[3] = {0, 0, 0};

private:
    explicit DataPoint(RecordPool* pool) : pool_(pool) {}
    ~DataPoint();
    void freeRecords();

    bool sentinel_ = false;
    RecordPool* pool_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------------------

class DataLine {
public:
    // A line of owner named name (copied; null for the unnamed line): no points, tube or
    // snapshot, shown, linked to itself.
    DataLine(ModelData* owner, const char* name);
    // Frees the points, name, tube and snapshot (clear); the node is unlinked.
    ~DataLine();
    DataLine(const DataLine&) = delete;
    DataLine& operator=(const DataLine&) = delete;

    // A new line with a copied name, the same owner and shown flag, a copy of the other's
    // snapshot (pointing at the copy's point) and copies of all its points (every record);
    // the tube is not copied. The copy shares nothing with the other line.
    static DataLine* copyOf(const DataLine& other);
    // Pairwise DataPoint::assign of the two lines' points in order, as far as both have
    // points.
    void assignPoints(const DataLine& other, unsigned mask);

    // ---- the ring of a model's lines (called on the head line) ----
    // Makes the end sentinel line and links the head and it as a ring.
    void initListSentinels(ModelData* model);
    // Gives line its point-list sentinels and links it in before the end sentinel.
    void append(DataLine* line);
    // From the line after this one up to the end sentinel, the first line whose name equals
    // name byte for byte (case-sensitive); null for a null name or when absent.
    DataLine* find(const char* lineName) const;
    // The position of this line in its model's line list (0 for the first line).
    int index() const;
    // On the head line: frees every line of the ring (points, name, tube, snapshot), the
    // end sentinel and the head itself.
    void destroyAll();
    bool isSentinel() const { return sentinel_; }
    // Takes the line out of its model's ring; it is left linked to itself.
    void unlink();

    // ---- points ----
    // Frees the points, name, tube and snapshot (not the node).
    void clear();
    // The first point, or null when the line has none (or no head).
    DataPoint* firstPoint() const;
    // The end sentinel of the point ring (null when the line has no head).
    DataPoint* endPoint() const;
    // The last point, or null when the line has no points (or no head).
    DataPoint* lastPoint() const;
    // Links point in at the end of the line (before the tail) and makes this its line.
    void appendPoint(DataPoint* point);
    // Links point in before other, a point of this line (or its tail).
    void insertPointBefore(DataPoint* point, DataPoint* other);

    // ---- tubes (scatter/line_tube.cpp) ----
    // From this line round the ring to the line before it, the first line named name
    // exactly gets a new tube of radius (1e20: per-point radii) in place of its old one;
    // that line, or this line when none matched. The mesh is built by the next draw.
    DataLine* createTube(const char* lineName, double radius);
    // Builds the line's tube: 5 built (maybe empty), 3 per-point radii without a "radius"
    // column or without any point's radius, 4 no two neighbouring points with a radius, 1 fewer than two points, 0 the
    // mesh could not be made. The line has no tube unless the status is 5.
    int buildTube(double radius);
    // Rebuilds the tube with its radius (5 for an unnamed line); the new tube keeps the
    // shown flag. The status of the build.
    int rebuildTube();

    OwnedText name;                  // the lineid or wellid; none for the unnamed line
    ModelData* owner = nullptr;
    DataPoint* points = nullptr;     // the head sentinel of the point ring
    LineTube* tube = nullptr;        // owned
    PointSnapshot* snapshot = nullptr;  // owned: the line's animation state
    int shown = 1;
    DataLine* prev = nullptr;
    DataLine* next = nullptr;

private:
    bool sentinel_ = false;
};
