#include "tools/lib/glyph_table_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "krtdev/krt_glyphs.h"

namespace tools {

const char* const kHersheyAcknowledgement =
    "The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the\n"
    "U. S. National Bureau of Standards.\n"
    "The format of the Font data in this distribution was originally created by\n"
    "    James Hurt\n"
    "    Cognition, Inc.\n"
    "    900 Technology Park Drive\n"
    "    Billerica, MA 01821\n"
    "    (mit-eddie!ci-dandelion!hurt)\n";

namespace {

// ---------------------------------------------------------------------------- reading .jhf files
// One glyph as the kernel stores it: bearings, stroke pairs, the end pair.
using GlyphWords = std::vector<int>;

constexpr int kFirstCharacter = 32;   // the records start with the blank
constexpr int kAsciiGlyphs = 95;      // blank to '~'

bool readJhf(const std::string& path, std::vector<GlyphWords>* glyphs, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    size_t next = 0;
    while (glyphs->size() < size_t(kAsciiGlyphs) && next < lines.size()) {
        const size_t recordLine = next + 1;
        std::string record = lines[next++];
        if (record.find_first_not_of(' ') == std::string::npos) continue;
        const auto fail = [&](const char* what) {
            *error = path + ", line " + std::to_string(recordLine) + ": " + what;
            return false;
        };
        if (record.size() < 10) return fail("record too short");
        int pairs = 0;
        if (std::sscanf(record.substr(5, 3).c_str(), "%d", &pairs) != 1 || pairs < 1)
            return fail("bad pair count");
        // Long records may be wrapped over several lines.
        std::string data = record.substr(8);
        while (data.size() < size_t(2 * pairs) && next < lines.size()) data += lines[next++];
        if (data.size() < size_t(2 * pairs)) return fail("record ends early");
        GlyphWords words;
        for (int k = 0; k < pairs; ++k) {
            const char cx = data[size_t(2 * k)], cy = data[size_t(2 * k + 1)];
            if (k > 0 && cx == ' ' && cy == 'R') {
                words.push_back(kGlyphPenUp);
                words.push_back(0);
                continue;
            }
            if (cx < '!' || cx > '~' || cy < '!' || cy > '~') return fail("bad coordinate letter");
            words.push_back(cx - 'R');
            words.push_back(cy - 'R');
        }
        words.push_back(kGlyphPenUp);
        words.push_back(kGlyphPenUp);
        glyphs->push_back(words);
    }
    if (glyphs->size() < size_t(kAsciiGlyphs)) {
        *error = path + ": fewer than 95 glyphs";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------- writing a table
std::string characterComment(char c) {
    if (c == ' ') return "blank";
    return std::string("'") + c + "'";
}

// Writes `values` as lines of at most ~96 columns, each indented by four blanks.
void writeNumbers(std::ostringstream& out, const std::vector<int>& values) {
    std::string line = "   ";
    for (int value : values) {
        std::string item = " " + std::to_string(value) + ",";
        if (line.size() + item.size() > 96) {
            out << line << "\n";
            line = "   ";
        }
        line += item;
    }
    if (line.size() > 3) out << line << "\n";
}

void writeSet(std::ostringstream& out, const std::string& name, const char* description,
              const char* map, const std::vector<GlyphWords>& glyphs) {
    std::vector<int> index;
    int wordCount = 0;
    for (const char* c = map; *c != '\0'; ++c) {
        const GlyphWords& glyph = glyphs[size_t(*c - kFirstCharacter)];
        index.push_back(wordCount + 1);
        index.push_back(int(glyph.size()));
        wordCount += int(glyph.size());
    }
    const int glyphCount = int(index.size() / 2);
    out << "// " << description << ": " << glyphCount << " glyphs, " << wordCount << " words.\n";
    out << "const int k" << name << "Index[" << 2 * glyphCount << "] = {\n";
    writeNumbers(out, index);
    out << "};\n";
    out << "const int k" << name << "Words[" << wordCount << "] = {\n";
    for (const char* c = map; *c != '\0'; ++c) {
        out << "    // " << characterComment(*c) << "\n";
        writeNumbers(out, glyphs[size_t(*c - kFirstCharacter)]);
    }
    out << "};\n\n";
}

}  // namespace

bool buildGlyphTableSource(const std::string& hersheyDirectory, std::string* source,
                           std::string* error) {
    std::vector<GlyphWords> simplex, complex, duplex;
    if (!readJhf(hersheyDirectory + "/rowmans.jhf", &simplex, error)) return false;
    if (!readJhf(hersheyDirectory + "/timesr.jhf", &complex, error)) return false;
    if (!readJhf(hersheyDirectory + "/rowmand.jhf", &duplex, error)) return false;

    std::ostringstream out;
    out << "// The kernel's built-in stroke glyphs (see krt_glyphs.h), generated by `quarry-gen\n"
           "// glyph-tables` (tools/lib/glyph_table_writer.cpp) from the Hershey font data of\n"
           "// Debian's hershey-fonts-data: rowmans.jhf (Roman simplex), timesr.jhf (Roman complex)\n"
           "// and rowmand.jhf (Roman duplex). Do not edit; regenerate.\n"
           "//\n";
    std::istringstream notice(kHersheyAcknowledgement);
    for (std::string line; std::getline(notice, line);) out << "// " << line << "\n";
    out << "#include \"krtdev/krt_glyphs.h\"\n\nnamespace {\n\n";
    struct Set {
        const char* name;
        const char* description;
        const char* map;
        const std::vector<GlyphWords>* glyphs;
        int blankEntry;
    };
    const Set sets[] = {
        {"Basic", "Roman simplex, basic map", kBasicCharacterMap, &simplex, 47},
        {"LowerCase", "Roman simplex, lower-case map", kLowerCaseCharacterMap, &simplex, 0},
        {"Punctuation", "Roman simplex, punctuation map", kPunctuationCharacterMap, &simplex, 0},
        {"Complex", "Roman complex, 90-character map", kExtendedCharacterMap, &complex, 47},
        {"Duplex", "Roman duplex, 90-character map", kExtendedCharacterMap, &duplex, 47},
    };
    for (const Set& set : sets) writeSet(out, set.name, set.description, set.map, *set.glyphs);
    out << "}  // namespace\n\n";
    for (const Set& set : sets) {
        const int glyphCount = int(std::string(set.map).size());
        int words = 0;
        for (const char* c = set.map; *c != '\0'; ++c) words += int((*set.glyphs)[size_t(*c - kFirstCharacter)].size());
        out << "const BuiltinGlyphSet k" << set.name << "Glyphs = {21.0f, " << glyphCount << ", k"
            << set.name << "Index, " << words << ", k" << set.name << "Words, " << set.blankEntry
            << ", -9.0f};\n";
    }
    *source = out.str();
    return true;
}

}  // namespace tools
