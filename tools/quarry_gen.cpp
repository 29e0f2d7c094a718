// quarry-gen: writes test and demo data from our own generators.
//
//   quarry-gen <command> <name> [options]   commands: demo, faces, fuzz-seeds,
//                                           fuzz-reproducers, ann, glyph-tables, bwd,
//                                           conformal, scatter (kCommands below)
//   quarry-gen <command> --help | -h        the command's usage and options
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/conformal_writer.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/demo_grids.h"
#include "tools/lib/sgi_writer.h"
#include "tools/lib/terrain_grid.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/ply_writer.h"
#include "tools/lib/fuzz_seeds.h"
#include "tools/lib/glyph_table_writer.h"
#include "tools/lib/scatter_writer.h"
#include "tools/lib/vue_text_writer.h"

namespace {

// Small models to pick from a start without files (scripts/demo --choose): two in the
// directory, a third in a subdirectory reached through "Directories".
int makeDemoModels(const std::string& directory) {
    struct SmallModel {
        const char* path;
        int zones, columns, rows;
        double curvature;
        bool fault;
    };
    const SmallModel models[] = {{"anticline.faces", 3, 24, 24, 0.35, false},
                                 {"faulted.faces", 4, 30, 20, 0.2, true},
                                 {"more/layers.faces", 5, 16, 12, 0.0, false}};
    for (const SmallModel& model : models) {
        const std::filesystem::path path = std::filesystem::path(directory) / model.path;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        FacesFileDescription description;
        description.zones = model.zones;
        description.columns = model.columns;
        description.rows = model.rows;
        description.curvature = model.curvature;
        description.fault = model.fault;
        description.faultColumn = model.columns / 2;
        description.name = path.stem().string();
        std::string reason;
        if (error || !writeFacesFile(path.string(), description, nullptr, &reason)) {
            std::fprintf(stderr, "quarry-gen: cannot write %s: %s\n", path.string().c_str(),
                         error ? error.message().c_str() : reason.c_str());
            return 1;
        }
    }
    std::printf("%s: three small models to choose from (one in more/)\n", directory.c_str());
    return 0;
}

int makeDemo(const char* directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "quarry-gen: cannot create %s: %s\n", directory, error.message().c_str());
        return 1;
    }
    const std::string facesPath = (std::filesystem::path(directory) / "demo.faces").string();
    FacesFileSummary summary;
    std::string reason;
    if (!writeFacesFile(facesPath, demoFacesDescription(), &summary, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    std::printf("%s: %d surfaces, %lld polygons, %d volumes\n", facesPath.c_str(), summary.surfaces,
                static_cast<long long>(summary.polygons), summary.volumes);
    // The model's own vue file: the viewer opens the model in this view.
    // An image draped on the top zone (zone 0: depth grows downward), tied to the model's
    // corners by its registration file.
    const std::string absolute = std::filesystem::absolute(directory).string();
    const FacesFileDescription demo = demoFacesDescription();
    if (!tools::writeDrapeImage(absolute, "demo", 512, 512, demo.xmin, demo.ymin, demo.xmax, demo.ymax)) {
        std::fprintf(stderr, "quarry-gen: cannot write the demo image in %s\n", directory);
        return 1;
    }
    std::printf("%s/demo.rgb: the demo image, registered by demo.imreg\n", absolute.c_str());
    std::vector<std::pair<std::string, std::string>> view = tools::demoVueSettings();
    view.push_back({"imregfile", absolute + "/demo.imreg"});
    view.push_back({"imagedrapezone", "1000"});
    // The dozen wells of demo-wells.pdat (written below) are the data file to edit: loaded with
    // the view, they keep their own property levels without asking to share the faces file's.
    view.push_back({"dataeditfile", absolute + "/demo-wells.pdat"});
    const std::string vuePath = (std::filesystem::path(directory) / "demo.vue").string();
    if (!tools::writeTextFile(vuePath, tools::buildVueText(view))) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", vuePath.c_str());
        return 1;
    }
    std::printf("%s: the demo view\n", vuePath.c_str());
    if (!tools::writeDemoScript(directory, std::filesystem::absolute(facesPath).string(), &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    std::printf("%s/demo.script: a turntable of the demo (scripts/demo with QUARRY_DEMO_SCRIPT=1)\n", absolute.c_str());
    if (!tools::writeDemoGrids(directory, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    if (!tools::writeDemoTerrain(directory, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    const std::string wellsPath = (std::filesystem::path(directory) / "demo.bwd").string();
    if (!tools::demoWellDisplay().write(wellsPath)) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", wellsPath.c_str());
        return 1;
    }
    std::printf("%s: two wells\n", wellsPath.c_str());
    const std::string pdatPath = (std::filesystem::path(directory) / "demo-wells.pdat").string();
    const FacesFileDescription box = demoFacesDescription();
    if (!tools::writeDemoWells(pdatPath, box.xmin, box.ymin, box.zmin, box.xmax, box.ymax, box.zmax)) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", pdatPath.c_str());
        return 1;
    }
    std::printf("%s: a dozen deviated wells with a property\n", pdatPath.c_str());
    const std::string annPath = (std::filesystem::path(directory) / "demo.ann").string();
    const std::string sannPath = (std::filesystem::path(directory) / "demo.sann").string();
    if (!tools::demoAnnotationFile(box.xmin, box.ymin, box.xmax, box.ymax).write(annPath) ||
        !tools::writeTextFile(sannPath, tools::demoScreenAnnotationText())) {
        std::fprintf(stderr, "quarry-gen: cannot write the demo annotation in %s\n", directory);
        return 1;
    }
    std::printf("%s: faults, leases, wells and texts; %s: a heading at the foot of the window\n", annPath.c_str(),
                sannPath.c_str());
    return makeDemoModels((std::filesystem::path(directory) / "models").string());
}

int makeWellDisplay(int argc, char** argv) {
    float version = 8.01f;
    bool colors = true, demo = false;
    const char* damageName = nullptr;
    for (int a = 3; a < argc; ++a) {
        std::string option = argv[a];
        if (option == "--version" && a + 1 < argc) {
            version = std::strtof(argv[++a], nullptr);
        } else if (option == "--palette") {
            colors = false;
        } else if (option == "--demo") {
            demo = true;
        } else if (option == "--damage" && a + 1 < argc) {
            damageName = argv[++a];
        } else {
            std::fprintf(stderr, "quarry-gen: unknown bwd option %s\n", option.c_str());
            return 2;
        }
    }
    std::vector<uint8_t> bytes;
    if (damageName != nullptr) {
        bool found = false;
        for (tools::BwdDamage damage : tools::allBwdDamages()) {
            if (std::strcmp(tools::bwdDamageName(damage), damageName) == 0) {
                bytes = tools::damagedBwdFile(damage);
                found = true;
            }
        }
        if (!found) {
            std::fprintf(stderr, "quarry-gen: unknown damage %s\n", damageName);
            return 2;
        }
    } else {
        bytes = (demo ? tools::demoWellDisplay() : tools::sampleWellDisplay(version, colors)).bytes();
    }
    std::FILE* file = std::fopen(argv[2], "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0) return 1;
    if (!written) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// A name that starts with "-" is an option put first or mistyped: writing a file of that name
// would hide the mistake and leave a file that is awkward to remove. Says so; true then.
bool refusedName(const char* command, const char* name) {
    if (name[0] != '-') return false;
    std::fprintf(stderr,
                 "quarry-gen %s: refusing the name '%s', which starts with '-'; the names come before the "
                 "options (write ./%s for such a name)\n",
                 command, name, name);
    return true;
}

bool parseDefect(const char* name, FacesDefect* defect) {
    static const struct {
        const char* name;
        FacesDefect defect;
    } kDefects[] = {
        {"version3", FacesDefect::Version3},
        {"record17", FacesDefect::DirectoryRecordLength17},
        {"truncated-block", FacesDefect::TruncatedSurfaceBlock},
        {"truncated-table", FacesDefect::TruncatedVolumeTable},
        {"parent-row", FacesDefect::ParentRowOutOfRange},
        {"sibling-loop", FacesDefect::SiblingLoop},
        {"surface-id", FacesDefect::SurfaceIdOutOfRange},
        {"list-count", FacesDefect::ListCountMismatch},
        {"slots4", FacesDefect::SlotCountFour},
        {"string-index", FacesDefect::StringIndexOutOfRange},
        {"node-word", FacesDefect::NodeWordOutOfRange},
        {"first-node", FacesDefect::FirstNodeOutOfRange},
        {"corners2", FacesDefect::CornerCountTwo},
        {"oversized-part", FacesDefect::OversizedPolygonPart},
        {"edge-run", FacesDefect::EdgeRunPastEnd},
        {"cell-list", FacesDefect::CellListTooLong},
        {"surface-flags", FacesDefect::SurfaceFlagsNone},
        {"ring-into-vertex", FacesDefect::RingIntoAnotherVertex},
        {"vertex-without-ring", FacesDefect::VertexWithoutRing},
    };
    for (const auto& entry : kDefects)
        if (std::strcmp(entry.name, name) == 0) {
            *defect = entry.defect;
            return true;
        }
    return false;
}

bool parseReal(const char* text, double* value) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool parseInt(const char* text, int low, int high, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (!end || *end || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

int makeFaces(int argc, char** argv) {
    const char* path = argv[2];
    FacesFileDescription description;
    const char* plyPath = nullptr;
    for (int a = 3; a < argc; ++a) {
        std::string option = argv[a];
        const char* value = a + 1 < argc ? argv[a + 1] : nullptr;
        bool ok = true;
        if (option == "--old-space") {
            description.currentSpaceBlock = false;
        } else if (option == "--scrambled") {
            description.scrambled = true;
        } else if (option == "--unsliced") {
            description.sliced = false;
        } else if (option == "--fault") {
            description.fault = true;
        } else if (option == "--fault-faces") {
            description.fault = true;
            description.faultFaces = true;
        } else if (value && option == "--version") {
            ok = parseInt(value, 1, 4, &description.version) && description.version != 3;
            ++a;
        } else if (value && option == "--zones") {
            ok = parseInt(value, 1, 1000, &description.zones);
            ++a;
        } else if (value && option == "--columns") {
            ok = parseInt(value, 1, 30000, &description.columns);
            ++a;
        } else if (value && option == "--rows") {
            ok = parseInt(value, 1, 30000, &description.rows);
            ++a;
        } else if (value && option == "--curvature") {
            description.curvature = std::strtod(value, nullptr);
            ++a;
            ok = description.curvature >= 0 && description.curvature < 0.5;
        } else if (option == "--box" && a + 6 < argc) {
            double* box[6] = {&description.xmin, &description.ymin, &description.zmin,
                              &description.xmax, &description.ymax, &description.zmax};
            for (double* bound : box) ok = parseReal(argv[++a], bound) && ok;
            ok = ok && description.xmin < description.xmax && description.ymin < description.ymax &&
                 description.zmin < description.zmax;
        } else if (value && option == "--defect") {
            ok = parseDefect(value, &description.defect);
            ++a;
        } else if (value && option == "--ply") {
            if (refusedName("faces", value)) return 2;
            plyPath = value;
            ++a;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "quarry-gen: bad option '%s'%s%s\n", option.c_str(), value ? " with value " : "",
                         value ? value : "");
            return 2;
        }
    }
    std::string reason;
    if (!writeFacesFile(path, description, nullptr, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    if (plyPath) {
        tools::FacesPlySummary ply;
        if (!tools::writeFacesAsPly(path, plyPath, &ply, &reason)) {
            std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
            return 1;
        }
        std::printf("%s: %lld triangles of %lld polygons, %lld vertices, %d surfaces, %llu bytes\n", plyPath,
                    static_cast<long long>(ply.triangles), static_cast<long long>(ply.polygons),
                    static_cast<long long>(ply.vertices), ply.surfaces, static_cast<unsigned long long>(ply.bytes));
    }
    return 0;
}

int makeAnnotation(int argc, char** argv) {
    bool fixed = false, line = false;
    double extent[4] = {0, 0, 1000, 1000};
    for (int a = 3; a < argc; ++a) {
        std::string option = argv[a];
        if (option == "--fixed") {
            fixed = true;
        } else if ((option == "--extent" || option == "--line") && a + 4 < argc) {
            bool ok = true;
            for (double& value : extent) ok = parseReal(argv[++a], &value) && ok;
            line = option == "--line";
            if (!ok || (!line && (extent[2] <= extent[0] || extent[3] <= extent[1]))) {
                std::fprintf(stderr, "quarry-gen: bad %s\n", option.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "quarry-gen: bad option '%s'\n", option.c_str());
            return 2;
        }
    }
    const tools::AnnotationFileBuilder file =
        line ? tools::lineAnnotationFile(extent[0], extent[1], extent[2], extent[3])
             : tools::sampleAnnotationFile(fixed, extent[0], extent[1], extent[2], extent[3]);
    if (!file.write(argv[2])) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int makeGlyphTables(int, char** argv) {
    std::string source, reason;
    if (!tools::buildGlyphTableSource(argv[2], &source, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    if (!tools::writeTextFile(argv[3], source)) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

int makeScatter(int argc, char** argv) {
    tools::ScatterFilePlan plan;
    std::string path = argv[2];
    size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (extension == "pdat" || extension == "path") plan.kind = extension;
    const std::pair<const char*, tools::ScatterVariant> variants[] = {
        {"no-header", tools::ScatterVariant::NoHeader},       {"no-x", tools::ScatterVariant::NoX},
        {"no-y", tools::ScatterVariant::NoY},                 {"nothing-for-z", tools::ScatterVariant::NothingForZ},
        {"all-invalid", tools::ScatterVariant::AllInvalid},   {"blank-and-comment", tools::ScatterVariant::BlankAndComment},
        {"rejected-row", tools::ScatterVariant::RejectedRow},
    };
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](double& out) {
            if (value == nullptr) return false;
            out = std::atof(value);
            ++i;
            return true;
        };
        double n = 0;
        if (option == "--fixed") plan.fixed = true;
        else if (option == "--features") plan.featureIds = true;
        else if (option == "--symbols") plan.symbolColumns = true;
        else if (option == "--time") plan.time = true;
        else if (option == "--property") plan.property = true;
        else if (option == "--radius") plan.radius = true;
        else if (option == "--text") plan.unclaimedText = true;
        else if (option == "--downward") plan.zDownward = true;
        else if (option == "--crlf") plan.crlf = true;
        else if (option == "--no-final-line-end") plan.finalLineEnd = false;
        else if (option == "--lines" && number(n)) plan.lines = static_cast<int>(n);
        else if (option == "--points" && number(n)) plan.pointsPerLine = static_cast<int>(n);
        else if (option == "--z" && number(n)) plan.zColumns = static_cast<int>(n);
        else if (option == "--unclaimed" && number(n)) plan.unclaimedReals = static_cast<int>(n);
        else if (option == "--nulls" && number(n)) plan.nullShare = n;
        else if (option == "--seed" && number(n)) plan.seed = static_cast<unsigned>(n);
        else if (option == "--z-units" && value != nullptr) plan.zUnits = argv[++i];
        else if (option == "--variant" && value != nullptr) {
            bool known = false;
            for (const auto& [name, variant] : variants) {
                if (std::strcmp(name, value) == 0) {
                    plan.variant = variant;
                    known = true;
                }
            }
            if (!known) {
                std::fprintf(stderr, "quarry-gen: unknown scatter variant '%s'\n", value);
                return 2;
            }
            ++i;
        } else {
            std::fprintf(stderr, "quarry-gen: unknown scatter option '%s'\n", option.c_str());
            return 2;
        }
    }
    if (!tools::writeScatterFile(path, plan)) {
        std::fprintf(stderr, "quarry-gen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// What each command writes, as --help prints it after "usage: quarry-gen ".
struct Command {
    const char* name;
    const char* usage;
    int names;  // the file or directory names that come first; the last is where it writes
    int (*run)(int argc, char** argv);
};

int makeDemoCommand(int, char** argv) { return makeDemo(argv[2]); }

int makeFuzzSeeds(int argc, char** argv) {
    std::string reason;
    if (!tools::writeFuzzSeeds(argv[2], argc > 3 ? argv[3] : "", &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

int makeFuzzReproducers(int, char** argv) {
    std::string reason;
    if (!tools::writeFuzzReproducers(argv[2], &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

int makeConformal(int, char** argv) {
    std::string reason;
    if (!tools::writeConformalSet(argv[2], nullptr, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

const Command kCommands[] = {
    {"demo",
     "demo <directory>\n"
     "  The demo data set: demo.faces, its view demo.vue, demo.3grd and its indicator grid\n"
     "  demo.3igrd, the 2D grid demo-terrain.2grd, the wells demo.bwd and demo-wells.pdat, the\n"
     "  annotation demo.ann and the screen annotation demo.sann, and the small models of\n"
     "  models/ to choose from.\n",
     1, makeDemoCommand},
    {"faces",
     "faces <file> [options]\n"
     "  One faces file. Options:\n"
     "    --version 1|2|4   --old-space   --scrambled   --unsliced   --fault\n"
     "    --fault-faces     a fault whose contacts are fault faces, as Allan planes draw\n"
     "    --ply FILE        also every triangle of the model, as the program splits its polygons,\n"
     "                      as binary little-endian PLY (prints the triangle count)\n"
     "    --zones N   --columns N   --rows N   --curvature F\n"
     "    --box X0 Y0 Z0 X1 Y1 Z1   the model's world box (0 0 0 1000 1000 100 unless given)\n"
     "    --defect NAME     version3, record17, truncated-block, truncated-table, parent-row,\n"
     "                      sibling-loop, surface-id, list-count, slots4, string-index,\n"
     "                      node-word, first-node, corners2, oversized-part, edge-run,\n"
     "                      cell-list, surface-flags, ring-into-vertex, vertex-without-ring\n",
     1, makeFaces},
    {"fuzz-seeds",
     "fuzz-seeds <directory> [target]\n"
     "  The seed inputs of every fuzz target (or one), each into <directory>/<target>/.\n",
     1, makeFuzzSeeds},
    {"fuzz-reproducers",
     "fuzz-reproducers <directory>\n"
     "  The inputs with which fuzzing once found a fault (fuzz/reproducers/<target>/).\n",
     1, makeFuzzReproducers},
    {"ann",
     "ann <file> [--fixed] [--extent X0 Y0 X1 Y1] | ann <file> --line X0 Y0 X1 Y1\n"
     "  A sample annotation file (free or fixed columns), or one unstyled straight line in\n"
     "  colour 1, defined as pure green.\n",
     1, makeAnnotation},
    {"glyph-tables",
     "glyph-tables <hershey directory> <file>\n"
     "  The plotting kernel's built-in glyph tables (krtdev/krt_glyph_tables.cpp) from the .jhf\n"
     "  files of hershey-fonts-data (/usr/share/hershey-fonts).\n",
     2, makeGlyphTables},
    {"bwd",
     "bwd <file> [--version V] [--palette] [--demo] [--damage NAME]\n"
     "  A well display file: the sample with every record kind (V 7.0, 7.01, 7.99, 8.0 or 8.01;\n"
     "  --palette without a colour table), the demo's two wells, or a broken variant\n"
     "  (bad-magic, truncated-record, negative-count, one-point-path, bad-color-index,\n"
     "  count-past-end).\n",
     1, makeWellDisplay},
    {"conformal",
     "conformal <directory>\n"
     "  Conformal 3D grids of types 1 to 3 (versions 3 and 4, elevation and depth) with their\n"
     "  surface grids and fault files.\n",
     1, makeConformal},
    {"scatter",
     "scatter <file> [options]\n"
     "  A scattered-data file (.dat, .pdat or .path by its extension). Options:\n"
     "    --fixed --lines N --points N --z N --z-units U --downward --features --symbols --time\n"
     "    --property --radius --unclaimed N --text --nulls F --seed N --crlf --no-final-line-end\n"
     "    --variant NAME   no-header, no-x, no-y, nothing-for-z, all-invalid, blank-and-comment,\n"
     "                     rejected-row\n",
     1, makeScatter},
};

bool asksForHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: quarry-gen <command> <name> [options], one of:\n");
    for (const Command& command : kCommands) {
        const char* text = command.usage;
        std::fprintf(out, "  %.*s\n", static_cast<int>(std::strcspn(text, "\n")), text);
    }
    std::fprintf(out, "quarry-gen <command> --help (or -h) prints the command's usage and options.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || asksForHelp(argv[1])) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) command = &c;
    if (command == nullptr) {
        std::fprintf(stderr, "quarry-gen: unknown command '%s'\n", argv[1]);
        printUsage(stderr);
        return 2;
    }
    for (int a = 2; a < argc; ++a) {
        if (asksForHelp(argv[a])) {
            std::printf("usage: quarry-gen %s", command->usage);
            return 0;
        }
    }
    if (argc < 2 + command->names) {
        std::fprintf(stderr, "usage: quarry-gen %s", command->usage);
        return 2;
    }
    for (int a = 2; a < 2 + command->names; ++a)
        if (refusedName(command->name, argv[a])) return 2;
    return command->run(argc, argv);
}
