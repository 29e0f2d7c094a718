/*
 * Turns a ScatterFilePlan into the text of a scattered-data file. plannedColumns settles which
 * columns exist and in what order; the header lines and the records are both made from that one
 * list, so their column positions agree. writeAll puts the text on an open stream, which
 * writeScatterFile gets from writeOutputFile and buildScatterFile from a temporary file that it
 * reads back. Random values depend on plan.seed and on the order of the draws. writeDemoWells uses
 * none of this: its header and record format are spelled out by hand and must be changed together.
 */
#include "tools/lib/scatter_writer.h"
#include "tools/lib/output_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace tools {

namespace {

// Shared by the header's column ranges and by the padding of the records, so a change here moves
// both. A negative number of 10 digits with a point, such as -1234.567891, just fills the 12
// characters.
constexpr int kFixedWidth = 12;

struct PlannedColumn {
    std::string name;
    std::string units;  // units word, "" none
    enum Kind { X, Y, Z, LineId, Feature, SymColor, SymSize, Time, Property, Radius, MeasuredDepth, Real, Text } kind;
    // 0 for the first Z column; each further one is written 5 units below the one before, so their
    // values differ.
    int zIndex = 0;
};

// The list's order is the file's column order: scatterHeaderLines numbers the columns from it and
// writeAll writes one field per entry. A new kind needs a case in writeAll's switch too, or its
// field stays empty.
std::vector<PlannedColumn> plannedColumns(const ScatterFilePlan& plan) {
    std::vector<PlannedColumn> columns;
    if (plan.variant == ScatterVariant::NoHeader) {
        // A file without a header is read as x, y, z.
        columns.push_back({"x", "", PlannedColumn::X});
        columns.push_back({"y", "", PlannedColumn::Y});
        columns.push_back({"z", "", PlannedColumn::Z});
        return columns;
    }
    if (plan.variant != ScatterVariant::NoX) columns.push_back({"x", "", PlannedColumn::X});
    if (plan.variant != ScatterVariant::NoY) columns.push_back({"y", "", PlannedColumn::Y});
    std::string zUnits = plan.zUnits;
    // The direction is a suffix of the units word, as in "meters downward", so a plan without Z
    // units gets no direction in its header.
    if (!zUnits.empty() && plan.zDownward) zUnits += " downward";
    if (plan.variant != ScatterVariant::NothingForZ) {
        for (int i = 0; i < plan.zColumns; ++i) {
            std::string name = i == 0 ? (plan.kind == "path" ? "tvdss" : "z") : "z" + std::to_string(i + 1);
            columns.push_back({name, zUnits, PlannedColumn::Z, i});
        }
    }
    if (plan.lines > 0) columns.push_back({"lineid", "non-numeric", PlannedColumn::LineId});
    if (plan.featureIds) columns.push_back({"featureid", "non-numeric", PlannedColumn::Feature});
    if (plan.symbolColumns) {
        columns.push_back({"symcolor", "integer", PlannedColumn::SymColor});
        columns.push_back({"symsize", "", PlannedColumn::SymSize});
    }
    if (plan.time) columns.push_back({"time", "", PlannedColumn::Time});
    if (plan.property || plan.kind == "pdat") columns.push_back({plan.propertyName, "", PlannedColumn::Property});
    if (plan.radius) columns.push_back({"radius", "", PlannedColumn::Radius});
    if (plan.measuredDepth) columns.push_back({"md", plan.mdUnits, PlannedColumn::MeasuredDepth});
    // The unclaimed reals go together with the Z columns here, because this variant must leave
    // nothing that could stand in for Z.
    if (plan.variant != ScatterVariant::NothingForZ) {
        for (int i = 0; i < plan.unclaimedReals; ++i) columns.push_back({"a" + std::to_string(i + 1), "", PlannedColumn::Real});
    }
    if (plan.unclaimedText) columns.push_back({"remark", "non-numeric", PlannedColumn::Text});
    return columns;
}

const char* typeName(const std::string& kind) {
    if (kind == "pdat") return "property scattered data";
    if (kind == "path") return "well path data";
    return "scattered data";
}

// Appends a number the way the suite's files write them: up to 10 significant digits.
void appendNumber(std::string& out, double value, int digits = 10) {
    char buffer[40];
    // %g counts significant digits, not decimals, and drops trailing zeros: with 10 digits
    // 4100000.12345 becomes 4100000.123.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    out += buffer;
}

}  // namespace

std::vector<std::string> scatterHeaderLines(const ScatterFilePlan& plan) {
    std::vector<std::string> lines;
    if (plan.variant == ScatterVariant::NoHeader) return lines;
    lines.push_back(std::string("# Type: ") + typeName(plan.kind));
    lines.push_back("# Version: 8");
    lines.push_back("# Description: generated scattered data");
    lines.push_back(plan.fixed ? "# Format: fixed" : "# Format: free");
    std::vector<PlannedColumn> columns = plannedColumns(plan);
    for (size_t i = 0; i < columns.size(); ++i) {
        const PlannedColumn& c = columns[i];
        std::string line = "# Field: ";
        if (plan.fixed) {
            // Ranges count from 1 and include both ends: column 0 is 1 to 12, column 1 is 13 to
            // 24.
            int first = static_cast<int>(i) * kFixedWidth + 1;
            line += c.name + " " + std::to_string(first) + " " + std::to_string(first + kFixedWidth - 1);
        } else {
            line += std::to_string(i + 1) + " " + c.name;
        }
        if (!c.units.empty()) line += " " + c.units;
        lines.push_back(line);
    }
    if (!plan.xyUnits.empty()) {
        lines.push_back("# Projection: UTM");
        lines.push_back("# Zone: 31");
        lines.push_back("# Units: " + plan.xyUnits);
    }
    lines.push_back("# End:");
    return lines;
}

namespace {

bool writeAll(FILE* file, const ScatterFilePlan& plan) {
    std::string text;
    for (const std::string& line : scatterHeaderLines(plan)) text += line + (plan.crlfHeader ? "\r\n" : "\n");
    std::vector<PlannedColumn> columns = plannedColumns(plan);
    std::mt19937 random(plan.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Zero lines drops only the lineid column; one line of points is still written.
    const int lineCount = plan.lines > 0 ? plan.lines : 1;
    const long long total = static_cast<long long>(lineCount) * plan.pointsPerLine;
    long long written = 0;
    std::string field;
    for (int l = 0; l < lineCount; ++l) {
        // Each line starts at its own place and runs down a gently turning path.
        double startX = plan.x0 + 997.0 * (l % 37);
        // 37 starts fill a row before the next begins: for l = 40 the start is 2991 along x and
        // 1013 along y from x0, y0.
        double startY = plan.y0 + 1013.0 * (l / 37);
        double azimuth = 0.3 * l;
        for (int p = 0; p < plan.pointsPerLine; ++p, ++written) {
            double along = plan.step * p;
            double x = startX + plan.xyShare * along * std::cos(azimuth);
            double y = startY + plan.xyShare * along * std::sin(azimuth);
            double z = plan.z0 - plan.zShare * along;
            std::string record;
            for (size_t c = 0; c < columns.size(); ++c) {
                field.clear();
                bool nullable = columns[c].kind == PlannedColumn::Property || columns[c].kind == PlannedColumn::Real;
                // The tests short-circuit, so a random number is drawn here only for a nullable
                // column with nullShare above 0. Turning nulls on therefore shifts the later
                // random values for the same seed.
                bool makeNull = nullable && plan.nullShare > 0.0 && unit(random) < plan.nullShare;
                switch (columns[c].kind) {
                    case PlannedColumn::X:
                        if (plan.variant == ScatterVariant::AllInvalid ||
                            (plan.variant == ScatterVariant::RejectedRow && written == 1))
                            field = "bad";
                        else
                            appendNumber(field, x, plan.digits);
                        break;
                    case PlannedColumn::Y: appendNumber(field, y, plan.digits); break;
                    case PlannedColumn::Z: appendNumber(field, z - 5.0 * columns[c].zIndex, plan.digits); break;
                    case PlannedColumn::LineId: field = "L" + std::to_string(l + 1); break;
                    case PlannedColumn::Feature: field = "F" + std::to_string(p % 3 + 1); break;
                    case PlannedColumn::SymColor: field = std::to_string(p % 64 + 1); break;
                    case PlannedColumn::SymSize: appendNumber(field, 1.0 + (p % 5) * 0.5); break;
                    case PlannedColumn::Time: appendNumber(field, plan.timeStart + plan.timeStep * p, plan.digits); break;
                    case PlannedColumn::Property:
                        // 1e20 is the null marker, and a null skips the draw for the value. Other
                        // values lie between 10 and 30, rounded to three decimals.
                        if (makeNull) field = "1e20";
                        else appendNumber(field, std::round(1000.0 * (10.0 + 20.0 * unit(random))) / 1000.0);
                        break;
                    case PlannedColumn::Radius: appendNumber(field, 2.0 + (l % 4)); break;
                    case PlannedColumn::MeasuredDepth: appendNumber(field, along); break;
                    case PlannedColumn::Real:
                        if (makeNull) field = "1e20";
                        else appendNumber(field, std::round(100.0 * unit(random) * 1000.0) / 1000.0);
                        break;
                    case PlannedColumn::Text: field = p % 2 == 0 ? "ok" : "\"two words\""; break;
                }
                if (plan.fixed) {
                    // A field that is too long loses its tail and a short one is padded on the
                    // left, so the next column still starts where the header says.
                    if (field.size() > static_cast<size_t>(kFixedWidth)) field.resize(kFixedWidth);
                    record.append(kFixedWidth - field.size(), ' ');
                    record += field;
                } else {
                    if (c > 0) record += ' ';
                    record += field;
                }
            }
            text += record;
            // written counts only the records before this one, hence the + 1. total is 64-bit so
            // that lines times points cannot overflow an int.
            bool last = written + 1 == total;
            if (!last || plan.finalLineEnd) text += plan.crlf ? "\r\n" : "\n";
            if (plan.variant == ScatterVariant::BlankAndComment && written == 0) {
                text += plan.crlf ? "\r\n" : "\n";
                text += "# a comment among the records\n";
            }
            // Writing out at about 1 MiB keeps memory bounded for large plans; the rest goes out
            // after the loops.
            if (text.size() > (size_t{1} << 20)) {
                if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return false;
                text.clear();
            }
        }
    }
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

bool writeScatterFile(const std::string& path, const ScatterFilePlan& plan) {
    return writeOutputFile(path, [&](FILE* file) { return writeAll(file, plan); });
}

// An empty string is returned when the temporary file cannot be created, written or read back. The
// position after writing gives the size, which is why ftell comes before rewind.
std::string buildScatterFile(const ScatterFilePlan& plan) {
    std::string text;
    FILE* file = tmpfile();
    if (file == nullptr) return text;
    if (writeAll(file, plan)) {
        long size = std::ftell(file);
        std::rewind(file);
        text.resize(static_cast<size_t>(size));
        if (std::fread(text.data(), 1, text.size(), file) != text.size()) text.clear();
    }
    std::fclose(file);
    return text;
}

bool writeDemoWells(const std::string& path, double xmin, double ymin, double zmin, double xmax, double ymax,
                    double zmax) {
    // The wells start on a ring inside the box at its top depth and lean outwards as they
    // go down, a point every 10 m along the hole; Z is depth in metres, as in the demo
    // model's space (UTM zone 31).
    std::string text =
        "# Type: property scattered data\n# Version: 8\n# Description: demo wells\n# Format: free\n"
        "# Field: 1 x\n# Field: 2 y\n# Field: 3 z meters downward\n# Field: 4 lineid non-numeric\n"
        "# Field: 5 md meters\n# Field: 6 p\n# Field: 7 radius\n# Projection: UTM\n# Zone: 31\n"
        "# Units: meters\n# End:\n";
    const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
    const double rx = (xmax - xmin) * 0.3, ry = (ymax - ymin) * 0.3;
    // The wells stop 5% short of the box's floor: with z from 0 to 2000 the last point lies above
    // 1900. If zmax is not above zmin the point loop never runs and the file holds the header
    // alone.
    const double top = zmin, bottom = zmax - (zmax - zmin) * 0.05;
    char line[160];
    for (int w = 0; w < 12; ++w) {
        double angle = 2.0 * M_PI * w / 12.0;
        double x = cx + rx * std::cos(angle), y = cy + ry * std::sin(angle), z = top;
        double md = 0.0;
        for (int p = 0; z < bottom; ++p) {
            double value = 10.0 + 20.0 * (z - top) / (bottom - top) + 3.0 * std::sin(0.05 * md + w);
            std::snprintf(line, sizeof line, "%.2f %.2f %.2f W-%02d %.1f %.3f %.1f\n", x, y, z, w + 1, md, value,
                          4.0 + (w % 3));
            text += line;
            // Vertical at first, then leaning up to 30 degrees.
            double lean = std::min(0.5236, 0.004 * p);
            // Each step is 10 m long, split by the lean into a part across and a part down, so md
            // grows by 10. The lean reaches its cap at p = 131 (0.004 * 131 = 0.524), and since
            // cos(lean) stays at about 0.866 or above, z gains over 8.6 m a step and the loop
            // ends.
            x += 10.0 * std::sin(lean) * std::cos(angle);
            y += 10.0 * std::sin(lean) * std::sin(angle);
            z += 10.0 * std::cos(lean);
            md += 10.0;
        }
    }
    return writeOutputBytes(path, text.data(), text.size());
}

}  // namespace tools
