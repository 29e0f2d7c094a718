// Every keyword of the vue table read on a loaded viewer: a faces model, a 3D grid with its
// indicator grid, the 3D cursor on and the windows open. Each keyword is read alone (after
// the lines it needs) with a first value and, when that changed nothing, a second one; what
// it did is seen in the state the writer writes and in what the read left in its context.
// A keyword that changes nothing must be one of the few that are read and ignored, or that
// need what this viewer does not have; the test names each with its reason, so that a
// keyword that silently does nothing fails it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "grid3d_support.h"
#include "loaded_viewer.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/sgi_writer.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/commands/view_commands.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/stereo.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_keywords.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

namespace {

namespace fs = std::filesystem;

// Keywords that change nothing here, with the reason.
const std::map<std::string, std::string> kNothingHere = {
    // Read and ignored by the format.
    {"keypropunits", "read and ignored"},
    {"viewnearcorner", "read and ignored"},
    {"welltoolboxsend", "read and ignored"},
    {"outputimgsize", "read and ignored"},
    // Read and passed over: data files take their colours from their colour modes.
    {"asccubergb", "read and passed over"},
    {"asclinergb", "read and passed over"},
    // Acting outside the state (their own tests cover them).
    {"quit", "1 ends the program (the black-box test); other values change nothing"},
    {"welltoolboxquit", "stops a running well toolbox"},
    // Need a data-file primary model.
    {"xminbound", "a data-file primary model's bounds"},
    {"xmaxbound", "a data-file primary model's bounds"},
    {"yminbound", "a data-file primary model's bounds"},
    {"ymaxbound", "a data-file primary model's bounds"},
    {"zminbound", "a data-file primary model's bounds"},
    {"zmaxbound", "a data-file primary model's bounds"},
    {"xgridnum", "a data-file primary model's slicing grid"},
    {"ygridnum", "a data-file primary model's slicing grid"},
    {"zgridnum", "a data-file primary model's slicing grid"},
    {"dataexpandrange", "a data-file primary model"},
    // Need a data file, or one with time data.
    {"autosequence", "a data file with time data"},
    {"growanimate", "a data file with time data"},
    {"frametime", "a data file with time data"},
    {"timeinfowin", "a data file with time data"},
    {"timeincr", "a data file with time data"},
    {"timecolorfile", "a data file with time data"},
    {"dataactivefile", "a loaded data file"},
    {"datahilitfile", "a loaded data file"},
    {"datahilitlineid", "a loaded data file"},
    {"datahilitlineseg", "a loaded data file"},
    {"datahiliton", "a loaded data file"},
    {"datahilitrgb", "a loaded data file"},
    {"datafieldpick", "a loaded data file"},
    {"datalinetubes", "a loaded data file"},
    {"ascdatablocklbls", "a loaded data file"},
    {"ascdatablocks", "a loaded data file"},
    {"ascdatafeature", "a loaded data file"},
    {"ascdatafeatureids", "a loaded data file"},
    {"ascdatalineids", "a loaded data file"},
    {"ascdatalines", "a loaded data file"},
    {"ascdatapts", "a loaded data file"},
    {"showdata", "a loaded data file"},
    {"symscale", "a loaded data file"},
    {"pointrender", "a loaded data file"},
    {"elliprender", "a loaded data file"},
    {"tubecap", "a loaded data file"},
    {"dataeditfile", "a data file of the faces model's units"},
    {"wellextendcursor", "a loaded data file"},
    {"wellextendvector", "a loaded data file"},
    {"wellextendid", "a loaded data file"},
    {"vazizera", "the well-design mode, seen in the data menus (its own test)"},
    // Need overlay files or models this viewer does not load.
    {"vfltfile", "a vertical-fault file"},
    {"vfaults", "a vertical-fault file"},
    {"vfltcurtain", "a vertical-fault file"},
    {"plydatafile", "a polygon file"},
    {"plydata", "a polygon file"},
    {"plycurtain", "a polygon file"},
    {"bwdfile", "a binary well display file"},
    {"bwdon", "a binary well display file"},
    {"linedata3d", "a binary well display file"},
    {"dataeditfullline", "a loaded data file"},
    {"binarylinefile", "a binary well display file"},
    {"flowvectorfile", "a flow-vector grid"},
    // Older files' grid colour keywords (before "7.0.1"): the property entries of such files
    // give the grid its colours.
    {"grd3colorfile", "files before 7.0.1"},
    {"grd3colorstart", "files before 7.0.1"},
    {"grd3colorstep", "files before 7.0.1"},
    {"grd3continuous", "files before 7.0.1"},
    {"grd3isoinout", "files before 7.0.1"},
    {"grd3isomax", "files before 7.0.1"},
    {"grd3isomaxlev", "files before 7.0.1"},
    {"grd3isomin", "files before 7.0.1"},
    {"grd3isominlev", "files before 7.0.1"},
    {"revgrd3colors", "files before 7.0.1"},
};

// The two values tried, and lines read before the keyword (their effect is the baseline).
struct Sample {
    // The default pair suits a switch. As the two values differ, the current setting can equal one
    // of them at most, so a keyword that works should change the state with the other.
    std::string first = "1";
    std::string second = "0";
    // Read alone to make the baseline, then again in the same text in front of the keyword. The
    // two reads thus differ by one line, and a change can be put down to that line.
    std::string before;
};

// Prepares the files and switches the keywords act on, and gives the test three tools: sampleFor
// chooses the values, read passes a short vue text to the reader, and state turns the result into
// a string to compare.
class VueKeywordWalk : public loading_test::LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        // A failed ASSERT in the base class returns from its own SetUp alone, so without this
        // check the rest would run on a viewer that is not there.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tools::writeGridFile((dir_ / "poro.3grd").string(), grid3d_test::gridPlan(false)));
        // An indicator grid with three named zones. Its path is kept because the zone and block
        // keywords need the file loaded before them.
        zones_ = grid3d_test::writeZones(dir_, {"Upper", "Middle", "Lower"});
        ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 10, 10).write((dir_ / "notes.ann").string()));
        std::ofstream(dir_ / "screen.sann") << tools::demoScreenAnnotationText();
        gVueApplyHooks.menusExist = []() { return 0; };
        // With the cursor off, keywords that place or dress it could leave nothing to see in the
        // state.
        setCursor3dOn(1, 0, 0);
        gDisplaySettings.outputimgsize = 2;
        // These two switches let the focal-mechanism and flow-vector keywords take part. They are
        // globals, so TearDown sets them to 0 for the tests that follow.
        gHasFocalMechanisms = 1;
        gFlowVectorsEnabled = 1;
        installGrid3dModel();
        // A second annotation file and screen annotation file, to load over the first.
        fs::copy_file(dir_ / "notes.ann", dir_ / "other.ann");
        // The copies are byte for byte the same as the first files, so after one is loaded over
        // the other, the name is what tells them apart.
        fs::copy_file(dir_ / "screen.sann", dir_ / "other.sann");
        fs::copy_file(zones_, dir_ / "other.3igrd");
        // Three colours, one to a line, used as the file for the zone, Z, feature and
        // single-colour file keywords.
        std::ofstream(dir_ / "walk.fclr") << "10 20 30\n40 50 60\n70 80 90\n";
        // An image and its registration file, for the image keywords that act beside one.
        ASSERT_TRUE(tools::writeDrapeImage(dir_.string(), "walk", 8, 8, gModelBounds.minimum[0],
                                           gModelBounds.minimum[1], gModelBounds.maximum[0], gModelBounds.maximum[1]));
    }
    void TearDown() override {
        gHasFocalMechanisms = 0;
        gFlowVectorsEnabled = 0;
        gStereo.mode = 0;
        // Asked first, so the window is switched back only when a keyword or a failed test left it
        // in full screen.
        if (gFullScreen) setFullScreen(0);
        // The query programs that the walk registered would otherwise still be listed for later
        // tests.
        clearQueryPrograms();
        gVueApplyHooks = VueApplyHooks();
        LoadedViewerTest::TearDown();
    }

    // The state: what the writer writes, and what the last read left in its context.
    std::string state() {
        std::string text;
        writeVueState(text);
        std::ostringstream out;
        out << text << "\n--\n";
        // There may be no context yet, and then this part is left out. Otherwise it shows keywords
        // whose value the written text does not carry, such as a field named while no data file is
        // loaded.
        if (const VueReadContext* c = getVueReadContext()) {
            out << c->cutsRead << c->lookPointInit << c->fitContours << c->sliceTargetChanged << c->lightingChanged
                << c->contoursRead << c->windowRead << c->perspectiveRead << ' ' << c->pointSizeFactor << ' '
                << c->pointDisplay << ' ' << c->dipDisplay << ' ' << c->expandRange << ' ' << c->highlightFile << ' '
                << c->pField << ' ' << c->zFields << ' ' << c->colorKeyWord << ' ' << c->activeProperty << ' '
                << c->activeFileKind << ' ' << c->entries.size();
            // The property keywords fill in entries and their items. The contents are printed as
            // well as the number, so changing a value inside an existing entry counts as a change
            // too.
            for (const VueEntry& e : c->entries) {
                out << ' ' << e.name << e.levels.size() << e.continuous << e.initialContinuous << e.colorStart
                    << e.colorStep << e.colorFile << e.reversed << e.items.size();
                for (const VueEntryItem& i : e.items) {
                    out << i.fileKind << i.lowerIndex << i.upperIndex << i.lowerValue << i.upperValue << i.isoSide;
                }
            }
        }
        const ModelNameTables& t = gModelTables;
        // For the label tables the sizes are enough: reading keyprop1 or keyzone1 adds a label and
        // the number grows.
        out << ' ' << gTwoButtonMouse << ' ' << t.propertyLabels.size() << t.featureLabels.size()
            << t.zoneNames.size() << t.blockLabels.size() << ' ' << gStereo.focusStep << gStereo.eyeOffsetStep;
        // The pointer is tested because there may be no space. The bounds and frame are printed
        // for geospace, which sets the space and not a display setting.
        if (const Space* space = gModelTransform.space()) {
            out << ' ' << space->frameKind << ' ' << space->xmin << ' ' << space->xmax << ' ' << space->ymin << ' '
                << space->ymax;
            for (double v : space->frame) out << ' ' << v;
        }
        return out.str();
    }
    void read(const std::string& text) {
        // The version line is later than 7.0.1, which is why the grid colour keywords of older
        // files are expected to do nothing. The temporary stream is closed before the file is
        // read.
        std::ofstream(dir_ / "walk.vue", std::ios::binary) << "# Version: 8.0\n\n" << text << "\n";
        // A failing start value: a read that returns without setting the status is reported as an
        // error, not taken for a keyword without effect.
        int status = 1;
        readVueFile((dir_ / "walk.vue").string().c_str(), 0, 0, &status);
        ASSERT_EQ(0, status);
    }

    Sample sampleFor(const std::string& keyword) const;

    std::string zones_;
};

// The checks run from top to bottom and the first match wins: endings and sets of names, then
// single keywords, and at the end the default 1 and 0. A keyword added to the table gets that
// default, and needs a line here if it takes something other than a switch value or depends on
// earlier lines.
Sample VueKeywordWalk::sampleFor(const std::string& k) const {
    Sample s;
    auto endsWith = [&](const char* tail) {
        const size_t n = std::char_traits<char>::length(tail);
        // The length is compared first: for a name shorter than the tail the subtraction would
        // wrap round and compare would throw.
        return k.size() >= n && k.compare(k.size() - n, n, tail) == 0;
    };
    static const std::set<std::string> kZoneWords = {"zonepropclrs", "zoneremoval", "zonecfc", "transzone",
                                                    "transcolor", "alnzoneclrs", "alnzoneremoval",
                                                    "zonechairmode", "imagedrapezone"};
    static const std::set<std::string> kQuoted = {"xaxescaption", "yaxescaption", "zaxescaption", "maintitle",
                                                 "subtitle", "keyprop", "keyzone", "keyfeature", "blocklbl"};
    static const std::set<std::string> kFractions = {"light1intens", "light2intens", "ambience", "specularity",
                                                    "grd3trans"};
    static const std::set<std::string> kProperty = {"plist", "pcontinuous", "pcontinuousinit", "propcolorfile",
                                                   "propctstart", "propctstep", "revpropcolors", "pfilegroup",
                                                   "isosurfinout", "isosurfminlev", "isosurfmaxlev",
                                                   "isosurfmindata", "isosurfmaxdata"};
    if (endsWith("rgb")) return {"12 34 56", "200 100 50", ""};
    if (endsWith("winpos")) return {"30 40", "50 60", ""};
    // One digit for each zone, opposite in the two values: whatever the first two zones show now,
    // one of the pair differs from it.
    if (kZoneWords.count(k)) return {"10", "01", ""};
    if (kQuoted.count(k)) return {"\"Walk\"", "\"Other\"", ""};
    if (kFractions.count(k)) return {"0.3", "0.6", ""};
    if (kProperty.count(k)) {
        // A property keyword applies to the group and file kind opened above it, so both lines go
        // before it in this order. "1.5 1.7" gives a list keyword two levels.
        Sample p{"1.5 1.7", "2", "pfieldgroup (Porosity) property\npfilegroup 3grd\n"};
        // pfilegroup is itself the second of those lines, so here only the group is opened before
        // it.
        if (k == "pfilegroup") p = {"3grd", "faces", "pfieldgroup (Porosity) property\n"};
        if (k == "propcolorfile") p.first = "defaults";
        // The braces replace the whole sample, so p.before has to be handed back in or the keyword
        // would be read outside its group.
        if (k == "isosurfinout") p = {"outside", "inside", p.before};
        if (k == "propctstart") p.first = "5";
        // A switch is a whole number: "1.5" is refused, not read as 1.
        if (k == "pcontinuous" || k == "pcontinuousinit") p = {"1", "0", p.before};
        return p;
    }
    // The drape's registration file that "imageplanar" shows on the Z plane; the Z plane's
    // own, beside which its switches act.
    const std::string registration = (dir_ / "walk.imreg").string();
    // Without a registered image there is nothing for the switch to show, so the registration file
    // is read first. The Z plane switches on the next lines need their own keyword for the same
    // file.
    if (k == "imageplanar") return {"1", "0", "imregfile " + registration + "\n"};
    if (k == "imageplanartrans" || k == "imagezplanar" || k == "imagezplanartrans")
        return {"1", "0", "imregzplanefile " + registration + "\n"};
    if (k == "decimalpt" || k == "kilomark") return {"\";\"", "\"'\"", ""};
    // Ten digits, matching the range in the token blocks1_10, and the second value turns each of
    // them over.
    if (k == "blocks") return {"0101010101", "1010101010", ""};
    if (k == "grd3zone") return {"010", "101", "grd3indicatorfile " + zones_ + "\n"};
    if (k == "grd3block") return {"01", "10", "grd3indicatorfile " + zones_ + "\n"};
    // Loads the copy first; if that changes nothing, goes back to the original path, which the
    // zone and block samples use as well.
    if (k == "grd3indicatorfile") return {(dir_ / "other.3igrd").string(), zones_, ""};
    // The grid was joined to the model before the walk began, so loading it again could change
    // nothing. Removing it first makes a baseline without a grid, and the keyword then brings it
    // back, which also leaves it loaded for the keywords after this one.
    if (k == "grd3file") return {(dir_ / "poro.3grd").string(), "null", "fileremove " + (dir_ / "poro.3grd").string() + "\n"};
    if (k == "grd3render") return {"3", "2", ""};
    // These act within the grid's chair mode, so it is switched on first. grd3chairmode itself is
    // left out here and ends at the default 1 and 0, since switching it on beforehand would hide
    // its effect.
    if (k.compare(0, 4, "grd3") == 0 && k.find("chair") != std::string::npos && k != "grd3chairmode") {
        if (k == "grd3chaircorner") return {"101", "010", "grd3chairmode 1\n"};
        if (k == "grd3chairshells" || k == "grd3chairfreeze") return {"1", "0", "grd3chairmode 1\n"};
        return {"1", "2", "grd3chairmode 1\n"};
    }
    // Takes the grid's cut keywords before the general cutgrid and cutdata checks further down,
    // which expect the name to begin with an axis letter.
    if (k.compare(0, 4, "grd3") == 0 && k.find("cut") != std::string::npos) return {"2", "3", ""};
    if (k == "annotationfile") return {(dir_ / "other.ann").string(), "null", ""};
    if (k == "screenannfile") return {(dir_ / "other.sann").string(), "null", ""};
    // The baseline has notes.ann loaded. The trial text loads it once more and then removes it, so
    // the state ends without the file.
    if (k == "fileremove") return {(dir_ / "notes.ann").string(), "null", "annotationfile " + (dir_ / "notes.ann").string() + "\n"};
    if (k == "anndrapezone") return {"11", "01", "annotationfile " + (dir_ / "notes.ann").string() + "\n"};
    if (k == "annotation" || k == "annpos" || k == "annfollowz") {
        // The annotation is loaded and explicitly switched on, so the first value 0 is a real
        // change whatever an earlier keyword left behind.
        Sample a{"0", "1", "annotationfile " + (dir_ / "notes.ann").string() + "\nannotation 1\n"};
        if (k == "annpos") a.first = "bottom", a.second = "topbottom";
        return a;
    }
    if (k == "screenann") return {"0", "1", "screenannfile " + (dir_ / "screen.sann").string() + "\n"};
    // 1 is not tried because it would end the test program.
    if (k == "quit") return {"0", "2", ""};
    if (k == "axespixwid" || k == "axeslabpixwid") return {"3", "0", ""};
    if (k == "flowvecskipx" || k == "flowvecskipy" || k == "flowvecskipz") return {"2", "1", ""};
    if (k == "zonecolorfile" || k == "zcolorfile" || k == "ftrcolorfile" || k == "unicolorfile")
        return {(dir_ / "walk.fclr").string(), "defaults", ""};
    if (k == "modelload") return {"missing.xyz", "model.faces", ""};
    if (k == "initmenu") return {"axes", "view", ""};
    if (k == "faultcolor") return {"fault", "propzone", ""};
    if (k == "alnpropinout") return {"outside", "inside", ""};
    if (k == "volumeunits") return {"z", "xy", ""};
    if (k == "colorkeytype") return {"zone", "off", ""};
    if (k == "colorkeyinfo") return {"01010101010101010", "10101010101010101", ""};
    if (k == "scatdatcolors") return {"Z", "zone", ""};
    if (k == "animoutbase") return {"walk", "other", ""};
    // A position needs a title to belong to, so the matching one is set first: the name's first
    // letter picks it, giving maintitle "Walk" for maintitlepos.
    if (k == "maintitlepos" || k == "subtitlepos") return {"100 200", "default", std::string(k[0] == 'm' ? "maintitle" : "subtitle") + " \"Walk\"\n"};
    if (k == "outputformat") return {"4", "2", ""};
    // The quality is tried with output format 4 chosen first, so that the format an earlier
    // keyword left does not decide the result.
    if (k == "outputquality") return {"20", "30", "outputformat 4\n"};
    if (k == "outputimgxsize" || k == "outputimgysize") return {"320", "240", ""};
    if (k == "zctstart") return {"12", "20", ""};
    if (k == "chaircorner") return {"101", "010", "chairmode 1\n"};
    if (k == "chairshells" || k == "chairfreeze") return {"1", "0", "chairmode 1\n"};
    if (k == "xchaircutgrid" || k == "ychaircutgrid" || k == "zchaircutgrid") return {"1", "2", "chairmode 1\n"};
    if (k == "curs3dmark1pos" || k == "curs3dmark2pos") return {"10 10 1", "20 20 2", ""};
    if (k == "alnpropmindata" || k == "alnpropmaxdata" || k == "alnpropminlev" || k == "alnpropmaxlev")
        return {"min", "max", ""};
    if (k == "pfieldactive") return {"(Porosity) property", "(Other) property", ""};
    if (k == "pfileactive") return {"3grd", "faces", ""};
    if (k == "pfieldgroup") return {"(Porosity) property", "(Other) seismic", ""};
    if (k == "pfield") return {"Porosity", "Other", ""};
    if (k == "zfield") return {"\"z1\"", "\"z2\"", ""};
    if (k == "queryproglist") return {"\"One\" /bin/true", "\"Two\" /bin/false", ""};
    // queryprog picks a program by its label, so both are listed first. The backslash joins the
    // two lines into one list, and the second label is there to choose if the first is already
    // active.
    if (k == "queryprog") return {"\"One\"", "\"Two\"", "queryproglist \"One\" /bin/true \\\n\"Two\" /bin/false\n"};
    if (k == "stereoeyefocusfac" || k == "stereoeyeoffsetfac" || k == "stereofocusstep" || k == "stereooffsetstep")
        return {"2", "3", ""};
    if (k == "xcursor3d" || k == "ycursor3d" || k == "zcursor3d") return {"1", "2", ""};
    // A c after the axis letter marks a chair cut, as in xchaircutgrid, which needs chair mode on;
    // other cuts need nothing before them.
    if (k.size() > 8 && k.compare(k.size() - 7, 7, "cutgrid") == 0) return {"2", "3", k[1] == 'c' ? "chairmode 1\n" : ""};
    if (k.size() > 8 && k.compare(k.size() - 7, 7, "cutdata") == 0) {
        // Inside the box, a tenth and nine tenths of the way along the axis.
        const int axis = k[0] - 'x';
        // The first letter gives the axis, x to 0, y to 1 and z to 2, so a name that gets here has
        // to start with one of them. With a minimum of 100 and a range of 50 the two positions are
        // 105 and 145.
        const double low = gModelBounds.minimum[axis], range = gModelBounds.range[axis];
        return {std::to_string(low + range * 0.1), std::to_string(low + range * 0.9),
                k[1] == 'c' ? "chairmode 1\n" : ""};
    }
    if (k == "winxmin" || k == "winymin" || k == "winxsize" || k == "winysize") return {"300", "400", ""};
    if (k == "zoom" || k == "zexag" || k == "volumefactor" || k == "curs3daxtickscale") return {"2", "3", ""};
    if (k == "maxcfcintvl" || k == "lookpointinit") return {"1", "2", ""};
    if (k == "zctstep") return {"3", "5", ""};
    if (k == "dlmincutoff" || k == "vecextenddist" || k == "interpdist") return {"7", "9", ""};
    // Tick intervals set by hand count only with the automatic ones off, so those are switched off
    // first.
    if (k == "curs3dxytickint" || k == "curs3dztickint") return {"0.5", "0.25", "curs3dautoints 0\n"};
    if (k == "geospace") return {"0,100,0,100,0,10", "0,200,0,200,0,20", ""};
    // What is left is treated as a switch and read with 1, then 0.
    return s;
}

// The indexed keywords are read with an index.
std::string tokenOf(const std::string& keyword) {
    // These names carry a number in the file, so the table's bare keyword would not be a complete
    // token; 1 is taken for each.
    if (keyword == "keyprop" || keyword == "keyzone" || keyword == "keyfeature" || keyword == "blocklbl")
        return keyword + "1";
    // The range 1 to 10 fits the ten digits that sampleFor gives for this keyword.
    if (keyword == "blocks") return "blocks1_10";
    // The range is wider than the digits given, three for the zones and two for the blocks.
    if (keyword == "grd3zone" || keyword == "grd3block") return keyword + "1_50";
    return keyword;
}

}  // namespace

TEST_F(VueKeywordWalk, EveryKeywordChangesWhatItSetsOrHasAReasonNotTo) {
    // Loaded before the walk because the grid keywords act on a grid that is present.
    ASSERT_EQ(0, loadSecondaryFile((dir_ / "poro.3grd").c_str(), 6, 0)) << "the 3D grid joins the faces model";
    ASSERT_NE(nullptr, gGrid3dModel);
    // The list of reasons is checked both ways: silent holds keywords that did nothing and have no
    // reason listed, stale those that have one and yet changed something.
    std::vector<std::string> silent, stale;
    // The viewer is not reloaded between keywords, so their effects pile up in table order. Each
    // keyword is therefore compared with a baseline taken just before it, and what would spoil
    // later ones is put back at the end of the round.
    for (int i = 0; i < kVueKeywordCount; ++i) {
        const std::string keyword = gVueKeywordTable[i].keyword;
        const Sample sample = sampleFor(keyword);
        // The stereo keywords are tried with stereo on; it is turned off again after the trial so
        // that the others run without it.
        if (keyword.compare(0, 6, "stereo") == 0) gStereo.mode = 1;
        // The cursor on and an output size of its own, as the walk started.
        setCursor3dOn(1, 0, 0);
        gDisplaySettings.outputimgsize = 2;
        // Node indices are the cuts of a sliced model.
        const std::string unsliced = gSliceState.unslicedSource;
        // An empty source makes the model count as sliced, which the node-index cuts need. The
        // name kept above is put back after the trial.
        if (keyword.size() > 8 && keyword.compare(keyword.size() - 7, 7, "cutgrid") == 0) gSliceState.unslicedSource.clear();
        // Done even when there are no lines to read: the context compared below then comes from a
        // fresh read and not from the previous keyword's.
        read(sample.before);
        const std::string base = state();
        // The lines before the keyword are repeated because a group opened or a file named in one
        // text is needed in the same text as the keyword.
        read(sample.before + tokenOf(keyword) + " " + sample.first);
        bool changed = state() != base;
        if (!changed) {
            // Compared with the same baseline, which still holds because this runs only when the
            // first value left the state as it was.
            read(sample.before + tokenOf(keyword) + " " + sample.second);
            changed = state() != base;
        }
        gStereo.mode = 0;
        gSliceState.unslicedSource = unsliced;
        // Left in full screen, the window would change the baseline of the keywords that follow.
        if (keyword == "fullscreen" && gFullScreen) setFullScreen(0);
        const bool excused = kNothingHere.count(keyword) != 0;
        // Nothing fails inside the loop: the names are collected, so one run reports the whole
        // list and not just the first keyword.
        if (!changed && !excused) silent.push_back(keyword);
        if (changed && excused) stale.push_back(keyword);
    }
    std::string silentList, staleList;
    for (const std::string& k : silent) silentList += k + " ";
    for (const std::string& k : stale) staleList += k + " ";
    EXPECT_TRUE(silent.empty()) << "keywords that changed nothing: " << silentList;
    EXPECT_TRUE(stale.empty()) << "keywords listed as changing nothing that did: " << staleList;
}
