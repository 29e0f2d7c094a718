// Single values of a record line, read and written the way every role's record does it.
//
// Reading leaves the value at its null when the column is missing from the line, holds no
// number, or holds its null value; writing gathers RecordValues for the record formatter
// (data/header_writer.h), an absent value as an empty field.
#pragma once

#include "data/tokenizer.h"
#include "scatter/point_records.h"

// The column's text, or null when it is missing or blank (valid until the next read).
const char* readRecordText(const RecordSplit& record, const FieldDef* field);
// 1 with the value; 0 with 1e20.
int readRecordDouble(const RecordSplit& record, const FieldDef* field, double* value);
int readRecordFloat(const RecordSplit& record, const FieldDef* field, float* value);
// Read as a float and truncated toward zero; 0 with -999999 when missing, not a number or
// beyond an int.
int readRecordInteger(const RecordSplit& record, const FieldDef* field, int* value);

// A real into its column (an integer column takes the nearest integer); a null empty.
void addRealValue(RecordValues& out, const FieldDef* field, double value);
// An integer into its column; -999999 empty.
void addIntegerValue(RecordValues& out, const FieldDef* field, int value);
// A text into its column; none empty.
void addTextValue(RecordValues& out, const FieldDef* field, const char* value);
