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
