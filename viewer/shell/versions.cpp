/*
 * Provides the viewer's title and version texts, handles the version line that heads a vue file,
 * and orders two version texts. readVersionHeader either leaves the file just past that line and
 * its breaks, or rewinds it so that a file without one can be read from the top. compareVersions
 * goes from major to minor to patch and stops at the first level that differs.
 */
#include "viewer/shell/versions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

const char* const kProgramTitle = "3D Ivevuz";
const char* const kProgramVersion = "8.0";
const char* const kVueFileVersion = "8.0";

// The date this version was released; window titles, the banner and the log show it.
const char* getBuildDate() { return "Dec 29 2009"; }

// ---- version header -------------------------------------------------------------------------

bool readVersionHeader(FILE* file, std::string& version) {
    if (file == nullptr) return false;
    constexpr size_t kMaxLine = 259;
    std::string line;
    int c;
    bool tooLong = false;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        // Tested before the append, so 259 characters are accepted and a 260th that is not a line
        // break marks the line as too long.
        if (line.size() >= kMaxLine) {
            tooLong = true;
            break;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t marker = line.find("Version:");
    if (tooLong || line.empty() || line[0] != '#' || marker == std::string::npos) {
        std::rewind(file);
        return false;
    }
    // For "# Version: 8.0" the marker is at 2, start becomes 10, and skipping the blank gives 11,
    // where "8.0" begins.
    size_t start = marker + std::strlen("Version:");
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    version = line.substr(start);
    // Consume the line breaks that follow (the empty line writeVersionHeader adds).
    while ((c = std::fgetc(file)) == '\n' || c == '\r') {
    }
    // The loop had to read one character too many to see that the breaks were over; it goes back
    // for the next reader.
    if (c != EOF) std::ungetc(c, file);
    return true;
}

bool writeVersionHeader(FILE* file, const char* version) {
    if (file == nullptr || version == nullptr) return false;
    return std::fprintf(file, "# Version: %s\n\n", version) > 0;
}

// ---- comparison ---------------------------------------------------------------------------

namespace {

// True for "<number> dev": two words, the second "dev" in any case.
bool isDevelopmentVersion(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return false;
    const char* word = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    if (p - word != 3) return false;
    const char* rest = p;
    while (*rest == ' ' || *rest == '\t') ++rest;
    if (*rest != '\0') return false;
    return std::tolower(static_cast<unsigned char>(word[0])) == 'd' &&
           std::tolower(static_cast<unsigned char>(word[1])) == 'e' &&
           std::tolower(static_cast<unsigned char>(word[2])) == 'v';
}

int sign(long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// The order decided at one level: the numbers, then the development marks.
int compareLevel(long a, long b, bool aDev, bool bDev) {
    // Marks count as soon as the numbers tie: "8.0 dev" against "8.0" yields -1 at the major
    // number already.
    if (a != b) return sign(a - b);
    if (aDev != bDev) return aDev ? -1 : 1;
    return 0;
}

}  // namespace

int compareVersions(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    if (std::strcmp(a, b) == 0) return 0;
    bool aDev = isDevelopmentVersion(a);
    bool bDev = isDevelopmentVersion(b);

    int order = compareLevel(std::strtol(a, nullptr, 10), std::strtol(b, nullptr, 10), aDev, bDev);
    if (order != 0) return order;

    const char* aMinor = std::strchr(a, '.');
    const char* bMinor = std::strchr(b, '.');
    // A text without a minor part is below one that has it, so "8" is below "8.0".
    if ((aMinor == nullptr) != (bMinor == nullptr)) return aMinor != nullptr ? 1 : -1;
    if (aMinor == nullptr) return 0;
    order = compareLevel(std::strtol(aMinor + 1, nullptr, 10), std::strtol(bMinor + 1, nullptr, 10), aDev, bDev);
    if (order != 0) return order;

    const char* aPatch = std::strchr(aMinor + 1, '.');
    const char* bPatch = std::strchr(bMinor + 1, '.');
    if ((aPatch == nullptr) != (bPatch == nullptr)) return aPatch != nullptr ? 1 : -1;
    if (aPatch == nullptr) return 0;
    // Differing marks have decided at the major number, so only the patch numbers are left to
    // compare.
    return sign(std::strtol(aPatch + 1, nullptr, 10) - std::strtol(bPatch + 1, nullptr, 10));
}
