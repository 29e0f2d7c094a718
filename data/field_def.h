// Field definitions: the columns of a text data file.
//
// A field has a name, a position (free format) or a column range (fixed format), a unit
// code and a null default, the value that marks a missing entry. A header keeps its
// definitions in the order read; the header's fixed-format flag decides whether the
// positions or the column ranges apply.
#pragma once

#include <string>

struct DataHeader;

struct FieldDef {
    std::string name;          // may contain blanks
    double nullDefault = 1e20; // marks a missing entry in this column
    int units = -1;            // -1 unknown, -2 non-numeric, -3 integer, else a unit code
    int first = 0;             // free format: 1-based token position; fixed: first column
    int last = 0;              // fixed format: last column (inclusive)
};

// 1 when a column name matches a wanted name: a blank column name matches nothing; a name
// holding '(' is compared by the text between the first '(' and the next ')' (trimmed of
// blanks and tabs); the names match when both are well-id aliases ("wellid",
// "uniqueid") or are equal ignoring case.
int fieldNameMatches(const char* columnName, const char* wantedName);
// 1 when each of the two texts is "wellid" or "uniqueid" (ignoring case).
int isWellIdAlias(const char* a, const char* b);
// 1 for a null text and for a text of only white space, CR and LF.
int isBlank(const char* text);

// ---- Definitions in a header ----------------------------------------------------------

// Appends a field with null default 1e20 (addFieldDefWithDefault: the given default). In a
// fixed-format header the position p becomes the columns 12p - 11 to 12p.
void addFieldDef(DataHeader& header, const std::string& name, int position, int units);
void addFieldDefWithDefault(DataHeader& header, const std::string& name, int position, int units,
                            double nullDefault);
// The largest token position (free format) and column (fixed format) a field may name. Wide
// files (over a thousand columns) are read whole, so the room is generous; it only keeps a
// header from making a record that is written back grow to millions of tokens or characters.
constexpr int kMaxRecordTokens = 10000;
constexpr int kMaxRecordColumns = 100000;
// Parses the value of a "# Field:" line. Free format: position, name, then optional units
// and null default; fixed format: name, first column, last column, then the same. False
// with a warning set ("Bad position found in field definition (file %s, line %d)", "Bad
// column 1 ...", "Bad column 2 ...", or a position or column beyond the room of a record)
// when the definition must be dropped. Unrecognized
// units give units -1 and the warning "Unrecognized units in field definition (file %s,
// line %d)" (left in the store; the definition is kept).
bool parseFieldDef(const char* value, int fixedFormat, const char* path, int line, FieldDef* field);
// Checks a new definition against the header's earlier ones; 1 when it passes, else 0 after
// adding the first failing check to the header reader's problem report. Column ranges that
// run backwards are mended (the first column becomes the last).
int checkFieldDef(int line, FieldDef& field, const DataHeader& header, const char* path);
// Appends the default fields of the header's type (a header that has none).
void addDefaultFields(DataHeader& header);
