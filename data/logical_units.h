// Logical units and file utilities, shared by the polygon library and the plotting kernel.
//
// Files are reached through numbered units (40 to 1063) handed out from a table, so that a
// caller never picks a number already in use. A unit is opened on a file with an access
// keyword ("READ", "UPDATE", "APPEND", "NEW", upper or lower case), written through its
// stream, and closed. Every routine reports through its status argument and never stops the
// program: 0 success, 27 no free unit, 6 a bad request or a unit outside the table, 1 (fexist,
// fdelet) no such file, any other value the system's error number of a failed open, close or
// inquiry. ofile and unitop also write their messages to standard error.
#pragma once

#include <cstdio>

constexpr int kFirstUnit = 40;
constexpr int kUnitCount = 1024;
constexpr int kLastUnit = kFirstUnit + kUnitCount - 1;

// request 1: clear the table. 2: allocate the lowest free unit into `unit`. 3: free `unit`
// (set to 0). 4: write the usage table to standard error. Other requests: status 6.
void unitop(int request, int& unit, int& status);
// Allocates a unit and opens the named file on it (name cut at 256 characters). bigEndian and
// formatted are flags; with bigEndian clear a positive recordLength opens for direct access,
// and no record length opens nothing (status 0). The seventh argument is not used. On
// failure the unit is freed again and status holds the error.
void ofile(const char* name, const char* access, int bigEndian, int formatted, int recordLength,
           int& unit, int ignored, int& status);
// Closes the unit, keeping its file; a successful close frees the unit (unit becomes 0).
void cfile(int& unit, int& status);
// Deletes the named file: status 0, 1 when it does not exist, else the error.
void fdelet(const char* name, int& status);
// Status 0 when the named file exists, 1 when it does not, else the inquiry's error.
void fexist(const char* name, int& status);
// Position of the last character of text (of the given length) that is neither a blank nor
// NUL; 0 when there is none or length <= 0.
int stlen(const char* text, int length);
// Writes the text and a newline to standard error.
void writeStderrLine(const char* text);

// The unit I/O layer: the stream of an open unit (null when the unit has no open file) and
// the name of its file ("" when none).
std::FILE* unitStream(int unit);
const char* unitFileName(int unit);
