// The vue keywords that set a display setting of a record.
//
// Most of them take one value form into one field; those are the tables below (one per
// keyword group, so a group's keywords can be read at a glance). The rest, whose values are
// words, offsets or conditions, follow the tables one by one.
#include "viewer/state/vue_setting_keywords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "color/color_tables.h"
#include "data/file_name_text.h"
#include "data/integer_text.h"
#include "data/paths.h"
#include "platform/text_encoding.h"
#include "model/model.h"
#include "data/strings.h"
#include "viewer/commands/allan_commands.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/flow_vectors.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/scene/image_output.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

// ---------------------------------------------------------------------------------------
// Value forms
// ---------------------------------------------------------------------------------------

namespace {
// The keyword that refusal and clamping messages name. The value readers below take only the value
// text, so they find the keyword here. Main thread only, one keyword at a time.
std::string gAppliedKeyword;
}  // namespace

// Has to run before the value of a keyword is read; otherwise a refusal of that value would name
// the keyword applied before it.
void setAppliedVueKeyword(const std::string& key) { gAppliedKeyword = key; }

// Makes a value fit for a one-line message: outer blanks and tabs go, a long text is cut to 40
// characters followed by "...", and a blank value gives an empty string, which
// appliedKeywordAndValue takes as "no value to show".
std::string refusedValueText(const std::string& value) {
    constexpr size_t kLongest = 40;
    std::string shown;
    const size_t start = value.find_first_not_of(" \t");
    if (start != std::string::npos) {
        // The set at the end also holds the carriage return, so one left after the text does not
        // get into the message.
        const size_t end = value.find_last_not_of(" \t\r");
        shown = value.substr(start, end - start + 1);
        if (textCharacterCount(shown) > kLongest) shown = textPrefix(shown, kLongest) + "...";
    }
    // A NUL byte would end the message where it stands (its why and its place lost): shown
    // as the escape that names it.
    for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at + 2)) shown.replace(at, 1, "\\0");
    return shown;
}

namespace {
// The keyword being applied and its value as a refusal names them ("lattice inf", "lattice"
// for a line without a value).
std::string appliedKeywordAndValue(const std::string& value) {
    const std::string shown = refusedValueText(value);
    return shown.empty() ? gAppliedKeyword : gAppliedKeyword + " " + shown;
}
}  // namespace

// Only posts the message; leaving the setting as it was is up to the caller. For "lattice 5" with
// the reason "not 0 or 1" the text is "Vue value refused: lattice 5~not 0 or 1", where "~" breaks
// the line, and refuseVueValue adds the place.
void refuseKeywordValue(const std::string& value, const std::string& why) {
    refuseVueValue("Vue value refused: " + appliedKeywordAndValue(value) + "~" + why);
}

// A clamped value is applied, yet its message takes the same way as a refusal, so it also joins
// the refusals of the running read. A colour "300 0 0" is reported as "taken as 255 0 0 (each 0 to
// 255)".
void sayClampedKeywordValue(const std::string& value, const std::string& taken, const std::string& rule) {
    refuseVueValue("Vue value clamped: " + appliedKeywordAndValue(value) + "~taken as " + taken + " (" + rule + ")");
}

// True means refused, so callers store the number only under "!refuseKeywordValueOutside(...)".
// Both limits belong to the range.
bool refuseKeywordValueOutside(const std::string& value, double number, double minimum, double maximum) {
    // Written as a test for being inside, so a NaN, which fails both comparisons, falls through to
    // the refusal.
    if (number >= minimum && number <= maximum) return false;
    char why[96];
    std::snprintf(why, sizeof why, "outside %g to %g", minimum, maximum);
    refuseKeywordValue(value, why);
    return true;
}

// Reads the number at the start of the value and ignores what follows it: "2.5 abc" gives 2.5. The
// output is written only on success, so a caller can keep its old setting by testing the result.
bool readVueReal(const std::string& value, double& out) {
    const char* text = value.c_str();
    char* end = nullptr;
    double parsed = std::strtod(text, &end);
    // An end pointer still at the start means strtod found no number. The finite test is needed
    // besides, because strtod accepts "inf" and "nan" and turns an overflowing "1e999" into
    // infinity.
    if (end == text || !std::isfinite(parsed)) {
        refuseKeywordValue(value, numberTextRefusal(text));
        return false;
    }
    out = parsed;
    return true;
}

// Reads exactly count numbers or none: they are gathered in a local vector and copied out at the
// end, so a bad third word does not leave the first two in the caller's array.
bool readVueReals(const std::string& value, double* out, int count) {
    std::istringstream words(value);
    std::vector<double> read;
    std::string word;
    // The count is tested before the next word is taken, so words past the wanted number are
    // neither read nor judged: "1 2 3 x" is good for three numbers.
    while (static_cast<int>(read.size()) < count && words >> word) {
        double number = 0.0;
        char* end = nullptr;
        number = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || !std::isfinite(number)) {
            refuseKeywordValue(value, numberTextRefusal(word.c_str()));
            return false;
        }
        read.push_back(number);
    }
    // The words ran out early. "1 2" where three are wanted gives "3 numbers wanted, 2 given",
    // while a value without words gets the reason for a missing number.
    if (static_cast<int>(read.size()) < count) {
        refuseKeywordValue(value, read.empty() ? std::string(numberTextRefusal(nullptr))
                                               : std::to_string(count) + " numbers wanted, " +
                                                     std::to_string(read.size()) + " given");
        return false;
    }
    std::copy(read.begin(), read.end(), out);
    return true;
}

// The output changes only when scanIntegerText reports Taken; for any other outcome its result
// code chooses the reason shown to the user.
bool readVueInteger(const std::string& value, int& out) {
    int parsed = 0;
    const IntegerText read = scanIntegerText(value.c_str(), &parsed);
    if (read == IntegerText::Taken) {
        out = parsed;
        return true;
    }
    refuseKeywordValue(value, integerTextRefusal(read, value.c_str()));
    return false;
}

// The caller's array goes straight to scanIntegerWords, without the local copy readVueReals makes.
// Callers here therefore pass a scratch array and copy from it after a true result; do the same in
// new callers rather than passing a setting.
bool readVueIntegers(const std::string& value, int* out, int count) {
    const IntegerText read = scanIntegerWords(value.c_str(), out, count);
    if (read == IntegerText::Taken) return true;
    // NotANumber stands for a bad word as well as for too few words, so the value is walked a
    // second time, only to find out which of the two to report.
    if (read == IntegerText::NotANumber) {
        // The first word that holds no number says why; missing words are counted.
        std::istringstream words(value);
        std::string word;
        int found = 0;
        while (found < count && words >> word) {
            int number = 0;
            if (scanIntegerText(word.c_str(), &number) != IntegerText::Taken) {
                refuseKeywordValue(value, numberTextRefusal(word.c_str()));
                return false;
            }
            ++found;
        }
        // No bad word was found, so words are missing: "10 20" for three numbers leaves found at 2
        // and gives "3 numbers wanted, 2 given".
        refuseKeywordValue(value, found == 0 ? std::string("no value")
                                             : std::to_string(count) + " numbers wanted, " + std::to_string(found) + " given");
        return false;
    }
    // The remaining outcomes are explained from the result code alone, without picking out the
    // word that caused them.
    refuseKeywordValue(value, integerTextRefusal(read));
    return false;
}

// Judges the two coordinates separately. With a work area of 1920 by 1080, "100 5000" sets x to
// 100, leaves y as the caller had it, and reports "y off the screen (0 to 1920, 0 to 1080)". The
// result is false only when two integers could not be read, so true does not mean that both
// outputs were set.
bool readVueScreenPosition(const std::string& value, int& x, int& y) {
    int xy[2] = {0, 0};
    if (!readVueIntegers(value, xy, 2)) return false;
    const bool xOn = xy[0] >= 0 && xy[0] <= gWorkAreaWidth;
    const bool yOn = xy[1] >= 0 && xy[1] <= gWorkAreaHeight;
    if (xOn) x = xy[0];
    if (yOn) y = xy[1];
    if (!xOn || !yOn) {
        refuseKeywordValue(value, std::string(!xOn && !yOn ? "x and y" : !xOn ? "x" : "y") + " off the screen (0 to " +
                                      std::to_string(gWorkAreaWidth) + ", 0 to " + std::to_string(gWorkAreaHeight) + ")");
    }
    return true;
}

// Stricter than a test for non-zero: 2 or -1 is refused and the output keeps its value. This lets
// callers pass a setting directly as the output.
bool readVueSwitch(const std::string& value, int& out) {
    int parsed = 0;
    if (!readVueInteger(value, parsed)) return false;
    if (parsed != 0 && parsed != 1) {
        refuseKeywordValue(value, "not 0 or 1");
        return false;
    }
    out = parsed;
    return true;
}

// Out-of-range parts are clamped and reported, not refused: "300 -5 20" is taken as 255 0 20 and
// the result is still true. When three integers cannot be read, rgb is left untouched, since the
// parts are read into a local array.
bool readVueColor(const std::string& value, int rgb[3]) {
    int parts[3] = {0, 0, 0};
    if (!readVueIntegers(value, parts, 3)) return false;
    bool clamped = false;
    for (int i = 0; i < 3; ++i) {
        rgb[i] = std::clamp(parts[i], 0, 255);
        // Kept once set, so a later part within its range does not hide an earlier one that was
        // clamped.
        clamped = clamped || rgb[i] != parts[i];
    }
    if (clamped) {
        sayClampedKeywordValue(value,
                               std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]),
                               "each 0 to 255");
    }
    return true;
}

// Takes the text between the first and the last quote, so quotes inside it survive: "a "b" c"
// yields a "b" c. Two quotes with nothing between them are a valid empty text, which clears the
// setting.
bool readVueQuoted(const std::string& value, std::string& out) {
    const size_t first = value.find('"');
    const size_t last = value.rfind('"');
    // A text without its two quotes is not taken in part, nor as no text (which would clear
    // the setting): the view keeps what it had, as for any value refused.
    if (first == std::string::npos || last == first) {
        refuseKeywordValue(value, "not in double quotes");
        return false;
    }
    out = value.substr(first + 1, last - first - 1);
    return true;
}

namespace {

// ---------------------------------------------------------------------------------------
// The one-field keywords
// ---------------------------------------------------------------------------------------

enum class Form { Switch, Integer, Real, Float, Color, RgbColour, Fraction, FileName };

// The range of each keyword's value is the setting's one range (vue_value_bounds), judged
// before the keyword reaches its interpreter.
struct SettingKeyword {
    // Compared exactly, so it is written in lower case, as the keys are handed over.
    const char* key;
    // Decides which reader judges the value and to which type applyTableEntry casts the target.
    Form form;
    // Untyped, so the compiler cannot check it against the form. Switch and Integer need an int,
    // Real a double, Float a float, Color an array of three ints, Fraction an array of three
    // floats, RgbColour an RgbColor and FileName a std::string. A mismatch would write over
    // neighbouring memory or misread the field.
    void* target;
};

// Short names for the three settings records. The tables below hold addresses of fields in them,
// so applying an entry writes straight into the viewer's global settings.
DisplaySettings& d = gDisplaySettings;
ModelDependentSettings& m = gModelSettings;
FacesDisplaySettings& f = gFacesDisplaySettings;

// Codes 0 to 199.
const SettingKeyword kGroup0[] = {
    {"animouton", Form::Switch, &gAnimImageOutput.on},
    {"animoutindex", Form::Integer, &gAnimImageOutput.start},
    {"animoutbase", Form::FileName, &gAnimImageOutput.base},
    {"annfollowz", Form::Switch, &d.annfollowz},
    {"applyzonecols", Form::Switch, &f.applyZoneColors},
    {"axescappixwid", Form::Integer, &m.axescappixwid},
    {"axescapsize", Form::Integer, &m.axescapsize},
    {"axeslabsize", Form::Integer, &m.axeslabsize},
    {"axesoriginrgb", Form::Color, d.axesoriginrgb},
    {"chairaxmarkers", Form::Switch, &d.chairaxmarkers},
    {"curs3dautoints", Form::Switch, &d.curs3dautoints},
    {"curs3daxes", Form::Switch, &d.curs3daxes},
    {"curs3daxtickscale", Form::Real, &d.curs3daxtickscale},
    {"curs3daxtickwhite", Form::Switch, &d.curs3daxtickwhite},
    {"curs3dgaprgb", Form::Color, d.curs3dgaprgb},
    {"curs3dpixwid", Form::Integer, &d.curs3dpixwid},
    {"curs3dshade", Form::Switch, &d.curs3dshade},
    {"curs3dsubdivide", Form::Switch, &d.curs3dsubdivide},
    {"curs3dxaxesrgb", Form::Color, d.curs3dxaxesrgb},
    {"curs3dyaxesrgb", Form::Color, d.curs3dyaxesrgb},
    {"curs3dzaxesrgb", Form::Color, d.curs3dzaxesrgb},
};

// Codes 200 to 399.
const SettingKeyword kGroup200[] = {
    {"dataeditfullline", Form::Switch, &d.dataeditfullline},
    {"datapointcap", Form::Switch, &d.datapointcap},
    {"datapointclip", Form::Switch, &d.datapointclip},
    {"dlhighlight", Form::Integer, &d.dlhighlight},
    {"eqaxes", Form::Switch, &d.eqaxes},
    {"eqplanes", Form::Switch, &d.eqplanes},
    {"eqpaxisrgb", Form::Fraction, d.eqpaxisrgb},
    {"eqtaxisrgb", Form::Fraction, d.eqtaxisrgb},
    {"eqplanergb", Form::Fraction, d.eqplanergb},
    {"flowvecrgb", Form::Color, m.flowvecrgb},
    {"flowvectors", Form::Switch, &d.flowvectors},
    {"fltoutlnrgb", Form::RgbColour, &f.outlineColor[kOutlineFaultBlocks]},
    {"grd3animcycle", Form::Switch, &gAnimation.cycle},
    {"grd3animframetime", Form::Float, &gAnimation.frameTime},
    {"grd3animfront", Form::Switch, &gAnimation.frontToBack},
    {"grd3animslice", Form::Integer, &gAnimation.axis},
};

// Codes 400 to 699.
const SettingKeyword kGroup400[] = {
    {"interpdist", Form::Real, &d.interpdist},
    {"keypropstrs", Form::Switch, &d.keypropstrs},
    {"lattice", Form::Switch, &d.lattice},
    {"latticepixwid", Form::Integer, &m.latticepixwid},
    {"light1intens", Form::Float, &gLighting.light1Intensity},
    {"light2intens", Form::Float, &gLighting.light2Intensity},
    {"lightazim", Form::Float, &gLighting.lightAzimuth},
    {"light2azim", Form::Float, &gLighting.light2Azimuth},
    {"lightinclin", Form::Float, &gLighting.lightInclination},
    {"light2inclin", Form::Float, &gLighting.light2Inclination},
    {"light2", Form::Switch, &gLighting.light2On},
    {"lineclipdashed", Form::Switch, &d.lineclipdashed},
    {"linedata3d", Form::Switch, &d.bwdon},
    {"local", Form::Switch, &d.local},
    {"nonproprgb", Form::RgbColour, &f.nonPropertyColor},
    {"plyfilergb", Form::Color, m.plyfilergb},
    {"propoutlnrgb", Form::RgbColour, &f.outlineColor[kOutlineProperties]},
};

// Codes 700 to 1031.
const SettingKeyword kGroup700[] = {
    {"slicemarkers", Form::Switch, &d.slicemarkers},
    {"snaptosurf", Form::Switch, &d.snaptosurf},
    {"ambience", Form::Float, &gLighting.ambience},
    {"specularity", Form::Float, &gLighting.specularity},
    {"gouraudshading", Form::Switch, &gLighting.gouraudShading},
    {"vfltfilergb", Form::Color, m.vfltfilergb},
    {"volumefactor", Form::Float, &m.volumefactor},
    {"xcaptiondpy", Form::Switch, &d.xcaptiondpy},
    {"ycaptiondpy", Form::Switch, &d.ycaptiondpy},
    {"zcaptiondpy", Form::Switch, &d.zcaptiondpy},
    {"xtickrefval", Form::Real, &gTickSettings.reference[0]},
    {"ytickrefval", Form::Real, &gTickSettings.reference[1]},
    {"ztickrefval", Form::Real, &gTickSettings.reference[2]},
    {"zoneoutlnrgb", Form::RgbColour, &f.outlineColor[kOutlineZones]},
};

// The overlay box a "screen position" keyword places, -1 for another keyword.
int overlayBoxOfPositionKeyword(const std::string& key) {
    // These keywords differ only in the box they place. A pair added here is picked up by
    // applySpecialKeyword without a branch of its own.
    static const std::pair<const char*, int> kBoxes[] = {
        {"ascdatwinpos", kBoxDataQuery}, {"curswinpos", kBoxSurfaceQuery}, {"timewinpos", kBoxAnimation},
        {"volumewinpos", kBoxVolume},    {"wellextwinpos", kBoxWellExtension},
    };
    for (const auto& [keyword, box] : kBoxes) {
        if (key == keyword) return box;
    }
    // No box; applySpecialKeyword tests for 0 or above and goes on to its next branch.
    return -1;
}

// Applies one table entry; a value out of form leaves the field.
void applyTableEntry(const SettingKeyword& entry, const std::string& value) {
    double real = 0.0;
    int integer = 0;
    int rgb[3];
    // Has no default branch: a new Form needs its own case here, or its keywords would be
    // recognised without changing anything.
    switch (entry.form) {
    case Form::Switch:
        // The field itself can be the output, because readVueSwitch writes only an accepted 0 or
        // 1.
        readVueSwitch(value, *static_cast<int*>(entry.target));
        break;
    case Form::Integer:
        if (readVueInteger(value, integer)) *static_cast<int*>(entry.target) = integer;
        break;
    case Form::Real:
        if (readVueReal(value, real)) *static_cast<double*>(entry.target) = real;
        break;
    case Form::Float:
        // Read as a double and narrowed here, so the form in the table has to tell float fields
        // from double ones.
        if (readVueReal(value, real)) *static_cast<float*>(entry.target) = static_cast<float>(real);
        break;
    case Form::Color:
        if (readVueColor(value, rgb)) std::copy(rgb, rgb + 3, static_cast<int*>(entry.target));
        break;
    case Form::RgbColour:
        if (readVueColor(value, rgb)) *static_cast<RgbColor*>(entry.target) = RgbColor{rgb[0], rgb[1], rgb[2]};
        break;
    case Form::Fraction:
        if (readVueColor(value, rgb)) {
            // The view holds parts of 0 to 255, the field fractions of 0 to 1: 255 becomes 1.0 and
            // 51 becomes 0.2.
            for (int i = 0; i < 3; ++i) static_cast<float*>(entry.target)[i] = static_cast<float>(rgb[i]) / 255.0f;
        }
        break;
    case Form::FileName: {
        // Taken whole, quoted or bare, as every file name of a view.
        const std::string name = readFileNameText(value);
        // An empty name keeps the file name in force, so a view cannot clear it this way.
        if (!name.empty()) *static_cast<std::string*>(entry.target) = name;
        break;
    }
    }
}

// A linear search with exact, case-sensitive comparison. The table size is deduced from the array,
// so entries can be added without keeping a count.
template <size_t N>
const SettingKeyword* findIn(const SettingKeyword (&table)[N], const std::string& key) {
    for (const SettingKeyword& entry : table) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

// The tables are searched in order and the first match wins, so a key should stand in one table
// only; a second entry for it would have no effect.
const SettingKeyword* findSettingKeyword(const std::string& key) {
    if (const SettingKeyword* entry = findIn(kGroup0, key)) return entry;
    if (const SettingKeyword* entry = findIn(kGroup200, key)) return entry;
    if (const SettingKeyword* entry = findIn(kGroup400, key)) return entry;
    return findIn(kGroup700, key);
}

// The lighting keywords make the reader set the lighting up again after the read.
bool isLightingKeyword(const std::string& key) {
    // The prefix covers the intensity, azimuth and inclination keywords and the switch "light2".
    // "gouraudshading" also sets a lighting field but is not matched; applyVueSettingKeyword
    // treats it separately.
    return key.compare(0, 5, "light") == 0 || key == "ambience" || key == "specularity";
}

// ---------------------------------------------------------------------------------------
// Value words
// ---------------------------------------------------------------------------------------

std::string firstWord(const std::string& value) {
    // Words end at a blank or tab, and a blank value gives an empty word. That matches no keyword
    // word, so the callers with a word list refuse it.
    size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    size_t end = value.find_first_of(" \t", start);
    return value.substr(start, end == std::string::npos ? end : end - start);
}

// Ignores case, so "Inside" and "INSIDE" are both taken for "inside".
bool sameWord(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Zone flags: one character per zone; "0" and "1" set the flag (inverted when asked), other
// characters leave it; characters past the zone count are ignored.
void applyZoneFlags(const std::string& value, int* flags, bool inverted) {
    // With three zones and inverted set, "10x1" makes the first flag 0 and the second 1, leaves
    // the third alone because of the "x", and ignores the fourth character.
    const std::string word = firstWord(value);
    // Limited by the array size as well as by the model's zone count, since flags is a bare
    // pointer that carries no length.
    const int count = std::min(gZoneSwitches.zoneCount, kMaxZoneSwitches);
    for (int i = 0; i < count && i < static_cast<int>(word.size()); ++i) {
        if (word[static_cast<size_t>(i)] != '0' && word[static_cast<size_t>(i)] != '1') continue;
        const bool one = word[static_cast<size_t>(i)] == '1';
        // Comparing for inequality flips the flag when inverted is set: "1" then stores 0 and "0"
        // stores 1.
        flags[i] = one != inverted ? 1 : 0;
    }
}

// The zone-flag keywords and the arrays they set ("...removal" words mean hidden by "1").
int* zoneFlagArray(const std::string& key, bool& inverted) {
    // Finds the array and tells through inverted how its characters are to be read. The order of
    // the tests matters: keys tested before the flag is switched to true mean "on by 1", those
    // after it mean "hidden by 1". A new keyword has to go on the right side of that assignment.
    inverted = false;
    if (key == "zonepropclrs") return gZoneSwitches.zonePropColors;
    if (key == "zonecfc") return gZoneSwitches.zoneContours;
    if (key == "transzone") return f.zoneTransparent;
    if (key == "transcolor") return f.zoneTransColor;
    if (key == "anndrapezone") return f.zoneAnnotationDrape;
    if (key == "alnzoneclrs") return gZoneSwitches.allanZoneColors;
    inverted = true;
    if (key == "zoneremoval") return gZoneSwitches.zoneShown;
    if (key == "alnzoneremoval") return gZoneSwitches.allanZoneShown;
    return nullptr;
}

// An axis caption: the value cut at 60 characters, then the text between the first and the
// last double quote within them.
// The caption is cut at 60 characters, as the AXES menu keeps it: the caption itself, not
// the text around it (blanks before it and its quotes would cost it its last characters).
void applyCaption(const std::string& value, int axis) {
    std::string caption;
    // The quotes come off first and the cut follows. A caption without quotes is refused and the
    // old one stays, while an empty pair of quotes clears it.
    if (readVueQuoted(value, caption)) d.axescaption[axis] = textPrefix(caption, kMaxAxisCaption);
}

// "blocks first_last": the characters set blocks last-9, last-8, ... up to the block count.
void applyBlockFlags(const std::string& value, int last) {
    // The number in the keyword names the last block of a group of ten. Below 10 the first block
    // of the group would be 0 or less and the array would be indexed before its start.
    if (last < 10) return;
    const std::string word = firstWord(value);
    const int count = std::min(gZoneSwitches.blockCount, kMaxBlockSwitches);
    for (size_t i = 0; i < word.size() && i < 10; ++i) {
        // For last = 20 the ten characters stand for blocks 11 to 20, so "110" shows blocks 11 and
        // 12 and hides 13; blocks 14 to 20 keep their flags because the word is shorter.
        const int block = last - 9 + static_cast<int>(i);  // 1-based
        if (block > count) break;
        // Unlike the zone flags, a character other than "1" hides the block; none leaves it as it
        // was.
        gZoneSwitches.blockShown[block - 1] = word[i] == '1' ? 1 : 0;
    }
}

// "keyprop n", "keyzone n", "keyfeature n", "blocklbl n": a label of the model's tables.
void applyLabel(std::vector<std::string>& table, int index, int limit, const std::string& value) {
    std::string text;
    // The index is 1-based. It is tested before the value is read, so an index beyond the limit is
    // passed over without a message, whereas a label without quotes is refused with one.
    if (index < 1 || index > limit || !readVueQuoted(value, text)) return;
    // The table grows only as far as the label needs. Setting label 5 in a table of 2 makes its
    // size 5 and leaves labels 3 and 4 empty.
    if (static_cast<int>(table.size()) < index) table.resize(static_cast<size_t>(index));
    table[static_cast<size_t>(index - 1)] = text;
}

// The number-label characters: the character after the first double quote.
void applyLabelCharacter(const std::string& value, char& target) {
    // Looks only at the character after the first quote, so a closing quote is not required. A
    // value without a quote, or with nothing between its quotes, leaves the character in force and
    // gives no message.
    size_t quote = value.find('"');
    if (quote != std::string::npos && quote + 1 < value.size() && value[quote + 1] != '"') target = value[quote + 1];
}

// The image formats of "outputformat" 1..4 as file types.
constexpr int kOutputFormats[4] = {kFormatSgi, kFormatTiff, kFormatGif, kFormatJpeg};

// The menus "initmenu" names by their words (vueMenuWord), and the two offered only with their data.
constexpr int kEarthquakeMenu = 21;
constexpr int kFlowVectorMenu = 22;

// The data animation's settings act only on an active file with a time column and one Z field.
bool timeAnimationPossible() {
    // Without an installed hook the answer is no, so the data-animation keywords then change
    // nothing.
    return gDataAnimationHooks.canAnimateTime != nullptr && gDataAnimationHooks.canAnimateTime() != 0;
}

// ---------------------------------------------------------------------------------------
// The keywords one by one
// ---------------------------------------------------------------------------------------

// Returns 1 when key is one of these keywords.
int applySpecialKeyword(const std::string& key, int index, const std::string& value, VueReadContext& context) {
    // One long chain in which the first matching branch takes the keyword. A result of 1 means the
    // keyword is known, not that it was applied: a refused value or an unmet condition also ends
    // in 1. Several branches depend on settings already in force, so the order of keywords within
    // a view can matter.
    int integer = 0;
    double real = 0.0;
    // Declared ahead of the chain because zoneFlagArray fills it inside a branch condition.
    bool inverted = false;
    if (key == "xaxescaption" || key == "yaxescaption" || key == "zaxescaption") {
        // The letters x, y and z follow one another, so the subtraction gives axis 0, 1 or 2.
        applyCaption(value, key[0] - 'x');
    } else if (key == "xtickinterval" || key == "ytickinterval" || key == "ztickinterval") {
        const int axis = key[0] - 'x';
        // A zero interval is passed over silently, keeping both the old interval and its mark.
        if (readVueReal(value, real) && real != 0.0) {
            // The sign is dropped: "-500" gives an interval of 500.
            gTickSettings.interval[axis] = std::fabs(real);
            gTickIntervalTyped[axis] = 1;
        }
    } else if (int* flags = zoneFlagArray(key, inverted)) {
        applyZoneFlags(value, flags, inverted);
        // These three write into the faces settings; the other zone-flag keywords do not ask for a
        // rebuild here.
        if (key == "anndrapezone" || key == "transzone" || key == "transcolor") setDisplayListRebuild(-1, 1);
        // A zone that receives the annotation drapes a loaded annotation not draped yet.
        if (key == "anndrapezone" && !f.drapeAnnotationLoaded && isAnnotationFileLoaded()) {
            // Only the flags of existing zones count, within the array size; a flag left on beyond
            // them would otherwise start the draping for nothing.
            const int count = std::min(gZoneSwitches.zoneCount, kMaxZoneSwitches);
            if (std::any_of(flags, flags + count, [](int on) { return on != 0; })) {
                renderAnnotationDrape(getWindowRecord(gMainWindowId));
            }
        }
    } else if (key == "zonechairmode") {
        // Files older than version 4 wrote the opposite characters.
        if (d.chairmode) applyZoneFlags(value, gZoneSwitches.zoneChair, compareVersions(context.version.c_str(), "4") < 0);
    } else if (key == "blocks") {
        // Here index is the number of the last block in the group, not of a single block.
        applyBlockFlags(value, index);
    } else if (key == "keyprop") {
        applyLabel(gModelTables.propertyLabels, index, 63, value);
    } else if (key == "keyfeature") {
        applyLabel(gModelTables.featureLabels, index, 64, value);
    } else if (key == "keyzone") {
        applyLabel(gModelTables.zoneNames, index, gZoneSwitches.zoneCount, value);
    } else if (key == "blocklbl") {
        // The model's block count is the limit, so labels for blocks it does not have are passed
        // over.
        applyLabel(gModelTables.blockLabels, index, gZoneSwitches.blockCount, value);
    } else if (key == "zctstart") {
        // The range (9 to 72) is the table's; it is tested again here because it indexes colours.
        if (readVueInteger(value, integer) && integer >= 9 && integer <= 72) f.contourColorStart = integer - 8;
    } else if (key == "zctstep") {
        // The remainder keeps the step below 64: 70 is stored as 6, and 64 as 0.
        if (readVueInteger(value, integer)) f.contourColorStep = integer % 64;
    } else if (key == "zcfcmin" || key == "zcfcmax") {
        if (readVueReal(value, real)) {
            (key == "zcfcmin" ? f.contourMin : f.contourMax) = real - gModelBounds.center[2];
            // Only marks that contour settings were read; the contours themselves are dealt with
            // after the last source, when limits and interval are both known.
            context.contoursRead = 1;
        }
    } else if (key == "cfcinterval") {
        // 0 is the interval of a view written before any contours were made: none given.
        if (readVueReal(value, real) && real != 0.0) {
            f.contourInterval = real;
            context.contoursRead = 1;
        }
    } else if (key == "maxcfcintvl") {
        // A non-zero value asks for the fit. A later 0 does not withdraw it, as the mark is only
        // ever set here.
        if (readVueInteger(value, integer) && integer != 0) context.fitContours = 1;
    } else if (key == "translevel") {
        if (readVueInteger(value, integer) && integer >= 1 && integer <= 3) gStippleKind = integer;
    } else if (key == "fltoutlines" || key == "zoneoutlines" || key == "propoutlines") {
        // The first letter tells the three keywords apart: f for fault blocks, z for zones, and
        // otherwise properties.
        const int kind = key[0] == 'f' ? kOutlineFaultBlocks : key[0] == 'z' ? kOutlineZones : kOutlineProperties;
        // Any non-zero integer switches the outlines on; unlike readVueSwitch, this does not
        // refuse 2.
        if (readVueInteger(value, integer)) f.outlines[kind] = integer != 0 ? 1 : 0;
    } else if (key == "fltoutlnpixwid" || key == "zoneoutlnpixwid" || key == "propoutlnpixwid") {
        const int kind = key[0] == 'f' ? kOutlineFaultBlocks : key[0] == 'z' ? kOutlineZones : kOutlineProperties;
        // A negative width becomes 1, while 0 is stored as it is.
        if (readVueInteger(value, integer)) f.outlineWidth[kind] = integer < 0 ? 1 : integer;
    } else if (key == "axespixwid") {
        if (readVueInteger(value, integer)) {
            // Width 0 means "no axes": the axes are switched off and the width is set to 1, so it
            // is usable when they are switched on again. A negative width changes nothing.
            if (integer == 0) {
                d.axes = 0;
                m.axespixwid = 1;
            } else if (integer > 0) {
                m.axespixwid = integer;
            }
        }
    } else if (key == "axeslabpixwid") {
        if (readVueInteger(value, integer)) {
            // The same rule as for "axespixwid": a label width of 0 switches the axes off
            // altogether, not just their labels.
            if (integer == 0) {
                d.axes = 0;
                m.axeslabpixwid = 1;
            } else if (integer > 0) {
                m.axeslabpixwid = integer;
            }
        }
    } else if (key == "decimalpt") {
        applyLabelCharacter(value, m.decimalCharacter);
    } else if (key == "kilomark") {
        applyLabelCharacter(value, m.groupingCharacter);
    } else if (key == "revzcolors" || key == "revzonecolors") {
        int on = 0;
        // A reference, so the comparison and the assignment below act on whichever of the two
        // settings the keyword names.
        int& setting = key == "revzcolors" ? d.revzcolors : d.revzonecolors;
        // The table is reordered only when the switch really changes; a view repeating the value
        // in force must not reorder it again.
        if (readVueSwitch(value, on) && on != setting) {
            setting = on;
            reorderColorTable(key == "revzcolors" ? 2 : 1);
        }
    } else if (key == "outputformat") {
        // As zctstart: an index, tested again.
        if (readVueInteger(value, integer) && integer >= 1 && integer <= 4) d.outputformat = kOutputFormats[integer - 1];
    } else if (key == "outputquality") {
        // Taken only while the output format in force is one of these two, so an "outputformat"
        // keyword in the same view has to come first. The value is read before that test, so a bad
        // number is reported either way.
        if (readVueInteger(value, integer) && (d.outputformat == kFormatJpeg || d.outputformat == 56)) {
            m.outputquality = integer;
        }
    } else if (key == "outputimgsize" || key == "keypropunits" || key == "viewnearcorner" || key == "welltoolboxsend") {
        // Read and ignored.
    } else if (key == "outputimgxsize" || key == "outputimgysize") {
        // The size mode has to be 2 already; this function ignores "outputimgsize", so a view
        // cannot choose the mode here. The mode is tested first, and in another mode the value is
        // not even read.
        if (d.outputimgsize == 2 && readVueInteger(value, integer) && integer > 0) {
            int largest[2] = {kMaxOutputSide, kMaxOutputSide};
            // Entry 0 limits the width and entry 1 the height. Both start at the fixed largest
            // side before the call can adjust them.
            getMaxImageSize(largest, 0.0f, 0);
            const int axis = key == "outputimgxsize" ? 0 : 1;
            if (!refuseKeywordValueOutside(value, integer, 1, largest[axis]))
                (axis == 0 ? d.outputimgxsize : d.outputimgysize) = integer;
        }
    } else if (key == "faultcolor") {
        const std::string word = firstWord(value);
        if (sameWord(word, "propzone") || sameWord(word, "proplith")) f.faultColor = 0;
        else if (sameWord(word, "fault")) f.faultColor = 1;
        else refuseKeywordValue(value, "not propzone, proplith or fault");
    } else if (key == "allanfaults") {
        // The switch is read first, so a bad value is reported even when there is no faces model
        // to apply it to.
        if (readVueSwitch(value, integer) && gFacesModel != nullptr) applyAllanFaultsSwitch(integer);
    } else if (key == "alnpropminlev" || key == "alnpropmaxlev" || key == "alnpropmindata" ||
               key == "alnpropmaxdata") {
        // Without a faces model there are no levels to choose from: the keyword counts as known
        // and its value is not judged.
        if (gFacesModel == nullptr) return 1;
        const bool lower = key.compare(0, 10, "alnpropmin") == 0;
        // The "data" keywords give a property value that is converted to a level index; the "lev"
        // keywords give the index itself.
        const bool data = key.compare(key.size() - 4, 4, "data") == 0;
        // One past the number of levels is the open upper end: with 8 levels "max" stands for 9
        // and "min" for 0.
        const int top = static_cast<int>(allanPropertyLevels().size()) + 1;
        const std::string word = firstWord(value);
        // Hides the function's parameter of the same name; -1 means that no level was found.
        int index = -1;
        if (sameWord(word, "min")) {
            index = 0;
        } else if (sameWord(word, "max")) {
            index = top;
        } else if (data && readVueReal(value, real)) {
            index = allanLevelIndexOfValue(real);
        } else if (!data && readVueInteger(value, integer)) {
            index = integer;
        }
        // Reached with -1 after a refused value, and with a negative index given in the view; the
        // range stays as it was in both cases.
        if (index < 0) return 1;
        const FacesDisplaySettings& allan = gFacesDisplaySettings;
        // Sets one end and passes the other unchanged: with a range of 0 to 9, "alnpropminlev 3"
        // asks for 3 to 9.
        setAllanLevelRange(lower ? index : allan.allanLowerIndex, lower ? allan.allanUpperIndex : index);
    } else if (key == "flowvecscale") {
        if (readVueReal(value, real)) {
            // Stored before scaleFlowVectors runs, because that call gets no argument and has to
            // find the new scale in the settings.
            gModelSettings.flowvecscale = static_cast<float>(real);
            scaleFlowVectors();
        }
    } else if (key == "flowvecskipx" || key == "flowvecskipy" || key == "flowvecskipz") {
        // "flowvecskip" has 11 letters, so position 11 holds the axis letter.
        const int axis = key[11] - 'x';
        // The upper limit is the node count of the grid cut along this axis, known only at run
        // time, which is why the range is tested here.
        if (readVueInteger(value, integer) && !refuseKeywordValueOutside(value, integer, 1, gGridCut.nodeCount[axis]))
            gModelSettings.flowvecskip[axis] = integer;
    } else if (key == "flowvectorfile") {
        const std::string path = readFileNameText(value);
        // An empty name or "null" names no file; vectors already loaded stay.
        if (path.empty() || sameWord(path, "null")) return 1;
        // A view naming the file already loaded does not read it again.
        if (!gDisplaySettings.flowvectorfile.empty() && isSamePath(path.c_str(), gDisplaySettings.flowvectorfile.c_str()))
            return 1;
        // Tested before the reader runs, so a file refused here leaves the current vectors
        // untouched.
        if (refuseUnreadableLoad(path, path, 1)) return 1;
        const int status = readFlowVectorGrid(path);
        if (status == kFlowVectorsLoaded) {
            // Recorded only after a good load, and as a full path. After a failure the old name
            // stays, so naming the failed file again tries it again.
            gDisplaySettings.flowvectorfile = makeModelFullPath(path.c_str());
        } else {
            reportFailedLoad(flowVectorErrorText(status, path), 1);
        }
    } else if (key == "alnpropinout") {
        const std::string word = firstWord(value);
        if (sameWord(word, "inside") || sameWord(word, "all")) f.allanSide = 1;
        else if (sameWord(word, "outside")) f.allanSide = 0;
        else refuseKeywordValue(value, "not inside, all or outside");
    } else if (key == "annpos") {
        const std::string word = firstWord(value);
        if (sameWord(word, "top")) d.annpos = 0;
        else if (sameWord(word, "bottom")) d.annpos = 1;
        else if (sameWord(word, "topbottom")) d.annpos = 2;
        else refuseKeywordValue(value, "not top, bottom or topbottom");
    } else if (key == "lineantialias") {
        // Only 1 switches it on; another integer switches it off without a refusal.
        if (readVueInteger(value, integer)) d.lineantialias = integer == 1 ? 1 : 0;
    } else if (key == "initmenu") {
        const std::string word = firstWord(value);
        int named = -1;
        // Compares the word with the names of menus 0 to 23 and stops at the first match.
        for (int menu = 0; menu < 24 && named < 0; ++menu) {
            if (sameWord(word, vueMenuWord(menu))) named = menu;
        }
        // The earthquake and flow-vector menus are offered only with their data.
        if (named < 0) {
            refuseKeywordValue(value, "not the name of a menu");
        } else if (!(named == kEarthquakeMenu && !gHasFocalMechanisms) && !(named == kFlowVectorMenu && !gFlowVectorsEnabled)) {
            // A menu whose data are absent is passed over without a message and the current menu
            // stays, whereas an unknown name is refused.
            gCurrentMenu = named;
        }
    } else if (key == "logo") {
        if (readVueInteger(value, integer)) showLogo(integer);
    } else if (key == "qlilogoxpos") {
        // The two logo keywords give one coordinate each and pass -1 for the other. The limit is
        // the current work area, so the range is tested here.
        if (readVueInteger(value, integer) && !refuseKeywordValueOutside(value, integer, 0, gWorkAreaWidth))
            gOverlayBoxes[kBoxLogo].setPlace(integer, -1);
    } else if (key == "qlilogoypos") {
        if (readVueInteger(value, integer) && !refuseKeywordValueOutside(value, integer, 0, gWorkAreaHeight))
            gOverlayBoxes[kBoxLogo].setPlace(-1, integer);
    } else if (const int box = overlayBoxOfPositionKeyword(key); box >= 0) {
        // Kept by a box not on show too: it appears there when it is shown.
        int x = -1, y = -1;
        // The result is not needed: x and y start at -1, and a coordinate that is missing or off
        // the screen stays -1 for setPlace.
        readVueScreenPosition(value, x, y);
        gOverlayBoxes[box].setPlace(x, y);
    } else if (key == "xyclipdist" || key == "zclipdist") {
        const bool xy = key[0] == 'x';
        double& distance = xy ? gDataClipSettings.xyDistance : gDataClipSettings.zDistance;
        // An unchanged distance stops here, so rereading a view does not make the data files clip
        // their points again.
        if (readVueReal(value, real) && real != distance) {
            // Has to be stored before the range box is updated and the files are marked, as
            // neither call is given the distance.
            distance = real;
            // Every data file clips its points again at the new distance.
            updateRangeBox();
            // Both the list and the hook can be missing; the distance is kept all the same.
            if (gDataFileList != nullptr && gSceneHooks.markDataFile != nullptr) {
                // Starts at the entry after the list head and ends at the sentinel, which is not a
                // data file.
                for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
                    gSceneHooks.markDataFile(file, 1);
                }
            }
        }
    } else if (key == "vecextenddist" || key == "dlmincutoff") {
        // "null" is what the writer writes while the field shows none.
        double& setting = key[0] == 'v' ? d.vecextenddist : d.dlmincutoff;
        // Tested before the number is read, since readVueReal would refuse the word "null".
        if (sameWord(firstWord(value), "null")) {
            setting = kNullValue;
        } else if (readVueReal(value, real)) {
            setting = real;
        }
    } else if (key == "autosequence" || key == "growanimate") {
        int on = 0;
        // The value is read before the condition is tested, so a bad one is reported even when no
        // time animation is possible; a good one is then dropped silently.
        if (readVueSwitch(value, on) && timeAnimationPossible()) (key[0] == 'a' ? gDataAnimation.autoSequencing : gDataAnimation.growingLines) = on;
    } else if (key == "frametime") {
        if (readVueReal(value, real) && timeAnimationPossible()) gDataAnimation.frameTime = static_cast<float>(real);
    } else if (key == "stereoeyefocusfac" || key == "stereoeyeoffsetfac") {
        // Outside stereo the value is neither read nor judged. Position 9 is the first letter that
        // differs: "f" in "stereoeyefocusfac", "o" in "stereoeyeoffsetfac".
        if (gStereo.mode != 0 && readVueReal(value, real)) (key[9] == 'f' ? gStereo.focusFactor : gStereo.eyeOffsetFactor) = static_cast<float>(real);
    } else if (key == "stereofocusstep" || key == "stereooffsetstep") {
        // Here the names part at position 6, "f" for focus and "o" for offset.
        if (gStereo.mode != 0 && readVueInteger(value, integer)) (key[6] == 'f' ? gStereo.focusStep : gStereo.eyeOffsetStep) = integer;
    } else if (key == "bckgrndrgb" || key == "forgrndrgb" || key == "axesrgb") {
        int rgb[3];
        if (!readVueColor(value, rgb)) return 1;
        RgbColor colour{rgb[0], rgb[1], rgb[2]};
        if (key[0] == 'b') gBackgroundColors.background = colour;
        if (key[0] == 'f') gBackgroundColors.foreground = colour;
        if (key[0] == 'a') gBackgroundColors.axes = colour;
        // Runs after the new colour is in place, for whichever of the three was set, because the
        // adjustment works from the stored colours.
        adjustColorsForBackground();
    } else if (key == "bwswap") {
        int on = 0;
        if (readVueSwitch(value, on)) {
            // Stored first, so the adjustment that follows sees the new switch.
            gBackgroundColors.reverseBlackWhite = on;
            adjustColorsForBackground();
        }
    } else if (key == "volumetrics") {
        int on = 0;
        if (readVueSwitch(value, on)) setVolumeCalculation(on);
    } else if (key == "volumeunits") {
        const std::string word = firstWord(value);
        if (sameWord(word, "z")) d.volumeunits = 1;
        else if (sameWord(word, "xy")) d.volumeunits = 0;
        else refuseKeywordValue(value, "not z or xy");
    } else if (key == "screenann" || key == "vfaults" || key == "vfltcurtain" || key == "plydata" || key == "plycurtain" ||
               key == "annotation") {
        // Shown only when their overlay is loaded.
        const SecondaryOverlays& o = gSecondaryOverlays;
        // Picks the file whose presence decides: both "vf" keywords depend on the vertical fault
        // file, and both "ply" keywords on the polygon file.
        const std::string& file = key == "screenann" ? o.screenAnnotationFile
                                  : key == "annotation" ? o.annotationFile
                                  : key[0] == 'v' ? o.verticalFaultFile
                                                  : o.polygonFile;
        int on = 0;
        // An empty name means the overlay is not loaded. The name is tested first, so the value is
        // then not judged and the switch keeps its state.
        if (file.empty() || !readVueSwitch(value, on)) return 1;
        if (key == "screenann") d.screenann = on;
        if (key == "annotation") d.annotation = on;
        if (key == "vfaults") d.vfaults = on;
        if (key == "vfltcurtain") d.vfltcurtain = on;
        if (key == "plydata") d.plydata = on;
        if (key == "plycurtain") d.plycurtain = on;
    } else if (key == "timeinfowin") {
        int on = 0;
        if (readVueSwitch(value, on) && timeAnimationPossible()) d.timeinfowin = on;
    } else if (key == "quit") {
        // Unsaved edits are offered first (or keep the program when nobody can be asked).
        if (readVueInteger(value, integer) && integer == 1 && mayDropAllDataSets()) exitProgram(0);
    } else {
        // The only way to 0: the key belongs to no branch, and applyVueSettingKeyword passes that
        // on to its caller.
        return 0;
    }
    return 1;
}

}  // namespace

int applyVueSettingKeyword(const std::string& key, int index, const std::string& value, VueReadContext& context) {
    // The tables come first, so a keyword listed there never reaches a branch of
    // applySpecialKeyword. setAppliedVueKeyword has to name the keyword beforehand for refusals to
    // read right.
    if (const SettingKeyword* entry = findSettingKeyword(key)) {
        applyTableEntry(*entry, value);
        // Set even when the value was refused; the lighting is then set up again with the values
        // it had.
        if (isLightingKeyword(key)) context.lightingChanged = 1;
        // The switch is held in two records. The table entry writes the lighting one, and this
        // copy keeps the faces settings in step; after a refused value it copies the old state.
        if (key == "gouraudshading") f.gouraudShading = gLighting.gouraudShading;
        return 1;
    }
    return applySpecialKeyword(key, index, value, context);
}
