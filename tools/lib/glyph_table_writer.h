// The generator of the plotting kernel's built-in glyph tables (krtdev/krt_glyph_tables.cpp).
//
// It reads three files of the public-domain Hershey font data in the "jhf" format of
// Debian's hershey-fonts-data (one glyph per record: a 5-column number, a 3-column count of
// coordinate pairs, then the pairs as letters offset from 'R', " R" lifting the pen; the
// records run in ASCII order from the blank): rowmans.jhf (Roman simplex) for the basic,
// lower-case and punctuation sets, timesr.jhf (Roman complex) and rowmand.jhf (Roman duplex)
// for the two 90-character sets. Each set is taken through its character map into the
// kernel's layout, and the C++ source of the five tables is written with the data's
// acknowledgement notice.
#pragma once

#include <string>

namespace tools {

// The acknowledgement that must travel with the Hershey font data (also installed as
// share/quarry/hershey-fonts.txt).
extern const char* const kHersheyAcknowledgement;

// The C++ source of the five glyph tables from the .jhf files in `hersheyDirectory`; false
// with the reason (file and record) in error when a file cannot be read or parsed.
bool buildGlyphTableSource(const std::string& hersheyDirectory, std::string* source,
                           std::string* error);

}  // namespace tools
