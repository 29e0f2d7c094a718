// Property settings gathered while a vue file is read.
//
// A property's display (levels, continuous colouring, colour table, displayed range,
// isosurface side) can only be set up once the property is the active one, and several
// models may show properties of one name. So the reader gathers the property keywords into
// VueEntry records (one per property, with one VueEntryItem per file kind that shows it)
// and applies them after the whole read, property by property, making the property named
// by "pfieldactive" and "pfileactive" the active one at the end. Files older than "7.0.1"
// carry the one property shown without groups; the reader builds the same entries for them.
#pragma once

#include <string>
#include <vector>

struct VueReadContext;

// The colour step of an entry that gave none (any value from -63 to 63 is a step).
constexpr int kVueStepUnset = -1000;

// One file kind that shows the property: 6 3D grid, 38 faces model, 71 property data file.
struct VueEntryItem {
    int fileKind = 0;
    int lowerIndex = -1;       // displayed level indices; -1 unset
    int upperIndex = -1;
    double lowerValue = 1e20;  // displayed values; a null value (1e20) unset
    double upperValue = 1e20;
    int isoSide = 1;           // 1 inside, 0 outside
};

struct VueEntry {
    std::string name;
    int seismic = 0;              // 1 seismic
    std::vector<double> levels;   // "plist", ascending; empty when not given
    int continuous = -1;          // "pcontinuous"; -1 unset
    int initialContinuous = -1;   // "pcontinuousinit"; -1 unset
    int colorStart = -1;          // "propctstart"; -1 unset
    int colorStep = kVueStepUnset;  // "propctstep" (modulo 64, so it may be negative)
    std::string colorFile;        // "propcolorfile"; "" not given
    bool colorFileWeighed = false;  // a loaded property took the entry (its file tried or kept)
    int reversed = 0;             // "revpropcolors"
    std::vector<VueEntryItem> items;

    int levelCount() const { return static_cast<int>(levels.size()); }
};

// Most level values one "plist" keeps.
constexpr int kMaxVueLevels = 63;

// ---------------------------------------------------------------------------------------
// Entry operations (on the reader context)
// ---------------------------------------------------------------------------------------

// Appends an entry and returns it.
VueEntry& appendVueEntry(VueReadContext& context, const std::string& name, int seismic);
// The entry of that name (case-insensitive) and seismic flag, or null.
VueEntry* findVueEntry(VueReadContext& context, const std::string& name, int seismic);
// The item of that file kind, or null.
VueEntryItem* findVueEntryItem(VueEntry& entry, int fileKind);
// The last entry and its last item, or null.
VueEntry* lastVueEntry(VueReadContext& context);
VueEntryItem* lastVueEntryItem(VueReadContext& context);
void setVueEntryName(VueEntry& entry, const std::string& name);
// Drops the entries gathered so far (a later file's settings replace them); the colour files
// of those no property took are looked at first (sayUnusedVueColorFiles).
void freeVueEntries(VueReadContext& context);

// ---------------------------------------------------------------------------------------
// Keyword values
// ---------------------------------------------------------------------------------------

// "(name) seismic|property": the name between the first '(' and the next ')' (blanks kept)
// and the flag (1 only for the word "seismic"). False when there are no parentheses.
bool parseVuePropertyGroup(const std::string& value, std::string& name, int& seismic);
// "faces" 38, "3grd" 6, "pdat" 71; 0 for another word.
int parseVueFileKindWord(const std::string& value);
// Up to 63 levels of a "plist" text (blanks, tabs or commas between them; tokens that are
// not numbers are skipped), appended to levels.
void appendVueLevels(const std::string& text, std::vector<double>& levels);
// The remainder of value modulo 64 with the sign of value (70 gives 6, -70 gives -6).
int vueColorStepOf(int value);

// Interprets one property keyword (its code) with its value on the context: "pfieldgroup",
// "pfilegroup", "plist" (continued lines are read here), "pcontinuous", "pcontinuousinit",
// "propcolorfile", "propctstart", "propctstep", "revpropcolors", the five isosurface
// keywords, "pfieldactive", "pfileactive". readMore reads a continued line (as
// readVueValueLine with no token). Returns false for any other keyword.
bool applyVuePropertyKeyword(VueReadContext& context, const char* keyword, const std::string& value, int more,
                             int (*readMore)(std::string& value));

// Files older than "7.0.1": the entry for the property the primary model shows (with one
// item of its kind), started as each file of the read is opened.
void startOldVueEntry(VueReadContext& context);
// Files older than "7.0.1": "pfield" names the property data file's field.
void applyOldVuePField(VueReadContext& context, const std::string& pField);

// Files older than "7.0.1": "grd3file" has loaded a 3D grid. Its property joins the
// entries (an item of kind 6 copied from the first entry's first item when an entry names
// it, else an entry of its own), a grid beside a faces model takes the faces model's levels,
// and the property set gathers its properties again.
void applyOldVueGridLoaded(VueReadContext& context);
// The 3D grid's property keywords of files older than "7.0.1" ("grd3colorfile",
// "grd3colorstart", "grd3colorstep", "grd3continuous", "revgrd3colors", "grd3isoinout",
// "grd3isominlev", "grd3isomaxlev", "grd3isomin", "grd3isomax"): they fill the entry of
// the grid's property, when one exists. Files of "7.0.1" on keep these settings in the
// property groups, and the keywords are passed over. Returns false for any other keyword.
bool applyOldVueGridKeyword(VueReadContext& context, const std::string& key, const std::string& value);

// ---------------------------------------------------------------------------------------
// After the read
// ---------------------------------------------------------------------------------------

// Applies every entry to the property set (each item's property made active in turn).
void applyVueEntries(VueReadContext& context);
// The colour files of the entries no loaded property took (by the end of the read, or when a
// later file's settings replace them), looked at so that one that cannot be read is said.
void sayUnusedVueColorFiles(VueReadContext& context);
// Makes the property of "pfieldactive" and "pfileactive" active (files of "7.0.1" on, or
// a set without properties), or chooses it as older files need; otherwise the set is
// refreshed.
void chooseVueActiveProperty(VueReadContext& context);
