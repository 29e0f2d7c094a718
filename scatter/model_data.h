// The scattered-data model: one data file (.dat, .pdat, .path) or a data set made in the
// program, shown in the model window.
//
// A ModelData is a Model (model/model.h) kept in the list of loaded data models. It owns
// the file's header, one role group per kind of column the file carries (scatter/
// column_roles.h, scatter/glyph_roles.h), the ring of lines with their points (scatter/
// data_point.h), the three id lists (line ids, feature ids, fault-block labels), the
// display record, the edit state and history, and the record pool every point and record
// of the model comes from. Points keep model-local coordinates: world = local + origin.
//
// Loading and saving end with a status: 7 success; 0 no Z column, 1 no such file, 2 not
// readable, 3 no valid points, 4 no X, 5 no Y, 8 .pdat without z, 9 projection, 11
// unreadable, 12 not writable, 13 XY units, 14 Z reversed, 15 Z units; 16 and 17 are
// property warnings that do not stop a load. statusMessage gives each its text.
//
// The loaded models form one ring list headed by a ModelData made with the default
// constructor (the viewer keeps it); the list operations below are called on the head or on
// any member. The save commands that talk to the user are in scatter/data_saving.h.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/replacing_file.h"
#include "model/model.h"
#include "platform/files.h"
#include "scatter/column_roles.h"
#include "scatter/data_display.h"
#include "scatter/data_drawing.h"
#include "scatter/data_point.h"
#include "scatter/edit_state.h"
#include "scatter/glyph_roles.h"
#include "scatter/id_list.h"
#include "scatter/point_records.h"
#include "scatter/record_lines.h"
#include "scatter/record_pool.h"

// A record that did not become a point: where it stood in the source file, so that saving
// writes it back unchanged in its place.
struct RejectedRecord {
    int64_t offset = 0;
};

// The load and save statuses.
enum : int {
    kDataNoZField = 0,
    kDataNoFile = 1,
    kDataNotReadable = 2,
    kDataNoValidPoints = 3,
    kDataNoX = 4,
    kDataNoY = 5,
    kDataOpenError = 6,
    kDataOk = 7,
    kDataPdatWithoutZ = 8,
    kDataProjection = 9,
    kDataUnreadable = 11,
    kDataNotWritable = 12,
    kDataXyUnits = 13,
    kDataZReversed = 14,
    kDataZUnits = 15,
    kDataNoPropertyField = 16,
    kDataNoMatchingProperty = 17,
};

class ModelData : public Model {
public:
    // ---- construction ----
    // A list head (also a bare model for tests): no path, no header, groups or lines;
    // change requests 255.
    ModelData();
    // A new, empty data set of path, made in the program: free format, columns x and y,
    // then by the path's kind z named zName (else "z"; a .path file "tvdss (z)") and, for a
    // .pdat file, the property column named propertyName (else "p"). Edit status 2. Never
    // fails; message is cleared.
    ModelData(ModelData* list, const char* path, const char* zName, const char* propertyName, std::string* message);
    // A model read from the file at path for the list headed by list (null: none yet).
    // requestedNames: the double-quoted names of the Z columns to select (for a .pdat file
    // the name of the property column), null to ask the user; position: the screen place of
    // the lists (null: the pointer). status receives 7 or the failure; message a failure
    // text or the warning of a successful load (empty: none). The caller deletes the object
    // when the status is not 7. loadFlag is set by every loader but the adding of a
    // secondary data file (sharing property levels is offered only when it is clear).
    ModelData(ModelData* list, const char* path, const char* requestedNames, int primary, const int* position,
              std::string* message, int* status, int loadFlag = 0);
    // Frees everything the model owns (see the destructor's order in the .cpp); a twin is
    // deleted with it.
    ~ModelData() override;
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;

    // ---- statuses and checks ----
    // The text of a status with the file's base name fitted to the message box; "" for 7,
    // 10 and codes without a text.
    std::string statusMessage(int code) const;
    // Gives the header's space the Z unit of the first Z column, then compares it with the
    // primary model's reference space: 7, or (after a beep) 9 projection, 13 XY units, 14 Z
    // reversed, 15 Z units. A primary model always passes.
    int checkUnits();
    // Z values (a glyph's first position for cells and vectors) whose world position lies
    // outside the primary model's box; a count above 0 sets message to the warning.
    int countClippedPoints(std::string* message);
    // Prepares a model after its records are read: the data box, local coordinates, the Z
    // scale, the property levels, the default and change switches.
    void computeBounds(ModelData* list);
    // Adds a column to the model: role kind 1 coordinate (slot 0 x, 1 y, 2 z, 3 lineid), 2
    // feature (slot 0 colour, 1 name), 4 property, 8 symbol attributes (slot 0..26), 16
    // time; other kinds do nothing.
    void addColumn(int roleKind, int slot, const char* name);
    // The line named name ignoring case (an exact match first), or null.
    DataLine* findLine(const char* name) const;
    // The column's name up to the first "(" without the blanks before it; "" for null.
    static std::string baseFieldName(const FieldDef* column);
    // The names of the columns listed in the pick information, sorted ignoring case (at
    // most 1024).
    std::vector<std::string> pickFieldNames() const;
    // Switches the pick flag of every column on when its name is one of names (case
    // ignored), off otherwise.
    void setPickFields(const std::vector<std::string>& names);
    // Edit mode 0, every id shown, the display and edit state reset, change requests 255.
    void resetDisplay();
    // Every Z value that keeps the colour it had before a highlight gets it back.
    void restoreColors();
    // The data box was widened by no value (a model without values): unions and extents
    // leave it out.
    bool hasEmptyBox() const { return emptyBox != 0; }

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
    // A LAS well-log file (type 59): its records stand in its data section.
    bool isLasFile() const { return header != nullptr && header->type == 59; }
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
    // Reads the record lines of the file into points and lines: 7, or 11 when the file
    // cannot be opened or read. Records that do not become points are remembered in place.
    int readRecords();
    // Writes one record line of the point to target: the source's line at the point's
    // offset when it is unedited, else that line (or the template, or "") with the roles'
    // columns rewritten; a record keeps its own line end ("\n", "\r\n" or a lone "\r"), and
    // one without (the file's last) or made in the program (no source line) ends with
    // lineEnd. The line is also appended to written when given. The bytes written; -1 when
    // the source line cannot be read again, -2 when the write failed or there was no memory
    // to append the line to written.
    int64_t writeRecord(const DataPoint& point, SourceReader* source, FILE* target, const std::string* templateLine,
                        SourceText* written = nullptr, const char* lineEnd = "\n");
    // The columns a free-format file's records hold: as read (the file's header, without
    // the coordinates the program gave a file of cells or vectors), or as the last save
    // wrote them. Columns added in the program lie beyond them.
    int recordColumns = 0;
    // A free-format record copied as it stands, given an empty field ("") for each column
    // the header holds beyond its values, so that the saved file reads back with every
    // record as long as its header.
    void padToHeaderColumns(std::string& record) const;
    // The line end of the file's records, for the lines a save writes anew: that of the
    // first record of the kept text, else of its first line ("\r\n" in a file written on
    // Windows, a lone "\r" in a well log that uses it), else of the header a save wrote;
    // "\n" when there is none.
    const char* recordLineEnd() const;
    // Writes the model to newPath (null: its own file) through a temporary file in the
    // target's directory, unedited records as they were read: 7 saved; 11 the target is the
    // model's own file and another program changed it since it was read (reason says so),
    // unless overwriteChanged allows it, or the records kept cannot be read again; 12 the
    // target cannot be written. With renew the model follows the new file (offsets, edited
    // marks, time, path). After a save, reason holds what the one writer said of it
    // (ReplacingFile::notice, "" for nothing), and notice (when given) the same by its parts.
    int save(const char* newPath, int renew, std::string* reason = nullptr, bool overwriteChanged = false,
             WriteNotice* notice = nullptr);
    // True when the model's own file is there but is not the file as it was read or last
    // saved: its size or modification time differ, or, where they are the same, its bytes
    // differ from the text kept of it (another program wrote it within the same tick of the
    // clock, or set the time back). False when it is unchanged, gone, or the model has no
    // stamp of it.
    bool fileChangedSinceRead() const;
    // Makes the head and end sentinel lines of an empty ring (when there is none).
    void initLines();
    // One record line as a new point with the records of the model's roles, or null when
    // the point is dropped (its coordinates rejected outside four-corner and vector files,
    // or an invalid cell in a four-corner file, or a coordinate or Z value that is not
    // finite, which no view can hold: notFinite, when given, tells that last case). The line
    // id (lineid, else wellid) goes to lineName; hint is the line-id list's node the last
    // record was counted in.
    DataPoint* parseRecord(const RecordSplit& record, RecordLineId& lineName, IdNode*& hint,
                           bool* notFinite = nullptr);
    // Rewrites the columns of every role that has a writer in line from the point's
    // values (the line is prepared by the caller: the source record, the template or "").
    void rewriteRecord(const DataPoint& point, std::string& line) const;
    // The values every role with a writer puts into the point's record line.
    void collectRecordValues(const DataPoint& point, RecordValues& out) const;

    // ---- the list of data models (called on the head or any member) ----
    ModelData* listHead() const;
    // The members in list order.
    std::vector<ModelData*> members() const;
    void setFlagsOnAll(uint32_t requests);
    void resetDisplayAll();
    // Makes model the one current member; null (every flag cleared) when it is no member.
    ModelData* makeCurrent(ModelData* model);
    ModelData* firstSavedModel() const;
    int anyHasFocalMechanisms() const;
    // Members with edits, and their twins with edits.
    int countEdited() const;
    void setAutoSymbolSizes(int pointDisplaySwitch);
    void setPointSizeAll(float factor);
    void setPointDisplayAll(int on);
    void setDipDisplayAll(int option);
    // The union of the members' world data boxes (axes-range flag set, empty boxes left
    // out): x, y, z minima then maxima; 1e20 and -1e20 when none counts.
    void unionDataBoxes(double box[6]) const;
    int anyHasMode(int mode) const;
    // Inserts model before the first member whose first ordering key is larger (after the
    // members of an equal key), else at the end.
    void insertSorted(ModelData* model);
    // The first .pdat member whose property column is named name (case ignored), or null.
    ModelData* findPropertyModel(const char* name) const;
    void restoreColorsAll();
    // The first position i whose member's first ordering key is not i.
    int nextOrderingKey() const;
    // Draws every shown member (except one) into the current GL context, each through its
    // display record (scatter/data_drawing.h gives the frame's scene).
    void drawAll();
    void drawAllExcept(const ModelData* except);
    // 1 when some member can be coloured in mode.
    int anySupportsColorMode(int mode) const;

    // ---- picking ----
    // Draws the model's drawn Z values, each under the next GL selection name from first
    // on; the next free name.
    unsigned drawPickNames(unsigned first);
    // The point of a name of the last pick pass: 1 with the record, 0 when the name is not
    // the model's.
    int findPickedPoint(unsigned name, DataPickRecord* out);

    // ---- editing (scatter/data_editing.cpp) ----
    // The record-level edits keep the line list, the id lists, the feature colour counters
    // and the value count in step, mark the points and the model edited, and with record
    // set describe themselves (the point, its line and point index; for a removal those it
    // had, for an insertion those it has afterwards) into description (null: none wanted)
    // and record one event in the history. Undo and redo call them with record off.
    //
    // Puts point before before (a point of a line, or its end) and counts it.
    void linkPoint(DataPoint* point, DataPoint* before, int record, int type, DataEditPick* description);
    // Puts a line taken out before before (a line of the list, or its end) and counts its
    // points. Never recorded.
    void linkLine(DataLine* line, DataLine* before);
    // Takes the point out of its line and the id lists; a line left with no point leaves
    // the line list with it (the deletion then carries the line).
    void unlinkPoint(DataPoint* point, int record, DataEditPick* description);
    // Takes the point's whole line out of the line list and its points out of the id lists.
    void unlinkLine(DataPoint* point, int record, DataEditPick* description);
    // The point (every point of the line) takes source's feature name and colour.
    void setPointFeature(DataPoint* point, const DataPoint* source, int record, DataEditPick* description);
    void setLineFeature(DataLine* line, const DataPoint* source, int record, DataEditPick* description);
    // Adds vector to x, y and the current Z value; a point's valid vector or four-corner
    // cell moves with it, a line's points move alone. Change bit 1.
    void movePoint(DataPoint* point, const double vector[3], int record, DataEditPick* description);
    void moveLine(DataLine* line, const double vector[3], int record, DataEditPick* description);
    // The selected fields (by field code) of source go to description's point (every point
    // of its line); a line whose lineid (a wellid without a lineid column) is selected and
    // given takes it as its name.
    void changePointFields(const DataPoint& source, const std::vector<int>& selection, int record,
                           DataEditPick& description);
    void changeLineFields(const DataPoint& source, const std::vector<int>& selection, int record,
                          DataEditPick& description);
    // Appends the point to the line being built (line state 0), else to the last line when
    // its name equals lineName exactly, else to a new line of that name at the end; colours
    // and counts it. The event is the edit mode (1 or 2) on the line being built, else 8.
    void addPoint(DataPoint* point, const char* lineName, int record, DataEditPick* description);
    // Gives the line a new name (the line-id list follows its points).
    void renameLine(DataLine& line, const char* name);
    // Exchanges the masked values (coordinates never) of point and kept, the id lists and
    // colour counters following the point's new values.
    void exchangeValues(DataPoint& point, DataPoint& kept, unsigned mask);
    // Counts the point in (sign 1) or out of (-1) the id lists and colour counters: its
    // line's name, faultblock, feature name and colour.
    void countInIdLists(const DataPoint& point, int sign);
    // The line at index (0 the first); the end sentinel at the count; null beyond.
    DataLine* lineAt(int index) const;
    // The point at index of the line (0 the first); the line's end at the count; null
    // beyond or without a line.
    static DataPoint* pointAt(const DataLine* line, int index);
    // An edit makes an unchanged model edited (a new one stays new).
    void markEdited() {
        if (editStatus == 0) editStatus = 1;
    }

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
    DataPoint* defaultPoint = nullptr;    // owned: the field values of new points
    std::unique_ptr<DataDisplay> display;
    std::unique_ptr<EditState> editState;
    int editStatus = 0;                   // 0 unchanged, 1 edited, 2 new, never saved
    int editMode = 0;                     // 0 none, 1..7 the edit in progress
    int designMark = 0;                   // the header says "created with svvazizera"
    int editWarningPending = 0;
    int saveWarningPending = 0;
    std::vector<int> defaultSwitches;     // per field code: the field has a default value
    std::vector<int> changeSwitches;      // per field code: selected for a Change edit
    int currentFlag = 0;
    int axesRangeFlag = 1;                // the data box counts for "Resize axes for data"
    uint32_t changeRequests = 255;        // 1 positions, 2 colours, 4 range, 8 filters, 16 tubes
    int maxEndColumn = 0;                 // fixed-column file: the last used character column
    ModelData* twin = nullptr;            // owned by the control member of a pair
    int interpolatedFlag = 0;
    DataLine* reinterpolationLine = nullptr;
    // An interpolated set: the file the well-path program wrote it into, where the well is
    // interpolated again, even after the set was saved under another name ("" otherwise).
    std::string interpolationOutput;
    // The user saved edits into that file: the program may not write over it unasked.
    int interpolationOutputSaved = 0;
    // That file as the well-path program or this set's own save last left it: written
    // since by anyone else it is no longer the program's output, and is written over only
    // on the user's word.
    PlatformFileStamp interpolationOutputStamp;
    bool hasInterpolationOutputStamp = false;
    // The file the well is interpolated again into: the interpolation output, or the set's
    // own file.
    const std::string& reinterpolationTarget() const {
        return interpolationOutput.empty() ? filePath() : interpolationOutput;
    }
    std::unique_ptr<EditHistory> editHistory;
    int loadFlag = 0;                     // set by the loaders other than adding a data file
    double origin[3] = {0.0, 0.0, 0.0};   // world = local + origin
    int emptyBox = 0;                     // no value widened the data box

    // What was read: the records that became no point (in file order), the stamp of the
    // file when it was read (a save over a file that changed since is refused unless the
    // user allows it), and the line end its records used.
    std::vector<RejectedRecord> rejectedRecords;
    // Records of a free-format file whose value count differs from the header's columns
    // (taken all the same): how many, and the first of them with its line and value count.
    struct UnevenRecords {
        int count = 0;
        int64_t firstLine = 0;
        size_t firstValues = 0;
        int columns = 0;
    } unevenRecords;
    // Records whose time lies beyond single precision, where times are held: taken as no
    // time, and said with the first such line.
    struct TimesBeyondRange {
        int count = 0;
        int64_t firstLine = 0;
    } timesBeyondRange;
    // Records left out because a coordinate or Z value is not finite (inf, nan): how many,
    // and the first such line.
    struct CoordinatesNotFinite {
        int count = 0;
        int64_t firstLine = 0;
    } coordinatesNotFinite;
    PlatformFileStamp sourceStamp;
    bool hasSourceStamp = false;
    // The text of the file as it was read or last written, from file offset
    // sourceTextOffset on: a save copies unedited records and the records that became no
    // point from it, so that the data set can be written whatever became of its file since
    // (changed, replaced or removed by another program).
    SourceText sourceText;
    int64_t sourceTextOffset = 0;
    // The file's bytes before sourceTextOffset (the header a save wrote), so that the whole
    // file can be told from what another program writes; shorter than sourceTextOffset when
    // they could not be kept.
    std::string sourceLeadText;

private:
    void freeLines();
    // Shared steps of the constructors: the display record, edit state, default point and
    // edit history.
    void createEditingParts(ModelData* list);
    // The box of the points' positions, the origin, and the points moved to local
    // coordinates.
    void computeDataBox();
    // The box gathered while the records were read, when every point was a plain place
    // (no cell, no vector): the next computeDataBox takes it instead of walking every
    // point once more, and forgets it.
    double readBox_[6] = {0, 0, 0, 0, 0, 0};
    bool readBoxValid_ = false;
    bool readBoxAny_ = false;
};

// Asked for every column of every record while a file is read: inline.
inline FieldDef* ModelData::column(int index) const {
    if (!header || index < 0 || static_cast<size_t>(index) >= header->fields.size()) return nullptr;
    return &header->fields[static_cast<size_t>(index)];
}

inline int ModelData::unclaimedCount() const { return unclaimed ? unclaimed->count() : 0; }

inline FieldDef* ModelData::extraFieldName(int i) const {
    if (!unclaimed) return nullptr;
    assert(i >= 0 && i < unclaimed->count());
    return column(unclaimed->columns[static_cast<size_t>(i)]);
}

// Makes an id list that does not exist yet.
void ensureIdList(std::unique_ptr<IdList>& list);
