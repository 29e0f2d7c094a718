// Writing the "#"-line header of a data file and rewriting record lines.
//
// putHeader writes the header lines of a DataHeader in the order the reader expects
// (data/data_header.h reads them back to the same fields, units, projection and settings);
// formatRecord sets new values for some fields of one record line and keeps the rest.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/data_header.h"

// Writes the header, each line ended with lineEnd ("\n", or "\r\n" for a file whose records
// end so). Types other than the data kinds write "putHeader: bad type: %d (%s)\n" to standard
// error and the header all the same. 0, or -1 when writing failed ("Error writing to `%s':
// %s", code -9, with the given name or "(stream)").
int putHeader(FILE* stream, const DataHeader& header, const char* pathForMessages = nullptr,
              const char* lineEnd = "\n");
// One "# Field:" line per named field.
int putFieldLine(FILE* stream, const DataHeader& header);
// The projection block of a Space ("# Projection: ...", zone, units, ellipsoid and the
// projection's parameters); type 83 (sequence) writes "\t%s %s" lines instead.
int putProjection(const Space& space, int fileType, FILE* stream);
// The text of a packed angle: "%d %.2d %f %s" with N/S (latitude) or E/W (longitude).
std::string formatPackedAngle(double angle, bool latitude);
// The name of a State Plane zone ("" for zones without one).
const char* getStatePlaneZoneName(int zone);

// 1 when the value has no fractional part, its digits (with a minus sign) fit the width
// (0: any width) and its magnitude is below 10,000,000.
int isWholeNumber(double value, int width);

// A value for formatRecord: by the field's units an integer (-3), a text (-2; none for an
// empty value) or a double (null within 1e15 of 1e20 leaves the field empty). A blank value
// leaves the field empty whatever its units (the null of an integer column).
struct RecordValue {
    const FieldDef* field = nullptr;
    int integer = 0;
    std::optional<std::string> text;
    double number = 1e20;
    bool blank = false;
};
// Rewrites the record line with the values. Free format: tokens rebuilt, tab-separated,
// empty tokens as "\"\"", quoting where needed; fixed format: the fields' columns.
void formatRecord(std::string& line, int fixedFormat, const std::vector<RecordValue>& values);
