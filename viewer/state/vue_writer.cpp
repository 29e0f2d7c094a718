// The vue writer: the sections of the full and the reduced state.
#include "viewer/state/vue_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "color/color_tables.h"
#include "data/file_name_text.h"
#include "data/strings.h"
#include "model/faces.h"
#include "model/surf.h"
#include "platform/text_encoding.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "model/model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"

// Turns the program's display state, held in globals, into the text of a vue file and writes it to
// a path or an open stream. Section functions append lines through VueText in a fixed order;
// writeVueState runs the full set and writeVueStateReduced a shorter one. vueFileText is the entry
// to both, since it sets up the world coordinates and the shown-text rule they depend on. What the
// sections cannot see themselves, data files and the 3D grid, comes from the callbacks in
// gVueModelSources, each tested for null before use. Numbers are mostly written so that reading
// them gives back the held value.
VueModelSources gVueModelSources;

namespace {

// These numbers are compared both with the file cycle's primary type and with the kinds of the
// property rows, so one numbering has to serve both.
constexpr int kKindGrid = 6;
constexpr int kKindFaces = 38;

// Indexed by the menu number, so a word's place matters: menu 4 is written as "file". The size 24
// is repeated as the limit in vueMenuWord, and the two must change together; an array longer than
// its words would end in null pointers.
const char* const kMenuWords[24] = {"main",     "manipulate",   "view",      "zone",       "file",   "data",
                                    "capture",  "screen",       "color",     "output",     "dataedit",
                                    "lighting", "transparency", "animation", "axes",       "image",
                                    "allan",    "wellpos",      "grid3d",    "cursor3d",   "cursor3doption",
                                    "earthquake", "flowvector", "stereo"};

// ---------------------------------------------------------------------------------------
// Line forms
// ---------------------------------------------------------------------------------------

// A real as the reader takes it back, to the very value held: with six decimals where they
// give back every bit (so that ordinary values look as they always did), else with the fewest
// significant digits that do. No digit is dropped as rounding: the last digits of a bound or a
// Z range are a model's real extent (two bounds 4e-7 apart, a range of 22.219999999999928),
// and a value written short of them reads back as another setting, or is refused.
std::string realText(double value) {
    // "%f" writes every integer digit, and the largest double has 309 of them; with sign, point,
    // six decimals and the terminator that still fits in 400.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    // The text is kept only if parsing it gives the same double. 0.1 gives "0.100000", which does;
    // 4e-7 gives "0.000000", which reads as 0, so the loop below takes over and stops at one digit
    // with "4e-07".
    if (std::strtod(buffer, nullptr) == value) return buffer;
    // 17 significant digits give back any finite double, so the loop ends on a matching text for
    // each of them. Starting at 1 finds the shortest.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

// The same for a setting held in single precision, which the reader reads as a double and
// stores as a float: the digits that give back that float (not the float's whole binary
// expansion).
std::string realText(float value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    // The parsed double is narrowed to float before comparing, as the reader stores it. 0.1f is
    // 0.10000000149 as a double, and comparing doubles would reject "0.100000" although it gives
    // back the same float.
    if (static_cast<float>(std::strtod(buffer, nullptr)) == value) return buffer;
    // Nine significant digits are enough to give back any finite float, as 17 are for a double.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<float>(std::strtod(buffer, nullptr)) == value) break;
    }
    return buffer;
}

// The main window's zoom as the view states it, a factor of the default zoom: with six
// decimals where those give the window's zoom back through the reader's rule
// (zoomOfVueFactor), else with the fewest significant digits that do. The quotient of two
// floats is not that text: a zoom of 1.3 gives 1.3000001, which reads back as another zoom.
std::string zoomText(float zoom) {
    // Without a default zoom there is nothing to divide by, so the zoom itself is written instead
    // of a factor.
    if (gView.defaultZoom == 0.0f) return realText(zoom);
    const double factor = static_cast<double>(zoom) / static_cast<double>(gView.defaultZoom);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", factor);
    // Each candidate text goes through the reader's own conversion and is compared with the
    // window's zoom, not with the quotient. A change to zoomOfVueFactor therefore changes the
    // digits chosen here too. If no candidate gives the zoom back, the 17-digit text remains.
    if (zoomOfVueFactor(std::strtod(buffer, nullptr)) == zoom) return buffer;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, factor);
        if (zoomOfVueFactor(std::strtod(buffer, nullptr)) == zoom) break;
    }
    return buffer;
}

// A coordinate held relative to the model's centre as the vue file states it: absolute. A
// position at the model's minimum or maximum was stored as that bound less the centre; it is
// written as the bound itself (6000, where adding the centre back would give
// 5999.999999999999), which the reader stores as the same relative value.
double absoluteCoordinate(double relative, int axis) {
    const double centre = gModelBounds.center[axis];
    // This repeats the very subtraction that stored the position, so an exact comparison is right
    // here and a tolerance would pull nearby positions onto the bound. With bounds 0 and 10 and
    // centre 5, a relative 5 is written as 10, -5 as 0, and 2 falls through to 2 + 5 = 7.
    if (relative == gModelBounds.maximum[axis] - centre) return gModelBounds.maximum[axis];
    if (relative == gModelBounds.minimum[axis] - centre) return gModelBounds.minimum[axis];
    return relative + centre;
}

// While set, the texts shown in the window are written without the byte 0xFF (VueText::
// shownText): the file is for the TCP link.
bool gShownTextsWithoutEndByte = false;

// The text of the file being built.
class VueText {
public:
    // Only a reference is kept: the string must outlive this object, and whatever it already holds
    // stays in front of the new lines.
    explicit VueText(std::string& text) : text_(text) {}

    // A new line: the keyword, the tabs that align values, the formatted value.
    void entry(const char* keyword, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        // Each line starts with its line break instead of ending with one. The text therefore
        // stays without a final break until vueFileText adds it, and code that appends through raw
        // must supply its own breaks.
        text_ += '\n';
        text_ += keyword;
        text_ += tabsFor(keyword);
        va_list arguments;
        va_start(arguments, format);
        append(format, arguments);
        va_end(arguments);
    }
    // The value is appended as it is, never used as a format, so a percent sign in a title or a
    // path comes through unchanged. Text from the user belongs here and not in the format of
    // entry.
    void entryText(const char* keyword, const std::string& value) {
        text_ += '\n';
        text_ += keyword;
        text_ += tabsFor(keyword);
        text_ += value;
    }
    void integer(const char* keyword, int value) { entry(keyword, "%d", value); }
    void real(const char* keyword, double value) { entryText(keyword, realText(value)); }
    // The argument's type picks the overload. A float widened to double before the call would land
    // in the double version and be written with the digits of its binary expansion,
    // 0.10000000149011612 instead of 0.100000.
    void real(const char* keyword, float value) { entryText(keyword, realText(value)); }
    void color(const char* keyword, const int rgb[3]) { entry(keyword, "%d %d %d", rgb[0], rgb[1], rgb[2]); }
    void color(const char* keyword, const RgbColor& rgb) { entry(keyword, "%d %d %d", rgb.red, rgb.green, rgb.blue); }
    void position(const char* keyword, const int xy[2]) { entry(keyword, "%d %d", xy[0], xy[1]); }
    // Where an overlay box stands, shown or not.
    void boxPlace(const char* keyword, int kind) {
        int xy[2] = {0, 0};
        gOverlayBoxes[kind].getPlace(&xy[0], &xy[1]);
        position(keyword, xy);
    }
    // Quotes inside the value are not escaped. readVueQuoted takes what stands between the first
    // and the last double quote, so a title such as 5" pipe is still read whole.
    void quoted(const char* keyword, const std::string& value) { entryText(keyword, "\"" + value + "\""); }
    // A text shown in the window (a title, a caption, a key label): quoted, and, while the
    // file is written for the TCP link, whose wire ends a file with the byte 0xFF, written in
    // UTF-8 when it holds that byte, which the reader reads as the same letters.
    void shownText(const char* keyword, const std::string& value) {
        // Both conditions are needed: a file not meant for the link keeps its bytes as they are,
        // and on the link only a text that really holds 0xFF is converted. The flag is set by
        // vueFileText for the time of one build.
        quoted(keyword, gShownTextsWithoutEndByte && value.find('\xff') != std::string::npos ? textInUtf8(value) : value);
    }
    // A file name, quoted when it holds a blank, so that the reader takes it whole. No name is
    // no line: the reader refuses a line without a value, and leaves the setting as it is
    // without one.
    void fileName(const char* keyword, const std::string& path) {
        if (!path.empty()) entryText(keyword, fileNameText(path));
    }
    // A word of zone flags; none (a model without zones) is no line, as for a file name.
    void flags(const char* keyword, const std::string& word) {
        if (!word.empty()) entryText(keyword, word);
    }
    // A list: the first element on the keyword's line, each further one continued.
    void list(const char* keyword, const std::vector<std::string>& elements) {
        // An empty list still writes its keyword, with nothing after the tabs. Callers that need a
        // value there pass a placeholder element, as writeVueDataFile does for zfield.
        entryText(keyword, elements.empty() ? std::string() : elements[0]);
        for (size_t i = 1; i < elements.size(); ++i) {
            // The backslash must be the last character before the line break, because it marks the
            // line as continued. The three tabs place each further element under the first one.
            text_ += " \\\n\t\t\t";
            text_ += elements[i];
        }
    }
    // This adds one break, and the next entry begins with its own, so together they leave one
    // blank line.
    void emptyLine() { text_ += '\n'; }
    void raw(const std::string& text) { text_ += text; }
    // Gives the string itself to writeVueFlagGroups, which appends whole lines and also serves
    // callers that have no VueText.
    std::string& text() { return text_; }

private:
    static const char* tabsFor(const char* keyword) {
        // Values line up at column 24 with tab stops every eight columns: "zoom" (4) needs three
        // tabs, "inclination" (11) two, "gouraudshading" (14) two and "curs3daxtickscale" (17)
        // one. A keyword of 24 characters or more still gets one tab, which separates it from its
        // value.
        size_t length = std::strlen(keyword);
        if (length >= 16) return "\t";
        if (length < 8) return "\t\t\t";
        return "\t\t";
    }
    void append(const char* format, va_list arguments) {
        char buffer[256];
        // vsnprintf uses up the argument list, so the second pass for a long value needs its own
        // copy, taken before the first pass runs.
        va_list copy;
        va_copy(copy, arguments);
        int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
        // n is the length the whole text needs, without the terminator. Up to 255 it is complete
        // in buffer; from 256 on it was cut there and is formatted again below. A negative n, a
        // formatting error, adds nothing and leaves the keyword without a value.
        if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
            text_.append(buffer, static_cast<size_t>(n));
        } else if (n > 0) {
            // One byte more than the text, because vsnprintf also writes a terminator; the resize
            // afterwards removes it so that no null byte gets into the file.
            std::string big(static_cast<size_t>(n) + 1, '\0');
            std::vsnprintf(&big[0], big.size(), format, copy);
            big.resize(static_cast<size_t>(n));
            text_ += big;
        }
        va_end(copy);
    }
    std::string& text_;
};

std::string quote(const std::string& text) { return "\"" + text + "\""; }

// ---------------------------------------------------------------------------------------
// What the sections ask of the state
// ---------------------------------------------------------------------------------------

int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }

// True when the primary model is a faces model whose slice state names an unsliced source.
// writeVueChairCuts then leaves out the cuts given as grid indices and states them only as
// coordinates.
bool isUnslicedFacesPrimary() { return primaryType() == kKindFaces && !gSliceState.unslicedSource.empty(); }

bool hasFacesModel() { return gFacesModel != nullptr; }

// Null while there are no window records, so the sections that need the main window test the
// result and then leave out or default their lines.
const WindowRecord* mainRecord() { return gWindowRecords.empty() ? nullptr : getWindowRecord(gMainWindowId); }

// Flags of zones 1..count (indices 0..count-1), optionally inverted.
std::string zoneWord(const int* flags, bool inverted) {
    // One digit per zone, zone 1 first, with any nonzero flag counting as set. Flags 1, 0, 1 give
    // "101", or "010" inverted. The inverted form serves the removal keywords, which are written
    // from arrays that say which zones are shown. A model without zones gives "", for which
    // VueText::flags writes no line.
    std::string word;
    // The model may have more zones than there are switches; the smaller count keeps the loop
    // inside the flag arrays.
    const int count = std::min(gZoneSwitches.zoneCount, kMaxZoneSwitches);
    for (int i = 0; i < count; ++i) word += ((flags[i] != 0) != inverted) ? '1' : '0';
    return word;
}

VueDataFileState describeDataFile(const Model* file) {
    VueDataFileState state;
    // The path is filled in first, so that it is there even without a callback; the other fields
    // then keep the defaults of VueDataFileState.
    state.path = file->filePath();
    if (gVueModelSources.describeDataFile != nullptr) gVueModelSources.describeDataFile(file, state);
    return state;
}

// "min"/"max" for the ends of a level range, else the index.
std::string levelIndexWord(int index, int levelCount) {
    // levelCount levels separate levelCount + 1 bands, which is why the upper end is one past the
    // count. With 5 levels, 0 or less is "min", 3 is "3", and 6 or more is "max". Without levels
    // only the two words can come out.
    if (index <= 0) return "min";
    if (index >= levelCount + 1) return "max";
    return std::to_string(index);
}

// A value with the fewest significant digits that read back as the same double: a level
// or bound written with six decimals would come back as another value, and the picture
// with it.
std::string exactReal(double value) {
    // Unlike realText, this does not try six decimals first: 0.5 stays "0.5" and a million becomes
    // "1e+06". With at most 17 digits and an exponent, 64 characters are ample.
    char buffer[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

// The shown range of a continuously coloured 3D grid as the reader takes it back: "min"
// reads as minus infinity and "max" as plus infinity, so "min" stands only for a lower bound
// at the grid's minimum and "max" only for an upper bound at its maximum (each the same
// band as that infinity, the grid's floats compared as the renderer compares them); any
// other bound is its exact number, a lower bound at the maximum included. An infinite
// bound (an empty band read from an older view) is the word that reads back as that
// infinity, never "inf".
std::string lowerBoundWord(double value, double gridMinimum) {
    // For a grid from 0 to 10, a lower bound of 0 becomes "min", 2.5 stays "2.5" and 10 stays
    // "10". Written as "max", that last one would read back as plus infinity and the cells at
    // exactly 10 would disappear from the band.
    if (value == -HUGE_VAL || isAtGridValue(value, gridMinimum)) return "min";
    if (value == HUGE_VAL) return "max";
    return exactReal(value);
}

std::string upperBoundWord(double value, double gridMaximum) {
    // The mirror image of lowerBoundWord: an upper bound at the grid's minimum stays a number,
    // since "min" would read back as minus infinity and empty the band.
    if (value == HUGE_VAL || isAtGridValue(value, gridMaximum)) return "max";
    if (value == -HUGE_VAL) return "min";
    return exactReal(value);
}

// ---------------------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------------------

// The block of one data file.
void writeVueDataFile(VueText& out, const Model* file, bool primary) {
    // The block opens with the field line, and dataglobalend closes it. For a file other than the
    // primary one its name follows the fields; the primary file is already named in the header.
    // Parts the file does not have, such as lines, features, blocks or times, leave no lines.
    VueDataFileState s = describeDataFile(file);
    out.emptyLine();
    if (!s.propertyFile) {
        std::vector<std::string> fields;
        for (const std::string& field : s.zFields) fields.push_back(quote(field));
        // A file without Z fields gets an empty quoted element, so that zfield still has a value.
        if (fields.empty()) fields.push_back("\"\"");
        out.list("zfield", fields);
    } else {
        out.quoted("pfield", s.pField);
    }
    if (!primary) out.fileName("dataeditfile", s.path);
    out.integer("showdata", s.shown);
    // Writes the shortest statement of which ids are shown. For ids a, b, c: all shown gives the
    // switch as 1, none gives 0, and a and c alone give the list "a", "c". An empty id list counts
    // as all shown, since 0 equals 0. An id beyond the end of shown counts as hidden.
    auto writeIds = [&](const char* allKeyword, const char* listKeyword, const std::vector<std::string>& ids,
                        const std::vector<int>& shown, bool allFirst) {
        int count = 0;
        for (size_t i = 0; i < ids.size(); ++i) count += i < shown.size() && shown[i] ? 1 : 0;
        if (count == static_cast<int>(ids.size())) {
            out.integer(allKeyword, 1);
        } else if (count == 0) {
            out.integer(allKeyword, 0);
        } else {
            std::vector<std::string> listed;
            for (size_t i = 0; i < ids.size(); ++i) {
                if (i < shown.size() && shown[i]) listed.push_back(quote(ids[i]));
            }
            out.list(listKeyword, listed);
        }
        (void)allFirst;
    };
    if (s.hasLines) {
        writeIds("ascdatapts", "ascdatalineids", s.lineIds, s.lineShown, true);
        out.integer("ascdatalines", s.linesDrawn);
    }
    if (s.hasFeatures) writeIds("ascdatafeature", "ascdatafeatureids", s.featureIds, s.featureShown, false);
    if (s.hasBlocks) writeIds("ascdatablocks", "ascdatablocklbls", s.blockIds, s.blockShown, false);
    static const char* const kModes[] = {"feature", "property", "symbol", "time", "uniform", "Z", "zone"};
    // The table follows the numbering of colorMode, which is not the order used for the colour key
    // in writeVueColorKeyType. A mode outside 0 to 6 is written as "feature".
    out.entryText("scatdatcolors", s.colorMode >= 0 && s.colorMode <= 6 ? kModes[s.colorMode] : "feature");
    if (s.tubes.empty()) {
        // Without tubes the line still carries a value in the usual form, an empty id and a radius
        // of 0.
        out.entryText("datalinetubes", "\"\"   0.0");
    } else {
        std::vector<std::string> tubes;
        for (const VueDataFileState::Tube& tube : s.tubes) {
            // Each element is a quoted line id and a radius, where the word file replaces the
            // number for a tube whose radius comes from the data file.
            tubes.push_back(quote(tube.lineId) + "   " + (tube.fromFile ? std::string("file") : realText(tube.radius)));
        }
        out.list("datalinetubes", tubes);
    }
    if (!s.pickFields.empty()) {
        std::string fields;
        for (const std::string& field : s.pickFields) fields += quote(field) + " ";
        out.entryText("datafieldpick", fields);
    }
    // Both are held in single precision: written with the digits of the float.
    if (s.hasTime) out.real("timeincr", static_cast<float>(s.timeIncrement));
    out.real("symscale", static_cast<float>(s.symbolScale));
    out.integer("pointrender", s.pointRender);
    out.integer("elliprender", s.ellipseRender);
    out.integer("dataglobalend", 1);
}

// 1. Version line, the model and, for a data-file primary, its block.
void writeVueHeader(VueText& out) {
    // Written raw because it is the very first line of the text: entry would put a line break in
    // front of it. Its two breaks leave the blank line before the model.
    out.raw(std::string("# Version: ") + kVueFileVersion + "\n\n");
    std::string model;
    if (gFileCycle != nullptr) {
        const std::string& directory = gFileCycle->directory();
        // A model in the current directory, or without a directory, is written by its bare name;
        // any other gets its directory in front. Without a file cycle the name stays empty.
        model = directory.empty() || isSameDirectory(directory.c_str(), gCurrentDir.c_str())
                    ? gFileCycle->modelFile()
                    : joinPath(directory.c_str(), gFileCycle->modelFile().c_str());
    }
    out.raw("#modelload\t\t" + fileNameText(model));
    // The primary file's block belongs right behind the model line. writeVueEditData passes over
    // the same file, which keeps it from being written twice.
    if (primaryType() == 25 && gPrimaryDataFile != nullptr) writeVueDataFile(out, gPrimaryDataFile, true);
}

// 2. The menu shown and the mouse mode.
void writeVueMenu(VueText& out) {
    out.entryText("initmenu", vueMenuWord(gCurrentMenu));
    // The mouse mode is written only when the settings say that it is to be kept.
    if (gDisplaySettings.modelmanipKept) out.integer("modelmanip", gMouseMode);
}

// 3. The model bounds of a data-file primary model.
void writeVueBounds(VueText& out) {
    // Written only with a primary data file. The bounds are held as absolute coordinates already,
    // so they do not go through absoluteCoordinate as the cuts do.
    if (gPrimaryDataFile == nullptr) return;
    out.real("xminbound", gModelBounds.minimum[0]);
    out.real("xmaxbound", gModelBounds.maximum[0]);
    out.real("yminbound", gModelBounds.minimum[1]);
    out.real("ymaxbound", gModelBounds.maximum[1]);
    out.real("zminbound", gModelBounds.minimum[2]);
    out.real("zmaxbound", gModelBounds.maximum[2]);
}

// 4. Grid counts, cuts and chair cuts.
void writeVueChairCuts(VueText& out) {
    static const char* const kGridNum[] = {"xgridnum", "ygridnum", "zgridnum"};
    static const char* const kMinGrid[] = {"xmincutgrid", "ymincutgrid", "zmincutgrid"};
    static const char* const kMaxGrid[] = {"xmaxcutgrid", "ymaxcutgrid", "zmaxcutgrid"};
    static const char* const kMinData[] = {"xmincutdata", "ymincutdata", "zmincutdata"};
    static const char* const kMaxData[] = {"xmaxcutdata", "ymaxcutdata", "zmaxcutdata"};
    static const char* const kChairGrid[] = {"xchaircutgrid", "ychaircutgrid", "zchaircutgrid"};
    static const char* const kChairData[] = {"xchaircutdata", "ychaircutdata", "zchaircutdata"};
    const bool unsliced = isUnslicedFacesPrimary();
    if (gPrimaryDataFile != nullptr) {
        for (int axis = 0; axis < 3; ++axis) out.integer(kGridNum[axis], gGridCut.nodeCount[axis]);
    }
    // Index cuts count the nodes of the grid that is loaded. For a faces model taken from an
    // unsliced source they are left out here, and the chair's indices likewise further down.
    if (!unsliced) {
        for (int axis = 0; axis < 3; ++axis) {
            out.integer(kMinGrid[axis], gGridCut.lowerIndex[axis]);
            out.integer(kMaxGrid[axis], gGridCut.upperIndex[axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        // The cuts are held relative to the model's centre. absoluteCoordinate turns them back and
        // keeps a cut lying on a model bound exactly on it.
        out.real(kMinData[axis], absoluteCoordinate(gGridCut.lower[axis], axis));
        out.real(kMaxData[axis], absoluteCoordinate(gGridCut.upper[axis], axis));
    }
    const DisplaySettings& d = gDisplaySettings;
    out.integer("chairmode", d.chairmode);
    // Without chair mode the section ends after its switch, so a chair position still held in the
    // program is not recorded.
    if (!d.chairmode) return;
    out.integer("chairshells", d.chairshells);
    out.integer("chairfreeze", d.chairfreeze);
    // The corner is stated only while it is frozen, as three digits, one per axis.
    if (d.chairfreeze) out.entryText("chaircorner", formatBitTriple(gFacesDisplaySettings.chairCorner));
    if (!unsliced) {
        for (int axis = 0; axis < 3; ++axis) out.integer(kChairGrid[axis], gGridCut.chairIndex[axis]);
    }
    for (int axis = 0; axis < 3; ++axis) out.real(kChairData[axis], absoluteCoordinate(gGridCut.chair[axis], axis));
}

const char* fileKindWord(int kind) {
    // The word goes with pfilegroup and pfileactive; any kind other than the two named here counts
    // as point data, "pdat".
    if (kind == kKindGrid) return "3grd";
    if (kind == kKindFaces) return "faces";
    return "pdat";
}

std::string propertyGroupText(const std::string& name, int group) {
    return "(" + name + ") " + (group ? "seismic" : "property");
}

// 5. Every property offered, each made active while it is written.
void writeVueProperty(VueText& out) {
    // The display state of a property can be read only from the mirror of the active one, so each
    // property and kind is made active in turn, written, and the user's choice restored at the
    // end. During this function the shared property set is therefore changed, and it must not be
    // left early.
    PropertySet& set = gPropertySet;
    if (set.count() == 0) return;
    PropertyMenuRows rows;
    const int n = set.buildMenuEntries(rows);
    // Copied by value before the loop, since selectActive replaces the active name, group and
    // kind.
    const std::string activeName = set.activeName();
    const int activeGroup = set.activeGroup();
    const int activeKind = set.activeKind;

    int row = 0;
    // Rows with the same set index stand together and form one property: for indices 0, 0, 2 the
    // first pass takes rows 0 and 1, the second row 2. The row at the start matches itself, so end
    // moves on by at least one and the loop ends.
    while (row < n) {
        const int index = rows.setIndices[row];
        int end = row;
        while (end < n && rows.setIndices[end] == index) ++end;
        const std::string name = set.names[index];
        const int group = set.groups[index];
        bool headerWritten = false;
        for (int r = row; r < end; ++r) {
            const int kind = rows.kinds[r];
            // Kinds that are not saved, or that cannot be made active, are passed over. The shared
            // header waits for the first kind that gets through, so a property with none leaves no
            // lines at all.
            if (!isPropertyKindSaved(name, group, kind)) continue;
            if (!set.selectActive(name, group, kind)) continue;
            // Valid only after selectActive has succeeded: the mirror now holds the state of the
            // name, group and kind just selected.
            const PropertyDisplayState& m = set.mirror;
            if (!headerWritten) {
                headerWritten = true;
                out.emptyLine();
                out.entryText("pfieldgroup", propertyGroupText(name, group));
                // When continuous colouring was switched from its initial state and levels were
                // saved, those saved levels are the ones written; otherwise it is the current
                // levels. exactReal keeps each one to the bit.
                const std::vector<double>& levels =
                    m.continuous != m.initialContinuous && !m.savedLevels.empty() ? m.savedLevels : m.levels;
                if (!levels.empty()) {
                    std::vector<std::string> values;
                    for (double level : levels) values.push_back(exactReal(level));
                    out.list("plist", values);
                }
                out.integer("pcontinuous", m.continuous);
                out.integer("pcontinuousinit", m.initialContinuous);
                out.integer("propctstart", m.colorStart);
                out.integer("propctstep", m.colorStep);
                // VueText::fileName writes no line for an empty name, so the absence of a colour
                // file is put into the word defaults.
                out.fileName("propcolorfile", m.colorFile.empty() ? std::string("defaults") : m.colorFile);
                // The list of reversals can be shorter than the list of properties; one without an
                // entry is written as not reversed.
                out.integer("revpropcolors", index < static_cast<int>(set.reversed.size()) ? set.reversed[index] : 0);
            }
            out.entryText("pfilegroup", fileKindWord(kind));
            const int count = m.levelCount();
            // A continuously coloured 3D grid has bounds that need not fall on a level, so they
            // are written as data values. Other kinds, and a grid shown in discrete levels, use
            // level indices.
            if (kind == kKindGrid && m.continuous) {
                out.entryText("isosurfmindata", lowerBoundWord(m.lowerValue, m.belowValue));
                out.entryText("isosurfmaxdata", upperBoundWord(m.upperValue, m.aboveValue));
            } else {
                out.entryText("isosurfminlev", levelIndexWord(m.lowerIndex, count));
                out.entryText("isosurfmaxlev", levelIndexWord(m.upperIndex, count));
            }
            out.entryText("isosurfinout", m.isoSurfaceSide ? "inside" : "outside");
        }
        row = end;
    }
    // Puts back the user's selection. Without this the program would go on with the last property
    // written as its active one. The two lines that name the active property come after all the
    // groups.
    set.selectActive(activeName, activeGroup, activeKind);
    out.emptyLine();
    out.entryText("pfieldactive", propertyGroupText(activeName, activeGroup));
    out.entryText("pfileactive", fileKindWord(activeKind));
}

// 6. The view of the main model window.
void writeVueView(VueText& out) {
    const WindowRecord* main = mainRecord();
    if (main == nullptr) return;
    out.real("xlookpoint", getLookCoordinate(*main, 0));
    out.real("ylookpoint", getLookCoordinate(*main, 1));
    out.real("zlookpoint", getLookCoordinate(*main, 2));
    // Angles are rounded to a tenth of a degree. An azimuth of 359.97 is written as 360.0, which
    // the bounds table still takes, since its range of 0 to 360 includes both ends.
    out.entry("azimuth", "%.1f", main->azimuth);
    out.entry("inclination", "%.1f", main->inclination);
    // The file states the held exaggeration times the ratio between XY and Z units: a held 10 with
    // a ratio of 0.5 is written as 5.
    out.real("zexag", gModelBounds.zExaggeration * getXyToZUnitRatio());
    out.entryText("zoom", zoomText(main->zoom));
    out.integer("perspective", gDisplaySettings.perspective);
    // Axis X goes into bit 0, Y into bit 1 and Z into bit 2, and formatBitTriple writes bit 0
    // first, so the digits read in the order X, Y, Z. Octant flags 1, 0, 1 make the mask 5 and the
    // text "101".
    int mask = (main->cutOctant[0] ? 1 : 0) | (main->cutOctant[1] ? 2 : 0) | (main->cutOctant[2] ? 4 : 0);
    out.entryText("viewnearcorner", formatBitTriple(mask));
}

// 7. Outlines and the zone settings.
void writeVueOutlines(VueText& out) {
    const ZoneSwitches& z = gZoneSwitches;
    const FacesDisplaySettings& f = gFacesDisplaySettings;
    out.flags("zonepropclrs", zoneWord(z.zonePropColors, false));
    // The program holds which zones are shown and the keyword states which are removed, hence the
    // inversion: zones 1 and 3 shown out of 3 gives "010".
    out.flags("zoneremoval", zoneWord(z.zoneShown, true));
    out.flags("zonecfc", zoneWord(z.zoneContours, false));
    out.real("zcfcmin", absoluteCoordinate(f.contourMin, 2));
    out.real("zcfcmax", absoluteCoordinate(f.contourMax, 2));
    out.real("cfcinterval", f.contourInterval);
    // The file counts the start colour 8 higher than the program does. The bounds table takes 9 to
    // 72 here, which are held starts of 1 to 64.
    out.integer("zctstart", f.contourColorStart + 8);
    out.integer("zctstep", f.contourColorStep);
    out.flags("zonechairmode", zoneWord(z.zoneChair, false));
    // Groups of ten flags per line; the count is held to kMaxBlockSwitches so that the switches
    // are not read past their end.
    writeVueFlagGroups(out.text(), "blocks", z.blockShown, std::min(z.blockCount, kMaxBlockSwitches), 10, false);
    static const char* const kOutline[] = {"fltoutlines", "zoneoutlines", "propoutlines"};
    static const char* const kWidth[] = {"fltoutlnpixwid", "zoneoutlnpixwid", "propoutlnpixwid"};
    static const char* const kColor[] = {"fltoutlnrgb", "zoneoutlnrgb", "propoutlnrgb"};
    // The three tables follow the order of the outline kinds, and each needs an entry for every
    // one of the kOutlineKinds. A new kind means a new keyword in all three.
    for (int k = 0; k < kOutlineKinds; ++k) out.integer(kOutline[k], f.outlines[k]);
    for (int k = 0; k < kOutlineKinds; ++k) out.integer(kWidth[k], f.outlineWidth[k]);
    for (int k = 0; k < kOutlineKinds; ++k) out.color(kColor[k], f.outlineColor[k]);
    out.color("nonproprgb", f.nonPropertyColor);
}

// 8. Colour files and colouring switches.
void writeVueColorFiles(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    out.integer("revzonecolors", d.revzonecolors);
    out.integer("revzcolors", d.revzcolors);
    out.fileName("zonecolorfile", gColorTableFiles.zone);
    out.fileName("zcolorfile", gColorTableFiles.z);
    out.fileName("ftrcolorfile", gColorTableFiles.feature);
    out.fileName("timecolorfile", gColorTableFiles.time);
    out.fileName("unicolorfile", gColorTableFiles.uniform);
    out.entryText("faultcolor", gFacesDisplaySettings.faultColor ? "fault" : "propzone");
    out.integer("applyzonecols", gFacesDisplaySettings.applyZoneColors);
}

// 9. Key labels of a faces model.
void writeVueKeyLists(VueText& out) {
    if (!hasFacesModel()) return;
    const ModelNameTables& t = gModelTables;
    // Finds label n, counted from 1, and gives null for a number outside the table or a blank
    // text, so that callers write a line only for a real label. The pointer leads into the table
    // and holds only as long as the table is not changed.
    auto label = [](const std::vector<std::string>& table, int n) -> const std::string* {
        if (n < 1 || n > static_cast<int>(table.size())) return nullptr;
        const std::string& text = table[static_cast<size_t>(n - 1)];
        return getTrimmedLength(text.c_str()) > 0 ? &text : nullptr;
    };
    const int levels = gPropertySetState.levelCount();
    // One label more than levels, because each label belongs to a band between them: 4 levels have
    // keyprop1 to keyprop5.
    for (int n = 1; n <= levels + 1; ++n) {
        if (const std::string* text = label(t.propertyLabels, n)) out.shownText(("keyprop" + std::to_string(n)).c_str(), *text);
    }
    out.integer("keypropstrs", gDisplaySettings.keypropstrs);
    out.emptyLine();
    // Writes the labels as keyword plus number, keeping each label's own number when others are
    // blank. The blank line follows only if at least one label was written.
    auto group = [&](const char* keyword, const std::vector<std::string>& table, int count) {
        bool wrote = false;
        for (int n = 1; n <= count; ++n) {
            if (const std::string* text = label(table, n)) {
                out.shownText((keyword + std::to_string(n)).c_str(), *text);
                wrote = true;
            }
        }
        if (wrote) out.emptyLine();
    };
    group("keyzone", t.zoneNames, gZoneSwitches.zoneCount);
    group("blocklbl", t.blockLabels, gZoneSwitches.blockCount);
    // Feature labels are looked up for the numbers 1 to 64; label returns null past the end of a
    // shorter table.
    group("keyfeature", t.featureLabels, 64);
}

// 10. The binary well display.
void writeVueWellDisplay(VueText& out) {
    // Without a well display file the switch is left out too.
    if (gSecondaryOverlays.wellDisplayFile.empty()) return;
    out.fileName("bwdfile", gSecondaryOverlays.wellDisplayFile);
    out.integer("bwdon", gDisplaySettings.bwdon);
}

// 11. Overlays, annotation and query programs.
void writeVueAnnotation(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    const SecondaryOverlays& o = gSecondaryOverlays;
    out.boxPlace("ascdatwinpos", kBoxDataQuery);
    out.real("xyclipdist", gDataClipSettings.xyDistance);
    out.real("zclipdist", gDataClipSettings.zDistance);
    out.integer("lineclipdashed", d.lineclipdashed);
    out.integer("datapointcap", d.datapointcap);
    out.integer("datapointclip", d.datapointclip);
    if (!o.verticalFaultFile.empty()) out.fileName("vfltfile", o.verticalFaultFile);
    out.integer("vfaults", d.vfaults);
    out.integer("vfltcurtain", d.vfltcurtain);
    out.color("vfltfilergb", gModelSettings.vfltfilergb);
    if (!o.polygonFile.empty()) out.fileName("plydatafile", o.polygonFile);
    out.integer("plydata", d.plydata);
    out.integer("plycurtain", d.plycurtain);
    out.color("plyfilergb", gModelSettings.plyfilergb);
    if (!o.annotationFile.empty()) out.fileName("annotationfile", o.annotationFile);
    out.integer("annotation", d.annotation);
    // The annotation's place and whether it follows Z are stated only while it is shown and has a
    // file. A position outside 0 to 2 is written as "top".
    if (d.annotation && !o.annotationFile.empty()) {
        static const char* const kPositions[] = {"top", "bottom", "topbottom"};
        out.entryText("annpos", kPositions[d.annpos >= 0 && d.annpos <= 2 ? d.annpos : 0]);
        out.integer("annfollowz", d.annfollowz);
    }
    if (gFacesDisplaySettings.drapeAnnotationLoaded) {
        out.flags("anndrapezone", zoneWord(gFacesDisplaySettings.zoneAnnotationDrape, false));
    }
    if (!d.queryproglist.empty()) {
        std::vector<std::string> programs;
        const QueryProgram* selected = nullptr;
        for (const QueryProgram& program : d.queryproglist) {
            // Each element is the quoted program name, a blank, and its file name, quoted by
            // fileNameText where needed.
            programs.push_back(quote(program.name) + " " + fileNameText(program.path));
            // The first program marked as selected wins, should several be. The pointer stays good
            // because the list is not changed before its name is written, after the list itself.
            if (program.selected && selected == nullptr) selected = &program;
        }
        out.list("queryproglist", programs);
        if (selected != nullptr) out.quoted("queryprog", selected->name);
    }
}

// 12. The main window's colour-key type.
void writeVueColorKeyType(VueText& out) {
    static const char* const kTypes[] = {"property", "zone", "Z", "feature", "time", "uniform"};
    const WindowRecord* main = mainRecord();
    if (main == nullptr) return;
    const int type = main->colorKeyType;
    // A hidden info box is written as "off" whatever key type is held. Otherwise the type picks
    // its word, and one outside 0 to 5 becomes "property".
    out.entryText("colorkeytype", !main->infoBox.visible ? "off" : type >= 0 && type <= 5 ? kTypes[type] : "property");
}

// 13. Screen: info box, markers, titles, screen annotation, buffers, logo.
void writeVueScreen(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    const WindowRecord* main = mainRecord();
    if (main != nullptr) {
        // One digit for each of the kInfoLineCount lines of the info box. This is written even
        // when the box is hidden, while its place below is written only when it is visible.
        out.entryText("colorkeyinfo", formatFlagWord(main->infoLines, kInfoLineCount));
        if (main->infoBox.visible) {
            // Where the window shows it, dragged or not, as the reader places it.
            out.integer("colorkeyxpos", main->infoBox.x);
            out.integer("colorkeyypos", main->infoBox.y);
        }
    }
    out.integer("slicemarkers", d.slicemarkers);
    out.integer("chairaxmarkers", d.chairaxmarkers);
    // A title the user moved (no longer centred) keeps its place.
    auto titlePlace = [&](const char* keyword, int which) {
        const ScreenText& title = gTitles[which];
        // A centred title has no place worth keeping, since it follows the window, and an empty
        // one has none at all; both are written as "default".
        if (title.centred || title.text.empty()) {
            out.entryText(keyword, "default");
        } else {
            const int xy[2] = {title.x, title.y};
            out.position(keyword, xy);
        }
    };
    // A title of blanks only is written as an empty quoted text, so the line is there with a value
    // in either case.
    out.shownText("maintitle", getTrimmedLength(gModelTitle.c_str()) > 0 ? gModelTitle : std::string());
    titlePlace("maintitlepos", 0);
    out.shownText("subtitle", getTrimmedLength(gModelSubTitle.c_str()) > 0 ? gModelSubTitle : std::string());
    titlePlace("subtitlepos", 1);
    if (!gSecondaryOverlays.screenAnnotationFile.empty()) {
        out.fileName("screenannfile", gSecondaryOverlays.screenAnnotationFile);
    }
    out.integer("screenann", d.screenann);
    out.integer("fullscreen", gFullScreen);
    // Without a main window the view states double buffering as on.
    out.integer("doublebuffer", main != nullptr ? main->doubleBuffered : 1);
    out.integer("lineantialias", d.lineantialias);
    out.integer("logo", d.logo);
    int logoX = 0, logoY = 0;
    gOverlayBoxes[kBoxLogo].getPlace(&logoX, &logoY);
    out.integer("qlilogoxpos", logoX);
    out.integer("qlilogoypos", logoY);
}

// 14. Image output.
void writeVueOutputImage(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    out.emptyLine();
    out.integer("outputimgsize", d.outputimgsize);
    // The width and height are stated only for size choice 2; for the other choices they are left
    // out.
    if (d.outputimgsize == 2) {
        out.integer("outputimgxsize", d.outputimgxsize);
        out.integer("outputimgysize", d.outputimgysize);
    }
    // The program's own format codes are mapped onto the file's 1 to 4, with two codes each for
    // TIFF and JPEG. Any other code leaves 0, and then no line is written: the bounds table
    // refuses a value outside 1 to 4.
    int format = 0;
    switch (d.outputformat) {
    case 78: format = 1; break;            // SGI rgb
    case 92: case 93: format = 2; break;   // TIFF
    case 45: format = 3; break;            // GIF
    case 56: case 57: format = 4; break;   // JPEG
    default: break;
    }
    if (format != 0) out.integer("outputformat", format);
    out.integer("outputquality", gModelSettings.outputquality);
}

// 15. The data files besides the primary one, and the active edit file.
void writeVueEditData(VueText& out) {
    bool wrote = false;
    if (gDataFileList != nullptr) {
        // The walk starts behind the node gDataFileList points to and stops at the sentinel or on
        // coming back to that node, so it ends whichever of the two closes the ring. The starting
        // node itself is not written.
        for (Model* file = gDataFileList->next; file != gDataFileList->sentinel() && file != gDataFileList;
             file = file->next) {
            if (file == gPrimaryDataFile) continue;
            // An interpolated twin gets no block of its own. When it is the active edit file, its
            // owner's path is written for it below.
            if (describeDataFile(file).interpolatedTwin) continue;
            writeVueDataFile(out, file, false);
            wrote = true;
        }
    }
    // If no block was written, the word null says outright that there are no further data files.
    if (!wrote) out.entryText("dataeditfile", "null");
    if (gActiveEditFile == nullptr) return;
    const DisplaySettings& d = gDisplaySettings;
    out.integer("dataeditfullline", d.dataeditfullline);
    out.integer("tubecap", d.tubecap);
    VueDataFileState active = describeDataFile(gActiveEditFile);
    std::string path = active.path;
    // The twin has no block in the file, so the view names the file it belongs to, or null when
    // that path is not known.
    if (active.interpolatedTwin) path = active.twinOwnerPath.empty() ? std::string("null") : active.twinOwnerPath;
    out.fileName("dataactivefile", path);
}

// 16. Volume calculation.
void writeVueVolumetrics(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    out.integer("volumetrics", d.volumetrics);
    const Space* space = gModelTransform.space();
    // Whether volumes are in XY or Z units is stated only when both units of the model's space are
    // known.
    if (space != nullptr && space->xyUnits > 0 && space->zUnits > 0) {
        out.entryText("volumeunits", d.volumeunits ? "z" : "xy");
    }
    out.real("volumefactor", gModelSettings.volumefactor);
    out.boxPlace("volumewinpos", kBoxVolume);
}

// 17. Lighting.
void writeVueLighting(VueText& out) {
    const LightingSettings& l = gLighting;
    out.entry("lightazim", "%.1f", l.lightAzimuth);
    out.entry("lightinclin", "%.1f", l.lightInclination);
    out.integer("light2", l.light2On);
    // The second light's direction and strength are written only while it is on; the first light's
    // intensity is written in both branches.
    if (l.light2On) {
        out.entry("light2azim", "%.1f", l.light2Azimuth);
        out.entry("light2inclin", "%.1f", l.light2Inclination);
        out.entry("light1intens", "%.2f", l.light1Intensity);
        out.entry("light2intens", "%.2f", l.light2Intensity);
    } else {
        out.entry("light1intens", "%.2f", l.light1Intensity);
    }
    out.entry("ambience", "%.2f", l.ambience);
    out.entry("specularity", "%.2f", l.specularity);
    out.integer("gouraudshading", l.gouraudShading);
}

// 18. Transparency.
void writeVueTransparency(VueText& out) {
    out.flags("transzone", zoneWord(gFacesDisplaySettings.zoneTransparent, false));
    out.flags("transcolor", zoneWord(gFacesDisplaySettings.zoneTransColor, false));
    out.integer("translevel", gStippleKind);
}

// 19. Animation.
void writeVueAnimation(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    out.integer("autosequence", gDataAnimation.autoSequencing);
    out.integer("timeinfowin", d.timeinfowin);
    out.boxPlace("timewinpos", kBoxAnimation);
    out.integer("growanimate", gDataAnimation.growingLines);
    out.real("frametime", gDataAnimation.frameTime);
    out.integer("grd3animslice", gAnimation.axis);
    out.integer("grd3animcycle", gAnimation.cycle ? 1 : 0);
    out.integer("grd3animfront", gAnimation.frontToBack);
    out.real("grd3animframetime", gAnimation.frameTime);
    out.integer("animouton", gAnimImageOutput.on);
    // An empty base name leaves no line, while the output switch and start index around it are
    // written regardless.
    out.fileName("animoutbase", gAnimImageOutput.base);
    out.integer("animoutindex", gAnimImageOutput.start);
}

// 20. Axes, ticks, captions and the number-label characters.
void writeVueAxes(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    const ModelDependentSettings& m = gModelSettings;
    static const char* const kInterval[] = {"xtickinterval", "ytickinterval", "ztickinterval"};
    static const char* const kReference[] = {"xtickrefval", "ytickrefval", "ztickrefval"};
    static const char* const kShown[] = {"xcaptiondpy", "ycaptiondpy", "zcaptiondpy"};
    static const char* const kCaption[] = {"xaxescaption", "yaxescaption", "zaxescaption"};
    // The three separate switches are gathered here so that the loop below can pick them by axis.
    const int shown[3] = {d.xcaptiondpy, d.ycaptiondpy, d.zcaptiondpy};
    out.integer("axes", d.axes);
    out.integer("axesrot", d.axesrot);
    out.integer("axespixwid", m.axespixwid);
    out.integer("axeslabels", d.axeslabels);
    out.integer("axeslabpixwid", m.axeslabpixwid);
    out.integer("axeslabsize", m.axeslabsize);
    out.integer("lattice", d.lattice);
    out.integer("latticepixwid", m.latticepixwid);
    out.integer("local", d.local);
    for (int axis = 0; axis < 3; ++axis) out.real(kInterval[axis], gTickSettings.interval[axis]);
    for (int axis = 0; axis < 3; ++axis) out.real(kReference[axis], gTickSettings.reference[axis]);
    for (int axis = 0; axis < 3; ++axis) out.integer(kShown[axis], shown[axis]);
    for (int axis = 0; axis < 3; ++axis) {
        const std::string& caption = d.axescaption[axis];
        out.shownText(kCaption[axis], getTrimmedLength(caption.c_str()) > 0 ? caption : std::string());
    }
    out.integer("axescappixwid", m.axescappixwid);
    out.integer("axescapsize", m.axescapsize);
    // Written so that a saved view keeps its number labels (the readers take the character
    // after the first double quote).
    out.entryText("decimalpt", std::string("\"") + m.decimalCharacter + "\"");
    out.entryText("kilomark", std::string("\"") + m.groupingCharacter + "\"");
}

// 21. Draped and planar images.
void writeVueImages(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    const FacesDisplaySettings& f = gFacesDisplaySettings;
    // For images, having none is stated by the word null; passing the empty name on would drop the
    // line.
    out.fileName("imregfile", d.imregfile.empty() ? std::string("null") : d.imregfile);
    out.fileName("imregzplanefile", d.imregzplanefile.empty() ? std::string("null") : d.imregzplanefile);
    out.flags("imagedrapezone", zoneWord(f.zoneImageDrape, false));
    out.integer("imagetrans", f.imageTransparent);
    out.integer("imagezplanar", f.imageZPlanar);
    out.integer("imagezplanartrans", f.imageZPlanarTransparent);
    // The plane's height is held relative to the model's centre, so it is turned back into a Z
    // coordinate like the cuts.
    out.real("imagezpos", absoluteCoordinate(d.imagezpos, 2));
}

// 22. Allan fault planes of a faces model.
void writeVueAllanFaults(VueText& out) {
    if (!hasFacesModel()) return;
    const FacesDisplaySettings& f = gFacesDisplaySettings;
    // 0 and 1 are written as a plain switch. Any other value means a selection, which is written
    // by surface name rather than by index.
    if (f.allanFaults == 0 || f.allanFaults == 1) {
        out.integer("allanfaults", f.allanFaults);
    } else {
        std::vector<std::string> names;
        for (int index : f.allanSurfaces) {
            // Stored indices may not fit the surfaces of the model now loaded; those outside it
            // are passed over instead of reading beyond the array.
            if (index < 0 || index >= gFacesModel->surfaceCount) continue;
            const char* name = gFacesModel->surfaces[index].name;
            names.push_back(quote(name != nullptr ? name : ""));
        }
        out.list("allanlabels", names);
    }
    out.flags("alnzoneclrs", zoneWord(gZoneSwitches.allanZoneColors, false));
    out.flags("alnzoneremoval", zoneWord(gZoneSwitches.allanZoneShown, true));
    const std::vector<double>& levels = gPropertySetState.levels;
    const int count = static_cast<int>(levels.size());
    out.entryText("alnpropminlev", levelIndexWord(f.allanLowerIndex, count));
    out.entryText("alnpropmaxlev", levelIndexWord(f.allanUpperIndex, count));
    // The data form of the same bounds that were just written as indices. With levels 10, 20, 30,
    // index 0 gives "min", 2 gives the second level, 20, and 4 gives "max". The two early returns
    // leave only 1 to count, which keeps index - 1 within the levels.
    auto dataWord = [&](int index) {
        if (index <= 0) return std::string("min");
        if (index >= count + 1) return std::string("max");
        return realText(levels[static_cast<size_t>(index - 1)]);
    };
    out.entryText("alnpropmindata", dataWord(f.allanLowerIndex));
    out.entryText("alnpropmaxdata", dataWord(f.allanUpperIndex));
    out.entryText("alnpropinout", f.allanSide ? "inside" : "outside");
}

// 23. Wells.
void writeVueWells(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    const bool active = gActiveEditFile != nullptr;
    // One mode is written as two switches, of which at most one is 1. Without an active edit file
    // both are 0, whatever mode is held.
    out.integer("wellextendcursor", active && d.wellExtendMode == 1 ? 1 : 0);
    out.integer("wellextendvector", active && d.wellExtendMode == 2 ? 1 : 0);
    // An unset distance is held as the null value, which lies beyond the 1e15 that the bounds
    // table allows this keyword. Written as a number it would be refused, so the word null stands
    // for it.
    out.entryText("vecextenddist", isNullValue(d.vecextenddist) ? std::string("null") : realText(d.vecextenddist));
    out.entryText("wellextendid", d.wellextendid.empty() ? std::string("null") : quote(d.wellextendid));
    out.boxPlace("wellextwinpos", kBoxWellExtension);
    out.real("interpdist", d.interpdist);
    out.integer("dlhighlight", d.dlhighlight);
    out.entryText("dlmincutoff", isNullValue(d.dlmincutoff) ? std::string("null") : realText(d.dlmincutoff));
}

// 24. The 3D cursor's position.
void writeVueCursor3d(VueText& out) {
    out.integer("cursor3d", gModelSettings.cursor3d);
    out.real("xcursor3d", absoluteCoordinate(gCursor3dPosition[0], 0));
    out.real("ycursor3d", absoluteCoordinate(gCursor3dPosition[1], 1));
    out.real("zcursor3d", absoluteCoordinate(gCursor3dPosition[2], 2));
}

// 25. The 3D cursor's options.
void writeVueCursor3dOptions(VueText& out) {
    const DisplaySettings& d = gDisplaySettings;
    out.integer("cursorcue3d", d.cursorcue3d);
    out.integer("curs3dsubdivide", d.curs3dsubdivide);
    out.boxPlace("curswinpos", kBoxSurfaceQuery);
    out.integer("snaptosurf", d.snaptosurf);
    // A mark that is off writes only its switch. One that is on adds its position as three
    // absolute coordinates on one line, matching the three numbers the bounds table expects for
    // that keyword.
    auto mark = [&](const char* keyword, const char* positionKeyword, int on, const double* position) {
        out.integer(keyword, on);
        if (!on) return;
        out.entryText(positionKeyword, realText(absoluteCoordinate(position[0], 0)) + " " +
                                           realText(absoluteCoordinate(position[1], 1)) + " " +
                                           realText(absoluteCoordinate(position[2], 2)));
    };
    mark("curs3dmark1", "curs3dmark1pos", d.curs3dmark1, d.curs3dmark1pos);
    mark("curs3dmark2", "curs3dmark2pos", d.curs3dmark2, d.curs3dmark2pos);
    out.real("curs3dxytickint", d.curs3dxytickint);
    out.real("curs3dztickint", d.curs3dztickint);
    out.integer("curs3dautoints", d.curs3dautoints);
    out.integer("curs3dshade", d.curs3dshade);
    out.integer("curs3dpixwid", d.curs3dpixwid);
    out.integer("curs3daxes", d.curs3daxes);
    out.real("curs3daxtickscale", d.curs3daxtickscale);
    out.integer("curs3daxtickwhite", d.curs3daxtickwhite);
    out.color("curs3dxaxesrgb", d.curs3dxaxesrgb);
    out.color("curs3dyaxesrgb", d.curs3dyaxesrgb);
    out.color("curs3dzaxesrgb", d.curs3dzaxesrgb);
    out.color("curs3dgaprgb", d.curs3dgaprgb);
}

// 26. The 3D grid.
void writeVueGrid3dPlanes(VueText& out, bool fileOnly) {
    VueGrid3dState g;
    // The tests run left to right, so the callback is called only with a grid loaded and a
    // callback set. g may be used only when it returned nonzero, which the early return below
    // ensures.
    const bool grid = gGrid3dModel != nullptr && gVueModelSources.describeGrid3d != nullptr &&
                      gVueModelSources.describeGrid3d(g) != 0;
    if (!grid) {
        out.entryText("grd3file", "null");
        return;
    }
    // A primary grid is already named in the header and its cuts are written by writeVueChairCuts.
    // The file name and the grid's own cut keywords are therefore needed only for a grid loaded
    // beside another primary model.
    const bool secondary = primaryType() != kKindGrid;
    if (secondary) {
        if (!fileOnly) out.integer("manipmenuprimary", gSliceTargetPrimary);
        out.fileName("grd3file", g.path);
    }
    // The reduced state stops here, with the file name of a secondary grid or, for a primary one,
    // with nothing.
    if (fileOnly) return;
    out.integer("grd3render", g.render);
    out.real("grd3trans", g.transparency);
    if (secondary) {
        static const char* const kMin[] = {"grd3xmincut", "grd3ymincut", "grd3zmincut"};
        static const char* const kMax[] = {"grd3xmaxcut", "grd3ymaxcut", "grd3zmaxcut"};
        static const char* const kChair[] = {"grd3xchaircut", "grd3ychaircut", "grd3zchaircut"};
        for (int axis = 0; axis < 3; ++axis) {
            out.integer(kMin[axis], g.lowerIndex[axis]);
            out.integer(kMax[axis], g.upperIndex[axis]);
        }
        out.integer("grd3chairmode", g.chairMode);
        if (g.chairMode) {
            out.integer("grd3chairshells", g.chairShells);
            out.integer("grd3chairfreeze", g.chairFreeze);
            if (g.chairFreeze) out.entryText("grd3chaircorner", formatBitTriple(g.chairCorner));
            for (int axis = 0; axis < 3; ++axis) out.integer(kChair[axis], g.chairIndex[axis]);
        }
    }
    if (!g.indicatorPath.empty()) {
        out.fileName("grd3indicatorfile", g.indicatorPath);
        // Every group is written, so that a saved view keeps all its indicator flags.
        writeVueFlagGroups(out.text(), "grd3zone", g.zoneShown.data(), static_cast<int>(g.zoneShown.size()), 50, true);
        writeVueFlagGroups(out.text(), "grd3block", g.blockShown.data(), static_cast<int>(g.blockShown.size()), 50, true);
    } else {
        out.entryText("grd3indicatorfile", "null");
    }
    static const char* const kPlane[] = {"grd3xplane", "grd3yplane", "grd3zplane"};
    static const char* const kPlanePosition[] = {"grd3xplanepos", "grd3yplanepos", "grd3zplanepos"};
    for (int axis = 0; axis < 3; ++axis) out.integer(kPlane[axis], g.plane[axis]);
    out.integer("grd3planepick", gGridPlanePick);
    for (int axis = 0; axis < 3; ++axis) out.integer(kPlanePosition[axis], g.planePosition[axis]);
}

// 27. Earthquake focal mechanisms.
void writeVueEarthquakeAxes(VueText& out) {
    if (!gHasFocalMechanisms) return;
    const DisplaySettings& d = gDisplaySettings;
    auto fraction = [&](const char* keyword, const float* rgb) {
        // Fractions from 0 to 1 become components from 0 to 255, cut and not rounded: 1.0 gives
        // 255 and 0.5 gives 127.
        out.entry(keyword, "%d %d %d", static_cast<int>(rgb[0] * 255.0f), static_cast<int>(rgb[1] * 255.0f),
                  static_cast<int>(rgb[2] * 255.0f));
    };
    out.integer("eqplanes", d.eqplanes);
    out.integer("eqaxes", d.eqaxes);
    fraction("eqtaxisrgb", d.eqtaxisrgb);
    fraction("eqpaxisrgb", d.eqpaxisrgb);
    fraction("eqplanergb", d.eqplanergb);
}

// 28. Flow vectors.
void writeVueFlowVectors(VueText& out) {
    if (!gFlowVectorsEnabled) return;
    const DisplaySettings& d = gDisplaySettings;
    const ModelDependentSettings& m = gModelSettings;
    // Nothing of this section is written while flow vectors are not enabled; when they are, a
    // missing file is stated as null.
    out.fileName("flowvectorfile", d.flowvectorfile.empty() ? std::string("null") : d.flowvectorfile);
    out.integer("flowvectors", d.flowvectors);
    out.integer("flowvecskipx", m.flowvecskip[0]);
    out.integer("flowvecskipy", m.flowvecskip[1]);
    out.integer("flowvecskipz", m.flowvecskip[2]);
    out.real("flowvecscale", m.flowvecscale);
    out.color("flowvecrgb", m.flowvecrgb);
}

// 29. Colours, as they were before a black-and-white swap.
void writeVueColors(VueText& out) {
    const BackgroundColors& c = gBackgroundColors;
    // These are copies, so undoing the swap for the file leaves the colours on the screen alone.
    RgbColor background = c.background, foreground = c.foreground, axes = c.axes;
    // With the swap on, a white background is written as black, and black foreground and axes as
    // white; other colours pass unchanged. As bwswap is written too, writing the swapped colours
    // would record the swap twice.
    if (c.reverseBlackWhite) {
        const RgbColor white{255, 255, 255}, black{0, 0, 0};
        if (background == white) background = black;
        if (foreground == black) foreground = white;
        if (axes == black) axes = white;
    }
    out.color("bckgrndrgb", background);
    out.color("forgrndrgb", foreground);
    out.color("axesrgb", axes);
    out.color("axesoriginrgb", gDisplaySettings.axesoriginrgb);
    out.integer("bwswap", c.reverseBlackWhite);
    out.emptyLine();
}

// 30. The main window's geometry, as comments (reading them back moves nothing).
void writeVueWindowGeometry(VueText& out, bool withInitial) {
    const WindowRecord* main = mainRecord();
    const CreationRectangle& c = gMainWindowCreation;
    if (main != nullptr) {
        // The offsets kept from the window's creation are taken off, so with an offset of 10 a
        // window at 110 is written as 100.
        out.integer("#winxmin", main->x - c.dx);
        out.integer("#winymin", main->y - c.dy);
        out.integer("#winxsize", main->width - c.dwidth);
        out.integer("#winysize", main->height - c.dheight);
    }
    // Only the reduced state asks for these. They give the rectangle the window was created with
    // and, unlike the four lines above, have no comment mark in front.
    if (withInitial) {
        out.integer("winxminorig", c.x);
        out.integer("winyminorig", c.y);
        out.integer("winxsizeorig", c.width);
        out.integer("winysizeorig", c.height);
    }
    out.emptyLine();
}

// 31. Stereo viewing.
void writeVueStereo(VueText& out) {
    // Nothing about stereo is written while its mode is 0, so such a view says nothing of the
    // factors and steps.
    if (gStereo.mode == 0) return;
    out.real("stereoeyeoffsetfac", gStereo.eyeOffsetFactor);
    out.integer("stereoeyeoffsetstep", gStereo.eyeOffsetStep);
    out.real("stereoeyefocusfac", gStereo.focusFactor);
    out.integer("stereoeyefocusstep", gStereo.focusStep);
    // Also under the names the reader takes the steps from.
    out.integer("stereooffsetstep", gStereo.eyeOffsetStep);
    out.integer("stereofocusstep", gStereo.focusStep);
    out.emptyLine();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Line forms
// ---------------------------------------------------------------------------------------

std::string formatBitTriple(int mask) {
    std::string text = "000";
    // Bit 0 becomes the first digit, the reverse of how a binary number is written: mask 6 gives
    // "011", and mask 1 gives "100". Bits above the third are ignored.
    for (int bit = 0; bit < 3; ++bit) {
        if (mask & (1 << bit)) text[static_cast<size_t>(bit)] = '1';
    }
    return text;
}

std::string formatFlagWord(const int* flags, int count) {
    std::string word;
    // Any nonzero flag gives '1', and a count of 0 gives an empty word. The caller must make sure
    // that flags holds count entries.
    for (int i = 0; i < count; ++i) word += flags[i] ? '1' : '0';
    return word;
}

void writeVueFlagGroups(std::string& text, const char* keyword, const int* flags, int count, int groupSize, bool wide) {
    if (flags == nullptr || groupSize <= 0) return;
    // The last group holds only the flags that are left, but its keyword names the full range: 25
    // flags in tens give blocks1_10, blocks11_20 and blocks21_30, the last with five digits. A
    // count of 0 writes nothing.
    for (int first = 0; first < count; first += groupSize) {
        const int length = std::min(groupSize, count - first);
        char name[64];
        std::snprintf(name, sizeof name, "%s%d_%d", keyword, first + 1, first + groupSize);
        char line[96];
        // The wide form pads the name with blanks to 24 columns and the other form puts two tabs
        // after it. A keyword for the wide form has to stay under 24 characters with its numbers,
        // or nothing would separate it from the flags.
        if (wide) {
            std::snprintf(line, sizeof line, "\n%-24s", name);
        } else {
            std::snprintf(line, sizeof line, "\n%s\t\t", name);
        }
        text += line;
        text += formatFlagWord(flags + first, length);
    }
}

// A menu number without a word gives an empty text, never null, so callers can pass the result
// straight into a std::string.
const char* vueMenuWord(int menu) { return menu >= 0 && menu < 24 ? kMenuWords[menu] : ""; }

// ---------------------------------------------------------------------------------------
// The states and the file
// ---------------------------------------------------------------------------------------

void writeVueState(std::string& text) {
    // The sections append to text, which is not cleared first. Call this through vueFileText where
    // possible: on its own it neither switches to world coordinates nor adds the final line break.
    VueText out(text);
    writeVueHeader(out);                 // 1
    writeVueMenu(out);                   // 2
    writeVueBounds(out);                 // 3
    writeVueChairCuts(out);              // 4
    writeVueProperty(out);               // 5
    writeVueView(out);                   // 6
    writeVueOutlines(out);               // 7
    writeVueColorFiles(out);             // 8
    writeVueKeyLists(out);               // 9
    writeVueWellDisplay(out);            // 10
    writeVueAnnotation(out);             // 11
    writeVueColorKeyType(out);           // 12
    writeVueScreen(out);                 // 13
    writeVueOutputImage(out);            // 14
    writeVueEditData(out);               // 15
    writeVueVolumetrics(out);            // 16
    writeVueLighting(out);               // 17
    writeVueTransparency(out);           // 18
    writeVueAnimation(out);              // 19
    writeVueAxes(out);                   // 20
    writeVueImages(out);                 // 21
    writeVueAllanFaults(out);            // 22
    writeVueWells(out);                  // 23
    writeVueCursor3d(out);               // 24
    writeVueCursor3dOptions(out);        // 25
    writeVueGrid3dPlanes(out, false);    // 26
    writeVueEarthquakeAxes(out);         // 27
    writeVueFlowVectors(out);            // 28
    writeVueColors(out);                 // 29
    writeVueWindowGeometry(out, false);  // 30
    writeVueStereo(out);                 // 31
}

void writeVueStateReduced(std::string& text) {
    VueText out(text);
    writeVueHeader(out);
    writeVueBounds(out);
    writeVueProperty(out);
    writeVueView(out);
    writeVueOutlines(out);
    writeVueEditData(out);
    writeVueWellDisplay(out);
    writeVueColorKeyType(out);
    writeVueCursor3d(out);
    // The two flags differ from the full state: here the grid section gives no more than the file
    // name, and the geometry section adds the rectangle the window was created with.
    writeVueGrid3dPlanes(out, true);
    writeVueWindowGeometry(out, true);
}

std::string vueFileText(int reduced, VueShownTexts texts) {
    std::string text;
    {
        // World coordinates are written; local mode stays on (and is written so), and the
        // menus keep the user's arrow steps.
        WorldCoordinatesScope world;
        // Carries the choice to VueText::shownText through the global flag and clears it on every
        // way out, an exception included, so that a later file for disk is not written by the rule
        // of the link. It resets to false, not to an earlier value, so builds must not be nested.
        struct ShownTextsScope {
            explicit ShownTextsScope(bool withoutEndByte) { gShownTextsWithoutEndByte = withoutEndByte; }
            ~ShownTextsScope() { gShownTextsWithoutEndByte = false; }
        } shown(texts == VueShownTexts::WithoutEndByte);
        if (reduced) {
            writeVueStateReduced(text);
        } else {
            writeVueState(text);
        }
    }
    // Lines begin with their break, so the last one is closed only here.
    text += '\n';
    return text;
}

int writeVueFile(const char* path, int reduced) {
    // A null or empty path fails with 0 before anything is logged or built.
    if (path == nullptr || path[0] == '\0') return 0;
    if (isLogging()) {
        logLinef("Writing vuefile: %s", path);
        logLine(" ");
    }
    // The whole text is built in memory before writeFileReplacing is called, so the target is not
    // touched while the sections are still running.
    return writeFileReplacing(path, vueFileText(reduced)) ? 1 : 0;
}

int writeVueStream(FILE* file, const char* name, int reduced) { return writeVueText(file, name, vueFileText(reduced)); }

int writeVueText(FILE* file, const char* name, const std::string& text) {
    // A null stream gives 0. The stream stays the caller's: it is neither flushed nor closed here.
    if (file == nullptr) return 0;
    if (isLogging()) {
        logLinef("Writing vuefile: %s", name != nullptr ? name : "");
        logLine(" ");
    }
    // A short write counts as failure. Because the stream may buffer, 1 means that it took all the
    // bytes; errors on flushing or closing are for the caller to check.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
}
