// Loading and saving scattered-data files: every load status with its text, round trips in
// free and fixed format, saves that fail without touching their target, the data box with
// its margins, the list of data models and the property levels and colours.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/field_def.h"
#include "data/space.h"
#include "scatter/data_editing.h"
#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "scatter/record_lines.h"
#include "scatter_test_support.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;
using namespace scattertest;
using tools::ScatterFilePlan;
using tools::ScatterVariant;

namespace {

// A fresh directory per test, removed afterwards.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarry-datafile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code error;
        fs::permissions(dir, fs::perms::owner_all, error);
        fs::remove_all(dir, error);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string write(const std::string& name, const ScatterFilePlan& plan) const {
        std::string file = path(name);
        EXPECT_TRUE(tools::writeScatterFile(file, plan));
        return file;
    }
    std::string writeText(const std::string& name, const std::string& text) const {
        std::string file = path(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string dir;
};

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record lines of a text: every line after the header's "# End:" that is neither blank
// nor a "#" line, line ends included.
std::vector<std::string> recordLines(const std::string& text) {
    std::vector<std::string> records;
    size_t at = text.find("# End:");
    at = at == std::string::npos ? 0 : text.find('\n', at) + 1;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        if (line[0] == '#' || line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        records.push_back(line);
    }
    return records;
}

struct Loaded {
    std::unique_ptr<ModelData> model;
    int status = -1;
    std::string message;
};

Loaded load(const std::string& file, int primary = 1, const char* requested = nullptr) {
    Loaded out;
    out.model = std::make_unique<ModelData>(nullptr, file.c_str(), requested, primary, nullptr, &out.message, &out.status);
    return out;
}

std::vector<std::pair<std::string, int>> lineShape(const ModelData& model) {
    std::vector<std::pair<std::string, int>> shape;
    for (DataLine* line = model.lines->next; line != model.lines && !line->isSentinel(); line = line->next) {
        int points = 0;
        for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) ++points;
        shape.push_back({line->name.has() ? line->name.get() : "", points});
    }
    return shape;
}

std::vector<DataPoint*> allPoints(const ModelData& model) {
    std::vector<DataPoint*> points;
    for (DataLine* line = model.lines->next; line != model.lines && !line->isSentinel(); line = line->next) {
        for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) points.push_back(p);
    }
    return points;
}

const char* kHeader =
    "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z meters\n"
    "# Field: 4 lineid non-numeric\n# End:\n";

}  // namespace

// ---------------------------------------------------------------------------------------
// Load statuses
// ---------------------------------------------------------------------------------------

TEST_F(DataFileTest, EveryFailedLoadGivesItsStatusAndText) {
    ScriptedUser user;
    auto plan = [](ScatterVariant variant, const char* kind = "dat") {
        ScatterFilePlan p;
        p.variant = variant;
        p.kind = kind;
        p.lines = 2;
        p.pointsPerLine = 3;
        return p;
    };
    ScatterFilePlan pdatWithoutZ = plan(ScatterVariant::NothingForZ, "pdat");
    const std::string folder = path("folder.dat");
    fs::create_directory(folder);
    struct Case {
        const char* what;
        std::string file;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"missing", path("gone.dat"), 1, "gone.dat:~Error: file does not~exist."},
        {"no header can be read (a directory)", folder, 3,
         "folder.dat:~Error: no valid points read.~`folder.dat' is a directory."},
        {"no x", write("nox.dat", plan(ScatterVariant::NoX)), 4, "nox.dat:~Error: missing required~\"X\" field."},
        {"no y", write("noy.dat", plan(ScatterVariant::NoY)), 5, "noy.dat:~Error: missing required~\"Y\" field."},
        {"nothing for z", write("noz.dat", plan(ScatterVariant::NothingForZ)), 0,
         "noz.dat:~Error: no appropriate fields~to select for \"Z\"."},
        {".pdat without z", write("noz.pdat", pdatWithoutZ), 8,
         "noz.pdat:~Error: missing required \"Z\"field for pdat file."},
        {"all invalid as primary", write("bad.dat", plan(ScatterVariant::AllInvalid)), 3,
         "bad.dat:~Error: no valid points read."},
    };
    for (const Case& c : cases) {
        Loaded loaded = load(c.file);
        EXPECT_EQ(loaded.status, c.status) << c.what;
        EXPECT_EQ(loaded.message, c.text) << c.what;
        // A file whose header cannot be read adds the reader's reason under the status text.
        const std::string status = loaded.model->statusMessage(c.status);
        EXPECT_EQ(std::string(c.text).substr(0, status.size()), status) << c.what;
    }
    // Without any header the columns are x, y and z.
    Loaded bare = load(write("bare.dat", plan(ScatterVariant::NoHeader)));
    EXPECT_EQ(bare.status, 7);
    EXPECT_EQ(bare.model->valueCount, 6);
    // All invalid as a secondary file: loaded, with no points and an empty box.
    Loaded secondary = load(path("bad.dat"), 0);
    EXPECT_EQ(secondary.status, 7);
    EXPECT_EQ(secondary.model->valueCount, 0);
    EXPECT_TRUE(secondary.model->hasEmptyBox());
    EXPECT_EQ(secondary.model->minimum[2], 0.0);
    EXPECT_EQ(secondary.model->maximum[2], 0.0);
}

TEST_F(DataFileTest, StatusTextsWithoutAFileAndUnreadableFiles) {
    ModelData model;
    model.setPath("/some/where/w.dat");
    const std::pair<int, const char*> texts[] = {
        {2, "w.dat:~Error: no read permission."},
        {6, "w.dat:~Error: opening file."},
        {11, "w.dat:~Error: could not be read."},
        {12, "w.dat:~Error: no write permission."},
        {16, "w.dat:~Warning: no appropriate field~to select for property."},
        {17, "w.dat:~Warning: no field name matching~current property.~Displayed without property."},
        {7, ""}, {10, ""}, {42, ""},
    };
    for (const auto& [code, text] : texts) EXPECT_EQ(model.statusMessage(code), text) << code;
    if (geteuid() != 0) {
        std::string file = write("locked.dat", ScatterFilePlan());
        chmod(file.c_str(), 0);
        EXPECT_EQ(load(file).status, 2);
    }
}

TEST_F(DataFileTest, UnitMismatchesAgainstThePrimaryModel) {
    ScriptedUser user;
    static int kind = 0;
    static Space reference;
    gScatterHooks.referenceSpace = [] { return static_cast<const Space*>(&reference); };
    gScatterHooks.checkCompatibility = [](const Space&, const Space&, int* out) {
        *out = kind;
        return kind == 0 ? 1 : 0;
    };
    gScatterHooks.unitMismatchMessage = [](const char* path, int k) {
        return std::string(path).substr(std::string(path).rfind('/') + 1) + " mismatch " + std::to_string(k);
    };
    std::string file = write("u.dat", ScatterFilePlan());
    const std::pair<int, int> cases[] = {{1, 13}, {2, 15}, {3, 9}, {4, 14}, {0, 7}};
    for (const auto& [mismatch, status] : cases) {
        kind = mismatch;
        int beeps = user.beeps;
        Loaded secondary = load(file, 0);
        EXPECT_EQ(secondary.status, status) << mismatch;
        EXPECT_EQ(user.beeps - beeps, mismatch == 0 ? 0 : 1) << mismatch;
        if (mismatch != 0) {
            EXPECT_EQ(secondary.message, "u.dat mismatch " + std::to_string(mismatch));
        }
        // The primary model is the reference: it always passes.
        EXPECT_EQ(load(file, 1).status, 7) << mismatch;
    }
}

TEST_F(DataFileTest, PropertyWarningsLeaveTheModelLoaded) {
    ScriptedUser user;
    // No p and no numeric column beside z: warning 16.
    std::string none = writeText("none.pdat",
                                 "# Type: property scattered data\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                                 "# Field: 3 z meters\n# Field: 4 lineid non-numeric\n# End:\n1 2 3 A\n");
    Loaded a = load(none);
    EXPECT_EQ(a.status, 7);
    EXPECT_EQ(a.message, "none.pdat:~Warning: no appropriate field~to select for property.");
    // A requested property the file lacks: warning 17, and the list decides ("No selection").
    ScatterFilePlan plan;
    plan.kind = "pdat";
    plan.propertyName = "poro";
    plan.unclaimedReals = 2;
    Loaded b = load(write("other.pdat", plan), 1, "perm");
    EXPECT_EQ(b.status, 7);
    EXPECT_EQ(b.message, "other.pdat:~Warning: no field name matching~current property.~Displayed without property.");
    // A request differing only in case takes the column without asking.
    size_t lists = user.lists.size();
    Loaded c = load(path("other.pdat"), 1, "A2");
    EXPECT_EQ(c.status, 7);
    EXPECT_EQ(user.lists.size(), lists);
    EXPECT_EQ(c.model->column(c.model->property->column)->name, "a2");
}

TEST_F(DataFileTest, RecordsWithTooFewOrTooManyValuesAreTakenAndSaid) {
    ScriptedUser user;
    // Header lines 1 to 8; a record without its line id on line 10, one with a value too
    // many on line 11.
    Loaded uneven = load(writeText("uneven.dat", std::string(kHeader) + "1 1 1 A\n2 2 2\n3 3 3 A extra\n4 4 4 A\n"));
    ASSERT_EQ(uneven.status, 7);
    EXPECT_EQ(uneven.model->valueCount, 4) << "every record is taken as the reading rules say";
    EXPECT_EQ(uneven.message, "uneven.dat:~Warning: line 10 has 3 values,~the header 4 columns.~1 more line differs.");
    Loaded even = load(writeText("even.dat", std::string(kHeader) + "1 1 1 A\n2 2 2 A\n"));
    ASSERT_EQ(even.status, 7);
    EXPECT_TRUE(even.message.empty()) << even.message;
    // Quoted texts with blanks are one value each.
    Loaded quoted = load(writeText("quoted.dat", std::string(kHeader) + "1 1 1 \"well A\"\n"));
    ASSERT_EQ(quoted.status, 7);
    EXPECT_TRUE(quoted.message.empty()) << quoted.message;
}

// A file of vectors or four-corner cells without x, y and z gets them from the program;
// they are no columns of its records, which are counted against the file's own header: a
// file whose every record is whole loads without a word, and a short record is still said.
TEST_F(DataFileTest, ColumnsTheProgramAddsAreNotAskedOfTheRecords) {
    ScriptedUser user;
    const std::string vectors = "# Type: scattered data\n# Format: free\n# Field: 1 vec_x1\n# Field: 2 vec_y1\n"
                                "# Field: 3 vec_z1\n# Field: 4 vec_x2\n# Field: 5 vec_y2\n# Field: 6 vec_z2\n"
                                "# Field: 7 vec_lenpct\n# End:\n";
    std::string cells = "# Type: scattered data\n# Format: free\n";
    for (int corner = 1; corner <= 4; ++corner) {
        for (const char* axis : {"x", "y", "z"}) {
            cells += "# Field: " + std::to_string(3 * (corner - 1) + (axis[0] - 'x') + 1) + " fourc_" + axis +
                     std::to_string(corner) + "\n";
        }
    }
    cells += "# End:\n";
    const struct {
        const char* name;
        std::string text;
        const char* said;
    } cases[] = {
        {"v.dat", vectors + "0 0 0 10 10 10 0.5\n5 5 5 20 20 0 0.1\n", ""},
        {"c.dat", cells + "0 0 0 10 0 0 0 10 0 10 10 1\n1 1 1 11 1 1 1 11 1 11 11 2\n", ""},
        {"vshort.dat", vectors + "0 0 0 10 10 10 0.5\n5 5 5 20 20 0\n", "vshort.dat:~Warning: line 12 has 6 values,~the header 7 columns."},
    };
    for (const auto& c : cases) {
        Loaded loaded = load(writeText(c.name, c.text));
        ASSERT_EQ(loaded.status, 7) << c.name;
        ASSERT_NE(loaded.model->coordinates, nullptr) << c.name;
        EXPECT_EQ(loaded.message, c.said) << c.name;
    }
}

// Every point's place in world terms (x, y and its first Z value), to 0.001, in file order.
std::vector<std::string> worldPlaces(const ModelData& model) {
    std::vector<std::string> places;
    for (DataLine* line = model.lines->next; line != model.lines && !line->isSentinel(); line = line->next) {
        for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            char place[128];
            std::snprintf(place, sizeof place, "%.3f %.3f %.3f", point->coordinates->x + model.origin[0],
                          point->coordinates->y + model.origin[1], point->coordinates->zValues[0].value + model.origin[2]);
            places.push_back(place);
        }
    }
    return places;
}

// Columns added in the program (a feature picked into a file without one, the x, y and z a
// file of vectors is given) stand in the header a save writes; the records copied as they
// stood get an empty field for each, so that the saved file reads back without a word and
// with the same points, and saving it again writes it unchanged.
TEST_F(DataFileTest, ASetSavedWithAddedColumnsReadsBackWithoutAWord) {
    ScriptedUser user;
    ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 3;
    plan.unclaimedText = true;
    const std::string vectors = "# Type: scattered data\n# Format: free\n# Field: 1 vec_x1\n# Field: 2 vec_y1\n"
                                "# Field: 3 vec_z1\n# Field: 4 vec_x2\n# Field: 5 vec_y2\n# Field: 6 vec_z2\n# End:\n"
                                "0 0 0 10 10 10\n5 5 5 20 20 0\n";
    const struct {
        const char* name;
        std::string file;
        bool addFeature;
    } cases[] = {{"feature picked", write("p.dat", plan), true}, {"vectors", writeText("v.dat", vectors), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = recordLines(readAll(c.file));
        Loaded loaded = load(c.file);
        ASSERT_EQ(loaded.status, 7);
        ModelData& model = *loaded.model;
        if (c.addFeature) {
            model.addColumn(kRoleFeature, 1, "featureid");
            const double vector[3] = {1.5, -2.25, 3.0};
            model.movePoint(model.lines->next->firstPoint(), vector, 0, nullptr);
        }
        const std::string saved = path(std::string("saved-") + c.name[0] + ".dat");
        std::string reason;
        ASSERT_EQ(model.save(saved.c_str(), 1, &reason), 7) << reason;
        const std::string text = readAll(saved);
        const std::vector<std::string> records = recordLines(text);
        ASSERT_EQ(records.size(), before.size()) << text;
        for (size_t i = c.addFeature ? 1 : 0; i < records.size(); ++i) {
            const std::string kept = before[i].substr(0, before[i].find('\n'));
            EXPECT_EQ(records[i].rfind(kept + "\t\"\"", 0), 0u) << "kept as it stood, with empty added fields: " << records[i];
        }
        Loaded again = load(saved);
        ASSERT_EQ(again.status, 7);
        EXPECT_EQ(again.message, "") << text;
        EXPECT_EQ(again.model->valueCount, model.valueCount);
        EXPECT_EQ(worldPlaces(*again.model), worldPlaces(model)) << "the same points";
        ASSERT_EQ(model.save(nullptr, 1, &reason), 7) << reason;
        EXPECT_EQ(readAll(saved), text) << "saved again unchanged";
    }
}

// A well log file (LAS) with coordinate curves is read as data from its data section on, up
// to the next section (a LAS 3.0 file may carry further blocks, such as core data under a
// definition of its own); one whose header cannot be read says why, with the line of the
// bad curve.
TEST_F(DataFileTest, LasWellLogsAreReadFromTheirDataSectionAndBadOnesSayWhy) {
    ScriptedUser user;
    const std::string header =
        "~Version information\n VERS.  2.0 : CWLS\n WRAP.  NO : one line per depth step\n"
        "~Well information\n NULL.  -999.25 : null value\n WELL.  W-4 : well\n"
        "~Curve information\n DEPT.M : depth\n X.M : easting\n Y.M : northing\n Z.M : elevation\n"
        " GR.GAPI : gamma ray\n~Parameter information\n 1 2 3 4 5\n";
    const std::string records = "~A  DEPTH X Y Z GR\n1000 500000 4100000 -1000 45\n1010 500001 4100002 -1010 -999.25\n"
                                "1020 500003 4100004 -1020 60\n";
    const std::string core = "~Core_Definition\n CDEP.M : core depth\n CPOR.PU : core porosity\n"
                             "~Core_Data | Core_Definition\n1000.25 20.5\n1003.25 21.5\n";
    const std::string good = writeText("w4.las", header + records + core);
    Loaded log = load(good, 1, "\"Z\"");
    ASSERT_EQ(log.status, 7) << log.message;
    EXPECT_EQ(log.model->valueCount, 3) << "the header's lines are no points, not even one of numbers, nor the core's";
    EXPECT_TRUE(log.message.empty()) << "no header or core line is taken for an uneven record: " << log.message;
    EXPECT_DOUBLE_EQ(log.model->minimum[0], 500000.0);
    EXPECT_DOUBLE_EQ(log.model->maximum[0], 500003.0);
    // Saved, the LAS header's lines stay in the file, every record with them, and the core
    // block after them.
    ASSERT_EQ(log.model->save(path("copy.las").c_str(), 0), kDataOk);
    const std::string copy = readAll(path("copy.las"));
    EXPECT_NE(copy.find(" WELL.  W-4 : well\n"), std::string::npos) << copy;
    const size_t last = copy.find("1020 500003 4100004 -1020 60\n");
    EXPECT_NE(last, std::string::npos) << copy;
    const size_t later = copy.find(core);
    EXPECT_TRUE(later != std::string::npos && later > last) << copy;

    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no data section", header, "h.las:~Error: no valid points read.~Header is missing terminator in LAS file 'h.las'."},
        {"a curve line without its name",
         "~Curve information\n DEPT.M : depth\n .M : nameless\n~A\n1 2\n",
         "h.las:~Error: no valid points read.~Error in file 'h.las' at line 3."},
        {"wrapped data lines", std::string(header).replace(header.find("WRAP.  NO"), 9, "WRAP.  YES") +
                                   "~A\n1000\n 500000 4100000 -1000 45\n",
         "h.las:~Error: no valid points read.~Wrapped LAS data lines are not read."},
    };
    for (const Case& c : cases) {
        Loaded bad = load(writeText("h.las", c.text), 1, "\"Z\"");
        EXPECT_EQ(bad.status, 3) << c.what;
        EXPECT_EQ(bad.message, c.message) << c.what;
    }
    // A horizon table that names no grid that opens.
    Loaded table = load(writeText("t.htbl", "# only comments\n"), 1, "\"Z\"");
    EXPECT_EQ(table.status, 3);
    EXPECT_EQ(table.message, "t.htbl:~Error: no valid points read.~Horizon table t.htbl contains no grids. It is essentially empty.");
}

// A well log with coordinate curves, as the LAS tests below write it.
tools::LasFilePlan wellLogPlan() {
    tools::LasFilePlan plan;
    plan.curves = {"DEPT.M : depth", "X.M : easting", "Y.M : northing", "Z.M : elevation", "GR.GAPI : gamma ray"};
    plan.records = {"1000 500000 4100000 -1000 45", "1010 500001 4100002 -1010 -999.25",
                    "1020 500003 4100004 -1020 60"};
    return plan;
}

// The lines of a text with their ends: "\n", "\r\n" and a lone "\r" each end one.
std::vector<std::string> linesWithEnds(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            lines.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Well logs end their lines as the system that wrote them does. Whatever the line ends, the
// curves carry the well section's null value (the depth 1e20), every record of the data
// section is a point, and an edited record is saved with the line end it had.
TEST_F(DataFileTest, LasLogsReadAlikeWithLfCrLfOrLoneCrLineEnds) {
    ScriptedUser user;
    struct Case {
        const char* what;
        std::vector<std::string> ends;
    };
    const Case cases[] = {
        {"LF", {"\n"}}, {"CR LF", {"\r\n"}}, {"CR", {"\r"}}, {"CR LF, CR and LF in turn", {"\r\n", "\r", "\n"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools::LasFilePlan plan = wellLogPlan();
        plan.lineEnds = c.ends;
        const std::string text = tools::buildLasFile(plan);
        const std::string file = writeText("ends.las", text);
        Loaded log = load(file, 1, "\"Z\"");
        ASSERT_EQ(log.status, 7) << log.message;
        EXPECT_TRUE(log.message.empty()) << log.message;
        EXPECT_EQ(log.model->valueCount, 3);
        std::vector<double> nulls;
        for (const FieldDef& field : log.model->header->fields) nulls.push_back(field.nullDefault);
        EXPECT_EQ(nulls, (std::vector<double>{1e20, -999.25, -999.25, -999.25, -999.25}));

        // The second record edited and saved: after the header the save writes, the file's
        // lines stand as they were, the edited one with its new Z and the end it had.
        DataPoint* second = allPoints(*log.model)[1];
        second->coordinates->zValues[0].value = -1234.5 - log.model->origin[2];
        second->edited = 1;
        ASSERT_EQ(log.model->save(nullptr, 1), 7);
        const std::string saved = readAll(file);
        const std::vector<std::string> before = linesWithEnds(text), after = linesWithEnds(saved);
        ASSERT_GE(after.size(), before.size()) << saved;
        const size_t header = after.size() - before.size();
        for (size_t i = 0; i < before.size(); ++i) {
            const std::string& line = after[header + i];
            if (before[i].find("500001") == std::string::npos) {
                EXPECT_EQ(line, before[i]) << "line " << i;
                continue;
            }
            EXPECT_NE(line.find("-1234.5"), std::string::npos) << line;
            EXPECT_EQ(line.substr(line.find_last_not_of("\r\n") + 1),
                      before[i].substr(before[i].find_last_not_of("\r\n") + 1));
        }
    }
}

TEST_F(DataFileTest, ThePFieldsListOffersTheClaimedColumnFirst) {
    ScriptedUser user;
    ScatterFilePlan plan;
    plan.kind = "pdat";
    plan.time = true;
    plan.unclaimedReals = 2;
    std::string file = write("w.pdat", plan);
    user.runs.push_back(choose(kChoiceSeparator));  // the separator asks again
    user.runs.push_back(choose(2));
    Loaded loaded = load(file, 1);
    ASSERT_EQ(loaded.status, 7);
    ASSERT_EQ(user.lists.size(), 2u);
    EXPECT_EQ(user.lists[0].title, "P fields for \"w.pdat\":");
    EXPECT_EQ(labelsOf(user.lists[0]), (std::vector<std::string>{"p", "time", "a1", "a2", "---", "No selection"}));
    EXPECT_EQ(loaded.model->column(loaded.model->property->column)->name, "a1");
    // "No selection" leaves the model without a property column.
    Loaded none = load(file, 1);
    EXPECT_EQ(none.status, 7);
    EXPECT_EQ(none.model->property ? none.model->property->column : kNoColumn, kNoColumn);
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

TEST_F(DataFileTest, LinesComeFromConsecutiveEqualLineIds) {
    std::string file = writeText("lines.dat", std::string(kHeader) +
                                                  "1 1 1 A\n2 2 2 A\n\n3 3 3 B\n# note\n4 4 4 A\n5 5 5 a\n6 6 6\n");
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7);
    const std::vector<std::pair<std::string, int>> expected = {{"A", 2}, {"B", 1}, {"A", 1}, {"a", 1}, {"", 1}};
    EXPECT_EQ(lineShape(*loaded.model), expected);
    EXPECT_EQ(loaded.model->valueCount, 6);
    // An exact match first; case is ignored only when there is none.
    EXPECT_EQ(loaded.model->findLine("a")->firstPoint()->coordinates->x + loaded.model->origin[0], 5.0);
    EXPECT_EQ(loaded.model->findLine("b"), loaded.model->findLine("B"));
    EXPECT_EQ(loaded.model->findLine("C"), nullptr);
    // Each point keeps the offset of its own line.
    std::string text = readAll(file);
    for (DataPoint* p : allPoints(*loaded.model)) {
        ASSERT_GE(p->fileOffset, 0);
        double x = p->coordinates->x + loaded.model->origin[0];
        EXPECT_EQ(std::stod(text.substr(static_cast<size_t>(p->fileOffset))), x);
    }
}

TEST(SourceReader, LinesOfAnyLengthAndAtTheirOffsets) {
    std::string longLine(3 << 20, 'x');
    std::string text = "a\n" + longLine + "\r\n\nlast";
    SourceReader reader(text.data(), text.size());
    const char* line = nullptr;
    size_t length = 0;
    int64_t offset = 0;
    std::vector<std::pair<int64_t, size_t>> seen;
    while (reader.next(line, length, offset)) seen.push_back({offset, length});
    const std::vector<std::pair<int64_t, size_t>> expected = {
        {0, 2}, {2, longLine.size() + 2}, {static_cast<int64_t>(longLine.size()) + 4, 1},
        {static_cast<int64_t>(longLine.size()) + 5, 4}};
    EXPECT_EQ(seen, expected);
    // Read again, backwards, and past the end (none there).
    ASSERT_TRUE(reader.lineAt(2, line, length));
    EXPECT_EQ(length, longLine.size() + 2);
    ASSERT_TRUE(reader.lineAt(0, line, length));
    EXPECT_EQ(std::string(line, length), "a\n");
    EXPECT_FALSE(reader.lineAt(static_cast<int64_t>(text.size()) + 10, line, length));
    // A text that stood further on in its file keeps the file's offsets.
    SourceReader later(text.data(), text.size(), 100);
    ASSERT_TRUE(later.lineAt(102, line, length));
    EXPECT_EQ(length, longLine.size() + 2);
    EXPECT_FALSE(later.lineAt(2, line, length));
}

// A reader for files whose lines may end in a lone CR ends a line there, and at CR LF after
// the LF, also after a long line and at the end of the text; a plain reader ends lines at
// LF only.
TEST(SourceReader, LoneCarriageReturnsEndLinesWhereAskedFor) {
    const size_t edge = size_t{1} << 20;
    const std::string filler(edge - 5, 'x');
    struct Case {
        const char* what;
        std::string text;
        bool lone;
        std::vector<size_t> lengths;
    };
    const Case cases[] = {
        {"CR LF after a long line", "a\rb\n" + filler + "\r\nc\r", true, {2, 2, filler.size() + 2, 2}},
        {"a lone CR after a long line", "a\rb\n" + filler + "\rz\n", true, {2, 2, filler.size() + 1, 2}},
        {"CR LF after a long line, plain", "a\rb\n" + filler + "\r\nc\r", false, {4, filler.size() + 2, 2}},
        {"a lone CR after a long line, plain", "a\rb\n" + filler + "\rz\n", false, {4, filler.size() + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceReader reader(c.text.data(), c.text.size(), 0, c.lone);
        const char* line = nullptr;
        size_t length = 0;
        int64_t offset = 0, expectedOffset = 0;
        std::vector<size_t> lengths;
        while (reader.next(line, length, offset)) {
            EXPECT_EQ(offset, expectedOffset);
            expectedOffset += static_cast<int64_t>(length);
            lengths.push_back(length);
        }
        EXPECT_EQ(lengths, c.lengths);
        // The line after the long one, read again at its offset.
        const int64_t after = static_cast<int64_t>(c.text.size() - c.lengths.back());
        ASSERT_TRUE(reader.lineAt(after, line, length));
        EXPECT_EQ(length, c.lengths.back());
    }
}

// A data file is read a chunk at a time and its lines are given as their ends come. Whatever
// the chunk size and whatever size the file's stamp gave (the file may have grown since),
// the lines, their offsets and the kept text are those of the whole file: a line cut by a
// chunk's end is one line, a CR LF cut between its two characters ends one line, a last
// line without its end is given, and an empty file gives no line and no failure.
TEST_F(DataFileTest, FileLinesComeWholeWhereverTheChunksEnd) {
    const std::string longRecord = "9 9 9 " + std::string(40, 'w') + "\n";
    struct Case {
        const char* what;
        std::string text;
        bool lone;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"LF lines", "1 1 1 A\n22 22 22 B\n333 333 333 C\n", false, {"1 1 1 A\n", "22 22 22 B\n", "333 333 333 C\n"}},
        {"no final line end", "1 1 1\n2 2 2", false, {"1 1 1\n", "2 2 2"}},
        {"CR LF", "1 1\r\n2 2\r\n", false, {"1 1\r\n", "2 2\r\n"}},
        {"CR LF where a lone CR ends a line", "1 1\r\n2 2\r\n3\r", true, {"1 1\r\n", "2 2\r\n", "3\r"}},
        {"lone CR, CR LF and LF", "a\rb\r\nc\nd\r", true, {"a\r", "b\r\n", "c\n", "d\r"}},
        {"a line longer than the chunks", "x\n" + longRecord + "y", false, {"x\n", longRecord, "y"}},
        {"blank lines", "\n\n1\n", false, {"\n", "\n", "1\n"}},
        {"empty", "", false, {}},
        {"empty where a lone CR ends a line", "", true, {}},
    };
    for (const Case& c : cases) {
        const std::string file = writeText("chunks.dat", c.text);
        const size_t size = c.text.size();
        for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8}, size + 1, size + 64}) {
            for (size_t expected : {size, size / 2, size_t{0}}) {
                SCOPED_TRACE(std::string(c.what) + ", chunks of " + std::to_string(chunk) + ", stamp size " +
                             std::to_string(expected));
                FILE* stream = std::fopen(file.c_str(), "rb");
                ASSERT_NE(stream, nullptr);
                SourceText kept;
                ASSERT_TRUE(kept.append("stale", 5));
                FileLineReader reader(stream, kept, expected, c.lone, chunk);
                std::vector<std::string> lines;
                const char* line = nullptr;
                size_t length = 0;
                int64_t offset = 0, expectedOffset = 0;
                while (reader.next(line, length, offset)) {
                    EXPECT_EQ(offset, expectedOffset) << "line " << lines.size();
                    expectedOffset += static_cast<int64_t>(length);
                    lines.emplace_back(line, length);
                }
                std::fclose(stream);
                EXPECT_FALSE(reader.failed());
                EXPECT_EQ(lines, c.lines);
                EXPECT_EQ(std::string(kept.data() != nullptr ? kept.data() : "", kept.size()), c.text);
            }
        }
    }
}

// The kept text keeps what it holds while it grows past the size where its blocks become the
// platform's large ones, and hands its block on when moved.
TEST(SourceText, KeepsItsTextThroughGrowthAndMoves) {
    SourceText text;
    std::string expected;
    for (size_t piece : {size_t{1}, size_t{100}, size_t{5000}, size_t{1} << 20, size_t{3} << 20}) {
        std::string part(piece, ' ');
        for (size_t i = 0; i < piece; ++i) part[i] = static_cast<char>('a' + (expected.size() + i) % 26);
        ASSERT_TRUE(text.append(part.data(), part.size()));
        expected += part;
        ASSERT_EQ(text.size(), expected.size());
        ASSERT_GE(text.capacity(), text.size());
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), text.data())) << "after " << piece;
    }
    // Room written in part: only what is grown by belongs to the text.
    char* room = text.room(10);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "0123456789", 10);
    text.grow(4);
    expected += "0123";
    EXPECT_EQ(std::string(text.data(), text.size()), expected);
    SourceText moved(std::move(text));
    EXPECT_EQ(text.size(), 0u);
    EXPECT_EQ(text.data(), nullptr);
    SourceText other;
    ASSERT_TRUE(other.append("old", 3));
    other = std::move(moved);
    EXPECT_EQ(std::string(other.data(), other.size()), expected);
    other.clear();
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other.capacity(), 0u);
}

// A data file of many chunks loads as it would whole: every record a point at its own offset,
// records cut by a chunk's end included, and the whole file kept. After another program wrote
// the file anew, the edited data set is saved from the kept text, the records of its first
// chunks included.
TEST_F(DataFileTest, AFileOfManyChunksLoadsAndSavesFromItsKeptText) {
    ScriptedUser user;
    ScatterFilePlan plan;
    plan.lines = 40;
    plan.pointsPerLine = 500;
    plan.unclaimedReals = 2;
    plan.crlf = true;
    plan.finalLineEnd = false;
    const std::string file = write("big.dat", plan);
    const std::string original = readAll(file);
    const size_t chunk = FileLineReader::kChunkBytes;
    ASSERT_GT(original.size(), 3 * chunk) << "the file spans several chunks";
    std::vector<std::string> records = recordLines(original);
    ASSERT_EQ(records.size(), 20000u);
    Loaded loaded = load(file, 1, "\"z\"");
    ASSERT_EQ(loaded.status, 7) << loaded.message;
    const ModelData& model = *loaded.model;
    EXPECT_EQ(std::string(model.sourceText.data(), model.sourceText.size()), original);
    std::vector<DataPoint*> points = allPoints(model);
    ASSERT_EQ(points.size(), records.size());
    size_t cut = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t offset = static_cast<size_t>(points[i]->fileOffset);
        ASSERT_EQ(original.compare(offset, records[i].size(), records[i]), 0) << "record " << i << " at " << offset;
        ASSERT_NEAR(points[i]->coordinates->x + model.origin[0], std::stod(records[i]), 1e-6) << "record " << i;
        if (offset / chunk != (offset + records[i].size() - 1) / chunk) ++cut;
    }
    EXPECT_GE(cut, 3u) << "records cut by a chunk's end";

    std::ofstream(file, std::ios::binary | std::ios::trunc) << kHeader << "1 2 3 OTHER\n";
    user.activeFile = loaded.model.get();
    ASSERT_NE(deleteDataPoint(points[2], 1), nullptr);
    records.erase(records.begin() + 2);
    records.back() += "\r\n";  // the last record gains the records' line end
    ASSERT_EQ(loaded.model->save(path("copy.dat").c_str(), 1), 7);
    EXPECT_EQ(recordLines(readAll(path("copy.dat"))), records);
}

// ---------------------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------------------

class RoundTrip : public DataFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTrip, UneditedRecordsComeBackByteForByte) {
    ScriptedUser user;
    const bool fixed = GetParam();
    ScatterFilePlan plan;
    plan.fixed = fixed;
    plan.lines = 3;
    plan.pointsPerLine = 4;
    plan.unclaimedReals = 1;
    plan.unclaimedText = true;
    plan.symbolColumns = true;
    plan.nullShare = 0.3;
    plan.variant = ScatterVariant::RejectedRow;
    plan.crlf = true;
    plan.finalLineEnd = false;
    std::string file = write("trip.dat", plan);
    std::string original = readAll(file);
    Loaded loaded = load(file, 1, "\"z\"");
    ASSERT_EQ(loaded.status, 7);
    ASSERT_EQ(loaded.model->rejectedRecords.size(), 1u);
    std::string copy = path("copy.dat");
    ASSERT_EQ(loaded.model->save(copy.c_str(), 0), 7);
    std::vector<std::string> before = recordLines(original);
    std::vector<std::string> after = recordLines(readAll(copy));
    // The last record gains the records' line end; everything else, the rejected row in its
    // place included, is unchanged.
    before.back() += "\r\n";
    EXPECT_EQ(after, before);
    // A save that the model does not follow leaves its offsets on the source.
    EXPECT_EQ(loaded.model->path, file);
    EXPECT_EQ(loaded.model->save(nullptr, 1), 7);
    EXPECT_EQ(recordLines(readAll(file)), before);
}

TEST_P(RoundTrip, AnEditedRecordChangesInItsColumnsOnly) {
    ScriptedUser user;
    const bool fixed = GetParam();
    ScatterFilePlan plan;
    plan.fixed = fixed;
    plan.lines = 2;
    plan.pointsPerLine = 3;
    plan.unclaimedReals = 1;
    plan.crlf = true;
    std::string file = write("edit.dat", plan);
    std::vector<std::string> before = recordLines(readAll(file));
    Loaded loaded = load(file, 1, "\"z\"");
    ASSERT_EQ(loaded.status, 7);
    DataPoint* second = allPoints(*loaded.model)[1];
    second->coordinates->zValues[0].value = -1234.5 - loaded.model->origin[2];
    second->edited = 1;
    ASSERT_EQ(loaded.model->save(nullptr, 1), 7);
    std::vector<std::string> after = recordLines(readAll(file));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(after[i], before[i]) << i;
            continue;
        }
        // Its CR LF stays; x, y, lineid and a1 keep their values; z has the new one.
        ASSERT_GE(after[i].size(), 2u);
        EXPECT_EQ(after[i].substr(after[i].size() - 2), "\r\n");
        RecordSplit a, b;
        a.split(before[i].substr(0, before[i].size() - 2), fixed);
        b.split(after[i].substr(0, after[i].size() - 2), fixed);
        auto value = [&](const RecordSplit& record, int column) {
            const FieldDef& field = loaded.model->header->fields[static_cast<size_t>(column)];
            double v = 0;
            readFieldsAsDoubles(record, {{&field, &v}});
            return v;
        };
        EXPECT_NEAR(value(b, 0), value(a, 0), 1e-3);
        EXPECT_NEAR(value(b, 1), value(a, 1), 1e-3);
        EXPECT_NEAR(value(b, 2), -1234.5, 1e-6);
        EXPECT_NEAR(value(b, 4), value(a, 4), 1e-9);
    }
    // The model follows the saved file: offsets on the new lines, no edited marks.
    for (DataPoint* p : allPoints(*loaded.model)) EXPECT_EQ(p->edited, 0);
    Loaded again = load(file, 1, "\"z\"");
    ASSERT_EQ(again.status, 7);
    EXPECT_EQ(allPoints(*again.model)[1]->coordinates->zValues[0].value + again.model->origin[2], -1234.5);
}

INSTANTIATE_TEST_SUITE_P(FreeAndFixed, RoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Fixed") : std::string("Free"); });

TEST_F(DataFileTest, AwkwardRecordsRoundTrip) {
    ScriptedUser user;
    std::string longRecord = "7 7 7 ";
    longRecord += std::string(10000, 'L');
    std::string text = std::string(kHeader) + "1 1 1 A\r\n2 2 2 A\n\n3 3 3 B\n# dropped\nnot a record\n" + longRecord +
                       "\n4 4 4 A";
    std::string file = writeText("odd.dat", text);
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7);
    ASSERT_EQ(loaded.model->valueCount, 5);
    EXPECT_EQ(loaded.model->findLine(std::string(10000, 'L').c_str())->firstPoint()->coordinates->x +
                  loaded.model->origin[0],
              7.0);
    ASSERT_EQ(loaded.model->save(nullptr, 1), 7);
    std::string saved = readAll(file);
    // Each record keeps its own line end; the last, which had none, gets the records' line
    // end, which the first record tells.
    const std::vector<std::string> expected = {"1 1 1 A\r\n", "2 2 2 A\n",    "3 3 3 B\n",
                                               "not a record\n", longRecord + "\n", "4 4 4 A\r\n"};
    EXPECT_EQ(recordLines(saved), expected);
    EXPECT_EQ(saved.find("# dropped"), std::string::npos);
    // Saved again, the model reads its records from the new offsets.
    ASSERT_EQ(loaded.model->save(nullptr, 1), 7);
    EXPECT_EQ(readAll(file), saved);
}

TEST_F(DataFileTest, ANewSetSavesWithoutASource) {
    ScriptedUser user;
    std::string message = "x";
    std::string file = path("new.pdat");
    ModelData model(nullptr, file.c_str(), nullptr, "poro", &message);
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(model.editStatus, 2);
    std::vector<std::string> names;
    for (const FieldDef& field : model.header->fields) names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z", "poro"}));
    EXPECT_TRUE(model.hasEmptyBox());
    // One point made in the program.
    DataLine* line = new DataLine(&model, nullptr);
    model.lines->append(line);
    DataPoint* point = DataPoint::create(&model, model.coordinates->zCount, 0, kRecordAll);
    point->coordinates->x = 10;
    point->coordinates->y = 20;
    point->coordinates->zValues[0].value = -30;
    point->coordinates->zValues[0].missing = 0;
    point->property->value = 0.25;
    point->edited = 1;
    line->appendPoint(point);
    ASSERT_EQ(model.save(nullptr, 1), 7);
    std::vector<std::string> records = recordLines(readAll(file));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "10\t20\t-30\t0.25\n");
    Loaded again = load(file, 1, "poro");
    EXPECT_EQ(again.status, 7);
    EXPECT_EQ(again.model->valueCount, 1);
}

// ---------------------------------------------------------------------------------------
// Failed saves
// ---------------------------------------------------------------------------------------

TEST_F(DataFileTest, AnUnwritableTargetLeavesEverythingAsItWas) {
    ScriptedUser user;
    std::string file = write("s.dat", ScatterFilePlan());
    std::string original = readAll(file);
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7);
    allPoints(*loaded.model)[0]->edited = 1;
    // A target under a plain file can never be created, whoever runs the test.
    std::string reason;
    EXPECT_EQ(loaded.model->save(path("s.dat/inside.dat").c_str(), 1, &reason), 12);
    EXPECT_EQ(allPoints(*loaded.model)[0]->edited, 1);
    EXPECT_EQ(readAll(file), original);
    if (geteuid() != 0) {
        fs::create_directory(path("ro"));
        std::string target = writeText("ro/t.dat", "keep");
        // Neither the directory nor the file takes the new content.
        chmod(target.c_str(), 0444);
        chmod(path("ro").c_str(), 0555);
        EXPECT_EQ(loaded.model->save(target.c_str(), 1), 12);
        EXPECT_EQ(readAll(target), "keep");
    }
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir)) entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries.size(), geteuid() != 0 ? 2u : 1u) << "no temporary file is left";
}

namespace {

// What another program does to a data set's file while the data set is shown. One of them
// changes a digit of a record and puts the file's time back: its size and time are as they
// were.
enum class OtherProgram { Unchanged, RewritesInPlace, ReplacesByRename, Removes, KeepsSizeAndTime };

// Writes text over the file in place, then puts the file's modification time back as it was.
void rewriteKeepingTime(const std::string& file, const std::string& text) {
    const fs::file_time_type time = fs::last_write_time(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    fs::last_write_time(file, time);
}

// The text with its first digit at or after from changed into another: the same size.
std::string withADigitChanged(std::string text, size_t from) {
    const size_t at = text.find_first_of("0123456789", from);
    if (at != std::string::npos) text[at] = text[at] == '1' ? '2' : '1';
    return text;
}

// A data set of one line of 300 points whose middle point was deleted, and what another
// program then did to its file.
class ChangedSourceTest : public DataFileTest {
protected:
    void prepare(OtherProgram other) {
        ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 300;
        file = write("c.dat", plan);
        std::vector<std::string> records = recordLines(readAll(file));
        ASSERT_EQ(records.size(), 300u);
        loaded = load(file);
        ASSERT_EQ(loaded.status, 7);
        user.activeFile = loaded.model.get();
        ASSERT_NE(deleteDataPoint(allPoints(*loaded.model)[150], 1), nullptr);
        ASSERT_EQ(loaded.model->editStatus, 1);
        records.erase(records.begin() + 150);
        shown = records;
        // The other program's content: the records of another data set.
        ScatterFilePlan others = plan;
        others.pointsPerLine = 40;
        others.x0 = 1000.0;
        const std::string theirs = write("theirs.dat", others);
        theirText = readAll(theirs);
        switch (other) {
        case OtherProgram::Unchanged: fs::remove(theirs); break;
        case OtherProgram::RewritesInPlace: {
            // The same file, cut and written again, as a shell's ">" does.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << theirText;
            fs::remove(theirs);
            break;
        }
        case OtherProgram::ReplacesByRename: fs::rename(theirs, file); break;
        case OtherProgram::Removes:
            fs::remove(theirs);
            fs::remove(file);
            break;
        case OtherProgram::KeepsSizeAndTime: {
            fs::remove(theirs);
            // A digit of the last record.
            const std::string text = readAll(file);
            theirText = withADigitChanged(text, text.rfind('\n', text.size() - 2) + 1);
            rewriteKeepingTime(file, theirText);
            break;
        }
        }
    }

    ScriptedUser user;
    std::string file;
    Loaded loaded;
    std::vector<std::string> shown;  // the records of the data set as it stands
    std::string theirText;
};

}  // namespace

// " Save as..." writes the data set as it stands whatever became of its file: the 299
// records left after the deletion, none of the other program's.
TEST_F(ChangedSourceTest, SaveAsWritesTheDataSetWhateverBecameOfItsFile) {
    const struct {
        const char* what;
        OtherProgram other;
    } cases[] = {
        {"unchanged", OtherProgram::Unchanged},
        {"rewritten in place", OtherProgram::RewritesInPlace},
        {"replaced by a rename", OtherProgram::ReplacesByRename},
        {"removed", OtherProgram::Removes},
        {"same size and time", OtherProgram::KeepsSizeAndTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.other);
        if (HasFatalFailure()) return;
        user.answers = {path("copy")};
        EXPECT_EQ(saveDataFileAs(loaded.model.get()), 2);
        ASSERT_TRUE(fs::exists(path("copy.dat")));
        EXPECT_EQ(recordLines(readAll(path("copy.dat"))), shown);
        EXPECT_EQ(loaded.model->path, path("copy.dat"));
        EXPECT_EQ(loaded.model->editStatus, 0);
        if (c.other != OtherProgram::Removes && c.other != OtherProgram::Unchanged) {
            EXPECT_EQ(readAll(file), theirText) << "the other program's file is left alone";
        }
        // The model follows the new file: saved again after another deletion, 298 records.
        ASSERT_NE(deleteDataPoint(allPoints(*loaded.model)[0], 1), nullptr);
        ASSERT_EQ(loaded.model->save(nullptr, 1), 7);
        std::vector<std::string> fewer = shown;
        fewer.erase(fewer.begin());
        EXPECT_EQ(recordLines(readAll(path("copy.dat"))), fewer);
        fs::remove(path("copy.dat"));
        fs::remove(file);
    }
}

// " Save" over a file that another program changed asks first: yes writes the data set as it
// stands, anything else writes nothing and keeps the edits; with nobody to ask the save is
// refused with its message. A removed file is written anew without a question. The exit
// offer's "Save to" does the same, and after a no offers again.
TEST_F(ChangedSourceTest, SaveOverAChangedFileAsksFirst) {
    const std::string question = "Warning: \"c.dat\"~changed since it was read.~Overwrite it? (y/n [n]) >";
    const std::string refusal = "Error: c.dat~changed since it was read.~Not saved.";
    std::vector<std::string> posted;
    static std::vector<std::string>* sink = nullptr;
    sink = &posted;
    const struct {
        const char* what;
        OtherProgram other;
        bool canAsk;
        std::deque<std::string> answers;
        std::vector<int> offerKeys;  // empty: " Save" itself
        int result;
        bool asked;
        bool saved;
    } cases[] = {
        {"answered no", OtherProgram::RewritesInPlace, true, {"n"}, {}, 0, true, false},
        {"not answered", OtherProgram::ReplacesByRename, true, {""}, {}, 0, true, false},
        {"answered yes", OtherProgram::RewritesInPlace, true, {"y"}, {}, 1, true, true},
        {"nobody to ask", OtherProgram::RewritesInPlace, false, {}, {}, 0, false, false},
        {"removed", OtherProgram::Removes, true, {}, {}, 1, false, true},
        {"exit offer, no, then cancel exit", OtherProgram::RewritesInPlace, true, {"n"}, {0, 3}, 3, true, false},
        {"exit offer, yes", OtherProgram::ReplacesByRename, true, {"yes"}, {0}, 1, true, true},
        {"same size and time, answered no", OtherProgram::KeepsSizeAndTime, true, {"n"}, {}, 0, true, false},
        {"same size and time, nobody to ask", OtherProgram::KeepsSizeAndTime, false, {}, {}, 0, false, false},
        {"same size and time, answered yes", OtherProgram::KeepsSizeAndTime, true, {"y"}, {}, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.other);
        if (HasFatalFailure()) return;
        gScatterHooks.postMessage = [](int, const char* text, int) { sink->push_back(text); };
        static bool canAsk = true;
        canAsk = c.canAsk;
        gScatterHooks.canAskUser = [] { return canAsk ? 1 : 0; };
        posted.clear();
        user.questions.clear();
        user.answers = c.answers;
        int result = 0;
        int exitFlag = 1;
        if (c.offerKeys.empty()) {
            result = saveDataFile(loaded.model.get(), nullptr);
        } else {
            for (int key : c.offerKeys) user.runs.push_back(choose(key));
            result = chooseSaveOption(&exitFlag, loaded.model.get(), 1, "Data file edited:", 10, 20);
            EXPECT_TRUE(user.runs.empty()) << "the offer came once for each key";
            EXPECT_EQ(exitFlag, c.result == 3 ? 0 : 1);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(user.questions, c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        if (c.saved) {
            EXPECT_EQ(recordLines(readAll(file)), shown) << "the data set as it stands, none of the other records";
            EXPECT_FALSE(loaded.model->fileChangedSinceRead());
        } else {
            EXPECT_EQ(readAll(file), theirText) << "nothing is written";
            EXPECT_EQ(loaded.model->editStatus, 1) << "the edits stay";
            EXPECT_EQ(loaded.model->editHistory->undoable(), 1);
            if (c.canAsk) {
                EXPECT_NE(std::find(user.prompts.begin(), user.prompts.end(), "Canceling file save to~\"c.dat\"."),
                          user.prompts.end());
            } else {
                EXPECT_EQ(posted, std::vector<std::string>{refusal});
            }
        }
        gScatterHooks.canAskUser = nullptr;
        fs::remove(file);
    }
}

// The file as it was read, and as the data set last saved it (a header written anew, the
// records kept), is told from a file that another program wrote with the same size and
// time by its bytes: a digit changed in a record or in the header, or a byte of the header
// that a save wrote. Its own bytes put back, it is the data set's file again.
TEST_F(DataFileTest, AChangeThatKeepsTheFilesSizeAndTimeIsFoundByItsBytes) {
    ScriptedUser user;
    ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 20;
    plan.crlf = true;
    const std::string file = write("same.dat", plan);
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7) << loaded.message;
    ModelData& model = *loaded.model;
    auto changes = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::string own = readAll(file);
        const size_t records = own.find("# End:");
        ASSERT_NE(records, std::string::npos);
        EXPECT_FALSE(model.fileChangedSinceRead()) << "the file as the data set knows it";
        const struct {
            const char* what;
            std::string text;
        } others[] = {
            {"a record's digit", withADigitChanged(own, own.rfind('\n', own.size() - 2) + 1)},
            {"the first record's digit", withADigitChanged(own, own.find('\n', records) + 1)},
            {"a header digit", withADigitChanged(own, 0)},
        };
        for (const auto& other : others) {
            SCOPED_TRACE(other.what);
            ASSERT_NE(other.text, own);
            ASSERT_EQ(other.text.size(), own.size());
            rewriteKeepingTime(file, other.text);
            EXPECT_TRUE(model.fileChangedSinceRead());
            rewriteKeepingTime(file, own);
            EXPECT_FALSE(model.fileChangedSinceRead());
        }
    };
    changes("as read");
    // Saved (the header written anew), then the same.
    allPoints(model)[3]->coordinates->zValues[0].value += 1.0;
    allPoints(model)[3]->edited = 1;
    ASSERT_EQ(model.save(nullptr, 1), 7);
    changes("as saved");
}

// Every line a save writes anew ends as the file's records do: CR LF in a file whose records
// end so, LF otherwise. That is the record made in the program, the header's lines (whatever
// ends they had: the header is written anew) and the last record read when it had no line
// end; the other records read keep their own line ends.
TEST_F(DataFileTest, EveryLineASaveWritesEndsAsTheFilesRecordsDo) {
    ScriptedUser user;
    const struct {
        const char* what;
        bool crlf;
        bool crlfHeader;
        bool fixed;
        bool finalLineEnd;
        const char* newEnd;
    } cases[] = {
        {"free, CR LF records, LF header", true, false, false, true, "\r\n"},
        {"fixed, CR LF records, LF header", true, false, true, true, "\r\n"},
        {"free, CR LF, the last record without a line end", true, true, false, false, "\r\n"},
        {"fixed, CR LF, the last record without a line end", true, true, true, false, "\r\n"},
        {"free, CR LF records and header", true, true, false, true, "\r\n"},
        {"free, LF", false, false, false, true, "\n"},
        {"fixed, LF, the last record without a line end", false, false, true, false, "\n"},
        {"free, LF records, CR LF header", false, true, false, true, "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScatterFilePlan plan;
        plan.lines = 2;
        plan.pointsPerLine = 3;
        plan.crlf = c.crlf;
        plan.crlfHeader = c.crlfHeader;
        plan.fixed = c.fixed;
        plan.finalLineEnd = c.finalLineEnd;
        const std::string file = write("ends.dat", plan);
        std::vector<std::string> records = recordLines(readAll(file));
        ASSERT_EQ(records.size(), 6u);
        Loaded loaded = load(file);
        ASSERT_EQ(loaded.status, 7) << loaded.message;
        ModelData& model = *loaded.model;
        // One point made in the program at the end of the first line.
        DataLine* line = model.lines->next;
        DataPoint* point = DataPoint::create(&model, model.coordinates->zCount, 0, kRecordAll);
        point->coordinates->x = 10;
        point->coordinates->y = 20;
        point->coordinates->zValues[0].value = -30;
        point->coordinates->zValues[0].missing = 0;
        point->edited = 1;
        line->appendPoint(point);
        ASSERT_EQ(model.save(nullptr, 1), 7);
        const std::string text = readAll(file);
        const std::vector<std::string> saved = recordLines(text);
        ASSERT_EQ(saved.size(), records.size() + 1);
        const std::string& added = saved[3];
        if (!c.finalLineEnd) records.back() += c.newEnd;
        records.insert(records.begin() + 3, added);
        EXPECT_EQ(saved, records) << "the records read keep their line ends";
        // Every line of the file, header included, ends with the records' line end, and
        // nowhere else is there a CR.
        size_t lines = 0;
        for (size_t at = 0; at < text.size(); ++lines) {
            const size_t lf = text.find('\n', at);
            ASSERT_NE(lf, std::string::npos) << "the file ends without a line end: \"" << text.substr(at) << "\"";
            const std::string whole = text.substr(at, lf + 1 - at);
            const size_t endLength = std::strlen(c.newEnd);
            EXPECT_EQ(whole.substr(whole.size() - std::min(endLength, whole.size())), c.newEnd) << "line \"" << whole << "\"";
            EXPECT_EQ(whole.find('\r'), c.crlf ? whole.size() - 2 : std::string::npos) << "line \"" << whole << "\"";
            at = lf + 1;
        }
        EXPECT_GT(lines, saved.size()) << "the header's lines were looked at";
        // Saved again from the text the model now keeps: the same file.
        ASSERT_EQ(model.save(nullptr, 1), 7);
        EXPECT_EQ(readAll(file), text) << "a second save writes the lines as the first";
        fs::remove(file);
    }
}

// ---------------------------------------------------------------------------------------
// The save commands
// ---------------------------------------------------------------------------------------

TEST_F(DataFileTest, SaveAsAppendsTheExtensionOnceAndRefusesUnexpandableNames) {
    ScriptedUser user;
    std::string file = write("a.dat", ScatterFilePlan());
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7);
    loaded.model->editStatus = 1;
    std::vector<std::string> posted;
    static std::vector<std::string>* sink = nullptr;
    sink = &posted;
    gScatterHooks.postMessage = [](int, const char* text, int) { sink->push_back(text); };
    user.answers = {"$QUARRY_UNSET_36/x", path("b.dat"), ""};
    EXPECT_EQ(saveDataFileAs(loaded.model.get()), 4);
    EXPECT_EQ(posted.back(), "Error: cannot expand~$QUARRY_UNSET_36/x.dat.");
    EXPECT_EQ(user.questions.back(), "Please enter new .dat~file name to save, then~press <return>:");
    // "b.dat" typed with its extension: the extension once.
    EXPECT_EQ(saveDataFileAs(loaded.model.get()), 2);
    EXPECT_TRUE(fs::exists(path("b.dat")));
    EXPECT_FALSE(fs::exists(path("b.dat.dat")));
    EXPECT_EQ(loaded.model->path, path("b.dat"));
    EXPECT_EQ(loaded.model->editStatus, 0);
    EXPECT_EQ(posted.back(), "Data file saved to~\"b.dat\"");
    EXPECT_EQ(saveDataFileAs(loaded.model.get()), 0);
    EXPECT_EQ(posted.back(), "Save data file cancelled.");
}

TEST_F(DataFileTest, TheSaveOptionsAndTheExitFlag) {
    ScriptedUser user;
    std::string file = write("o.dat", ScatterFilePlan());
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7);
    ModelData* model = loaded.model.get();
    model->editStatus = 1;
    // "Save as..." answered with the name of a file that exists, whose overwrite is refused.
    writeText("taken.dat", "# Type: scattered data\n# End:\n");
    gScatterHooks.confirmOverwrite = [](const char*) { return 0; };
    struct Case {
        const char* what;
        bool exiting;
        std::vector<int> keys;
        int result;
        int exitFlag;
        int editStatus;
        std::deque<std::string> answers;
    };
    const Case cases[] = {
        {"a click outside with the exit flag cancels the exit", true, {kChoiceSeparator}, 3, 0, 1, {}},
        {"no choice at all with the exit flag cancels the exit", true, {kChoiceDone}, 3, 0, 1, {}},
        {"cancel exit", true, {3}, 3, 0, 1, {}},
        {"exit without save", true, {2}, 0, 1, 1, {}},
        {"cancel save", false, {2}, 0, 1, 1, {}},
        {"the separator asks again", false, {kChoiceSeparator, 2}, 0, 1, 1, {}},
        {"save as with no name saves nothing", false, {1}, 0, 1, 1, {""}},
        {"save to its own file", true, {0}, 1, 1, 0, {}},
        {"save as with no name on the way out offers again", true, {1, 3}, 3, 0, 1, {""}},
        {"save as refused overwrite on the way out offers again", true, {1, 3}, 3, 0, 1, {path("taken")}},
    };
    for (const Case& c : cases) {
        user.lists.clear();
        user.answers = c.answers;
        for (int key : c.keys) user.runs.push_back(choose(key));
        int exitFlag = 1;
        model->editStatus = 1;
        int result = chooseSaveOption(c.exiting ? &exitFlag : nullptr, model, 1, "Data file edited:", 10, 20);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.exiting) {
            EXPECT_EQ(exitFlag, c.exitFlag) << c.what;
        }
        EXPECT_EQ(model->editStatus, c.editStatus) << c.what;
        EXPECT_EQ(user.lists.size(), c.keys.size()) << c.what;
        EXPECT_TRUE(user.runs.empty()) << c.what;
    }
    const std::vector<std::string> exitRows = {"Save to \"o.dat\"", "Save as...", "---", "Cancel exit",
                                               "Exit without save"};
    EXPECT_EQ(labelsOf(user.lists[0]), exitRows);
    EXPECT_EQ(user.lists[0].title, "Data file edited:");
}

TEST_F(DataFileTest, TheDesignProgramsFilesWarnOnceBeforeSaving) {
    ScriptedUser user;
    std::string file = writeText("d.dat",
                                 "# Type: scattered data\n# Description: created with SVVAZIZERA 2\n# Format: free\n"
                                 "# Field: 1 x\n# Field: 2 y\n# Field: 3 z meters\n# End:\n1 2 3\n");
    Loaded loaded = load(file);
    ASSERT_EQ(loaded.status, 7);
    EXPECT_EQ(loaded.model->designMark, 1);
    user.answers = {"no"};
    EXPECT_EQ(saveDataFile(loaded.model.get(), nullptr), 0);
    EXPECT_EQ(user.questions.back(), "Warning: saving this file may~corrupt \"dozirorido\" project.~Save anyway? (y/n [n]) >");
    EXPECT_EQ(user.prompts.back(), "Canceling file save to~\"d.dat\".");
    size_t asked = user.questions.size();
    EXPECT_EQ(saveDataFile(loaded.model.get(), nullptr), 1);
    EXPECT_EQ(user.questions.size(), asked) << "asked once only";
    EXPECT_EQ(user.prompts.back(), "File saved to~d.dat.");
}

// ---------------------------------------------------------------------------------------
// The data box
// ---------------------------------------------------------------------------------------

TEST_F(DataFileTest, MarginsForFlatData) {
    ScriptedUser user;
    static double sceneRange[3];
    gScatterHooks.sceneBox = [](double minimum[3], double maximum[3]) {
        for (int i = 0; i < 3; ++i) {
            minimum[i] = 0;
            maximum[i] = sceneRange[i];
        }
        return 1;
    };
    struct Case {
        const char* what;
        std::string records;
        double scene[3];
        double margin[3];
    };
    const double r8 = std::sqrt(8.0) / 50.0;
    const Case cases[] = {
        {"one point in a scene", "5 6 7\n", {100, 200, 300}, {5, 10, 15}},
        {"one point at the origin, no scene", "0 0 0\n", {0, 0, 0}, {1, 1, r8}},
        {"one point, no scene: 5% of the first non-zero maximum", "0 4 0\n", {0, 0, 0},
         {0.2, 0.2, std::sqrt(0.32) / 50.0}},
        {"a vertical well in a scene", "5 6 0\n5 6 -100\n", {100, 200, 300}, {5, 10, 0}},
        {"a vertical well, no scene", "5 6 0\n5 6 -100\n", {0, 0, 0}, {50, 50, 0}},
        {"dx <= 0.04 dy, flat z", "0 0 5\n4 100 5\n", {0, 0, 0}, {2, 0, std::sqrt(8.0 * 8.0 + 100.0 * 100.0) / 50.0}},
        {"dy <= 0.04 dx, flat z", "0 0 5\n100 1 5\n", {0, 0, 0}, {0, 2, std::sqrt(100.0 * 100.0 + 5.0 * 5.0) / 50.0}},
        {"thin in x but not flat: no margins", "0 0 0\n4 100 10\n", {0, 0, 0}, {0, 0, 0}},
        {"flat z in a scene", "0 0 5\n100 100 5\n", {10, 10, 40}, {0, 0, 2}},
        {"flat z, no scene", "0 0 5\n30 40 5\n", {0, 0, 0}, {0, 0, 1}},
        {"nothing flat", "0 0 0\n10 10 10\n", {0, 0, 0}, {0, 0, 0}},
    };
    const char* header = "# Type: scattered data\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# End:\n";
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) sceneRange[i] = c.scene[i];
        std::string file = writeText("m.dat", header + c.records);
        Loaded loaded = load(file, 0);
        ASSERT_EQ(loaded.status, 7) << c.what;
        // The data extents from the records themselves.
        double lo[3] = {1e31, 1e31, 1e31}, hi[3] = {-1e31, -1e31, -1e31};
        std::istringstream in(c.records);
        double v[3];
        while (in >> v[0] >> v[1] >> v[2]) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
            }
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i] - loaded.model->minimum[i], c.margin[i], 1e-9) << c.what << " axis " << i;
            EXPECT_NEAR(loaded.model->maximum[i] - hi[i], c.margin[i], 1e-9) << c.what << " axis " << i;
            EXPECT_NEAR(loaded.model->origin[i], (lo[i] + hi[i]) / 2.0, 1e-9) << c.what;
        }
    }
}

TEST_F(DataFileTest, LocalCoordinatesAndClippedValues) {
    ScriptedUser user;
    gScatterHooks.isPointInModelBox = [](double x, double, double) { return x < 100.0 ? 1 : 0; };
    std::string file = writeText("clip.dat", "# Type: scattered data\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                                             "# Field: 3 z\n# Field: 4 z2\n# End:\n50 0 1 2\n150 0 3 \"\"\n"
                                             "160 0 \"\" 4\n");
    Loaded loaded = load(file, 1, "\"z\" \"z2\"");
    ASSERT_EQ(loaded.status, 7);
    EXPECT_EQ(loaded.model->valueCount, 6);
    std::string message;
    // The second and third points lie outside, each with one real value and one missing
    // (empty) one: only the real values count, a missing Z is no position.
    EXPECT_EQ(loaded.model->countClippedPoints(&message), 2);
    EXPECT_EQ(message, "clip.dat:~Warning: 2 points clipped.");
    DataPoint* first = allPoints(*loaded.model)[0];
    EXPECT_EQ(first->coordinates->x + loaded.model->origin[0], 50.0);
}

// ---------------------------------------------------------------------------------------
// The list of data models
// ---------------------------------------------------------------------------------------

namespace {

// A member with its display record, holding values Z values.
ModelData* member(ModelData* head, int key, int values) {
    auto* model = new ModelData();
    model->display = std::make_unique<DataDisplay>(model, nullptr);
    model->display->orderingKeys = {key};
    model->valueCount = values;
    (void)head;
    return model;
}

std::vector<int> keysOf(const ModelData& head) {
    std::vector<int> keys;
    for (ModelData* m : head.members()) keys.push_back(m->display->orderingKeys[0]);
    return keys;
}

}  // namespace

TEST(DataList, SortedInsertionKeysCountsAndSearches) {
    ScriptedUser user;
    auto* head = new ModelData();
    head->initList();
    // An empty list.
    EXPECT_EQ(head->countEdited(), 0);
    EXPECT_EQ(head->firstSavedModel(), nullptr);
    EXPECT_EQ(head->findPropertyModel("p"), nullptr);
    EXPECT_EQ(head->nextOrderingKey(), 0);
    double box[6];
    head->unionDataBoxes(box);
    EXPECT_EQ(box[0], 1e20);
    EXPECT_EQ(box[5], -1e20);

    ModelData* a = member(head, 0, 600);
    ModelData* b = member(head, 2, 400);
    ModelData* c = member(head, 0, 1);
    head->insertSorted(a);
    head->insertSorted(b);
    head->insertSorted(c);  // after the member of an equal key
    EXPECT_EQ(head->members(), (std::vector<ModelData*>{a, c, b}));
    EXPECT_EQ(keysOf(*head), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(head->nextOrderingKey(), 1);
    EXPECT_EQ(a->listHead(), head);

    // Edited members and their twins.
    b->editStatus = 2;
    c->editStatus = 1;
    auto* twin = new ModelData();
    twin->editStatus = 1;
    a->twin = twin;
    twin->twin = a;
    EXPECT_EQ(head->countEdited(), 3);
    EXPECT_EQ(head->firstSavedModel(), a);

    // The current model: one at most; a stranger clears them all.
    EXPECT_EQ(head->makeCurrent(c), c);
    EXPECT_EQ(a->currentFlag + b->currentFlag + c->currentFlag, 1);
    ModelData stranger;
    EXPECT_EQ(head->makeCurrent(&stranger), nullptr);
    EXPECT_EQ(a->currentFlag + b->currentFlag + c->currentFlag, 0);

    // Automatic symbol sizes: 1001 values in all make the factor 0.004.
    gScatterHooks.viewRadius = [] { return 1000.0; };
    head->setAutoSymbolSizes(1);
    EXPECT_DOUBLE_EQ(a->display->defaultSymbolSize, 4.0);
    EXPECT_EQ(a->display->pointDisplay, 0);
    c->valueCount = 0;
    head->setAutoSymbolSizes(1);
    EXPECT_DOUBLE_EQ(b->display->defaultSymbolSize, 6.0);

    // Change requests: 4 only on .pdat members with a property column.
    for (ModelData* m : head->members()) m->changeRequests = 0;
    head->setFlagsOnAll(1 | 4);
    EXPECT_EQ(a->changeRequests, 17u);

    // Boxes: empty boxes and models outside "Resize axes" are left out.
    a->minimum[0] = -5; a->maximum[0] = 5;
    b->minimum[0] = 1; b->maximum[0] = 50;
    b->axesRangeFlag = 0;
    c->emptyBox = 1;
    head->unionDataBoxes(box);
    EXPECT_EQ(box[0], -5);
    EXPECT_EQ(box[3], 5);
    Model::destroyList(head);
}

// ---------------------------------------------------------------------------------------
// Property levels and colours
// ---------------------------------------------------------------------------------------

TEST(PropertyColors, ClassesIndicesAndTheShownRange) {
    ModelData model;
    PropertyRole role(&model);
    role.setLevelsAndResetRange({10, 20, 30});
    EXPECT_EQ(role.lowerIndex, 0);
    EXPECT_EQ(role.upperIndex, 4);
    const std::pair<double, int> classes[] = {{5, 0}, {10, 1}, {15, 1}, {20, 2}, {30, 3}, {99, 3}};
    for (const auto& [value, k] : classes) {
        EXPECT_EQ(role.levelClass(value), k) << value;
        EXPECT_EQ(role.colorIndex(k), k) << value;
    }
    role.colorStep = -1;
    EXPECT_EQ(role.colorIndex(1), 63);
    role.colorStep = 1;
    // More than 64 levels: above every level is class levelCount, and its entry wraps.
    std::vector<double> many;
    for (int i = 0; i < 70; ++i) many.push_back(i);
    role.setLevels(many);
    EXPECT_EQ(role.levelClass(1000), 70);
    EXPECT_EQ(role.colorIndex(70), 6);
    EXPECT_EQ(role.levelClass(65.5), 63);

    role.setLevelsAndResetRange({10, 20, 30});
    role.setLowerLevelIndex(1);
    role.setUpperLevelIndex(2);
    EXPECT_EQ(role.lowerLevelValue(), 10);
    EXPECT_EQ(role.upperLevelValue(), 20);
    model.changeRequests = 0;
    role.setColorMode(0);
    EXPECT_EQ(model.changeRequests, 4u);
    const std::pair<double, int> outside[] = {{5, 1}, {10, 1}, {15, 0}, {20, 1}, {25, 1}, {1e20, 1}};
    for (const auto& [value, shown] : outside) EXPECT_EQ(role.isShown(value), shown) << value;
    role.setColorMode(1);
    const std::pair<double, int> inside[] = {{5, 0}, {10, 1}, {15, 1}, {20, 1}, {25, 0}, {1e20, 1}};
    for (const auto& [value, shown] : inside) EXPECT_EQ(role.isShown(value), shown) << value;
    role.setColorMode(0);
    role.resetRange();
    EXPECT_EQ(role.side, 1);
    EXPECT_EQ(role.lowerLevelValue(), -HUGE_VAL);
    EXPECT_EQ(role.upperLevelValue(), HUGE_VAL);
    EXPECT_EQ(role.valueColor(1e20).red, 170);
}

TEST_F(DataFileTest, AllNullPropertiesGetOneLevelZero) {
    ScriptedUser user;
    ScatterFilePlan plan;
    plan.kind = "pdat";
    plan.nullShare = 1.0;
    Loaded loaded = load(write("nulls.pdat", plan));
    ASSERT_EQ(loaded.status, 7);
    PropertyRole& role = *loaded.model->property;
    EXPECT_EQ(role.valueMin, 0.0f);
    EXPECT_EQ(role.valueMax, 0.0f);
    EXPECT_EQ(role.levels, std::vector<double>{0.0});
    EXPECT_EQ(role.colorFile, "defaults");
    for (DataPoint* p : allPoints(*loaded.model)) {
        RgbColor color = role.valueColor(p->property->value);
        EXPECT_EQ(color.red, 170);
        EXPECT_EQ(color.green, 170);
    }
}
