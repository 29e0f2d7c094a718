// The scattered-data model: one data file (.dat, .pdat, .path) or a data set made in the
// program, shown in the model window.
//
// A ModelData is a Model (model/model.h) kept in the list of loaded data models. It owns
// the file's header, one role group per kind of column the file carries (scatter/
// column_roles.h, scatter/glyph_roles.h), the ring of lines with their points (scatter/
// data_point.h), the three id lists (line ids, feature ids, fault-block labels) and the
// record pool every point and record of the model comes from. Points keep model-local
// coordinates: world = local + origin.
//
// This header holds the fields the column roles use, the claiming of a header's columns,
// the column accessors and the parsing and rewriting of one record line; loading and
// saving files, the display and editing state come with their own parts.
#pragma once

#include <memory>
#include <string>

#include "data/data_header.h"
#include "model/model.h"
#include "scatter/column_roles.h"
#include "scatter/data_point.h"
#include "scatter/glyph_roles.h"
#include "scatter/id_list.h"
#include "scatter/point_records.h"
#include "scatter/record_pool.h"

class ModelData : public Model {
public:
    // A list head: no path, no header, groups or lines; change requests 255.
    ModelData();
    // Frees the lines (every point), the groups, the id lists and the header.
    ~ModelData() override;
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;

    // ---- claiming the columns ----
    // Offers every header column to the groups in their order and keeps the first claim;
    // fills in x, y and z for four-corner and vector files; refuses a file without x (4) or
    // y (5); chooses the Z columns (requested names, else the "Z fields" list at position,
    // null: the pointer) and, for a .pdat file, the property column; gives the chosen Z
    // columns up from the time, z and unclaimed roles; makes the id lists the columns ask
    // for and drops the groups that claimed nothing. 7 on success, else the status (0 no Z
    // column, 4 no x, 5 no y, 8 a .pdat file without z); message receives a warning or is
    // left alone.
    int claimColumns(const char* requestedNames, const int* position, std::string* message);
    // Makes every group empty (the first step of claiming).
    void createRoleGroups();
    // Offers one column to the groups in claim order; the role kind that took it
    // (kRoleUnclaimed when none did).
    int offerColumn(int column);
    // Deletes the groups that hold no column (the coordinate group stays).
    void deleteEmptyRoleGroups();

    // ---- columns ----
    // The header column at index, or null (the pointer is valid until a column is added).
    FieldDef* column(int index) const;
    // Appends a column to the header at the next position with null value 1e20; in a
    // fixed-column file it takes width characters after the last used column, which moves
    // to its end. Returns its index.
    int appendColumn(const char* name, int units, int width);
    int isFixedFormat() const { return header != nullptr && header->fixedFormat ? 1 : 0; }
    int hasFourCornerOrVector() const;
    // Number of unclaimed columns (0 without the list).
    int unclaimedCount() const;

    // The column of a group's slot, or null when the model has no such group (slots are
    // not checked: callers pass slots that exist).
    FieldDef* coordinateColumn(int slot) const;
    FieldDef* featureColumn(int slot) const;
    FieldDef* propertyColumn(int slot) const;
    FieldDef* attributeColumn(int slot) const;
    FieldDef* timeColumn(int slot) const;
    FieldDef* secondGroupFieldName(int slot) const;  // disk
    FieldDef* thirdGroupFieldName(int slot) const;   // focal mechanism
    FieldDef* fourthGroupFieldName(int slot) const;  // four-corner
    FieldDef* vectorColumn(int slot) const;
    FieldDef* wellDeviationField(int slot) const;
    FieldDef* extraFieldName(int i) const;           // unclaimed column i
    // The pick flag of unclaimed column i; 0 without the list.
    int extraFieldFlag(int i) const;

    // ---- records ----
    // Makes the head and end sentinel lines of an empty ring (when there is none).
    void initLines();
    // One record line as a new point with the records of the model's roles, or null when
    // the point is dropped (its coordinates rejected outside four-corner and vector files,
    // or an invalid cell in a four-corner file). The line id (lineid, else wellid) goes to
    // lineName; hint is the line-id list's node the last record was counted in.
    DataPoint* parseRecord(const RecordSplit& record, RecordLineId& lineName, IdNode*& hint);
    // Rewrites the columns of every role that has a writer in line from the point's
    // values (the line is prepared by the caller: the source record, the template or "").
    void rewriteRecord(const DataPoint& point, std::string& line) const;
    // The values every role with a writer puts into the point's record line.
    void collectRecordValues(const DataPoint& point, RecordValues& out) const;

    // ---- fields ----
    RecordPool pool;                      // first, so that it outlives every record
    DataHeaderPtr header;
    int valueCount = 0;                   // Z values held
    std::unique_ptr<CoordinateRole> coordinates;
    std::unique_ptr<DiskRole> disk;
    std::unique_ptr<FocalMechanismRole> focalMechanism;
    std::unique_ptr<FourCornerRole> fourCorner;
    std::unique_ptr<FeatureRole> feature;
    std::unique_ptr<PropertyRole> property;
    std::unique_ptr<SymbolRole> symbol;
    std::unique_ptr<TimeRole> time;
    std::unique_ptr<VectorRole> vector;
    std::unique_ptr<WellDeviationRole> wellDeviation;
    std::unique_ptr<UnclaimedFields> unclaimed;
    int maxZoneColor = 0;                 // largest zonecol seen (at most 256)
    std::unique_ptr<IdList> lineIds;
    std::unique_ptr<IdList> featureIds;
    std::unique_ptr<IdList> faultBlocks;
    DataLine* lines = nullptr;            // head of the ring of lines
    int editStatus = 0;                   // 0 unchanged, 1 edited, 2 new, never saved
    uint32_t changeRequests = 255;        // 1 positions, 2 colours, 4 range, 8 filters, 16 tubes
    int maxEndColumn = 0;                 // fixed-column file: the last used character column
    double origin[3] = {0.0, 0.0, 0.0};   // world = local + origin

private:
    void freeLines();
};

// Makes an id list that does not exist yet.
void ensureIdList(std::unique_ptr<IdList>& list);
