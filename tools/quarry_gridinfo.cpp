// quarry-gridinfo: tells what 3D grid files (.3grd) and indicator grid files (.3igrd) hold.
//
//   quarry-gridinfo [--] FILE...
//   quarry-gridinfo --help | -h        this usage, on standard output
//
// Any other argument that begins with '-' before "--" is an unknown option: refused with
// the usage on standard error, status 2 (a file whose name begins with '-' follows "--").
//
// For a 3D grid: the file's layout (first word, version, value kind, planes or bricks,
// border), its nodes, frame, units and projection, then the values as the viewer loads
// them (as floats): minimum, maximum, nulls and a checksum, the 64-bit FNV-1a hash of the
// float values in node order (each value's 4 bytes, least significant first; every null as
// the one pattern of HUGE). For an indicator grid: its layout, nodes, frame, units,
// projection, attributes with their entries, and its codes. Each file is read with the
// library's reference projection forgotten first. A file that cannot be read puts the grid
// library's text on standard error, or, where that text would mislead, what is wrong with
// the file itself, alone: a directory, an empty file, a file that ends inside one of its
// tokens (values or header cut short); the exit status is then 1.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/grid_file.h"
#include "data/sv_error.h"
#include "grid/geo_projection.h"
#include "grid/grid3d.h"
#include "grid/indicator_grid.h"
#include "grid/messages.h"
#include "grid/storable_state.h"
#include "grid/xform_grids.h"

namespace {

std::string unitText(const GridUnit& unit) {
    if (unit.code == 0) return "none";
    std::string name = unit.unitName();
    return name.empty() ? "code " + std::to_string(unit.code) : name;
}

std::string number(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

void printFrame(const GeoConform3d& geometry) {
    const double* r = geometry.range;
    const double* f = geometry.frame;
    std::string conformal = geometry.isConformal() ? ", z from conformal surfaces" : "";
    switch (geometry.frameKind & ~kFrameZPassed) {
    case kFrameBox3d:
        std::printf("frame: box x %s .. %s, y %s .. %s", number(r[0]).c_str(), number(r[1]).c_str(),
                    number(r[2]).c_str(), number(r[3]).c_str());
        if (geometry.frameKind & kFrameZPassed) std::printf("%s\n", conformal.c_str());
        else std::printf(", z %s .. %s\n", number(r[4]).c_str(), number(r[5]).c_str());
        break;
    case kFrameRotatedBox:
        std::printf("frame: rotated box origin (%s, %s), width %s, height %s, angle %s degrees",
                    number(f[0]).c_str(), number(f[1]).c_str(), number(f[2]).c_str(), number(f[3]).c_str(),
                    number(f[4] * 180.0 / 3.14159265358979323846).c_str());
        if (geometry.frameKind & kFrameZPassed) std::printf("%s\n", conformal.c_str());
        else std::printf(", z %s .. %s\n", number(r[4]).c_str(), number(r[5]).c_str());
        break;
    case kFrameAxes:
        std::printf("frame: 3-D frame origin (%s, %s, %s), axes (%s, %s, %s) (%s, %s, %s) (%s, %s, %s)\n",
                    number(f[0]).c_str(), number(f[1]).c_str(), number(f[2]).c_str(), number(f[3]).c_str(),
                    number(f[4]).c_str(), number(f[5]).c_str(), number(f[6]).c_str(), number(f[7]).c_str(),
                    number(f[8]).c_str(), number(f[9]).c_str(), number(f[10]).c_str(), number(f[11]).c_str());
        break;
    default:
        std::printf("frame: none%s\n", conformal.c_str());
        break;
    }
}

void printProjection(const GeoProjection& projection) {
    if (projection.type == -1) {
        std::printf("projection: none\n");
        return;
    }
    std::printf("projection: kind %d, zone %d, ellipsoid %d\n", projection.type, projection.zone,
                projection.ellipsoid);
}

// The first word as text when it is printable.
std::string firstWord(const unsigned char bytes[4]) {
    std::string word;
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
            return hex;
        }
        word += static_cast<char>(bytes[i]);
    }
    return word;
}

bool readFirstBytes(const char* path, unsigned char* bytes, size_t count) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bool ok = std::fread(bytes, 1, count, file) == count;
    std::fclose(file);
    return ok;
}

int reportFailure() {
    std::fprintf(stderr, "%s\n", getErrorText());
    return 1;
}

// ---- What is wrong with a file the library refused ----------------------------------------

bool isValueSection(int32_t token) {
    return token == kTokRealBody || token == kTokByteBody || token == kTok16Body || token == kTokBrickRealBody ||
           token == kTokBrickByteBody || token == kTokBrick16Body;
}

// A token of a 3D grid file that runs past the end of the file: its id, the bytes of it the
// file holds and the bytes its length gives.
struct CutToken {
    int32_t id = 0;
    int64_t held = 0;
    int64_t declared = 0;
};

// Whether the file ends inside a token: the tokens are walked by their ids and lengths, in
// the framing its first word gives (the first generation with 32-bit big-endian lengths, the
// others with 64-bit lengths in the byte order of the word). The file is cut short where a
// value section runs past its end, or a token after whole values does (its values were
// written, then the file lost its end). A header token that runs past the end before any
// values is a corrupt length, which the library says. True with the token that is cut;
// false for any other file, whose text the library gives.
bool fileEndsInsideAToken(const char* path, CutToken* cut) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bool found = false;
    unsigned char word[4];
    if (std::fread(word, 1, 4, file) == 4 && fseeko(file, 0, SEEK_END) == 0) {
        const int64_t size = ftello(file);
        const uint32_t magic = (uint32_t(word[0]) << 24) | (uint32_t(word[1]) << 16) | (uint32_t(word[2]) << 8) | word[3];
        const bool wide = magic != kGridMagicOld2d && magic != kGridMagicOld3d;
        const bool little = magic == kGridMagicLittle2d || magic == kGridMagicLittle3d;
        // An integer of n bytes in the file's byte order, sign-extended.
        auto readInteger = [&](int n, int64_t& value) {
            unsigned char bytes[8];
            if (std::fread(bytes, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) return false;
            uint64_t bits = 0;
            for (int i = 0; i < n; ++i) bits |= uint64_t(bytes[little ? i : n - 1 - i]) << (8 * i);
            if (n < 8 && (bits >> (8 * n - 1)) != 0) bits |= ~uint64_t(0) << (8 * n);
            value = static_cast<int64_t>(bits);
            return true;
        };
        int64_t at = 4;
        bool valuesWhole = false;
        while (isGridMagic(magic) && fseeko(file, at, SEEK_SET) == 0) {
            int64_t token = 0, length = 0;
            if (!readInteger(4, token) || !readInteger(wide ? 8 : 4, length)) break;
            if (token < 0 || token > kTokMaxId || length < 0) break;
            const int64_t start = at + 4 + (wide ? 8 : 4);
            if (length > size - start) {
                found = valuesWhole || isValueSection(static_cast<int32_t>(token));
                cut->id = static_cast<int32_t>(token);
                cut->held = size - start;
                cut->declared = length;
                break;
            }
            valuesWhole = valuesWhole || isValueSection(static_cast<int32_t>(token));
            at = start + length;
        }
    }
    std::fclose(file);
    return found;
}

// What a cut token held, as a user knows it.
std::string tokenName(int32_t id) {
    const char* name = id == kTokDescription ? "description"
                       : id == kTokHistory   ? "history"
                       : id == kTokDate      ? "date"
                       : id == kTokSpace     ? "projection and frame"
                       : id == kTokPolygon1 || id == kTokPolygon2 ? "fault polygons"
                                                                  : nullptr;
    const std::string number = "token " + std::to_string(id);
    return name != nullptr ? std::string(name) + " (" + number + ")" : number;
}

// ---- The grid library's messages --------------------------------------------------------

// The library's messages while a file is read, held until it is known whether they tell
// the truth about the file: where the file is cut short, that is said instead.
std::vector<std::string>& heldMessages() {
    static std::vector<std::string> held;
    return held;
}

void holdMessage(int level, const Ascii& text) {
    if (level == kMessageFatal) {
        for (const std::string& message : heldMessages()) std::fprintf(stderr, "%s\n", message.c_str());
        defaultMessageHandler(level, text);
        return;
    }
    heldMessages().push_back(text.c_str());
}

// Puts the held messages on standard error (dropped instead when they are replaced).
void releaseMessages(bool shown) {
    if (shown)
        for (const std::string& message : heldMessages()) std::fprintf(stderr, "%s\n", message.c_str());
    heldMessages().clear();
}

// A directory or an empty file, said as such before the grid library tries it (the library
// takes either for a file it cannot read or whose header is corrupt). True when said.
bool saidNotAGridFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "File \"%s\" is a directory\n", path);
        return true;
    }
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        std::fprintf(stderr, "File \"%s\" %s\n", path, StorableState::statusText(kStatusEmpty));
        return true;
    }
    return false;
}

// The failure of a 3D grid file the library refused. A file that ends inside a token is
// said as such, alone: the library takes it for a corrupt file or header, which would send
// the user looking for damage where there is only a missing end. Any other cause in the
// library's messages and text.
int reportGridRefusal(const char* path) {
    CutToken cut;
    if (!fileEndsInsideAToken(path, &cut)) {
        releaseMessages(true);
        return reportFailure();
    }
    releaseMessages(false);
    if (isValueSection(cut.id)) {
        std::fprintf(stderr, "File \"%s\" is truncated after %lld bytes of values, of the %lld its header gives\n", path,
                     static_cast<long long>(cut.held), static_cast<long long>(cut.declared));
    } else {
        std::fprintf(stderr, "File \"%s\" is truncated inside its %s: %lld bytes of the %lld its length gives\n", path,
                     tokenName(cut.id).c_str(), static_cast<long long>(cut.held), static_cast<long long>(cut.declared));
    }
    return 1;
}

// ---- 3D grids -------------------------------------------------------------------------

int describeGrid(const char* path) {
    Grid3d grid(Ascii(path), true);
    if (!grid.values || grid.values->status != kStatusFine) return reportGridRefusal(path);
    releaseMessages(true);
    // The layout, from the file's own header.
    unsigned char word[4] = {0, 0, 0, 0};
    readFirstBytes(path, word, 4);
    clearErrors();
    // As stored: a conformal grid's transform grids were built when the grid was read.
    FILE* file = std::fopen(path, "rb");
    DataHeaderPtr header = file != nullptr ? readGridHeaderUnprepared(file, path) : nullptr;
    if (file != nullptr) std::fclose(file);
    if (!header || !header->grid) return reportFailure();
    const GridInfo& info = *header->grid;
    const char* kind = info.storageKind == kGridStoreByte ? "8-bit codes"
                       : info.storageKind == kGridStore16 ? "16-bit codes"
                                                          : "32-bit reals";
    std::string order = "planes";
    if (info.dataOrder == kGridOrderBricks) {
        order = "bricks " + std::to_string(info.brickSize[0]) + " x " + std::to_string(info.brickSize[1]) + " x " +
                std::to_string(info.brickSize[2]);
    }
    std::printf("layout: %s version %d, %s, %s, %s\n", firstWord(word).c_str(), header->version, kind, order.c_str(),
                (info.flags & kGridBorderFlag) ? "border" : "no border");

    // The values as the viewer loads them.
    GridSv& values = *grid.values;
    if (values.checkNotEmpty(0) != 0) return reportFailure();
    std::printf("nodes: %d x %d x %d (%llu)\n", grid.nx, grid.ny, grid.nz,
                static_cast<unsigned long long>(grid.nodeCount()));
    printFrame(grid);
    std::printf("units: x-y %s, z %s, values %s\n", unitText(grid.projection.xyUnit).c_str(),
                unitText(grid.zUnit).c_str(), unitText(grid.valueUnit).c_str());
    printProjection(grid.projection);
    // Extremes of the values themselves, not the header's.
    values.cachedMinimum = values.cachedMaximum = kGridHuge;
    float least = values.minimum(), greatest = values.maximum();
    std::printf("minimum: %s\n", least == kGridHuge ? "none" : number(least).c_str());
    std::printf("maximum: %s\n", greatest == kGridHuge ? "none" : number(greatest).c_str());
    std::printf("nulls: %llu\n", static_cast<unsigned long long>(values.nullCount()));
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint64_t i = 0; i < values.count(); ++i) {
        float v = values.value(i);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int b = 0; b < 4; ++b) {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    }
    std::printf("checksum: %016llx\n", static_cast<unsigned long long>(hash));
    return 0;
}

// ---- Indicator grids ------------------------------------------------------------------

int describeIndicatorGrid(const char* path) {
    IndicatorGrid3d grid{Ascii(path)};
    if (grid.status != kStatusFine) return reportFailure();
    unsigned char head[8] = {0};
    readFirstBytes(path, head, 8);
    int32_t magic, version;
    std::memcpy(&magic, head, 4);
    std::memcpy(&version, head + 4, 4);
    bool native = magic == kIndicatorMagic;
    if (!native) version = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(version)));
    std::printf("layout: indicator grid version %d, %s byte order\n", version, native ? "this machine's" : "the other");
    std::printf("nodes: %d x %d x %d (%u)\n", grid.nx, grid.ny, grid.nz, grid.codeCount());
    printFrame(grid);
    std::printf("units: x-y %s, z %s\n", unitText(grid.projection.xyUnit).c_str(), unitText(grid.zUnit).c_str());
    printProjection(grid.projection);
    std::printf("attributes: %zu\n", grid.attributes.size());
    for (IndicatorAttribute& attribute : grid.attributes) {
        std::printf("attribute: %s, %u entries", attribute.name.c_str(), attribute.entryCount());
        const uint32_t shown = 16;
        for (uint32_t e = 0; e < attribute.entryCount() && e < shown; ++e) {
            std::printf("%s%d \"%s\"", e == 0 ? ": " : ", ", attribute.codes[e], attribute.names[e].c_str());
        }
        if (attribute.entryCount() > shown) std::printf(", ...");
        std::printf("\n");
    }
    uint64_t noValue = 0;
    std::set<uint16_t> used;
    for (uint32_t i = 0; i < grid.codeCount(); ++i) {
        uint16_t code = grid[i];
        if (code == kIndicatorNoValue) ++noValue;
        else used.insert(code);
    }
    std::printf("codes: %zu in use, %llu nodes without value\n", used.size(), static_cast<unsigned long long>(noValue));
    return 0;
}

void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: quarry-gridinfo [--] FILE...\n"
                 "Tells what 3D grid files (.3grd) and indicator grid files (.3igrd) hold, as the grid\n"
                 "library reads them; a file that cannot be read is said on standard error (status 1).\n"
                 "quarry-gridinfo --help (or -h) prints this usage. A file whose name begins with '-'\n"
                 "follows \"--\"; any other option is refused (status 2).\n");
}

bool asksForHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

// The options come before the files; "--" ends them. Fills files and returns -1 to go on,
// or the exit status: 0 after the usage asked for, 2 after an unknown option or no file.
int readArguments(int argc, char** argv, std::vector<const char*>* files) {
    bool options = true;
    for (int a = 1; a < argc; ++a) {
        const char* argument = argv[a];
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options && asksForHelp(argument)) {
            printUsage(stdout);
            return 0;
        } else if (options && argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr, "quarry-gridinfo: unknown option \"%s\"\n", argument);
            printUsage(stderr);
            return 2;
        } else {
            files->push_back(argument);
        }
    }
    if (files->empty()) {
        printUsage(stderr);
        return 2;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> files;
    const int usage = readArguments(argc, argv, &files);
    if (usage >= 0) return usage;
    installGridFileHooks();
    messageHandler = holdMessage;
    int status = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        const char* file = files[f];
        if (f > 0) std::printf("\n");
        std::printf("file: %s\n", file);
        std::fflush(stdout);
        resetReferenceProjection();
        clearErrors();
        bool indicator = Ascii(file).hasExtension(".3igrd");
        int result = 1;
        if (!saidNotAGridFile(file)) result = indicator ? describeIndicatorGrid(file) : describeGrid(file);
        releaseMessages(true);
        std::fflush(stdout);
        if (result != 0) status = 1;
    }
    return status;
}
