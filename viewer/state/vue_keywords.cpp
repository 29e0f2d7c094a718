// The vue keyword table, its sorted index, renames and index rules.
#include "viewer/state/vue_keywords.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "data/strings.h"

// ---------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------

const VueKeyword gVueKeywordTable[kVueKeywordCount] = {
    {"allanfaults", "0"},
    {"allanlabels", "1"},
    {"alnpropinout", "2"},
    {"alnpropmaxdata", "3"},
    {"alnpropmaxlev", "4"},
    {"alnpropmindata", "5"},
    {"alnpropminlev", "6"},
    {"alnzoneclrs", "7"},
    {"alnzoneremoval", "8"},
    {"ambience", "9"},
    {"animouton", "10"},
    {"animoutbase", "11"},
    {"animoutindex", "12"},
    {"anndrapezone", "13"},
    {"annfollowz", "14"},
    {"annotation", "15"},
    {"annotationfile", "16"},
    {"annpos", "17"},
    {"applyzonecols", "18"},
    {"asccubergb", "19"},
    {"ascdatablocklbls", "20"},
    {"ascdatablocks", "21"},
    {"ascdatafeature", "22"},
    {"ascdatafeatureids", "23"},
    {"ascdatalineids", "24"},
    {"ascdatalines", "25"},
    {"ascdatapts", "26"},
    {"ascdatwinpos", "27"},
    {"asclinergb", "28"},
    {"autosequence", "29"},
    {"axes", "30"},
    {"axescappixwid", "31"},
    {"axescapsize", "32"},
    {"axeslabels", "33"},
    {"axeslabpixwid", "34"},
    {"axeslabsize", "35"},
    {"axesoriginrgb", "36"},
    {"axespixwid", "37"},
    {"axesrgb", "38"},
    {"axesrot", "39"},
    {"azimuth", "40"},
    {"bckgrndrgb", "101"},
    {"binarylinefile", "102"},
    {"blocklbl", "103"},
    {"blocks", "104"},
    {"bwdfile", "105"},
    {"bwdon", "106"},
    {"bwswap", "107"},
    {"cfcinterval", "108"},
    {"chairaxmarkers", "109"},
    {"chaircorner", "110"},
    {"chairfreeze", "111"},
    {"chairmode", "112"},
    {"chairshells", "113"},
    {"colorkeyinfo", "114"},
    {"colorkeytype", "115"},
    {"colorkeyxpos", "116"},
    {"colorkeyypos", "117"},
    {"curs3dautoints", "118"},
    {"curs3daxes", "119"},
    {"curs3daxtickscale", "120"},
    {"curs3daxtickwhite", "121"},
    {"curs3dgaprgb", "122"},
    {"curs3dmark1", "123"},
    {"curs3dmark1pos", "124"},
    {"curs3dmark2", "125"},
    {"curs3dmark2pos", "126"},
    {"curs3dpixwid", "127"},
    {"curs3dshade", "128"},
    {"curs3dsubdivide", "129"},
    {"curs3dxaxesrgb", "130"},
    {"curs3dxytickint", "131"},
    {"curs3dyaxesrgb", "132"},
    {"curs3dzaxesrgb", "133"},
    {"curs3dztickint", "134"},
    {"cursor3d", "135"},
    {"cursorcue3d", "136"},
    {"curswinpos", "137"},
    {"dataactivefile", "200"},
    {"datacubefactor", "201"},
    {"dataeditfile", "202"},
    {"dataeditfullline", "203"},
    {"dataexpandrange", "204"},
    {"datafieldpick", "205"},
    {"datahilitfile", "206"},
    {"datahilitlineid", "207"},
    {"datahilitlineseg", "208"},
    {"datahiliton", "209"},
    {"datahilitrgb", "210"},
    {"datalinetubes", "211"},
    {"datapointcap", "212"},
    {"datapointclip", "213"},
    {"datapointrender", "214"},
    {"decimalpt", "215"},
    {"qlilogoxpos", "216"},
    {"qlilogoypos", "217"},
    {"dlhighlight", "218"},
    {"dlmincutoff", "219"},
    {"doublebuffer", "220"},
    {"ellipdipsym", "221"},
    {"elliprender", "222"},
    {"eqaxes", "223"},
    {"eqpaxisrgb", "224"},
    {"eqplanergb", "225"},
    {"eqplanes", "226"},
    {"eqtaxisrgb", "227"},
    {"faultcolor", "228"},
    {"fileremove", "229"},
    {"flowvecrgb", "230"},
    {"flowvecscale", "231"},
    {"flowvecskipx", "232"},
    {"flowvecskipy", "233"},
    {"flowvecskipz", "234"},
    {"flowvectorfile", "235"},
    {"flowvectors", "236"},
    {"fltoutlines", "237"},
    {"fltoutlnpixwid", "238"},
    {"fltoutlnrgb", "239"},
    {"forgrndrgb", "240"},
    {"frametime", "241"},
    {"ftrcolorfile", "242"},
    {"fullscreen", "243"},
    {"geospace", "300"},
    {"gouraudshading", "301"},
    {"grd3animcycle", "302"},
    {"grd3animframetime", "303"},
    {"grd3animfront", "304"},
    {"grd3animslice", "305"},
    {"grd3block", "306"},
    {"grd3chaircorner", "307"},
    {"grd3chairfreeze", "308"},
    {"grd3chairmode", "309"},
    {"grd3chairshells", "310"},
    {"grd3colorfile", "311"},
    {"grd3colorstart", "312"},
    {"grd3colorstep", "313"},
    {"grd3continuous", "314"},
    {"grd3file", "315"},
    {"grd3indicatorfile", "316"},
    {"grd3isoinout", "317"},
    {"grd3isomax", "318"},
    {"grd3isomaxlev", "319"},
    {"grd3isomin", "320"},
    {"grd3isominlev", "321"},
    {"grd3planepick", "322"},
    {"grd3render", "323"},
    {"grd3trans", "324"},
    {"grd3xchaircut", "325"},
    {"grd3xmaxcut", "326"},
    {"grd3xmincut", "327"},
    {"grd3xplane", "328"},
    {"grd3xplanepos", "329"},
    {"grd3ychaircut", "330"},
    {"grd3ymaxcut", "331"},
    {"grd3ymincut", "332"},
    {"grd3yplane", "333"},
    {"grd3yplanepos", "334"},
    {"grd3zchaircut", "335"},
    {"grd3zmaxcut", "336"},
    {"grd3zmincut", "337"},
    {"grd3zone", "338"},
    {"grd3zplane", "339"},
    {"grd3zplanepos", "340"},
    {"growanimate", "341"},
    {"imagedrapezone", "400"},
    {"imageplanar", "401"},
    {"imageplanartrans", "402"},
    {"imagetrans", "403"},
    {"imagezplanar", "404"},
    {"imagezplanartrans", "405"},
    {"imagezpos", "406"},
    {"imregfile", "407"},
    {"imregzplanefile", "408"},
    {"inclination", "409"},
    {"initmenu", "410"},
    {"interpdist", "411"},
    {"isosurfinout", "412"},
    {"isosurfmaxdata", "413"},
    {"isosurfmaxlev", "414"},
    {"isosurfmindata", "415"},
    {"isosurfminlev", "416"},
    {"keyfeature", "417"},
    {"keyprop", "418"},
    {"keypropstrs", "419"},
    {"keypropunits", "420"},
    {"keyzone", "421"},
    {"kilomark", "422"},
    {"lattice", "500"},
    {"latticepixwid", "501"},
    {"light2", "502"},
    {"light1intens", "503"},
    {"light2azim", "504"},
    {"light2inclin", "505"},
    {"light2intens", "506"},
    {"lightazim", "507"},
    {"lightinclin", "508"},
    {"lineantialias", "509"},
    {"lineclipdashed", "510"},
    {"linedata3d", "511"},
    {"local", "512"},
    {"logo", "513"},
    {"lookpointinit", "514"},
    {"maintitle", "515"},
    {"maintitlepos", "516"},
    {"manipmenuprimary", "517"},
    {"maxcfcintvl", "518"},
    {"modelload", "519"},
    {"modelmanip", "520"},
    {"nonproprgb", "521"},
    {"outputformat", "522"},
    {"outputimgsize", "523"},
    {"outputimgxsize", "524"},
    {"outputimgysize", "525"},
    {"outputquality", "526"},
    {"pcontinuous", "600"},
    {"pcontinuousinit", "601"},
    {"perspective", "602"},
    {"pfield", "603"},
    {"pfieldactive", "604"},
    {"pfieldgroup", "605"},
    {"pfileactive", "606"},
    {"pfilegroup", "607"},
    {"plist", "608"},
    {"plycurtain", "609"},
    {"plydata", "610"},
    {"plydatafile", "611"},
    {"plyfilergb", "612"},
    {"pointrender", "613"},
    {"propcolorfile", "614"},
    {"propctstart", "615"},
    {"propctstep", "616"},
    {"propoutlines", "617"},
    {"propoutlnpixwid", "618"},
    {"propoutlnrgb", "619"},
    {"queryprog", "620"},
    {"queryproglist", "621"},
    {"quit", "622"},
    {"revgrd3colors", "623"},
    {"revpropcolors", "624"},
    {"revzcolors", "625"},
    {"revzonecolors", "626"},
    {"scatdatcolors", "700"},
    {"screenann", "701"},
    {"screenannfile", "702"},
    {"showdata", "703"},
    {"slicemarkers", "704"},
    {"snaptosurf", "705"},
    {"specularity", "706"},
    {"stereoeyefocusfac", "707"},
    {"stereoeyeoffsetfac", "708"},
    {"stereofocusstep", "709"},
    {"stereooffsetstep", "710"},
    {"subtitle", "711"},
    {"subtitlepos", "712"},
    {"symscale", "713"},
    {"timecolorfile", "714"},
    {"timeincr", "715"},
    {"timeinfowin", "716"},
    {"timewinpos", "717"},
    {"transcolor", "718"},
    {"translevel", "719"},
    {"transzone", "720"},
    {"tubecap", "721"},
    {"twobuttonmouse", "722"},
    {"unicolorfile", "723"},
    {"vecextenddist", "724"},
    {"vfaults", "725"},
    {"vfltcurtain", "726"},
    {"vfltfile", "727"},
    {"vfltfilergb", "728"},
    {"viewnearcorner", "729"},
    {"volumefactor", "730"},
    {"volumetrics", "731"},
    {"volumeunits", "732"},
    {"volumewinpos", "733"},
    {"wellextendcursor", "800"},
    {"wellextendid", "801"},
    {"wellextendvector", "802"},
    {"wellextwinpos", "803"},
    {"welltoolboxsend", "804"},
    {"welltoolboxquit", "805"},
    {"winxmin", "806"},
    {"winxsize", "807"},
    {"winymin", "808"},
    {"winysize", "809"},
    {"vazizera", "810"},
    {"xaxescaption", "811"},
    {"xcaptiondpy", "812"},
    {"xchaircutdata", "813"},
    {"xchaircutgrid", "814"},
    {"xcursor3d", "815"},
    {"xgridnum", "816"},
    {"xlookpoint", "817"},
    {"xmaxbound", "818"},
    {"xmaxcutdata", "819"},
    {"xmaxcutgrid", "820"},
    {"xminbound", "821"},
    {"xmincutdata", "822"},
    {"xmincutgrid", "823"},
    {"xtickinterval", "824"},
    {"xtickrefval", "825"},
    {"xyclipdist", "826"},
    {"yaxescaption", "900"},
    {"ycaptiondpy", "901"},
    {"ychaircutdata", "902"},
    {"ychaircutgrid", "903"},
    {"ycursor3d", "904"},
    {"ygridnum", "905"},
    {"ylookpoint", "906"},
    {"ymaxbound", "907"},
    {"ymaxcutdata", "908"},
    {"ymaxcutgrid", "909"},
    {"yminbound", "910"},
    {"ymincutdata", "911"},
    {"ymincutgrid", "912"},
    {"ytickinterval", "913"},
    {"ytickrefval", "914"},
    {"zaxescaption", "1000"},
    {"zcaptiondpy", "1001"},
    {"zcfcmax", "1002"},
    {"zcfcmin", "1003"},
    {"zchaircutdata", "1004"},
    {"zchaircutgrid", "1005"},
    {"zclipdist", "1006"},
    {"zcolorfile", "1007"},
    {"zctstart", "1008"},
    {"zctstep", "1009"},
    {"zcursor3d", "1010"},
    {"zexag", "1011"},
    {"zfield", "1012"},
    {"zgridnum", "1013"},
    {"zlookpoint", "1014"},
    {"zmaxbound", "1015"},
    {"zmaxcutdata", "1016"},
    {"zmaxcutgrid", "1017"},
    {"zminbound", "1018"},
    {"zmincutdata", "1019"},
    {"zmincutgrid", "1020"},
    {"zonecfc", "1021"},
    {"zonechairmode", "1022"},
    {"zonecolorfile", "1023"},
    {"zoneoutlines", "1024"},
    {"zoneoutlnpixwid", "1025"},
    {"zoneoutlnrgb", "1026"},
    {"zonepropclrs", "1027"},
    {"zoneremoval", "1028"},
    {"zoom", "1029"},
    {"ztickinterval", "1030"},
    {"ztickrefval", "1031"},
};

namespace {

// Keywords of older files and their current names (the "objects" prefix is handled apart).
struct OldKeyword {
    // The name as older files write it, matched against the whole token with case ignored. An old
    // name followed by an index number therefore does not match.
    const char* oldName;
    // Replaces the token as it stands here, so after a rename the spelling and case are the
    // table's, whatever case the file used.
    const char* currentName;
};
// Each current name is an entry of gVueKeywordTable and none of them is itself an old name, so a
// single rename is enough and the order of the pairs does not matter. A new pair should keep both
// properties, or the renamed token would not be found by lookupVueKeyword.
const OldKeyword kOldKeywords[] = {
    {"contoursinout", "isosurfinout"}, {"contourmaxdata", "isosurfmaxdata"}, {"contourmaxlev", "isosurfmaxlev"},
    {"contourmindata", "isosurfmindata"}, {"contourminlev", "isosurfminlev"}, {"isolist", "plist"},
    {"nvfaults", "plydata"}, {"nvfltfile", "plydatafile"}, {"revcfccolors", "revzcolors"},
    {"revlithcolors", "revzonecolors"}, {"cfccolorfile", "zcolorfile"}, {"zoneelevation", "zonecfc"},
    {"lithcolorfile", "zonecolorfile"}, {"zoneproplith", "zonepropclrs"}, {"cfcelevmin", "zcfcmin"},
    {"cfcelevmax", "zcfcmax"},
};

// Keywords that may carry an index at their end. None is the beginning of another, so the first
// match in stripKeywordIndex is the only one possible. A keyword added here loses its trailing
// digits before lookup, so one whose name ends in a digit, such as "light2", must stay out.
// vueKeywordIndex has its own tests for the same prefixes and has to be extended along with this
// list.
const char* const kIndexedPrefixes[] = {"blocklbl", "blocks", "grd3block", "grd3zone", "keyfeature", "keyprop", "keyzone"};

// A text shorter than the prefix compares as different, so no length test is needed before the
// call. Case counts here, unlike in the comparisons through compareNoCase.
bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// Table positions in alphabetical order of their keywords: gSortedIndex[rank] is a position in
// gVueKeywordTable. The contents mean nothing until gIndexBuilt is set.
int gSortedIndex[kVueKeywordCount];
// Set by the first lookupVueKeyword, which sorts once for the whole run. The table is constant, so
// the order never has to be rebuilt.
bool gIndexBuilt = false;

}  // namespace

// ---------------------------------------------------------------------------------------
// Renames and index stripping
// ---------------------------------------------------------------------------------------

void renameOldVueKeyword(std::string& token) {
    // Only the first seven characters are replaced, so an index behind them survives:
    // "Objects2_15" becomes "blocks2_15". This is why the prefix is handled here and not in
    // kOldKeywords, whose names must match the whole token.
    if (token.size() >= 7 && compareNoCase(token.substr(0, 7).c_str(), "objects") == 0) {
        token = "blocks" + token.substr(7);
        return;
    }
    // A token that matches no pair is left as it came, so current keywords and unknown words pass
    // through unchanged.
    for (const OldKeyword& old : kOldKeywords) {
        if (isEqualNoCase(token.c_str(), old.oldName)) {
            token = old.currentName;
            return;
        }
    }
}

// Removes digits and underscores from the end until another character stops it: "blocks2_15" gives
// "blocks". The 3 inside "grd3zone4" stays, because the loop halts at the "e" and returns
// "grd3zone". "keypropunits" also begins with a listed prefix but ends in a letter, so it comes
// back whole.
std::string stripKeywordIndex(const std::string& token) {
    for (const char* prefix : kIndexedPrefixes) {
        if (!startsWith(token, prefix)) continue;
        std::string key = token;
        while (!key.empty() && (std::isdigit(static_cast<unsigned char>(key.back())) || key.back() == '_')) key.pop_back();
        return key;
    }
    // Digits at the end of other keywords belong to the name: "curs3dmark1" and "curs3dmark2" are
    // separate table entries and must reach the lookup intact.
    return token;
}

// ---------------------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------------------

void sortVueKeywordIndex(int count, int* index, const VueKeyword* table) {
    // The sort moves positions and leaves the table alone, since codes and callers refer to table
    // positions. The table cannot be searched by halves as it stands: "light2" comes before
    // "light1intens", for instance, and "vazizera" follows "winysize".
    for (int i = 0; i < count; ++i) index[i] = i;
    // After each pass the greatest keyword of the range 0 to pass is at its end, so the next pass
    // can stop one earlier. A count of 0 or 1 runs no pass and leaves the index as filled above.
    for (int pass = count - 1; pass >= 1; --pass) {
        for (int i = 0; i < pass; ++i) {
            // The same comparison as in findVueKeyword; a different ordering in either one would
            // make the search miss keywords that are present. Equal names are not exchanged and so
            // keep their table order.
            if (compareNoCase(table[index[i]].keyword, table[index[i + 1]].keyword) > 0) {
                int kept = index[i];
                index[i] = index[i + 1];
                index[i + 1] = kept;
            }
        }
    }
}

// Binary search that returns a rank in index, not a table position; the caller has to go through
// index once more. The index must have been sorted by sortVueKeywordIndex over the same table and
// count. A null key, an empty table and an unknown key all give -1.
int findVueKeyword(int count, const VueKeyword* table, const int* index, const char* key) {
    if (key == nullptr) return -1;
    int low = 0;
    int high = count - 1;
    while (high >= low) {
        // With five entries and a key equal to the last one, low and high are 0 and 4, then 3 and
        // 4, then 4 and 4, so ranks 2, 3 and 4 are tried. Leaving middle out of the remaining
        // range each time is what makes the loop end.
        int middle = (low + high) / 2;
        int order = compareNoCase(key, table[index[middle]].keyword);
        if (order < 0) {
            high = middle - 1;
        } else if (order == 0) {
            return middle;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

// Gives the table position of a keyword, with its index removed and case ignored in the
// comparison, or -1. Old names are not translated here: a caller that may hold one runs
// renameOldVueKeyword first, as isVueKeywordToken does.
int lookupVueKeyword(const std::string& token) {
    // Sorting on first use spares callers a set-up call. It has to come before findVueKeyword,
    // which would otherwise search an index of zeros.
    if (!gIndexBuilt) {
        sortVueKeywordIndex(kVueKeywordCount, gSortedIndex, gVueKeywordTable);
        gIndexBuilt = true;
    }
    // A NUL byte would end the key where it stands ("zoom<NUL>x" read as "zoom").
    if (token.find('\0') != std::string::npos) return -1;
    std::string key = stripKeywordIndex(token);
    int found = findVueKeyword(kVueKeywordCount, gVueKeywordTable, gSortedIndex, key.c_str());
    // Turns the rank into a table position. The test comes first because -1 must not be used as a
    // subscript.
    return found < 0 ? -1 : gSortedIndex[found];
}

bool isVueKeywordToken(const std::string& token) {
    // The rename works in place, so it is done on a copy and the caller's token keeps its
    // spelling. "objects5" counts as a keyword by way of "blocks5" and then "blocks".
    std::string renamed = token;
    renameOldVueKeyword(renamed);
    return lookupVueKeyword(renamed) >= 0;
}

// The code is a number apart from the position: position 41 is "bckgrndrgb" with code 101, which
// vueInterpreterSlot maps to slot 101 / 100 = 1. An invalid position gives -1, and that function
// answers slot 0 for it just as for codes 0 to 99, so the slot alone does not reveal an unknown
// keyword.
int vueKeywordCode(int tablePosition) {
    if (tablePosition < 0 || tablePosition >= kVueKeywordCount) return -1;
    return std::atoi(gVueKeywordTable[tablePosition].code);
}

// Walks the table for an exact match, case included, without renaming or index stripping, and does
// not depend on the sorted index. Meant for a name spelled as in the table; text from a file goes
// through lookupVueKeyword.
int vueKeywordPosition(const char* keyword) {
    if (keyword == nullptr) return -1;
    for (int i = 0; i < kVueKeywordCount; ++i) {
        if (std::strcmp(gVueKeywordTable[i].keyword, keyword) == 0) return i;
    }
    return -1;
}

// The number that stripKeywordIndex throws away, so it needs the token before stripping, and
// already renamed if it was an old one. -1 means no index; 0 is a possible index.
int vueKeywordIndex(const std::string& token) {
    auto numberAt = [&](size_t offset) -> int {
        // The length test guards the subscript after it. Requiring a digit first keeps out signs
        // and blanks that atoi would accept, and makes "keypropunits" answer -1 rather than 0.
        if (token.size() <= offset || !std::isdigit(static_cast<unsigned char>(token[offset]))) return -1;
        return std::atoi(token.c_str() + offset);
    };
    // The offsets are the lengths of the prefixes, so "keyzone12" is read from its eighth
    // character and gives 12.
    if (startsWith(token, "keyprop") || startsWith(token, "keyzone")) return numberAt(7);
    if (startsWith(token, "keyfeature")) return numberAt(10);
    if (startsWith(token, "blocklbl")) return numberAt(8);
    // These keywords take the number after the first underscore: in "blocks2_15" the underscore is
    // at 7, and reading from 8 gives 15. The digits before it are not returned, and "blocks15",
    // having no underscore, gives -1.
    if (startsWith(token, "blocks") || startsWith(token, "grd3zone") || startsWith(token, "grd3block")) {
        size_t underscore = token.find('_');
        return underscore == std::string::npos ? -1 : numberAt(underscore + 1);
    }
    return -1;
}

// An empty result means that the value is accepted; anything else is the text to show for the
// refusal.
std::string vueValueRefusal(const std::string& keyword, const std::string& value) {
    // Tested first, so an overlong value is reported by its limit and never copied into the
    // message. A value of exactly kLongestVueValue characters passes.
    if (value.size() > kLongestVueValue) {
        return "\"" + keyword + "\": a line of more than " + std::to_string(kLongestVueValue) + " characters,~not read";
    }
    if (value.find_first_of("\r\n") == std::string::npos) return std::string();
    // The value as written after its keyword's blanks.
    std::string shown;
    // find_first_not_of answers npos when it finds nothing, and substr would throw on that; min
    // turns it into the length, which gives an empty text. At this point the value holds a line
    // break, which counts as a non-blank, so a start is found.
    for (const char c : value.substr(std::min(value.size(), value.find_first_not_of(" \t")))) {
        // Line breaks are spelled out as a backslash and a letter, so the message shows where they
        // stand without being broken by them.
        if (c == '\n') shown += "\\n";
        else if (c == '\r') shown += "\\r";
        else shown += c;
    }
    return "\"" + keyword + "\": " + shown + "~holds a line break, not read";
}
