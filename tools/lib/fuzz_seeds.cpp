// Seeds of the fuzz targets, one builder per target.
#include "tools/lib/fuzz_seeds.h"
#include "tools/lib/output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "color/color_tables.h"
#include "data/container.h"
#include "platform/temp_files.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"
#include "tools/lib/kernel_file_writer.h"
#include "tools/lib/sgi_writer.h"
#include "tools/lib/terrain_grid.h"
#include "tools/lib/vue_text_writer.h"

namespace tools {

namespace {

// The length comes from the string and not from a terminator, so the text goes into the seed byte
// for byte, bare carriage returns and a missing last line end included.
std::vector<uint8_t> textBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// ---- Faces files and containers --------------------------------------------------------

// Small models: every header version, scrambled, unsliced, a fault, every optional record
// field, and every broken variant.
std::vector<FuzzSeed> facesSeeds() {
    std::vector<FuzzSeed> seeds;
    // Takes the description by value, so shrinking it leaves the caller's d alone. Zones are
    // capped at 2, while columns and rows are set to 2 whatever the case asked for: no case gets a
    // larger lattice through add.
    auto add = [&seeds](const std::string& name, FacesFileDescription d) {
        d.zones = std::min(d.zones, 2);
        d.columns = 2;
        d.rows = 2;
        seeds.push_back({name + ".faces", buildFacesFile(d)});
    };
    for (int version : {1, 2, 4}) {
        FacesFileDescription d;
        d.version = version;
        add("version" + std::to_string(version), d);
    }
    FacesFileDescription d;
    // The cases below share d, and it is set back to a fresh description before each new case.
    // Without the reset a setting would leak into the next seed: the unsliced one would be
    // scrambled as well.
    d.scrambled = true;
    add("scrambled", d);
    d = FacesFileDescription();
    d.sliced = false;
    add("unsliced", d);
    d = FacesFileDescription();
    // faultColumn stays at -1, the middle column line, so the two columns set by add leave one
    // column of cells on each side of the fault. The curvature of 0.2 keeps below the 0.4 that
    // FacesFileDescription gives as the limit.
    d.fault = true;
    d.curvature = 0.2;
    add("fault", d);
    d = FacesFileDescription();
    // The five bits together make 0x1F0. The version stays at its default of 2, one of the two for
    // which currentSpaceBlock counts, so this seed also covers the other choice of Space block.
    d.extraSurfaceFlags = 0x10 | 0x20 | 0x40 | 0x80 | 0x100;
    d.currentSpaceBlock = false;
    add("all-record-fields", d);
    d = FacesFileDescription();
    d.rangePlanes = true;
    // One value per zone: the two values match the two zones that add lets through, so a change to
    // that cap needs a change here too.
    d.zoneProperties = {1.5, 2.5};
    d.info = "*author|tools*purpose|fuzz";
    add("range-planes", d);
    // This list is kept by hand, unlike the damage lists of the other formats, which come from
    // functions such as allGridDamages. A new FacesDefect gets no seed until it is added here. The
    // 19 entries are the enum's values without None.
    const FacesDefect defects[] = {
        FacesDefect::Version3,          FacesDefect::DirectoryRecordLength17, FacesDefect::TruncatedSurfaceBlock,
        FacesDefect::TruncatedVolumeTable, FacesDefect::ParentRowOutOfRange, FacesDefect::SiblingLoop,
        FacesDefect::SurfaceIdOutOfRange, FacesDefect::ListCountMismatch,   FacesDefect::SlotCountFour,
        FacesDefect::StringIndexOutOfRange, FacesDefect::NodeWordOutOfRange, FacesDefect::FirstNodeOutOfRange,
        FacesDefect::CornerCountTwo,    FacesDefect::OversizedPolygonPart,   FacesDefect::EdgeRunPastEnd,
        FacesDefect::CellListTooLong,   FacesDefect::SurfaceFlagsNone,       FacesDefect::RingIntoAnotherVertex,
        FacesDefect::VertexWithoutRing};
    // Counts positions in the list, not enum values: Version3 becomes defect0 although its enum
    // value is 1. An entry put into the middle renames the seeds after it, so a new one is best
    // added at the end.
    int n = 0;
    for (FacesDefect defect : defects) {
        d = FacesFileDescription();
        d.defect = defect;
        add("defect" + std::to_string(n++), d);
    }
    return seeds;
}

// Builds one image, keeps it as the first seed and derives a damaged seed from it for each known
// damage. The faces file at the end gives the container reader an image that a different writer
// produced.
std::vector<FuzzSeed> containerSeeds() {
    ContainerBuilder builder(0xC0DE0001u);
    builder.addString("first");
    builder.addString("");
    builder.addString("a longer string of the table");
    builder.body().u32(7);
    builder.body().f64(2.5);
    builder.newSection();
    builder.body().u32(8);
    // finish follows without a body write in between, so this code puts nothing into the third
    // section. The first section holds a u32 and an f64, the second a single u32.
    builder.newSection();
    std::vector<uint8_t> image = builder.finish();
    std::vector<FuzzSeed> seeds = {{"three-sections.cont", image}};
    for (ContainerDamage damage : allContainerDamages())
        seeds.push_back({std::string(containerDamageName(damage)) + ".cont", damageContainer(image, damage)});
    // Goes to buildFacesFile directly: the add helper in facesSeeds would turn this 1 x 1 lattice
    // into 2 x 2.
    FacesFileDescription faces;
    faces.columns = 1;
    faces.rows = 1;
    faces.zones = 1;
    seeds.push_back({"faces.cont", buildFacesFile(faces)});
    return seeds;
}

// ---- Grids -----------------------------------------------------------------------------

std::vector<FuzzSeed> gridSeeds() {
    std::vector<FuzzSeed> seeds;
    const GridLayout layouts[] = {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig};
    const GridBody bodies[] = {GridBody::None,      GridBody::Real,      GridBody::Byte,      GridBody::Short,
                               GridBody::BrickReal, GridBody::BrickByte, GridBody::BrickShort};
    // Numbers the 21 grids (3 layouts x 7 bodies) and picks their options by its remainders. Seven
    // shares no factor with 2, 3, 4 or 5, so a body meets other options under each layout. Real,
    // for example, is n = 1, 8 and 15: 3D with a conformal type, then 2D with a polygon, then 3D
    // with a border and a Space token.
    int n = 0;
    for (GridLayout layout : layouts) {
        for (GridBody body : bodies) {
            bool bricked = body == GridBody::BrickReal || body == GridBody::BrickByte || body == GridBody::BrickShort;
            GridFilePlan plan;
            plan.layout = layout;
            plan.body = body;
            // A bricked body is 3D whatever n is, and the other bodies alternate: n = 4
            // (BrickReal) is 3D although it is even, n = 2 (Byte) is 2D. Set this before nz, which
            // depends on it, and nz before the values, whose number follows from the node counts.
            plan.is3d = bricked || n % 2 == 1;
            plan.nx = 4;
            plan.ny = 3;
            plan.nz = plan.is3d ? 3 : 1;
            plan.values = patternValues(plan.nx, plan.ny, plan.nz, true);
            plan.scale = 0.5f;
            plan.offset = -2.0f;
            plan.border = n % 3 == 0;
            plan.description = "seed";
            plan.valueName = "DEPTH";
            plan.history = {"written for fuzzing"};
            if (n % 4 == 0) plan.polygons = {{{0, 1, 1}, {0, 0, 1}}};
            // True for n = 0, 5, 10, 15 and 20. The other grids leave the Space token out, so a
            // reader meets headers with and without it.
            if (n % 5 == 0) {
                plan.writeSpaceToken = true;
                plan.space.xmin = 0;
                plan.space.xmax = 100;
                plan.space.ymin = 0;
                plan.space.ymax = 50;
                plan.space.zmin = 0;
                plan.space.zmax = 10;
                plan.space.xyUnits = 8;
                plan.space.zUnits = 8;
                plan.space.projection = -1;
                plan.space.ellipsoid = -1;
            }
            // Remainder 1 keeps the conformal type apart from the border, which takes remainder 0,
            // so no grid here has both. Of n = 1, 4, 7, 10, 13, 16 and 19, the grids 10 and 16
            // drop out because they are 2D.
            if (plan.is3d && n % 3 == 1) {
                plan.conformalType = 1;
                plan.parameterValues = {1, 2, 3, 4};
            }
            // n moves on only here, after the last option has read it, so the number in the name
            // is the one that explains the grid's options.
            seeds.push_back({"grid" + std::to_string(n++) + ".3grd", buildGridFile(plan)});
        }
    }
    // The same damage is made for three layouts, so the layout's number goes into the name.
    // Without it three seeds would share one name, and writeSeedFiles would send them to the same
    // path.
    for (GridLayout layout : layouts)
        for (GridDamage damage : allGridDamages())
            seeds.push_back({std::string(gridDamageName(damage)) + std::to_string(static_cast<int>(layout)) + ".3grd",
                             damagedGridFile(damage, layout)});
    return seeds;
}

std::vector<FuzzSeed> legacyGridSeeds() {
    std::vector<FuzzSeed> seeds;
    for (int trailers = 0; trailers <= 4; ++trailers) {
        LegacyGridPlan plan;
        plan.is3d = true;
        plan.nx = 3;
        plan.ny = 2;
        plan.nz = 2;
        plan.values = patternValues(3, 2, 2, false);
        // Even trailer counts get the projection and odd ones do not. Five files thus cover the
        // counts 0 to 4 and both projection settings, though not every pairing of the two.
        plan.withProjection = trailers % 2 == 0;
        plan.trailerRecords = trailers;
        seeds.push_back({"3d-trailers" + std::to_string(trailers) + ".grd", buildLegacyGrid(plan)});
    }
    for (bool projection : {false, true}) {
        LegacyGridPlan plan;
        plan.nx = 4;
        plan.ny = 3;
        plan.values = patternValues(4, 3, 1, true);
        plan.withProjection = projection;
        // Each 2D file has just one of the two: 2d.grd carries the 80-byte record,
        // 2d-projection.grd the projection. is3d and nz keep their defaults here, and the values
        // are made for a single layer.
        plan.with80ByteRecord = !projection;
        plan.faultPath = "faults.flt";
        seeds.push_back({std::string("2d") + (projection ? "-projection" : "") + ".grd", buildLegacyGrid(plan)});
    }
    for (LegacyDamage damage : allLegacyDamages())
        seeds.push_back({std::string(legacyDamageName(damage)) + ".grd", damagedLegacyGrid(damage)});
    return seeds;
}

// ---- Text files ------------------------------------------------------------------------

std::vector<FuzzSeed> textHeaderSeeds() {
    std::vector<FuzzSeed> seeds = {{"scattered.dat", textBytes(buildTextDataFile(scatteredDataPlan(4)))}};
    TextDataFilePlan wells;
    // The last line repeats Description after the End line, so a reader that runs past the end of
    // the header would take the second text in place of "first". The lines before it mix keywords
    // that hold numbers, quoted text and comma lists.
    wells.headerLines = {"# Type: well data", "# Version: 7.6", "# Description: first", "# Format: FIXED",
                         "# Field: x 1 10", "# Field: y 11 20 feet", "# Field: wellid 21 30",
                         "# Date: 2001-02-03", "# Dateformat: DDMM", "# Ditto: \"Well Name\", Zone",
                         "# Line_decimate_factor: 3", "# Zdatum_above_MSL: 12.5", "# Projection: State Plane",
                         "# Zone: 4203", "# Ellipsoid: Clarke 1866", "# Units: feet", "# End:",
                         "# Description: after the end"};
    // The record stops at column 24 while wellid is declared as columns 21 to 30, so a
    // fixed-format reader has to accept a last field that is cut short by the end of the line.
    wells.records = {"     100.0     200.0 W-1"};
    seeds.push_back({"wells.dat", textBytes(buildTextDataFile(wells))});
    for (TextHeaderDamage damage : allTextHeaderDamages())
        seeds.push_back({std::string(textHeaderDamageName(damage)) + ".dat",
                         textBytes(buildTextDataFile(damagedTextDataFile(damage)))});
    return seeds;
}

std::vector<FuzzSeed> scatterRecordSeeds() {
    std::vector<FuzzSeed> seeds = {{"plain.dat", textBytes(buildTextDataFile(scatteredDataPlan(6)))}};
    TextDataFilePlan roles;
    // Thirteen fields numbered by token position. The records below must keep 13 tokens each, a
    // quoted text counting as one, or the values slide into the wrong roles.
    roles.headerLines = {"# Type: scattered data", "# Version: 8", "# Format: free", "# Field: 1 x", "# Field: 2 y",
                         "# Field: 3 z meters", "# Field: 4 lineid non-numeric", "# Field: 5 symbol integer",
                         "# Field: 6 zonecol integer", "# Field: 7 featurecol integer", "# Field: 8 featureid non-numeric",
                         "# Field: 9 comment non-numeric", "# Field: 10 time", "# Field: 11 depth feet",
                         "# Field: 12 label non-numeric", "# Field: 13 count integer", "# End:"};
    // Once the C++ escapes are resolved, the comment in the second record holds backslash-quote
    // pairs and a doubled backslash. The integer fields get awkward values on purpose: 64.5 and
    // 10.9 have fractions, and 2e12 does not fit in 32 bits. Empty quoted tokens stand in for
    // texts, and the third record ends in a carriage return.
    roles.records = {"500100 6000200 -1500 W1 3 12 5 F1 \"a b\" 1.5 20 lab 7",
                     "500110 6000210 1e20 W1 0 300 64.5 F2 \"say \\\"hi\\\", \\\\ ok\" 2.5 \"\" \"\" -999999",
                     "500120 6000220 -1510 \"\" 11 -999999 65 \"\" c 3 30 x 9\r",
                     "1e20 6000230 -1520 W2 10.9 256 0 F3 d 4 40 y 2e12"};
    seeds.push_back({"roles.dat", textBytes(buildTextDataFile(roles))});
    TextDataFilePlan glyphs;
    // Eleven fixed fields of ten columns each, so a value has to end on a multiple of ten to fall
    // into its own field.
    glyphs.headerLines = {"# Type: scattered data", "# Version: 8", "# Format: fixed", "# Field: vec_x1 1 10",
                          "# Field: vec_y1 11 20", "# Field: vec_z1 21 30", "# Field: vec_x2 31 40",
                          "# Field: vec_y2 41 50", "# Field: vec_z2 51 60", "# Field: vec_lenpct 61 70",
                          "# Field: axislenmin 71 80", "# Field: orig_pt 81 90", "# Field: tplunge 91 100",
                          "# Field: fourc_x1 101 110", "# End:"};
    // The first record fills all eleven fields up to column 110. The second leaves columns 21 to
    // 30 blank, so vec_z1 has no value, and stops at column 70, after vec_lenpct, which leaves the
    // last four fields without any text.
    glyphs.records = {"       100       200       300       110       210       310       0.1         2       3.9        45       100",
                      "       100       200                 110       210       310       1.5",
                      "       1e20"};
    seeds.push_back({"glyphs.dat", textBytes(buildTextDataFile(glyphs))});
    return seeds;
}

std::vector<FuzzSeed> lasSeeds() {
    std::vector<FuzzSeed> seeds;
    LasFilePlan plan;
    seeds.push_back({"plain.las", textBytes(buildLasFile(plan))});
    // Continues from the plan above, which is still at its defaults, so wrapping is the one
    // difference between the first two seeds. The later cases start over with a fresh LasFilePlan.
    plan.wrap = true;
    seeds.push_back({"wrapped.las", textBytes(buildLasFile(plan))});
    plan = LasFilePlan();
    plan.withoutData = true;
    seeds.push_back({"no-data.las", textBytes(buildLasFile(plan))});
    plan = LasFilePlan();
    // Two curve lines of unusual shape are added to the default ones: the first has braces where a
    // unit would stand, the second starts with the dot and so has nothing before it.
    plan.curves.push_back("NAME.   {S} : facies name");
    plan.curves.push_back(".M : no mnemonic");
    seeds.push_back({"bad-curve.las", textBytes(buildLasFile(plan))});
    plan = LasFilePlan();
    plan.lineEnds = {"\r"};
    seeds.push_back({"cr-lines.las", textBytes(buildLasFile(plan))});
    // The plan is not reset after the carriage-return seed: the three line ends replace the single
    // one, and the core records come on top.
    plan.lineEnds = {"\r\n", "\r", "\n"};
    plan.coreRecords = 3;
    seeds.push_back({"two-blocks.las", textBytes(buildLasFile(plan))});
    return seeds;
}

// Annotation files: the samples in both formats, every command and attribute keyword, old
// versions, deep groups and broken blocks.
std::vector<FuzzSeed> annotationSeeds() {
    std::vector<FuzzSeed> seeds = {{"sample.ann", textBytes(sampleAnnotationFile(false, 0, 0, 1000, 1000).build())},
                                   {"fixed.ann", textBytes(sampleAnnotationFile(true, -50, 10, 50, 90).build())}};
    AnnotationFileBuilder old;
    // Declares four attribute sets, a to d, one for each type: line, text, polygon and symbol.
    // Order matters within the chain, as each set's name comes first and its settings follow. Some
    // values are odd on purpose, such as the negative arrow size or "maybe" for a yes or no.
    old.attribute("version_of_attributes", "2.0").attribute("plotting_units", "cm").attribute("scale", "500")
        .attribute("exaggeration", "0").attribute("reverse_X").attribute("colortable", "t")
        .attribute("attributes", "a").attribute("type", "line").attribute("pattern", "-7")
        .attribute("begin_arrow_type", "2").attribute("begin_arrow_size", "0.2").attribute("end_arrow_size", "-1")
        .attribute("attributes", "b").attribute("type", "text").attribute("kind", "line").attribute("anchor", "3")
        .attribute("follow_line", "no").attribute("weight", "2").attribute("spacing", "0.3")
        .attribute("visibility", "yes").attribute("priority", "10").attribute("surroundWithType", "1")
        .attribute("attributes", "c").attribute("type", "polygon").attribute("pattern", "-2").attribute("factor", "2")
        .attribute("attributes", "d").attribute("type", "symbol").attribute("pattern", "-1")
        .attribute("immovable", "maybe").attribute("intensity", "3").attribute("color_def", "0x10: 1/2/3");
    // Runs through the drawing commands with the sets declared above. Near the end come a SETATR
    // without a name, one naming zz, which is not among a to d, and an ENDGRP although no GROUP
    // was opened. In the SRFPLY block, nullPoint parts two runs of three points.
    old.line("VERSION 9").line("SETAHD 1").line("SETANG 30").line("SETCHR 1 0.05").line("SETPBD 9 3 0.02")
        .line("SETPEN 2 3 4").line("SETTXT 3 1 0.4 2").line("SETWID 0.02").line("SETATR a").line("SRFLNE -9 0 1")
        .point(0, 0, "L").point(1, 1, "L").line("SYMBOLLINE").point(2, 2).line("SRFPLY 4 0.5 0").point(0, 0)
        .point(3, 0).point(3, 3).nullPoint().point(1, 1).point(2, 1).point(2, 2).line("SRFSYM 2 3 7 15")
        .point(5, 5, "S").line("SRFPST 1 2 3 a "" c d e").line("PAGLNE").line("SRFLLG").line("SYMKEY")
        .line("VUELNE").line("LGDPAT").line("SETATR").line("SETATR zz").line("ENDGRP").line("SRFSYM").point(9, 9);
    seeds.push_back({"every-command.ann", textBytes(old.build())});
    AnnotationFileBuilder deep;
    // Opens 260 groups and closes none, so the file ends with all of them still open. At each
    // level a three-point polygon and a label follow the GROUP line, which keeps the parser busy
    // with drawing inside the nesting and not just with counting it.
    for (int level = 0; level < 260; ++level) deep.line("GROUP").line("SRFPLY").point(level, 0).point(level, 1)
        .point(level + 1, 1).line("LABEL 0 1").line("edge");
    seeds.push_back({"deep-groups.ann", textBytes(deep.build())});
    // The field names are east and y, so a reader that looks up its columns by name finds no x for
    // the point.
    seeds.push_back({"no-x.ann", textBytes(AnnotationFileBuilder().fieldNames("east", "y").line("SRFSYM").point(1, 1)
                                                .build())});
    // Typed out as raw text and not made with the builder, so that the drawing lines come without
    // the header that a field layout would be read from.
    seeds.push_back({"headerless.ann", textBytes("#attributes:a\n#size 0\n#bogus\nSRFTXT 5 0\n1 2 \"t x\"\nLABEL\n")});
    return seeds;
}

// Colour files are written by the colour library itself, through a scratch file.
std::vector<FuzzSeed> colorSeeds() {
    std::vector<FuzzSeed> seeds;
    std::error_code error;
    std::string directory = std::filesystem::temp_directory_path(error).string();
    // The empty list also drops the two typed-out seeds at the end, which need no scratch file.
    // writeFuzzSeeds takes an empty list as an error, so the loss is reported there and not passed
    // over.
    if (error) return seeds;
    // One set of 64 entries serves all three kinds of file. The formulas keep red, green and blue
    // within 0 to 255: blue wraps, for instance, from 222 at i = 6 to 3 at i = 7. The levels rise
    // by 10 from -100, so they are strictly increasing.
    int red[64], green[64], blue[64], levels[64];
    for (int i = 0; i < 64; ++i) {
        red[i] = (i * 4) % 256;
        green[i] = 255 - (i * 3) % 256;
        blue[i] = (i * 37) % 256;
        levels[i] = i * 10 - 100;
    }
    for (const char* extension : {".pclr", ".zclr", ".fclr"}) {
        // The colour library writes to a path, so the bytes have to take a detour through a file.
        // If no scratch file can be made, this extension is left out and the others still get
        // their seeds.
        std::string path = platformCreateTempFile(directory, "quarry-color-seed-", extension);
        if (path.empty()) continue;
        // The .zclr table takes the first 20 entries with their levels, -100 to 90. The other two
        // take all 64 and pass null for the levels.
        bool zTable = std::string(extension) == ".zclr";
        // Any result but 0 is a failure. The scratch file exists already at this point, so it has
        // to be removed on this path as well.
        if (writeColorFile(path.c_str(), zTable ? 20 : 64, red, green, blue, zTable ? levels : nullptr) != 0) {
            std::remove(path.c_str());
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them C++ would read
        // the line as the declaration of a function named bytes.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        seeds.push_back({std::string("table") + extension, bytes});
    }
    seeds.push_back({"comments.pclr", textBytes("# Version: 8.0\n\n  255    0    0\n# a comment\n0 255 0\n")});
    // The values 300 and -4 lie outside the 0 to 255 of a colour channel, so the reader has to
    // deal with both ends of the range.
    seeds.push_back({"clamped.zclr", textBytes(" 9  255 300 -4  -1\n10 1 2 3 50\n")});
    return seeds;
}

// ---- Vue files ---------------------------------------------------------------------------

// The demo's view, property groups with a continued list, old keywords, comments, indexed
// keywords, a file without a version line and one that ends after a keyword.
std::vector<FuzzSeed> vueSeeds() {
    std::vector<FuzzSeed> seeds;
    seeds.push_back({"demo.vue", textBytes(buildVueText(demoVueSettings()))});
    // The plist value holds a backslash, a line break and three tabs, so the list goes on in the
    // next line of the file. It also mixes commas, spaces and an x between its numbers.
    seeds.push_back({"properties.vue",
                     textBytes(buildVueText({{"pfieldgroup", "(Net sand) seismic"},
                                             {"plist", "1.5, 2 x 3 \\\n\t\t\t4 5"},
                                             {"pcontinuous", "1"},
                                             {"propctstep", "-70"},
                                             {"pfilegroup", "faces"},
                                             {"isosurfminlev", "min"},
                                             {"isosurfmaxdata", "max"},
                                             {"pfieldactive", "(Net sand) seismic"},
                                             {"pfileactive", "3grd"}}))});
    // The second argument replaces the default version with 6.5. The zfield value is two quoted
    // strings joined by a continued line, a form the plist case above does not have.
    seeds.push_back({"old.vue", textBytes(buildVueText({{"isolist", "3 2 1"},
                                                        {"objects1_10", "0111"},
                                                        {"contoursinout", "inside"},
                                                        {"pfield", "Porosity"},
                                                        {"zfield", "\"Depth\" \\\n\"TVD\""}},
                                                       "6.5"))});
    // winxmin appears twice, first behind a # and then plain, so a reader that takes comment lines
    // for settings would see 5 before 10. KeyZone4 differs from keyzone3 in its capitals as well
    // as its number.
    seeds.push_back({"window.vue", textBytes(buildVueText({{"#winxmin", "5"},
                                                           {"winxmin", "10"},
                                                           {"winysize", "5000"},
                                                           {"keyzone3", "\"Sand\""},
                                                           {"KeyZone4", "\"x\""},
                                                           {"twobuttonmouse", "1"},
                                                           {"xminbound", "1"}},
                                                          ""))});
    seeds.push_back({"ends-after-keyword.vue", textBytes("# Version: 8.0\n\nzoom 2\nazimuth")});
    return seeds;
}

// ---- Grid node values ------------------------------------------------------------------

std::vector<FuzzSeed> gridValueSeeds() {
    std::vector<FuzzSeed> seeds;
    const GridLayout layouts[] = {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig};
    // Runs on through both loops: the 12 byte grids are bytes0 to bytes11, and the null cases go
    // on with nulls12 to nulls23. The damaged grids are named by damage and layout and do not use
    // it.
    int n = 0;
    for (GridLayout layout : layouts) {
        for (bool bricked : {false, true}) {
            for (bool border : {false, true}) {
                seeds.push_back({"bytes" + std::to_string(n++) + ".3grd",
                                 buildGridFile(byteGridPlan(5, 4, 3, bricked, layout, border))});
            }
        }
        for (ByteGridDamage damage : allByteGridDamages())
            seeds.push_back({std::string(byteGridDamageName(damage)) + std::to_string(static_cast<int>(layout)) +
                                 ".3grd",
                             damagedByteGridFile(damage, layout)});
    }
    for (GridNullCase nullCase : {GridNullCase::CountUnknown, GridNullCase::CountZero, GridNullCase::CountExact,
                                  GridNullCase::AllNull}) {
        // Pairs each null case with one plain float body, one short body and one bricked byte
        // body, since a null is stored differently in each number type.
        for (GridBody body : {GridBody::Real, GridBody::Short, GridBody::BrickByte}) {
            seeds.push_back({"nulls" + std::to_string(n++) + ".3grd", buildGridFile(nullCasePlan(nullCase, body))});
        }
    }
    return seeds;
}

// ---- SGI images -------------------------------------------------------------------------

// Every channel count, both storages, both row orders, one-pixel rows, and every broken
// variant.
std::vector<FuzzSeed> sgiSeeds() {
    std::vector<FuzzSeed> seeds;
    // The channel count goes into the name, giving rle1 to rle4. The picture stays at 9 x 5, so
    // these four files differ in nothing but their channels.
    for (int channels = 1; channels <= 4; ++channels) {
        seeds.push_back({"rle" + std::to_string(channels) + ".rgb", buildSgiFile(gradientPicture(9, 5), 9, 5, channels)});
    }
    seeds.push_back({"channel-order.rgb", buildSgiFileChannelOrder(gradientPicture(9, 5), 9, 5, 3)});
    seeds.push_back({"verbatim.rgb", buildVerbatimSgiFile(gradientPicture(9, 5), 9, 5, 4, 2)});
    seeds.push_back({"one-pixel.rgb", buildSgiFile(gradientPicture(1, 3), 1, 3, 3)});
    for (SgiDamage damage : allSgiDamages()) {
        seeds.push_back({std::string("damaged-") + sgiDamageName(damage) + ".rgb", damagedSgiFile(damage)});
    }
    return seeds;
}

// ---- Polygon files, stroke fonts and symbol files ------------------------------------------

// Every layout (polygon records, id groups, segments), names and values, an empty polygon,
// and lines that do not read.
std::vector<FuzzSeed> polygonSeeds() {
    std::vector<FuzzSeed> seeds;
    // The first polygon has a null pair (1e20 in x and y) before its last point, which leaves a
    // single point after the break. The second has no points at all, and the empty strings leave
    // out a name or a value in turn.
    const std::vector<PolygonRecord> polygons = {{"north", "fault 2", "", {{0, 0}, {4, 0}, {4, 3}, {1e20, 1e20}, {1, 1}}},
                                                 {"empty", "", "7", {}},
                                                 {"south", "b", "2.5", {{10, 10}, {12, 11}}}};
    seeds.push_back({"polygons.ply", textBytes(buildPolygonFile("polygon", polygons))});
    seeds.push_back({"capitals.ply", textBytes(buildPolygonFile("polygon", polygons, "POLYGON"))});
    // Id A comes back after B. A reader that starts a new line whenever the id changes gets three
    // lines from these four points, one that gathers points by id gets two.
    seeds.push_back({"traverse.trv", textBytes(buildIdGroupedFile("traverse", "traverse",
                                                                  {{0, 0, "A"}, {1, 0, "A"}, {2, 0, "B"}, {3, 0, "A"}}))});
    seeds.push_back({"fault.vflt", textBytes(buildIdGroupedFile("vertical fault", "fltnum", {{1, 2, "7"}, {3, 4, "7"}}))});
    // The first two segments meet at (1, 0), and the third touches neither, so joining segments
    // end to start gives two lines.
    seeds.push_back({"segments.trv", textBytes(buildSegmentFile({{0, 0, 1, 0}, {1, 0, 1, 1}, {5, 5, 6, 6}}))});
    seeds.push_back({"broken.ply", textBytes(buildPolygonFile("polygon", polygons) + "1 oops\n")});
    // Declares the polygon type but only the fields x and y, so nothing in the file says which
    // polygon a point belongs to.
    seeds.push_back({"no-polygon.ply", textBytes("# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n1 2\n")});
    return seeds;
}

std::vector<FuzzSeed> strokeFontSeeds() {
    std::vector<FuzzSeed> seeds;
    // Entries 1 and 3 are used again by index below, so a glyph put in front of them would change
    // the negative seed. The codes are in rising order and include both 0 and 128, one step past
    // 7-bit ASCII.
    const std::vector<StrokeFontGlyph> glyphs = {{0, -1, 1, {{9, 9}}},
                                                 {'A', -3, 3, {{-2, -5}, {2, -5}, {-64, 0}, {0, 0}, {0, 2}}},
                                                 {128, -1, 1, {{8, 8}}},
                                                 {'a', -2, 2, {{0, 0}, {1, 1}}}};
    seeds.push_back({"font05.def", textBytes(buildStrokeFontFile("plain", 10, -2, glyphs, 1))});
    seeds.push_back({"filled.def", textBytes(buildStrokeFontFile("filled", -21, -9, glyphs))});
    // Sets the last member to -3, which the glyphs above leave at its default. The glyph sits
    // between A and a in the font below, so a reader that fails on it still has a glyph to come.
    StrokeFontGlyph negative{'B', 0, 4, {{1, 1}}, -3};
    seeds.push_back({"negative.def", textBytes(buildStrokeFontFile("negative", 21, -9, {glyphs[1], negative, glyphs[3]}))});
    // Three glyphs of 2000 points make 6000 points in one font, enough to press on a reader with a
    // fixed point store.
    const std::vector<std::pair<int, int>> many(2000, {1, 1});
    seeds.push_back({"full.def", textBytes(buildStrokeFontFile("full", 21, -9, {{'A', 0, 4, many}, {'B', 0, 4, many},
                                                                                {'C', 0, 4, many}}, 20))});
    // Both numbers after the name are 0, which gives the font no height. A reader that scales
    // glyphs by dividing by the height has to handle this.
    seeds.push_back({"zero-height.def", textBytes(buildStrokeFontFile("flat", 0, 0, glyphs))});
    return seeds;
}

std::vector<FuzzSeed> symbolSeeds() {
    const std::vector<std::pair<float, float>> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f},
                                                         {-999, 0}, {0, 0}, {0.2f, 0.2f}};
    // The definitions differ in which parts they have: 5, 102 and 103 have components but no
    // points, 100 has points but no components, and 101 has both. The width option appears in
    // small and in capital letters.
    std::vector<SymbolDefinition> symbols = {{5, {2, -6, -14, 49, 46, 47, 48}, {}, false, "", -1},
                                             {100, {}, square, true, "", -1},
                                             {101, {-1, -9}, square, false, "width=0.01", -1},
                                             {102, {1}, {}, false, "WIDTH=0.02", -1},
                                             {103, {57, 1}, {}, false, "", -1}};
    std::vector<FuzzSeed> seeds = {{"symbols.def", textBytes(buildSymbolFile(symbols))}};
    std::vector<SymbolDefinition> every;
    // Gives each component a symbol of its own, so that one the reader refuses does not hide the
    // rest. The numbers start at 72 - 16 + 17 = 73 for component -16 and end at 145 for 56.
    // Component 0 is left out, and number 89 with it.
    for (int component = -16; component <= 56; ++component)
        if (component != 0) every.push_back({72 + component + 17, {component}, {}, false, "", -1});
    seeds.push_back({"every-component.def", textBytes(buildSymbolFile(every))});
    // The three texts below are typed out because they break the layout. Each starts with a line
    // for symbol 104, so the reader is already at work when the trouble comes.
    seeds.push_back({"bad-number.def", textBytes("104 1 0 1\n1001 0 0\n")});
    seeds.push_back({"bad-count.def", textBytes("104 1 0 1\n105 -2 0\n105 0 -20000\n")});
    seeds.push_back({"cut-short.def", textBytes("104 1 2 1 0.5\n")});
    return seeds;
}

// 3D grids read through the grid library's own objects: every frame kind, a conformal
// record, header tokens, every body kind, and the broken variants.
std::vector<FuzzSeed> grid3dSeeds() {
    std::vector<FuzzSeed> seeds;
    int n = 0;
    // Makes the plan that the seeds of this function start from; the later ones change one part of
    // it. The 4 x 3 x 3 node counts are repeated in the patternValues call, and the conformal
    // record below is sized for them too.
    auto plan3d = [](GridBody body) {
        GridFilePlan plan;
        plan.is3d = true;
        plan.nx = 4;
        plan.ny = 3;
        plan.nz = 3;
        plan.body = body;
        plan.scale = 0.5f;
        plan.values = patternValues(4, 3, 3, true);
        // Folds ordinary values below 100, so 1234 would become 34, to agree with the extremes of
        // 0 and 99 declared below. The test leaves nulls (1e20) as they are: fmod would turn them
        // into ordinary numbers.
        for (float& v : plan.values)
            if (v < 1e19f) v = std::fmod(v, 100.0f);
        plan.writeSpaceToken = true;
        plan.space = boxSpace(0, 30, 0, 20, -10, 0);
        plan.valueName = "value";
        plan.gridKind = 2;
        plan.extremes = std::make_pair(0.0f, 99.0f);
        plan.integers87 = std::vector<int32_t>{1, 2, 3, 4, 5};
        plan.history = {"seed"};
        return plan;
    };
    for (GridBody body : {GridBody::Real, GridBody::Byte, GridBody::Short, GridBody::BrickReal, GridBody::BrickByte})
        seeds.push_back({"body" + std::to_string(n++) + ".3grd", buildGridFile(plan3d(body))});
    GridFilePlan rotated = plan3d(GridBody::Real);
    rotated.space = rotatedSpace(10, 20, -5, 30, 20, 10, 0.4);
    seeds.push_back({"rotated.3grd", buildGridFile(rotated)});
    GridFilePlan framed = plan3d(GridBody::Real);
    // Taken three at a time, the axes are (3, 1, 0), (-1, 3, 0) and (0, 0, 2). They stand at right
    // angles, as 3 x -1 + 1 x 3 = 0, but are not of unit length, so a reader cannot take them for
    // plain directions.
    const double origin[3] = {1, 2, 3}, axes[9] = {3, 1, 0, -1, 3, 0, 0, 0, 2};
    framed.space = frameSpace(origin, axes);
    seeds.push_back({"frame.3grd", buildGridFile(framed)});
    GridFilePlan conformal = plan3d(GridBody::Real);
    ConformalPlan record;
    // The sizes follow from plan3d: 4 x 3 = 12 nodes for base and spacing, and 3 x 2 = 6 cells for
    // the flags. They have to change together with nx and ny there.
    record.base.assign(12, 5.0f);
    record.spacing.assign(12, 1.5f);
    record.cellFlags.assign(6, 0);
    conformal.conformal = record;
    seeds.push_back({"conformal.3grd", buildGridFile(conformal)});
    GridFilePlan bordered = plan3d(GridBody::Real);
    bordered.border = true;
    seeds.push_back({"border.3grd", buildGridFile(bordered)});
    // One layout is enough here, as gridSeeds already covers the damages in all three. With a
    // single layout the damage's name alone keeps the file names apart.
    for (GridDamage damage : allGridDamages())
        seeds.push_back({std::string(gridDamageName(damage)) + ".3grd", damagedGridFile(damage, GridLayout::NewBig)});
    return seeds;
}

// Indicator grids: every version and geometry code, both byte orders, the older Space
// record, surfaces, and the broken variants.
std::vector<FuzzSeed> indicatorSeeds() {
    std::vector<FuzzSeed> seeds;
    // The number in the file name is this counter and not the format version: version3.3igrd holds
    // version 2 in the other byte order, and the six files run from version0 to version5.
    int n = 0;
    for (int version : {1, 2, 3}) {
        for (bool other : {false, true}) {
            IndicatorGridPlan plan = zonesAndBlocksPlan(4, 3, 2, 2, 2);
            plan.version = version;
            plan.otherByteOrder = other;
            // Surfaces are asked for from version 2 on, and a projection type of 1 only in version
            // 3. The older Space record always goes along with the other byte order, so those two
            // are not tested apart in this loop.
            plan.surfaces = version >= 2;
            plan.oldSpaceRecord = other;
            plan.projectionType = version == 3 ? 1 : -1;
            seeds.push_back({"version" + std::to_string(n++) + ".3igrd", buildIndicatorGrid(plan)});
        }
    }
    for (int code : {0, 1, 4, 5, 7, 8}) {
        IndicatorGridPlan plan = zonesAndBlocksPlan(3, 3, 2, 2, 1);
        plan.geometryCode = code;
        seeds.push_back({"code" + std::to_string(code) + ".3igrd", buildIndicatorGrid(plan)});
    }
    for (IndicatorDamage damage : allIndicatorDamages())
        seeds.push_back({std::string(indicatorDamageName(damage)) + ".3igrd", damagedIndicatorGrid(damage, false)});
    return seeds;
}

// ---- Well displays ------------------------------------------------------------------------

// The sample display in every version, with and without colours, and every broken variant.
std::vector<FuzzSeed> bwdSeeds() {
    std::vector<FuzzSeed> seeds;
    // The version goes into the name with two decimals, so two versions that agree to that
    // precision would end up with the same file name.
    for (float version : bwdVersions()) {
        for (bool colors : {false, true}) {
            char name[64];
            std::snprintf(name, sizeof name, "sample-%.2f-%s.bwd", version, colors ? "colors" : "palette");
            seeds.push_back({name, sampleWellDisplay(version, colors).bytes()});
        }
    }
    for (BwdDamage damage : allBwdDamages()) {
        seeds.push_back({std::string("damaged-") + bwdDamageName(damage) + ".bwd", damagedBwdFile(damage)});
    }
    return seeds;
}

std::vector<FuzzSeed> grid2dMeshSeeds() {
    std::vector<FuzzSeed> seeds;
    // Only n = 1 and n = 5 give remainder 1 below, so the border goes to the Byte body of OldBig
    // and the Short body of NewLittle. The Real grids, n = 0, 3 and 6, have none.
    int n = 0;
    for (GridLayout layout : {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig}) {
        for (GridBody body : {GridBody::Real, GridBody::Byte, GridBody::Short}) {
            GridFilePlan plan;
            plan.layout = layout;
            plan.body = body;
            plan.nx = 5;
            plan.ny = 4;
            plan.values = patternValues(plan.nx, plan.ny, 1, true);
            plan.scale = 4.0f;
            plan.border = n % 4 == 1;
            seeds.push_back({"mesh" + std::to_string(n++) + ".2grd", buildGridFile(plan)});
        }
    }
    GridFilePlan flat;
    // The node counts stay at the plan's defaults in the flat, all-null and z-range seeds, and the
    // six values have to match them. With one value throughout, the range is zero, which tests any
    // scaling by maximum minus minimum.
    flat.values.assign(6, 3.0f);
    seeds.push_back({"flat.2grd", buildGridFile(flat)});
    GridFilePlan empty;
    // Nothing but nulls: a reader finds no minimum or maximum and no node to build a mesh from.
    empty.values.assign(6, 1e20f);
    seeds.push_back({"all-null.2grd", buildGridFile(empty)});
    GridFilePlan fractions;
    // The values run from 0 to 1 with one null, while the Space gives z from 100 to 200. The two
    // ranges do not overlap, so a reader that mixes them up shows it at once.
    fractions.values = {0, 0.5f, 1, 0.25f, 1e20f, 0.75f};
    fractions.writeSpaceToken = true;
    fractions.space = boxSpace(0, 30, 0, 20, 100, 200);
    seeds.push_back({"z-range.2grd", buildGridFile(fractions)});
    TerrainSpec terrain;
    terrain.nx = 24;
    terrain.ny = 18;
    terrain.spacing = 400.0;
    seeds.push_back({"terrain.2grd", buildGridFile(terrainGridPlan(terrain))});
    return seeds;
}

}  // namespace

const std::vector<std::string>& fuzzTargetNames() {
    // These names are also the folder names in writeSeedFiles and the strings that fuzzSeeds
    // compares with. A target has to be added in both places: if it is missing below, writing all
    // the targets fails with "no seeds", and if it is missing here, it is written only when asked
    // for by name.
    static const std::vector<std::string> names = {"faces_file", "container",   "grid_file", "legacy_grid",
                                                   "text_header", "las_file", "color_file", "vue_file",
                                                   "grid_values", "annotation_file",
                                                   "sgi_image", "polygon_file", "stroke_font",
                                                   "symbol_file", "grid3d_file", "indicator_grid", "bwd_file",
                                                   "scatter_records", "grid2d_mesh"};
    return names;
}

std::vector<FuzzSeed> fuzzSeeds(const std::string& target) {
    if (target == "faces_file") return facesSeeds();
    if (target == "container") return containerSeeds();
    if (target == "grid_file") return gridSeeds();
    if (target == "legacy_grid") return legacyGridSeeds();
    if (target == "text_header") return textHeaderSeeds();
    if (target == "las_file") return lasSeeds();
    if (target == "color_file") return colorSeeds();
    if (target == "vue_file") return vueSeeds();
    if (target == "grid_values") return gridValueSeeds();
    if (target == "annotation_file") return annotationSeeds();
    if (target == "sgi_image") return sgiSeeds();
    if (target == "polygon_file") return polygonSeeds();
    if (target == "stroke_font") return strokeFontSeeds();
    if (target == "symbol_file") return symbolSeeds();
    if (target == "grid3d_file") return grid3dSeeds();
    if (target == "indicator_grid") return indicatorSeeds();
    if (target == "bwd_file") return bwdSeeds();
    if (target == "scatter_records") return scatterRecordSeeds();
    if (target == "grid2d_mesh") return grid2dMeshSeeds();
    // An unknown name is no error at this point: it gives an empty list, which writeFuzzSeeds
    // turns into a message.
    return {};
}

namespace {

// Writes the seeds to directory/name and stops at the first failure, leaving the files written so
// far in place. It does not empty the folder first, so seeds that were since renamed stay there
// under their old names. error may be null.
bool writeSeedFiles(const std::string& directory, const std::string& name, const std::vector<FuzzSeed>& seeds,
                    std::string* error) {
    std::filesystem::path folder = std::filesystem::path(directory) / name;
    std::error_code code;
    // The form with an error code does not throw, and a folder that exists already is not a
    // failure, so the seeds can be written again to the same place.
    std::filesystem::create_directories(folder, code);
    if (code) {
        if (error) *error = "cannot create " + folder.string() + ": " + code.message();
        return false;
    }
    for (const FuzzSeed& seed : seeds) {
        std::filesystem::path path = folder / seed.name;
        if (!writeOutputBytes(path.string(), seed.bytes.data(), seed.bytes.size())) {
            if (error) *error = "cannot write " + lastOutputFailure();
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeFuzzSeeds(const std::string& directory, const std::string& target, std::string* error) {
    std::vector<std::string> targets;
    // An empty target means the same as "all". Any other text is taken as a single name without a
    // check here; a wrong one is caught below by its empty seed list.
    if (target.empty() || target == "all") targets = fuzzTargetNames();
    else targets = {target};
    for (const std::string& name : targets) {
        std::vector<FuzzSeed> seeds = fuzzSeeds(name);
        // Covers both an unknown target and a builder that returned nothing, as colorSeeds does
        // without a temporary directory. Targets handled before this one have already been
        // written.
        if (seeds.empty()) {
            if (error) *error = "no seeds for the fuzz target '" + name + "'";
            return false;
        }
        if (!writeSeedFiles(directory, name, seeds, error)) return false;
    }
    return true;
}

// ---- Reproducers ----------------------------------------------------------------------------

std::vector<FuzzSeed> fuzzReproducers(const std::string& target) {
    if (target == "sgi_image") {
        // 23 bytes whose header claims 12825 x 12825 pixels: the picture (658 MB of pixel
        // words) was allocated before the body was looked for.
        return {{"huge-verbatim-23-bytes.rgb", damagedSgiFile(SgiDamage::HugeVerbatim)},
                {"huge-rle-23-bytes.rgb", damagedSgiFile(SgiDamage::HugeRle)}};
    }
    if (target == "scatter_records") {
        // A field numbered far beyond any record: writing a record back grew its token list to
        // ten million entries. The fixed-format twin names a column two thousand million
        // characters out.
        TextDataFilePlan position;
        position.headerLines = {"# Type: scattered data", "# Version: 8", "# Format: free", "# Field: 1 x",
                                "# Field: 2 y", "# Field: 10000210 z meters", "# End:"};
        // Three tokens in each record, although z is declared at position 10000210.
        position.records = {"500100 6000200 -1500", "500110 6000210 -1510"};
        TextDataFilePlan column;
        // The end column 2000000000 still fits in a signed 32-bit integer (at most 2147483647), so
        // the number itself reads without overflow. The record below ends at column 30.
        column.headerLines = {"# Type: scattered data", "# Version: 8", "# Format: fixed", "# Field: x 1 10",
                              "# Field: y 11 20", "# Field: z 21 2000000000", "# End:"};
        column.records = {"       100       200       300"};
        return {{"field-number-10000210.dat", textBytes(buildTextDataFile(position))},
                {"field-column-2000000000.dat", textBytes(buildTextDataFile(column))}};
    }
    if (target == "vue_file") {
        // A well display that is a directory (the current one): the display reader sized its
        // buffer from where the opened directory claims to end, 2^63 bytes out.
        return {{"well-display-directory.vue", textBytes(buildVueText({{"bwdfile", "."}}))}};
    }
    // Most targets have no reproducers, and here an empty list is an ordinary answer, unlike in
    // fuzzSeeds.
    return {};
}

// Uses the same folder per target as writeFuzzSeeds, so given the same directory the reproducers
// land next to the seeds and need names of their own. Targets without reproducers are skipped, and
// no folder is made for them.
bool writeFuzzReproducers(const std::string& directory, std::string* error) {
    for (const std::string& name : fuzzTargetNames()) {
        std::vector<FuzzSeed> reproducers = fuzzReproducers(name);
        if (!reproducers.empty() && !writeSeedFiles(directory, name, reproducers, error)) return false;
    }
    return true;
}

}  // namespace tools
