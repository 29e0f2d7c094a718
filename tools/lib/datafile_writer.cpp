/*
 * Turns plain descriptions of text files into complete file contents held in strings, and passes
 * such a string on for writing. scatteredDataPlan supplies a valid header and records,
 * damagedTextDataFile spoils one header entry of it by index, and buildTextDataFile joins the
 * lines. The damage list, names, expected messages and edits are separate tables over one
 * enumeration and must stay in step. LAS files and horizon tables are each built in a single call.
 */
#include "tools/lib/datafile_writer.h"
#include "tools/lib/output_file.h"

#include <cstdio>

namespace tools {

// Adds the line feeds itself, so plan lines carry none, and checks nothing: the closing "# End:"
// line must already stand last in the header lines.
std::string buildTextDataFile(const TextDataFilePlan& plan) {
    std::string text;
    for (const std::string& line : plan.headerLines) text += line + "\n";
    for (const std::string& line : plan.records) text += line + "\n";
    return text;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    return writeOutputBytes(path, text.data(), text.size());
}

TextDataFilePlan scatteredDataPlan(int points) {
    TextDataFilePlan plan;
    // damagedTextDataFile edits these lines by index (0 type, 3 format, 7 projection, 8 zone) and
    // expects the end line last, so adding or moving a line here means changing the numbers there.
    plan.headerLines = {"# Type: scattered data",  "# Version: 8",       "# Description: test points",
                        "# Format: free",          "# Field: 1 x",       "# Field: 2 y",
                        "# Field: 3 z feet -999",  "# Projection: UTM",  "# Zone: 31",
                        "# Units: meters",         "# End:"};
    for (int i = 0; i < points; ++i) {
        char line[96];
        // Ten points fill a row along x before y steps, while z drops by one per point: i = 23
        // gives "1030.5 2020.25 -123".
        std::snprintf(line, sizeof line, "%d.5 %d.25 %d", 1000 + 10 * (i % 10), 2000 + 10 * (i / 10), -100 - i);
        plan.records.push_back(line);
    }
    return plan;
}

std::vector<TextHeaderDamage> allTextHeaderDamages() {
    return {TextHeaderDamage::UnknownType,   TextHeaderDamage::MissingFormat,  TextHeaderDamage::UnknownFormat,
            TextHeaderDamage::BadFieldPosition, TextHeaderDamage::BlankFieldName, TextHeaderDamage::DuplicateField,
            TextHeaderDamage::SamePosition,  TextHeaderDamage::BadZone,        TextHeaderDamage::UtmWithoutZone,
            TextHeaderDamage::BadZdatum,     TextHeaderDamage::BadDecimation,  TextHeaderDamage::UnknownProjection};
}

const char* textHeaderDamageName(TextHeaderDamage damage) {
    // Without a default case, a compiler's switch warnings can point out an enumerator that has no
    // name here; the return after the switch serves values outside the enumeration.
    switch (damage) {
    case TextHeaderDamage::UnknownType: return "UnknownType";
    case TextHeaderDamage::MissingFormat: return "MissingFormat";
    case TextHeaderDamage::UnknownFormat: return "UnknownFormat";
    case TextHeaderDamage::BadFieldPosition: return "BadFieldPosition";
    case TextHeaderDamage::BlankFieldName: return "BlankFieldName";
    case TextHeaderDamage::DuplicateField: return "DuplicateField";
    case TextHeaderDamage::SamePosition: return "SamePosition";
    case TextHeaderDamage::BadZone: return "BadZone";
    case TextHeaderDamage::UtmWithoutZone: return "UtmWithoutZone";
    case TextHeaderDamage::BadZdatum: return "BadZdatum";
    case TextHeaderDamage::BadDecimation: return "BadDecimation";
    case TextHeaderDamage::UnknownProjection: return "UnknownProjection";
    }
    return "?";
}

const char* expectedProblem(TextHeaderDamage damage) {
    switch (damage) {
    case TextHeaderDamage::UnknownType: return "Unrecognized file type";
    case TextHeaderDamage::MissingFormat: return "Missing format type";
    case TextHeaderDamage::UnknownFormat: return "Unrecognized format";
    case TextHeaderDamage::BadFieldPosition: return "Bad position found in field definition";
    case TextHeaderDamage::BlankFieldName: return "Illegal field name (blank)";
    case TextHeaderDamage::DuplicateField: return "Duplicate field name";
    case TextHeaderDamage::SamePosition: return "Double definition for position";
    case TextHeaderDamage::BadZone: return "Bad zone code";
    case TextHeaderDamage::UtmWithoutZone: return "Zone code must be given for UTM & State Plane projections";
    case TextHeaderDamage::BadZdatum: return "Illegal Z datum above MSL";
    case TextHeaderDamage::BadDecimation: return "Bad line decimation";
    case TextHeaderDamage::UnknownProjection: return "Unrecognized projection";
    }
    return "";
}

TextDataFilePlan damagedTextDataFile(TextHeaderDamage damage) {
    TextDataFilePlan plan = scatteredDataPlan(3);
    std::vector<std::string>& h = plan.headerLines;
    // Going in ahead of the last line keeps the new line inside the header and leaves indexes 0 to
    // 9 as they were.
    auto insertBeforeEnd = [&h](const std::string& line) { h.insert(h.end() - 1, line); };
    // A damage without a case here would come back as an intact file.
    switch (damage) {
    case TextHeaderDamage::UnknownType: h[0] = "# Type: gizmo"; break;
    case TextHeaderDamage::MissingFormat: h[3] = "# Format:"; break;
    case TextHeaderDamage::UnknownFormat: h[3] = "# Format: binary"; break;
    case TextHeaderDamage::BadFieldPosition: insertBeforeEnd("# Field: x x"); break;
    case TextHeaderDamage::BlankFieldName: insertBeforeEnd("# Field: 4"); break;
    // Position 4 is free and X differs from field 1's x in case alone, so the name is the one
    // clash; SamePosition is the reverse, a new name on position 3, which z holds.
    case TextHeaderDamage::DuplicateField: insertBeforeEnd("# Field: 4 X"); break;
    case TextHeaderDamage::SamePosition: insertBeforeEnd("# Field: 3 w"); break;
    case TextHeaderDamage::BadZone: h[8] = "# Zone: north"; break;
    case TextHeaderDamage::UtmWithoutZone: h.erase(h.begin() + 8); break;
    case TextHeaderDamage::BadZdatum: insertBeforeEnd("# Zdatum_above_MSL: abc"); break;
    case TextHeaderDamage::BadDecimation: insertBeforeEnd("# Line_decimate_factor: 0"); break;
    case TextHeaderDamage::UnknownProjection:
        h[7] = "# Projection: stereo";
        h.erase(h.begin() + 8);
        break;
    }
    return plan;
}

std::string buildLasFile(const LasFilePlan& plan) {
    std::vector<std::string> lines = {
        "~Version information",
        " VERS.   2.0 : CWLS log ASCII standard",
        std::string(" WRAP.   ") + (plan.wrap ? "YES" : "NO") + " : one line per depth step",
        "~Well information",
        " STRT.M  1000.0 : start depth",
        " NULL.   " + plan.nullValue + " : null value",
        " WELL.   " + plan.wellName + " : well name",
        " UWI .   " + plan.uwi + " : unique well id",
        "~Curve information",
    };
    for (const std::string& curve : plan.curves) lines.push_back(" " + curve);
    lines.push_back("~Parameter information");
    lines.push_back(" BHT.DEGC 35.0 : bottom hole temperature");
    // Drops the section heading along with the records; the core block below does not depend on
    // this flag.
    if (!plan.withoutData) {
        lines.push_back("~A  DEPTH GR RT");
        lines.insert(lines.end(), plan.records.begin(), plan.records.end());
    }
    if (plan.coreRecords > 0) {
        lines.push_back("~Core_Definition");
        lines.push_back(" CDEP.M  : core depth");
        lines.push_back(" CPOR.PU : core porosity");
        lines.push_back("~Core_Data | Core_Definition");
        // Depths step by 3 and porosities by 1, with the fractions as fixed text: two records give
        // "1000.25 20.5" and "1003.25 21.5".
        for (int i = 0; i < plan.coreRecords; ++i)
            lines.push_back(std::to_string(1000 + 3 * i) + ".25 " + std::to_string(20 + i) + ".5");
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string>& ends = plan.lineEnds;
        text += lines[i] + (ends.empty() ? std::string("\n") : ends[i % ends.size()]);
    }
    return text;
}

std::string buildHorizonTable(const std::vector<std::string>& gridPaths) {
    std::string text = "# horizon  age  grid\n";
    int index = 1;
    for (const std::string& path : gridPaths) {
        // A second path b.grd gives "H2 20 b.grd"; a path must hold no blanks if it is to stay one
        // token.
        text += "H" + std::to_string(index) + " " + std::to_string(10 * index) + " " + path + "\n";
        ++index;
    }
    return text;
}

}  // namespace tools
