// quarry-gen: writes test and demo data from our own generators.
//
//   quarry-gen <command> <name> [options]   commands: demo, faces, fuzz-seeds,
//                                           fuzz-reproducers, ann, glyph-tables, bwd,
//                                           conformal, scatter, legacy-grid (kCommands
//                                           below)
//   quarry-gen <command> --help | -h        the command's usage and options
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "data/file_name_text.h"
#include "tools/lib/output_file.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/conformal_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/demo_grids.h"
#include "tools/lib/sgi_writer.h"
#include "tools/lib/terrain_grid.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/ply_writer.h"
#include "tools/lib/fuzz_seeds.h"
#include "tools/lib/glyph_table_writer.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/scatter_writer.h"
#include "tools/lib/vue_text_writer.h"

namespace {

// ---- Options and their values -------------------------------------------------------------

// Walks a command's options after its names. Every value is checked whole: a value that is
// missing, is not a number of the option's kind or lies outside what the option takes is
// refused with the option's name and what it takes, and the command ends with status 2.
class Options {
public:
    // Starts one place before the first option, because next() steps forward before it reads. A
    // command with one name passes first = 3: argv[0] is the program, argv[1] the command and
    // argv[2] the name, so the first next() lands on argv[3].
    Options(const char* command, int argc, char** argv, int first)
        : command_(command), argc_(argc), argv_(argv), at_(first - 1) {}

    // Moves to the next option; false after the last.
    bool next() {
        if (++at_ >= argc_) return false;
        // Copied, so the messages still name this option after value() has moved on to the
        // arguments behind it.
        option_ = argv_[at_];
        return true;
    }
    bool is(const char* name) const { return option_ == name; }

    // The option's value (the next argument), stepped over; said as missing when the option
    // is the last argument.
    const char* value(const std::string& takes) {
        // The next argument is taken whatever it looks like, even with a leading dash. That lets
        // negative numbers through, as in --box -10 0 0 10 5 5, and makes "--zones --rows" fail in
        // whole(), with "--rows" quoted as the unfit value.
        if (at_ + 1 >= argc_) {
            std::fprintf(stderr, "quarry-gen %s: %s needs a value: %s\n", command_, option_.c_str(), takes.c_str());
            return nullptr;
        }
        // Moving the position here keeps the following next() from reading the value as an option.
        // An option with several values, such as --box, calls this once for each of them.
        return argv_[++at_];
    }

    // A whole number from low to high.
    template <typename Number>
    bool whole(long long low, long long high, Number* out) {
        // The bounds are both the check and the message, so the two cannot drift apart. The caller
        // must choose bounds that Number can hold, since the accepted value is cast to it without
        // a further check.
        const std::string takes = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        const char* text = value(takes);
        if (text == nullptr) return false;
        char* end = nullptr;
        // strtoll reports overflow through errno but does not clear it on success, so a value left
        // by an earlier call would otherwise refuse a good number.
        errno = 0;
        const long long parsed = std::strtoll(text, &end, 10);
        // The tests catch different things: end == text means no digits were read, a leftover
        // character means trailing text as in "12x", and ERANGE means the number did not fit a
        // long long and was clamped. Both bounds are included. On a refusal *out keeps its old
        // value.
        if (end == text || *end != '\0' || errno == ERANGE || parsed < low || parsed > high) return refuse(text, takes);
        *out = static_cast<Number>(parsed);
        return true;
    }

    // A finite number, which the check accepts.
    bool real(const std::string& takes, bool (*accepted)(double), double* out) {
        const char* text = value(takes);
        if (text == nullptr) return false;
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        // strtod also reads "inf" and "nan" and turns a too large number such as 1e999 into
        // infinity; isfinite refuses these before the check sees them. The check can therefore
        // count on a finite number.
        if (end == text || *end != '\0' || !std::isfinite(parsed) || !accepted(parsed)) return refuse(text, takes);
        *out = parsed;
        return true;
    }

    // One of the names.
    bool oneOf(const std::vector<std::string>& names, std::string* out) {
        const std::string takes = "one of " + listed(names);
        const char* text = value(takes);
        if (text == nullptr) return false;
        // The match is exact, including case. On a refusal *out is left alone, so callers test the
        // result before they use the name.
        for (const std::string& name : names)
            if (name == text) {
                *out = name;
                return true;
            }
        return refuse(text, takes);
    }

    // Says that the value does not fit; false.
    bool refuse(const char* text, const std::string& takes) const {
        // Returning false lets a caller end with "return refuse(...)" and report and fail in one
        // step. The option named is the one next() read last, even when several of its values have
        // been consumed since.
        std::fprintf(stderr, "quarry-gen %s: %s takes %s, not '%s'\n", command_, option_.c_str(), takes.c_str(), text);
        return false;
    }

    // Says that the option is not one of the command's; the status to end with.
    int unknown() const {
        std::fprintf(stderr, "quarry-gen %s: unknown option '%s' (quarry-gen %s --help lists them)\n", command_,
                     option_.c_str(), command_);
        // Status 2 stands for a mistake on the command line; the commands use 1 when making or
        // writing the data fails.
        return 2;
    }

    // "a, b or c".
    static std::string listed(const std::vector<std::string>& names) {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i) {
            // The last name is joined with "or" and the ones before it with commas: {"1", "2",
            // "4"} gives "1, 2 or 4". A single name comes out alone, and an empty list gives an
            // empty text.
            if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
            text += names[i];
        }
        return text;
    }

private:
    const char* command_;
    int argc_;
    char** argv_;
    int at_;
    // The option next() stopped at, kept apart from at_, which value() moves further.
    std::string option_;
};

// Says that a file could not be written, with the one writer's reason (what stands at the
// name, the folder, the system's words).
void sayCannotWrite(const std::string& path) {
    const std::string& failure = tools::lastOutputFailure();
    // The path given here is the fallback for when the writer has recorded no reason; otherwise
    // the reason is printed in its place. Some callers therefore pass a description instead of a
    // path.
    std::fprintf(stderr, "quarry-gen: cannot write %s\n", failure.empty() ? path.c_str() : failure.c_str());
}

// Makes a directory to write into, with its parents; said and false when it cannot be made.
bool makeDirectory(const char* directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // The error code is tested and not the return value, because create_directories also returns
    // false when the directory already exists, which is fine here.
    if (!error) return true;
    std::fprintf(stderr, "quarry-gen: cannot create %s: %s\n", directory, error.message().c_str());
    return false;
}

// Small models to pick from a start without files (scripts/demo --choose): two in the
// directory, a third in a subdirectory reached through "Directories".
int makeDemoModels(const std::string& directory) {
    // One row per model; the path is relative to the directory and may contain a subdirectory,
    // which the loop creates.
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
        FacesFileDescription description;
        description.zones = model.zones;
        description.columns = model.columns;
        description.rows = model.rows;
        description.curvature = model.curvature;
        description.fault = model.fault;
        // The middle column: 30 columns put the fault at 15. It is set for the unfaulted models
        // too, where the fault flag is false.
        description.faultColumn = model.columns / 2;
        // The model is named after its file without folder and extension, so more/layers.faces
        // becomes "layers".
        description.name = path.stem().string();
        // The planes inside each zone, as the demo model has them: a cut or chair mode shows
        // closed walls, not a hole into the model.
        description.rangePlanes = true;
        std::string reason;
        // Made for each model and not once up front, since a row's own path can add a folder:
        // layers.faces needs more/ below the directory. Repeating it for an existing folder does
        // no harm.
        if (!makeDirectory(path.parent_path().string().c_str())) return 1;
        if (!writeFacesFile(path.string(), description, nullptr, &reason)) {
            std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
            return 1;
        }
    }
    std::printf("%s: three small models to choose from (one in more/)\n", directory.c_str());
    return 0;
}

// Writes the data set step by step and returns 1 at the first failure, leaving the files written
// until then in place. The files refer to each other by path, and the image, wells and annotation
// take their extent from demoFacesDescription(), so a change to its box moves them together.
int makeDemo(const char* directory) {
    if (!makeDirectory(directory)) return 1;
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
    // The image is tied to the model's own x and y bounds, so it spans the whole box in plan.
    if (!tools::writeDrapeImage(absolute, "demo", 512, 512, demo.xmin, demo.ymin, demo.xmax, demo.ymax)) {
        sayCannotWrite(std::string("the demo image in ") + directory);
        return 1;
    }
    std::printf("%s/demo.rgb: the demo image, registered by demo.imreg\n", absolute.c_str());
    // Starts from the shared demo settings and adds the entries that depend on this directory.
    // Everything has to be appended before buildVueText turns the list into text below.
    std::vector<std::pair<std::string, std::string>> view = tools::demoVueSettings();
    view.push_back({"imregfile", fileNameText(absolute + "/demo.imreg")});
    view.push_back({"imagedrapezone", "1000"});
    // The dozen wells of demo-wells.pdat (written below) are the data file to edit: loaded with
    // the view, they keep their own property levels without asking to share the faces file's.
    view.push_back({"dataeditfile", fileNameText(absolute + "/demo-wells.pdat")});
    const std::string vuePath = (std::filesystem::path(directory) / "demo.vue").string();
    if (!tools::writeTextFile(vuePath, tools::buildVueText(view))) {
        sayCannotWrite(vuePath.c_str());
        return 1;
    }
    std::printf("%s: the demo view\n", vuePath.c_str());
    // The faces path is made absolute here because writeDemoScript copies it into the script as
    // given.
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
        sayCannotWrite(wellsPath.c_str());
        return 1;
    }
    std::printf("%s: two wells\n", wellsPath.c_str());
    const std::string pdatPath = (std::filesystem::path(directory) / "demo-wells.pdat").string();
    // The same box as the model's, here with its depth range too, so that the wells are laid out
    // for the model's volume; the annotation below uses its x and y bounds.
    const FacesFileDescription box = demoFacesDescription();
    if (!tools::writeDemoWells(pdatPath, box.xmin, box.ymin, box.zmin, box.xmax, box.ymax, box.zmax)) {
        sayCannotWrite(pdatPath.c_str());
        return 1;
    }
    std::printf("%s: a dozen deviated wells with a property\n", pdatPath.c_str());
    const std::string annPath = (std::filesystem::path(directory) / "demo.ann").string();
    const std::string sannPath = (std::filesystem::path(directory) / "demo.sann").string();
    // The screen annotation is tried only once the map annotation has been written. Either failure
    // gives the same message, which is why it names the directory and not one file.
    if (!tools::demoAnnotationFile(box.xmin, box.ymin, box.xmax, box.ymax).write(annPath) ||
        !tools::writeTextFile(sannPath, tools::demoScreenAnnotationText())) {
        sayCannotWrite(std::string("the demo annotation in ") + directory);
        return 1;
    }
    std::printf("%s: faults, leases, wells and texts; %s: a heading at the foot of the window\n", annPath.c_str(),
                sannPath.c_str());
    // The small models come last and their status becomes that of the whole command.
    return makeDemoModels((std::filesystem::path(directory) / "models").string());
}

// The versions a well display is written in, as the usage writes them (7.0, 7.01, ...).
std::vector<std::string> bwdVersionNames() {
    std::vector<std::string> names;
    for (float version : tools::bwdVersions()) {
        char text[16];
        // Two decimals first, then one trailing zero dropped: 7.0 prints as "7.00" and becomes
        // "7.0", while 7.01 stays as it is. At most one zero goes, so one decimal is left even for
        // a whole version.
        std::snprintf(text, sizeof text, "%.2f", version);
        std::string name = text;
        if (name.back() == '0') name.pop_back();
        names.push_back(name);
    }
    return names;
}

// Compared as float because the versions are floats: 7.01 read as a double differs from the float
// nearest to 7.01, so without the cast a correctly typed version would be refused.
bool isBwdVersion(double value) {
    for (float version : tools::bwdVersions())
        if (static_cast<float>(value) == version) return true;
    return false;
}

// Collects the options first and builds the file once at the end, so their order does not matter.
// Returns 2 for a bad option, 1 for a failed write and 0 otherwise.
int makeWellDisplay(int argc, char** argv) {
    double version = 8.01;
    bool colors = true, demo = false;
    // Empty means that no damage was asked for, so no damage kind has to serve as "none".
    std::optional<tools::BwdDamage> damage;
    Options options("bwd", argc, argv, 3);
    while (options.next()) {
        if (options.is("--version")) {
            if (!options.real(Options::listed(bwdVersionNames()), isBwdVersion, &version)) return 2;
        } else if (options.is("--palette")) {
            colors = false;
        } else if (options.is("--demo")) {
            demo = true;
        } else if (options.is("--damage")) {
            std::vector<std::string> names;
            // The accepted names come from the library's own list, so a damage kind added there is
            // taken here without a change to this loop.
            for (tools::BwdDamage each : tools::allBwdDamages()) names.push_back(tools::bwdDamageName(each));
            std::string name;
            if (!options.oneOf(names, &name)) return 2;
            // oneOf hands back a name from the same list, so this second pass finds its kind
            // again.
            for (tools::BwdDamage each : tools::allBwdDamages())
                if (name == tools::bwdDamageName(each)) damage = each;
        } else {
            return options.unknown();
        }
    }
    std::vector<uint8_t> bytes;
    // A damaged file goes before the demo, and the demo before the sample. The version and the
    // colour choice are passed to the sample alone.
    if (damage) bytes = tools::damagedBwdFile(*damage);
    else bytes = (demo ? tools::demoWellDisplay() : tools::sampleWellDisplay(static_cast<float>(version), colors)).bytes();
    errno = 0;
    if (!tools::writeBytes(argv[2], bytes)) {
        sayCannotWrite(argv[2]);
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

// The broken variants of a faces file, by the names --defect takes.
const struct {
    // The name as typed on the command line. The table supplies both the names --defect accepts
    // and the defect each one sets, so a new row is enough for the parser; the usage text in
    // kCommands repeats the names by hand and has to be kept in step.
    const char* name;
    FacesDefect defect;
} kFacesDefects[] = {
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

// Accepts every value it is given, since Options::real has already refused what is not finite.
// These three have the plain function type that real() takes as its check.
bool anyNumber(double) { return true; }
// Zero is allowed and 0.5 is not: 0.499 passes and 0.5 is refused, as the option's message says.
bool isCurvature(double value) { return value >= 0 && value < 0.5; }
// Both ends count, so 0 (no nulls) and 1 (everything null) are valid shares.
bool isShare(double value) { return value >= 0 && value <= 1; }

// A box of 2 x axes numbers, the minima then the maxima, each minimum below its maximum.
bool takeBox(Options& options, const char* takes, int axes, double* box[]) {
    // Fills the caller's variables through the pointers as it reads, so some may already have
    // changed when a later number is refused. Callers end the command in that case and do not use
    // them.
    for (int i = 0; i < 2 * axes; ++i)
        if (!options.real(takes, anyNumber, box[i])) return false;
    for (int axis = 0; axis < axes; ++axis) {
        // Pairs each minimum with the maximum that lies axes places further on: with three axes,
        // box[1] is compared with box[4], Y0 with Y1. Equal bounds are refused too, so the box has
        // an extent along each axis.
        if (*box[axis] < *box[axis + axes]) continue;
        char bounds[80];
        std::snprintf(bounds, sizeof bounds, "%g .. %g", *box[axis], *box[axis + axes]);
        return options.refuse(bounds, takes);
    }
    return true;
}

// Turns the options into one FacesFileDescription, writes the faces file from it and, with --ply,
// a triangle file as well. Options may come in any order, and a repeated one overrides its earlier
// value.
int makeFaces(int argc, char** argv) {
    const char* path = argv[2];
    FacesFileDescription description;
    const char* plyPath = nullptr;
    Options options("faces", argc, argv, 3);
    while (options.next()) {
        // Options without a value leave this true; the others store their outcome here, and the
        // single test at the end of the loop turns a failure into status 2. The message has been
        // printed by then.
        bool ok = true;
        if (options.is("--old-space")) {
            description.currentSpaceBlock = false;
        } else if (options.is("--scrambled")) {
            description.scrambled = true;
        } else if (options.is("--unsliced")) {
            description.sliced = false;
        } else if (options.is("--fault")) {
            description.fault = true;
        } else if (options.is("--fault-faces")) {
            // Fault faces need a fault, so this option switches it on and works without --fault.
            description.fault = true;
            description.faultFaces = true;
        } else if (options.is("--version")) {
            std::string version;
            // Taken as names and not as a range because 3 is not among them. It also means that
            // stoi below only ever sees one of these three digits.
            ok = options.oneOf({"1", "2", "4"}, &version);
            if (ok) description.version = std::stoi(version);
        } else if (options.is("--zones")) {
            ok = options.whole(1, 1000, &description.zones);
        } else if (options.is("--columns")) {
            ok = options.whole(1, 30000, &description.columns);
        } else if (options.is("--rows")) {
            ok = options.whole(1, 30000, &description.rows);
        } else if (options.is("--curvature")) {
            ok = options.real("a number from 0 up to but not including 0.5", isCurvature, &description.curvature);
        } else if (options.is("--box")) {
            // The minima come first and the maxima after them in the same axis order, which is the
            // layout takeBox pairs up.
            double* box[6] = {&description.xmin, &description.ymin, &description.zmin,
                              &description.xmax, &description.ymax, &description.zmax};
            ok = takeBox(options, "six numbers X0 Y0 Z0 X1 Y1 Z1, each minimum below its maximum", 3, box);
        } else if (options.is("--defect")) {
            std::vector<std::string> names;
            for (const auto& entry : kFacesDefects) names.push_back(entry.name);
            std::string name;
            ok = options.oneOf(names, &name);
            // The ok test matters after a refusal: the name is then still empty and the defect
            // must stay as it was.
            for (const auto& entry : kFacesDefects)
                if (ok && name == entry.name) description.defect = entry.defect;
        } else if (options.is("--ply")) {
            plyPath = options.value("the name of the PLY file to write");
            // The PLY name is an output file like the command's own name but stands among the
            // options, where main does not check it, so the leading dash is refused here. "--ply
            // --fault" thus stops instead of writing a file called --fault.
            ok = plyPath != nullptr && !refusedName("faces", plyPath);
        } else {
            return options.unknown();
        }
        if (!ok) return 2;
    }
    std::string reason;
    // This has to come before the PLY export, which is given the path of the faces file and not
    // the description.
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

// Writes either the sample annotation or a single line. Both take their four numbers from the same
// array, which starts as 0 0 1000 1000.
int makeAnnotation(int argc, char** argv) {
    bool fixed = false, line = false;
    double extent[4] = {0, 0, 1000, 1000};
    // Pointers into extent, in the order X0 Y0 X1 Y1, so that what takeBox and real() store lands
    // in the array.
    double* corners[4] = {&extent[0], &extent[1], &extent[2], &extent[3]};
    Options options("ann", argc, argv, 3);
    while (options.next()) {
        if (options.is("--fixed")) {
            fixed = true;
        } else if (options.is("--extent")) {
            if (!takeBox(options, "four numbers X0 Y0 X1 Y1, each minimum below its maximum", 2, corners)) return 2;
            line = false;
        } else if (options.is("--line")) {
            // Read without takeBox, since a line may run in any direction: 10 0 0 5 is a valid
            // line though X0 is above X1.
            for (double* end : corners)
                if (!options.real("four numbers X0 Y0 X1 Y1, the line's ends", anyNumber, end)) return 2;
            line = true;
        } else {
            return options.unknown();
        }
    }
    const tools::AnnotationFileBuilder file =
        line ? tools::lineAnnotationFile(extent[0], extent[1], extent[2], extent[3])
             : tools::sampleAnnotationFile(fixed, extent[0], extent[1], extent[2], extent[3]);
    errno = 0;
    if (!file.write(argv[2])) {
        sayCannotWrite(argv[2]);
        return 1;
    }
    return 0;
}

// Takes the font directory from argv[2] and the output from argv[3]; main has made sure that both
// are there. The whole source is built in memory first, so a failure while building leaves an
// existing output file untouched.
int makeGlyphTables(int, char** argv) {
    std::string source, reason;
    if (!tools::buildGlyphTableSource(argv[2], &source, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    if (!tools::writeTextFile(argv[3], source)) {
        sayCannotWrite(argv[3]);
        return 1;
    }
    return 0;
}

// The most records a generated scattered-data file holds (lines times points).
constexpr long long kMostScatterRecords = 100000000;

int makeScatter(int argc, char** argv) {
    tools::ScatterFilePlan plan;
    std::string path = argv[2];
    // The text after the last dot picks the kind: "out/wells.pdat" gives "pdat". A name without a
    // dot, or with another ending, keeps the plan's default kind, and the comparison is
    // case-sensitive.
    size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (extension == "pdat" || extension == "path") plan.kind = extension;
    // Serves both the list of names --variant accepts and the lookup of the chosen one, like
    // kFacesDefects for faces.
    const std::pair<const char*, tools::ScatterVariant> variants[] = {
        {"no-header", tools::ScatterVariant::NoHeader},       {"no-x", tools::ScatterVariant::NoX},
        {"no-y", tools::ScatterVariant::NoY},                 {"nothing-for-z", tools::ScatterVariant::NothingForZ},
        {"all-invalid", tools::ScatterVariant::AllInvalid},   {"blank-and-comment", tools::ScatterVariant::BlankAndComment},
        {"rejected-row", tools::ScatterVariant::RejectedRow},
    };
    Options options("scatter", argc, argv, 3);
    while (options.next()) {
        bool ok = true;
        if (options.is("--fixed")) plan.fixed = true;
        else if (options.is("--features")) plan.featureIds = true;
        else if (options.is("--symbols")) plan.symbolColumns = true;
        else if (options.is("--time")) plan.time = true;
        else if (options.is("--property")) plan.property = true;
        else if (options.is("--radius")) plan.radius = true;
        else if (options.is("--text")) plan.unclaimedText = true;
        else if (options.is("--downward")) plan.zDownward = true;
        else if (options.is("--crlf")) plan.crlf = true;
        else if (options.is("--crlf-header")) plan.crlfHeader = true;
        else if (options.is("--no-final-line-end")) plan.finalLineEnd = false;
        else if (options.is("--lines")) ok = options.whole(0, 1000000, &plan.lines);
        else if (options.is("--points")) ok = options.whole(1, kMostScatterRecords, &plan.pointsPerLine);
        else if (options.is("--z")) ok = options.whole(0, 100, &plan.zColumns);
        else if (options.is("--unclaimed")) ok = options.whole(0, 1000, &plan.unclaimedReals);
        else if (options.is("--nulls")) ok = options.real("a number from 0 to 1", isShare, &plan.nullShare);
        else if (options.is("--seed")) ok = options.whole(0, 4294967295LL, &plan.seed);
        else if (options.is("--z-units")) {
            // The word is stored as typed, with no list of units to check it against; a missing
            // value is the one thing refused here.
            const char* units = options.value("the units word of the Z columns");
            if (units != nullptr) plan.zUnits = units;
            ok = units != nullptr;
        } else if (options.is("--variant")) {
            std::vector<std::string> names;
            for (const auto& each : variants) names.push_back(each.first);
            std::string name;
            ok = options.oneOf(names, &name);
            for (const auto& [variantName, variant] : variants)
                if (ok && name == variantName) plan.variant = variant;
        } else {
            return options.unknown();
        }
        if (!ok) return 2;
    }
    // Checked after the loop because the limit concerns two options that can come in either order.
    // Widened before multiplying: 1000000 lines of 100000000 points are each within their own
    // range, but their product of 10^14 does not fit an int. Zero lines count as one, so the
    // points alone are still limited.
    const long long records = static_cast<long long>(std::max(plan.lines, 1)) * plan.pointsPerLine;
    if (records > kMostScatterRecords) {
        std::fprintf(stderr, "quarry-gen scatter: --lines %d and --points %d make %lld records; at most %lld\n",
                     plan.lines, plan.pointsPerLine, records, kMostScatterRecords);
        return 2;
    }
    errno = 0;
    if (!tools::writeScatterFile(path, plan)) {
        sayCannotWrite(path);
        return 1;
    }
    return 0;
}

// A legacy 3D grid: tiny, for a reader to be tried on by hand or by a test.
int makeLegacyGrid(int argc, char** argv) {
    int nodes[3] = {4, 3, 2};
    int trailer = 0;
    bool projection = false;
    Options options("legacy-grid", argc, argv, 3);
    while (options.next()) {
        bool ok = true;
        if (options.is("--nodes")) {
            // Once one number fails, the rest are not read, so a bad value gives one message and
            // not up to three.
            for (int& n : nodes) ok = ok && options.whole(1, 100, &n);
        } else if (options.is("--trailer")) {
            ok = options.whole(0, 3, &trailer);
        } else if (options.is("--projection")) {
            projection = true;
        } else {
            return options.unknown();
        }
        if (!ok) return 2;
    }
    tools::LegacyGridPlan plan = tools::legacyGrid3dPlan(nodes[0], nodes[1], nodes[2]);
    plan.trailerRecords = trailer;
    plan.withProjection = projection;
    errno = 0;
    if (!tools::writeBytes(argv[2], tools::buildLegacyGrid(plan))) {
        sayCannotWrite(argv[2]);
        return 1;
    }
    return 0;
}

// What each command writes, as --help prints it after "usage: quarry-gen ".
struct Command {
    // Matched exactly against the first argument in main.
    const char* name;
    // The first line doubles as the entry in the general list, where printUsage cuts at the first
    // line break. The text must end with a line break of its own, since main prints it without
    // adding one.
    const char* usage;
    int names;  // the file or directory names that come first; the last is where it writes
    // Gets the full, unshifted argument list, so a command's names start at argv[2]. The result
    // becomes the exit status of the program.
    int (*run)(int argc, char** argv);
};

// Fits makeDemo, which needs the directory alone, to the signature the command table calls for.
int makeDemoCommand(int, char** argv) { return makeDemo(argv[2]); }

// The target is optional, so the table counts just the directory as a required name and the
// argument count decides here whether argv[3] may be read. Without it an empty target is passed,
// which the usage describes as every target.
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
    // The directory is created first, with its parents, so the set can go into a place that does
    // not exist yet.
    if (!makeDirectory(argv[2])) return 1;
    std::string reason;
    if (!tools::writeConformalSet(argv[2], nullptr, &reason)) {
        std::fprintf(stderr, "quarry-gen: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

// main looks commands up here and printUsage lists them in this order. A new command needs a row
// with its name, usage, name count and function. The options in the usage are plain text, so a
// change in a command's parsing has to be repeated here.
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
     "  count-past-end, huge-color-count, negative-color-count, truncated-header, nul-bytes).\n",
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
     "    --property --radius --unclaimed N --text --nulls F --seed N --crlf --crlf-header\n"
     "    --no-final-line-end\n"
     "    --variant NAME   no-header, no-x, no-y, nothing-for-z, all-invalid, blank-and-comment,\n"
     "                     rejected-row\n",
     1, makeScatter},
    {"legacy-grid",
     "legacy-grid <file> [--nodes NX NY NZ] [--trailer N] [--projection]\n"
     "  A 3D grid in the suite's oldest layout (\"3GRD\": big-endian records after a 320-byte\n"
     "  text header), of 4 x 3 x 2 nodes unless --nodes gives 1 to 100 a side, over x 0..100,\n"
     "  y 0..50, z 0..10; node (i, j, k) holds i + 10 j + 100 k. --trailer: that many of its\n"
     "  trailer records (0 to 3, none unless given); --projection: a projection record.\n",
     1, makeLegacyGrid},
};

// Matches the whole argument, so a file name that merely contains "-h" does not ask for help.
bool asksForHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: quarry-gen <command> <name> [options], one of:\n");
    for (const Command& command : kCommands) {
        const char* text = command.usage;
        // Prints the usage up to its first line break: strcspn gives that length, and the cast is
        // needed because the precision of %.*s must be an int.
        std::fprintf(out, "  %.*s\n", static_cast<int>(std::strcspn(text, "\n")), text);
    }
    std::fprintf(out, "quarry-gen <command> --help (or -h) prints the command's usage and options.\n");
}

}  // namespace

// Settles help, the command, the number of names and their form in that order, and only then runs
// the command, so a mistake found here ends with status 2 before anything is written.
int main(int argc, char** argv) {
    // The count is tested first so that argv[1] is read only when it exists. Help that was asked
    // for goes to standard output with status 0; a call without arguments gets the same text on
    // standard error with status 2.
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
    // Looks through every argument before the names are counted or checked. "faces --help" would
    // otherwise fail for want of a file or be refused as a name with a dash. It also means that
    // --help or -h asks for help even where an option's value would stand.
    for (int a = 2; a < argc; ++a) {
        if (asksForHelp(argv[a])) {
            std::printf("usage: quarry-gen %s", command->usage);
            return 0;
        }
    }
    // The program and the command take the first two places: glyph-tables with its two names needs
    // an argc of at least 4.
    if (argc < 2 + command->names) {
        std::fprintf(stderr, "usage: quarry-gen %s", command->usage);
        return 2;
    }
    // Covers just the leading names, as the options after them rightly start with a dash. "faces
    // --fault x.faces" is stopped here, before --fault can be taken for the file to write.
    for (int a = 2; a < 2 + command->names; ++a)
        if (refusedName(command->name, argv[a])) return 2;
    return command->run(argc, argv);
}
