// Black-box runs of quarry with vue files: the installation's and the start directory's
// "defaults.vue", the model's own vue file and -v options are read at start, and -vo writes
// the full view state after every redraw. Each run is ended with a termination request
// once the test has seen the file it waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/sgi_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// The value of the first line whose first word is keyword ("" when there is none).
std::string valueOf(const std::string& text, const std::string& keyword) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, value;
        if (fields >> word && word == keyword) {
            std::getline(fields >> std::ws, value);
            return value;
        }
    }
    return std::string();
}

class CliVueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::create_directories(dir_ / "etc");
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), FacesFileDescription(), nullptr, &error)) << error;
    }
    void TearDown() override { stop(); }
    void stop() {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
        pid_ = -1;
    }

    void start(const std::string& arguments) {
        std::string command = "cd " + quoted(dir_.string()) +
                              " && exec env -u QLIHOME QUARRY_NONINTERACTIVE=1 DERADERU=vuefile SVHOME=" +
                              quoted(dir_.string()) + " SV_LOGGING_FILE=" + quoted((dir_ / "log.txt").string()) +
                              " " + quoted(QUARRY_BINARY) + " " + arguments + " >out.txt 2>err.txt </dev/null";
        pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
        ASSERT_GT(pid_, 0) << platformLastProcessError();
    }

    // Waits (up to a start's wait) until path holds text; "" when the program ended or time
    // ran out.
    std::string waitForFile(const fs::path& path, const std::string& text) {
        for (int round = 0; round < testsupport::kStartWaitMs / 50; ++round) {
            std::string content = readAll(path);
            if (content.find(text) != std::string::npos) return content;
            if (platformPollProcess(pid_) != -2) {
                pid_ = -1;
                return std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    int pid_ = -1;
};

// Every keyword the writer writes for a faces model, each with a value other than the one
// the viewer starts with for it (the first -vo file of the model without a vue file). The
// output quality stands before the output format: it is taken only while the format is JPEG.
const char* const kEveryKeyword = R"vue(# Version: 8.0

initmenu		view
xmincutgrid		2
xmaxcutgrid		4
ymincutgrid		2
ymaxcutgrid		3
zmincutgrid		2
zmaxcutgrid		4
xmincutdata		250.000000
xmaxcutdata		750.000000
ymincutdata		333.333333
ymaxcutdata		666.666667
zmincutdata		25.000000
zmaxcutdata		75.000000
chairmode		1
chairshells		1
chairfreeze		1
chaircorner		110
xchaircutgrid		3
ychaircutgrid		3
zchaircutgrid		3
xchaircutdata		500.000000
ychaircutdata		666.666667
zchaircutdata		50.000000

pfieldgroup		(Face) property
plist			0.100000 \
			0.200000 \
			0.300000
pcontinuous		1
pcontinuousinit		1
propctstart		5
propctstep		7
propcolorfile		defaults
revpropcolors		1
pfilegroup		faces
isosurfminlev		1
isosurfmaxlev		3
isosurfinout		outside

pfieldactive		(Face) property
pfileactive		faces
xlookpoint		400.000000
ylookpoint		600.000000
zlookpoint		30.000000
azimuth			33.0
inclination		21.0
zexag			2.500000
zoom			1.500000
perspective		0
viewnearcorner		010
zonepropclrs		0110
zoneremoval		0100
zonecfc			1010
zcfcmin			10.000000
zcfcmax			90.000000
cfcinterval		10.000000
zctstart		20
zctstep			4
zonechairmode		1011
blocks1_10		01
fltoutlines		0
zoneoutlines		0
propoutlines		1
fltoutlnpixwid		3
zoneoutlnpixwid		2
propoutlnpixwid		4
fltoutlnrgb		1 2 3
zoneoutlnrgb		4 5 6
propoutlnrgb		7 8 9
nonproprgb		10 11 12
revzonecolors		1
revzcolors		1
zonecolorfile		defaults
zcolorfile		defaults
ftrcolorfile		defaults
timecolorfile		defaults
unicolorfile		defaults
faultcolor		propzone
applyzonecols		1
keyprop1		"First"
keyprop2		"Second"
keyprop3		"Third"
keyprop4		"Fourth"
keypropstrs		1

keyzone1		"Top"
keyzone2		"Upper"
keyzone3		"Lower"
keyzone4		"Base"

blocklbl1		"West"
blocklbl2		"East"

ascdatwinpos		11 12
xyclipdist		900.000000
zclipdist		90.000000
lineclipdashed		0
datapointcap		1
datapointclip		1
vfaults			0
vfltcurtain		0
vfltfilergb		13 14 15
plydata			0
plycurtain		0
plyfilergb		16 17 18
annotation		0
colorkeytype		zone
colorkeyinfo		10101010101010101
colorkeyxpos		20
colorkeyypos		30
slicemarkers		0
chairaxmarkers		1
maintitle		"Main title"
maintitlepos		100 200
subtitle		"Sub title"
subtitlepos		110 210
screenann		0
fullscreen		1
doublebuffer		0
lineantialias		0
logo			1
qlilogoxpos		40
qlilogoypos		50

outputimgsize		1
outputquality		60
outputformat		2
dataeditfile		null
volumetrics		1
volumeunits		xy
volumefactor		2.000000
volumewinpos		21 22
lightazim		45.0
lightinclin		30.0
light2			1
light2azim		90.0
light2inclin		60.0
light1intens		0.80
light2intens		0.60
ambience		0.20
specularity		0.30
gouraudshading		0
transzone		0010
transcolor		0101
translevel		3
autosequence		1
timeinfowin		0
timewinpos		27 28
growanimate		1
frametime		0.000000
grd3animslice		2
grd3animcycle		1
grd3animfront		0
grd3animframetime	0.500000
animouton		1
animoutbase		frames
animoutindex		7
axes			0
axesrot			0
axespixwid		3
axeslabels		0
axeslabpixwid		2
axeslabsize		4
lattice			1
latticepixwid		3
local			1
xtickinterval		100.000000
ytickinterval		250.000000
ztickinterval		10.000000
xtickrefval		5.000000
ytickrefval		6.000000
ztickrefval		7.000000
xcaptiondpy		1
ycaptiondpy		1
zcaptiondpy		1
xaxescaption		"East ward"
yaxescaption		"North"
zaxescaption		"Depth"
axescappixwid		2
axescapsize		5
decimalpt		","
kilomark		"."
imregfile		null
imregzplanefile		plane.imreg
imagedrapezone		0110
imagetrans		1
imagezplanar		1
imagezplanartrans	1
imagezpos		60.000000
allanfaults		1
alnzoneclrs		0110
alnzoneremoval		1001
alnpropminlev		1
alnpropmaxlev		3
alnpropmindata		0.100000
alnpropmaxdata		0.300000
alnpropinout		outside
wellextendcursor	0
wellextendvector	0
vecextenddist		null
wellextendid		null
wellextwinpos		23 24
interpdist		30.000000
dlhighlight		1
dlmincutoff		2.500000
cursor3d		1
xcursor3d		300.000000
ycursor3d		400.000000
zcursor3d		60.000000
cursorcue3d		1
curs3dsubdivide		1
curswinpos		25 260
snaptosurf		1
curs3dmark1		1
curs3dmark1pos		100.000000 200.000000 30.000000
curs3dmark2		1
curs3dmark2pos		150.000000 250.000000 35.000000
curs3dxytickint		50.000000
curs3dztickint		5.000000
curs3dautoints		0
curs3dshade		0
curs3dpixwid		2
curs3daxes		0
curs3daxtickscale	2.000000
curs3daxtickwhite	0
curs3dxaxesrgb		31 32 33
curs3dyaxesrgb		34 35 36
curs3dzaxesrgb		37 38 39
curs3dgaprgb		40 41 42
grd3file		null
bckgrndrgb		43 44 45
forgrndrgb		46 47 48
axesrgb			49 50 51
axesoriginrgb		52 53 54
bwswap			1
)vue";

// Keywords the first -vo file cannot give back as read here, each with its reason.
const std::map<std::string, std::string> kNotComparable = {
    // Read and passed over, or computed.
    {"viewnearcorner", "read and ignored; written from the window's chair side"},
    {"outputimgsize", "read and ignored"},
    // The model's own property.
    {"pcontinuous", "a faces model's property is always coloured by levels"},
    {"pcontinuousinit", "a faces model's property is always coloured by levels"},
    {"plist", "a faces model's levels are the values of its property volumes"},
    {"pfieldgroup", "names the model's only property"},
    {"pfilegroup", "names the model's only property"},
    {"pfieldactive", "names the model's only property"},
    {"pfileactive", "names the model's only property"},
    // Need files this run does not load.
    {"vfaults", "a vertical-fault file"},
    {"vfltcurtain", "a vertical-fault file"},
    {"plydata", "a polygon file"},
    {"plycurtain", "a polygon file"},
    {"annotation", "an annotation file"},
    {"screenann", "a screen annotation file"},
    {"propcolorfile", "a colour file"},
    {"zonecolorfile", "a colour file"},
    {"zcolorfile", "a colour file"},
    {"ftrcolorfile", "a colour file"},
    {"timecolorfile", "a colour file"},
    {"unicolorfile", "a colour file"},
    {"imregfile", "a registered image"},
    {"imregzplanefile", "a registered image"},
    {"dataeditfile", "a data file"},
    {"autosequence", "a data file with time data"},
    {"timeinfowin", "a data file with time data"},
    {"growanimate", "a data file with time data"},
    {"frametime", "a data file with time data"},
    {"wellextendcursor", "an active data file"},
    {"wellextendvector", "an active data file"},
    {"vecextenddist", "an active data file"},
    {"wellextendid", "an active data file"},
    {"grd3file", "a 3D grid"},
};

}  // namespace

// The model's own vue file read at load: the first picture's -vo file holds every keyword of
// it with the value read, and each value read differs from the one the viewer starts with,
// so that a keyword the load loses or resets cannot pass.
TEST_F(CliVueTest, AVueFileReadAtLoadComesBackKeywordByKeyword) {
    ASSERT_TRUE(testsupport::writeZonedModel(dir_ / "m.faces", 4, true));
    start("m.faces -vo start.vue");
    const std::string startText = waitForFile(dir_ / "start.vue", "#winysize");
    ASSERT_FALSE(startText.empty()) << "err: " << readAll(dir_ / "err.txt");
    stop();
    // The Z plane's switches act beside a Z-plane image.
    ASSERT_TRUE(tools::writeDrapeImage(dir_.string(), "plane", 8, 8, 0.0, 0.0, 1000.0, 1000.0));
    std::ofstream(dir_ / "m.vue") << kEveryKeyword;
    start("m.faces -vo out.vue");
    const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    ASSERT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
    stop();

    const std::map<std::string, std::string> startValues = testsupport::vueEntries(startText), read = testsupport::vueEntries(kEveryKeyword),
                                             output = testsupport::vueEntries(written);
    for (const auto& [keyword, reason] : kNotComparable) {
        EXPECT_EQ(1u, output.count(keyword)) << keyword << " (" << reason << ") is not written: drop it from the list";
    }
    for (const auto& [keyword, value] : output) {
        if (kNotComparable.count(keyword) != 0) continue;
        auto given = read.find(keyword);
        if (given == read.end()) {
            ADD_FAILURE() << keyword << " is written but the test file gives it no value";
            continue;
        }
        auto start = startValues.find(keyword);
        if (start != startValues.end()) {
            EXPECT_NE(start->second, given->second) << keyword << " is read at its start value";
        }
        // A position the viewer snaps (a cut on its grid) is written with every digit it holds:
        // the number read comes back to the six decimals the file gave it.
        char* givenEnd = nullptr;
        char* valueEnd = nullptr;
        const double givenNumber = std::strtod(given->second.c_str(), &givenEnd);
        const double valueNumber = std::strtod(value.c_str(), &valueEnd);
        if (*givenEnd == '\0' && *valueEnd == '\0' && givenEnd != given->second.c_str() && given->second != value) {
            EXPECT_NEAR(givenNumber, valueNumber, 5e-7) << keyword << ": " << given->second << " came back as " << value;
        } else {
            EXPECT_EQ(given->second, value) << keyword;
        }
    }
    for (const auto& [keyword, value] : read) {
        EXPECT_EQ(1u, output.count(keyword)) << keyword << " " << value << " is read but not written";
    }
}

// A vue file named after the model on the command line is read at load like the model's
// own: its zone, fault-block and transparency flags are all in the first -vo file.
TEST_F(CliVueTest, ZoneAndBlockFlagsOfAVueFileNamedWithTheModelHoldAtLoad) {
    ASSERT_TRUE(testsupport::writeZonedModel(dir_ / "m.faces", 4, true));
    std::ofstream(dir_ / "view.vue") << "# Version: 8.0\n\nzoneremoval\t0100\nblocks1_10\t01\nzonepropclrs\t0110\n"
                                        "zonecfc\t\t1010\ntranszone\t0010\ntranscolor\t0101\n"
                                        "alnzoneremoval\t1001\nazimuth\t\t33\n";
    start("m.faces view.vue -vo out.vue");
    const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    ASSERT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
    testsupport::expectVueValues(written, {{"azimuth", "33.0"},
                                           {"zoneremoval", "0100"},
                                           {"blocks1_10", "01"},
                                           {"zonepropclrs", "0110"},
                                           {"zonecfc", "1010"},
                                           {"transzone", "0010"},
                                           {"transcolor", "0101"},
                                           {"alnzoneremoval", "1001"}});
}

TEST_F(CliVueTest, OptionsAndVueFilesReachTheWrittenState) {
    std::ofstream(dir_ / "etc" / "defaults.vue") << "zoom 1.25\nazimuth 100\ninclination 10\n";
    std::ofstream(dir_ / "defaults.vue") << "azimuth 200\n";
    std::ofstream(dir_ / "model.vue") << "# Version: 8.0\n\ninclination 20\n";
    start("model.faces -v " + quoted("azimuth 30.25") + " -v " + quoted("inclination 100") + " -vo out.vue");
    const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    ASSERT_FALSE(written.empty()) << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");

    EXPECT_EQ("# Version: 8.0", written.substr(0, 14));
    EXPECT_EQ("model.faces", valueOf(written, "#modelload"));
    EXPECT_EQ("30.3", valueOf(written, "azimuth")) << "the -v option, rounded to tenths";
    EXPECT_EQ("20.0", valueOf(written, "inclination")) << "an option out of range leaves the model's own";
    EXPECT_EQ("1.250000", valueOf(written, "zoom")) << "the installation's defaults where nothing later differs";
    // Every redraw writes the file anew through out.vue.tmp, so the temporary file may stand
    // for a moment while the program draws; it must not stay once the program is idle.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(dir_ / "out.vue.tmp"); }, 10000))
        << "out.vue.tmp was left behind";

    const std::string log = readAll(dir_ / "log.txt");
    for (const fs::path& source : {dir_ / "etc" / "defaults.vue", dir_ / "defaults.vue", dir_ / "model.vue"}) {
        EXPECT_NE(std::string::npos, log.find("Reading vuefile: " + source.string())) << source << "\nlog: " << log;
    }
    EXPECT_LT(log.find("Reading vuefile: " + (dir_ / "defaults.vue").string()),
              log.find("Reading vuefile: " + (dir_ / "model.vue").string()));
    EXPECT_NE(std::string::npos, log.find("inclination 20")) << "the values read are logged with their keywords";
}

// Numbers beyond their bounds in the model's own vue file and in a -v option are refused at
// start with a message naming the value and its place; the view keeps its own values.
TEST_F(CliVueTest, ValuesBeyondTheirBoundsAreRefusedWithTheirPlace) {
    std::ofstream(dir_ / "model.vue") << "# Version: 8.0\n\nzoom 1e308\naxespixwid 1000000000\ninclination 20\n";
    start("model.faces -v " + quoted("xtickinterval 1e-300") + " -vo out.vue");
    const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    ASSERT_FALSE(written.empty()) << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_EQ("1.000000", valueOf(written, "zoom")) << "the start's zoom";
    EXPECT_NE("1000000000", valueOf(written, "axespixwid"));
    EXPECT_GT(std::atof(valueOf(written, "xtickinterval").c_str()), 1e-6) << valueOf(written, "xtickinterval");
    EXPECT_EQ("20.0", valueOf(written, "inclination")) << "the values after a refused one apply";
    const std::string log = readAll(dir_ / "log.txt");
    for (const char* said : {"Vue value refused: zoom 1e308 above 1e+06 (file ", "model.vue, line 3)",
                             "Vue value refused: axespixwid 1000000000 above 10 (file ", "model.vue, line 4)",
                             "Vue value refused: xtickinterval 1e-300 below", "(-v option)"}) {
        EXPECT_NE(std::string::npos, log.find(said)) << said << "\nlog: " << log;
    }
}

// An integer setting given by a -v option is read by the one rule every reader of integers
// keeps: letters after its digits are passed over ("7e" is 7), while a fraction or an exponent
// is refused with a message naming the keyword and its place, also for a keyword whose value
// has no bounds of its own, and the setting keeps what it had.
TEST_F(CliVueTest, IntegerSettingsTakeTheirDigitsAndRefuseARealWithAMessage) {
    struct Case {
        const char* option;
        const char* keyword;
        const char* written;  // the value the view is written with (1 where it keeps its own)
        const char* said;     // the refusal in the log, "" for none
    };
    const Case cases[] = {
        {"animoutindex 7", "animoutindex", "7", ""},
        {"animoutindex 7e", "animoutindex", "7", ""},
        {"animoutindex 12abc", "animoutindex", "12", ""},
        {"animoutindex 7e3", "animoutindex", "1", "Vue value refused: animoutindex 7e3 not a whole number (-v option)"},
        {"lineantialias 0", "lineantialias", "0", ""},
        {"lineantialias 0.5", "lineantialias", "1",
         "Vue value refused: lineantialias 0.5 not a whole number (-v option)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fs::remove(dir_ / "out.vue");
        fs::remove(dir_ / "log.txt");
        start("model.faces -v " + quoted(c.option) + " -vo out.vue");
        const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
        ASSERT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
        stop();
        EXPECT_EQ(c.written, valueOf(written, c.keyword));
        const std::string log = readAll(dir_ / "log.txt");
        if (*c.said != '\0') {
            EXPECT_NE(std::string::npos, log.find(c.said)) << "log: " << log;
        } else {
            EXPECT_EQ(std::string::npos, log.find("Vue value refused")) << "log: " << log;
        }
    }
}

// An axis caption of blanks and brackets, or with quotes inside, given by a -v option or by
// the model's own vue file, reaches the view alike (the text between the first and the last
// double quote); the -v option beside it applies as well.
TEST_F(CliVueTest, ACaptionOfSeveralWordsHoldsFromTheCommandLineAndFromTheModelsVueFile) {
    struct Case {
        const char* what;
        const char* vueFile;  // the model's own, "" for none
        std::string option;
        const char* written;  // the caption as the view is written
    };
    const Case cases[] = {
        {"-v option", "", " -v " + quoted("xaxescaption \"Easting (m)\""), "\"Easting (m)\""},
        {"the model's vue file", "# Version: 8.0\n\nxaxescaption\t\"Easting (m)\"\n", "", "\"Easting (m)\""},
        {"-v option with inner quotes", "", " -v " + quoted("xaxescaption \"Depth\"TVDSS\"\""), "\"Depth\"TVDSS\"\""},
        {"vue file with inner quotes", "# Version: 8.0\n\nxaxescaption\t\"Depth\"TVDSS\"\"\n", "",
         "\"Depth\"TVDSS\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_ / "out.vue");
        fs::remove(dir_ / "model.vue");
        if (*c.vueFile != '\0') std::ofstream(dir_ / "model.vue") << c.vueFile;
        start("model.faces" + c.option + " -v " + quoted("azimuth 33") + " -vo out.vue");
        const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
        ASSERT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
        stop();
        EXPECT_EQ(c.written, valueOf(written, "xaxescaption"));
        EXPECT_EQ("33.0", valueOf(written, "azimuth"));
    }
}

// A -v "modelload" loads its model once: the new model's own vue file is read inside the
// load without the -v options, and the options after the keyword still apply.
TEST_F(CliVueTest, AModelLoadOptionLoadsItsModelOnceAndTheOptionsAfterItApply) {
    std::string error;
    FacesFileDescription other;
    other.xmax = 2000;
    ASSERT_TRUE(writeFacesFile((dir_ / "other.faces").string(), other, nullptr, &error)) << error;
    start("model.faces -v " + quoted("modelload other.faces") + " -v " + quoted("azimuth 33") + " -vo out.vue");
    const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
    ASSERT_FALSE(written.empty()) << "err: " << readAll(dir_ / "err.txt");
    stop();
    EXPECT_EQ("other.faces", valueOf(written, "#modelload"));
    EXPECT_EQ("33.0", valueOf(written, "azimuth"));
    const std::string log = readAll(dir_ / "log.txt");
    const size_t first = log.find("Reading other.faces...");
    ASSERT_NE(std::string::npos, first) << log;
    EXPECT_EQ(std::string::npos, log.find("Reading other.faces...", first + 1)) << "loaded again:\n" << log;
}

// A vue file belongs to the model named before it; named first, it is the model's view only
// when it is the model's own vue file, which the model reads by its name. Any other vue file
// named first is said to be ignored, once, and none of it applies: the colour key, the title
// and the time box all keep the places of a start without it.
TEST_F(CliVueTest, AVueFileNamedBeforeItsModelAppliesWholeOrIsSaidToBeIgnored) {
    const char* const kView =
        "# Version: 8.0\n\ncolorkeytype\t\tzone\ncolorkeyxpos\t\t41\ncolorkeyypos\t\t43\n"
        "maintitle\t\t\"Seen\"\nmaintitlepos\t\t101 103\ntimewinpos\t\t61 67\n";
    const char* const kPlaces[] = {"colorkeyxpos", "colorkeyypos", "maintitlepos", "timewinpos"};
    const std::map<std::string, std::string> viewPlaces = {
        {"colorkeyxpos", "41"}, {"colorkeyypos", "43"}, {"maintitlepos", "101 103"}, {"timewinpos", "61 67"}};

    auto run = [&](const std::string& arguments, std::string& err) {
        fs::remove(dir_ / "out.vue");
        start(arguments + " -vo out.vue");
        const std::string written = waitForFile(dir_ / "out.vue", "#winysize");
        stop();
        err = readAll(dir_ / "err.txt");
        return written;
    };
    // The places of a start without any vue file of the model's.
    std::string err;
    const std::string plain = run("model.faces", err);
    ASSERT_FALSE(plain.empty()) << "err: " << err;
    for (const char* keyword : kPlaces) {
        ASSERT_NE(viewPlaces.at(keyword), valueOf(plain, keyword)) << keyword << " is the view's without it";
    }

    struct Case {
        const char* arguments;
        const char* viewFile;  // the file the view is written to
        bool applied;          // whether the view's places hold
    };
    const Case cases[] = {
        {"model.faces view.vue", "view.vue", true},
        {"model.vue model.faces", "model.vue", true},
        {"view.vue model.faces", "view.vue", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fs::remove(dir_ / "view.vue");
        fs::remove(dir_ / "model.vue");
        std::ofstream(dir_ / c.viewFile) << kView;
        const std::string written = run(c.arguments, err);
        ASSERT_FALSE(written.empty()) << "err: " << err;
        EXPECT_EQ("model.faces", valueOf(written, "#modelload"));
        for (const char* keyword : kPlaces) {
            EXPECT_EQ(c.applied ? viewPlaces.at(keyword) : valueOf(plain, keyword), valueOf(written, keyword))
                << keyword;
        }
        EXPECT_EQ(c.applied ? "\"Seen\"" : valueOf(plain, "maintitle"), valueOf(written, "maintitle"));
        const std::string ignored = std::string("quarry: No model of its kind, ignored: \"") + c.viewFile + "\"\n";
        const size_t said = err.find(ignored);
        if (c.applied) {
            EXPECT_EQ(std::string::npos, said) << err;
        } else {
            ASSERT_NE(std::string::npos, said) << err;
            EXPECT_EQ(std::string::npos, err.find(ignored, said + 1)) << "said twice:\n" << err;
        }
    }
}
