// The call trace: the routine table (numbers, trace names, parameters), the trace line and its
// string line, the report unit and the fixed-column edits every report line uses, the clock
// reading of the protocol and the elapsed-time diagnostic.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/logical_units.h"
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- routine table
namespace {
// Trace names (the first of a text pair is printed when the text-entry flag is 1), parameters
// as NAME:KIND (I integer, R real, A array, S text, X result) and the parameter number that
// the string line names (0: no string line).
struct RoutineEntry {
    const char* firstName;
    // Null for a routine with a single name; krtRoutineName then answers firstName whatever the
    // text-entry flag says.
    const char* secondName;
    // The items are separated by blanks, and each needs its colon followed by exactly one kind
    // letter, because parametersOf steps two characters past the colon to reach the next item. The
    // order is the order of the argument words in the trace buffer.
    const char* parameters;
    // Counts all parameters from 1, whatever their kind: for MAPCAC, CHTEXT is the fifth item,
    // hence 5. Inserting a parameter ahead of the text means raising this number too.
    int stringLine;
};

// Indexed directly by routine number, so the position of an entry is its number and an entry left
// out would shift all the later ones. Raising kKrtLastRoutine without adding an entry leaves null
// strings at the end, which parametersOf would read through.
const RoutineEntry kRoutines[kKrtLastRoutine + 1] = {
    {"", nullptr, "", 0},  // routine numbers start at 1
    {"SRFLNE", nullptr, "XPTARR:A YPTARR:A INMXYP:I ITPLNE:I ELVARR:A IDMXCL:I IDMYRW:I "
                        "IWKARR:A IDMWRK:I", 0},  // 1
    {"SRFPAT", "SRFPAC", "XBDARR:A YBDARR:A INMBND:I ITPPAT:I CHTEXT:S ICHCNT:I ITPTXT:I "
                         "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 5},  // 2
    {"SRFSCL", "SRFSCC", "IFLSCL:I SCLINT:R IDCPLC:I ITPTXT:I CHTEXT:S ICHCNT:I ELVARR:A "
                         "IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 5},  // 3
    {"SRFNUM", nullptr, "XPTARR:A YPTARR:A INMXYP:I ILNNUM:I ITPTXT:I IDCPLC:I VALARR:A "
                        "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 4
    {"SRFTXT", "SRFTXC", "XPTARR:A YPTARR:A INMXYP:I ILNNUM:I ITPTXT:I CHTEXT:S ICHCNT:I "
                         "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 6},  // 5
    {"SRFCAP", "SRFCAC", "IFLJST:I OFFTOP:R ITPTXT:I CHTEXT:S ICHCNT:I ELVARR:A IDMXCL:I "
                         "IDMYRW:I IWKARR:A IDMWRK:I", 4},  // 6
    {"CLCLOC", nullptr, "XPTARR:A YPTARR:A ZPTARR:A INMXYZ:I XPGARR:A YPGARR:A IVSARR:A "
                        "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 7
    {"SETPEN", nullptr, "IPNREG:I IPNBLD:I", 0},  // 8
    {"SETBOX", nullptr, "IFLBOX:I XBXMIN:R XBXMAX:R YBXMIN:R YBXMAX:R ZBXMIN:R ZBXMAX:R", 0},  // 9
    {"SETSYM", nullptr, "ITPSYM:I", 0},  // 10
    {"BGNPLT", nullptr, "", 0},  // 11
    {"NXTFRM", nullptr, "", 0},  // 12
    {"ENDPLT", nullptr, "", 0},  // 13
    {"SETRPL", nullptr, "IFLRPL:I IUNRPL:I", 0},  // 14
    {"SETMSR", nullptr, "PMUFAC:R", 0},  // 15
    {"SETFAC", nullptr, "PLTFAC:R", 0},  // 16
    {"SETXYG", nullptr, "INMXCL:I XGDMIN:R XGDMAX:R INMYRW:I YGDMIN:R YGDMAX:R", 0},  // 17
    {"SETNUL", nullptr, "IFLNUL:I ZGDNUL:R EPSNUL:R", 0},  // 18
    {"SETORN", nullptr, "IFLORN:I IAXORN:I", 0},  // 19
    {"SETNSP", nullptr, "IFLNSP:I XCLARR:A INMXCL:I YRWARR:A INMYRW:I", 0},  // 20
    {"SETPRP", nullptr, "IFLPRP:I XPRFAC:R YPRFAC:R ZPRFAC:R", 0},  // 21
    {"SETPAG", nullptr, "XPGLEN:R YPGLEN:R XPGOFF:R YPGOFF:R", 0},  // 22
    {"SETWIN", nullptr, "XWNLEN:R YWNLEN:R XWNOFF:R YWNOFF:R", 0},  // 23
    {"SETCON", nullptr, "ZVLREF:R ZVLINT:R ITHBLD:I ITHLAB:I ITPTXT:I IDCPLC:I", 0},  // 24
    {"SETSEP", nullptr, "IFLSEP:I DSTBLD:R DSTLGT:R", 0},  // 25
    {"SETSMT", nullptr, "IFLSMT:I", 0},  // 26
    {"SETLHL", nullptr, "IFLLHL:I XVLRNG:R YVLRNG:R ITPSPR:I ITPLHL:I ITPTXT:I IDCPLC:I", 0},  // 27
    {"SETTIK", nullptr, "IFLTIK:I ITHTIK:I TIKLEN:R TIKSEP:R", 0},  // 28
    {"SETVUE", nullptr, "DATSPH:R THDINC:R PHIDXY:R", 0},  // 29
    {"SETHID", nullptr, "IFLHID:I IFLUND:I", 0},  // 30
    {"SETSLB", nullptr, "IFLSLB:I SLBHGT:R", 0},  // 31
    {"CONMAP", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 32
    {"CONKEY", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 33
    {"CONVUE", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 34
    {"MSHVUE", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 35
    {"MAPPNT", nullptr, "XWNLOC:R YWNLOC:R ITPPNT:I ITPTXT:I IDCPLC:I PNTVAL:R", 0},  // 36
    {"MAPLNE", nullptr, "XWNARR:A YWNARR:A INMPTS:I ITPLNE:I", 0},  // 37
    {"MAPSCL", nullptr, "IFLSID:I OFFSCL:R TIKREF:R TIKINT:R IFLDIR:I TIKLEN:R", 0},  // 38
    {"MAPLAB", nullptr, "IFLSID:I OFFLAB:R SCLREF:R SCLINT:R ITPTXT:I IDCPLC:I", 0},  // 39
    {"MAPCAP", "MAPCAC", "IFLSID:I OFFCAP:R IFLJST:I ITPTXT:I CHTEXT:S ICHCNT:I", 5},  // 40
    {"CLCPWN", nullptr, "XWNLOC:R YWNLOC:R XPGLOC:X YPGLOC:X", 0},  // 41
    {"VUEPNT", nullptr, "XVULOC:R YVULOC:R ZVULOC:R ITPPNT:I ITPTXT:I IDCPLC:I PNTVAL:R", 0},  // 42
    {"VUELNE", nullptr, "XVUARR:A YVUARR:A ZVUARR:A INMPTS:I ITPLNE:I", 0},  // 43
    {"VUESCL", nullptr, "IFLSCL:I OFFSCL:R TIKREF:R TIKINT:R IFLDIR:I TIKLEN:R", 0},  // 44
    {"VUELAB", nullptr, "IFLSCL:I OFFLAB:R SCLREF:R SCLINT:R ITPTXT:I IDCPLC:I", 0},  // 45
    {"VUECAP", "VUECAC", "IFLSCL:I OFFCAP:R IFLJST:I ITPTXT:I CHTEXT:S ICHCNT:I", 5},  // 46
    {"CLCPVU", nullptr, "XVULOC:R YVULOC:R ZVULOC:R XPGLOC:X YPGLOC:X", 0},  // 47
    {"PAGLNE", nullptr, "XPGARR:A YPGARR:A INMPTS:I ITPLNE:I", 0},  // 48
    {"PAGTXT", "PAGTXC", "XPGLOC:R YPGLOC:R IFLJST:I ITPTXT:I CHTEXT:S ICHCNT:I", 5},  // 49
    {"CAPTXT", "CAPTXC", "IFLSID:I OFFCAP:R IFLJST:I ITPTXT:I CHTEXT:S ICHCNT:I", 5},  // 50
    {"CLCTSZ", "CLCTSC", "ITPTXT:I CHTEXT:S ICHCNT:I TXTLEN:X TXTHGT:X", 2},  // 51
    {"CLCTXT", nullptr, "HOLCON:S ICHCNT:I CHTEXT:X", 0},  // 52
    {"SETPAT", nullptr, "DSTPAT:R ITPLNE:I", 0},  // 53
    {"SETEDG", nullptr, "IFLEDG:I", 0},  // 54
    {"SETCSM", nullptr, "GRDMAX:R GRDREF:R", 0},  // 55
    {"SETCLB", nullptr, "BGNLEN:R SEGDST:R ANGMAX:R DIFMAX:R", 0},  // 56
    {"SETMLN", nullptr, "IFLMLN:I CONMLN:R", 0},  // 57
    {"SETZBD", nullptr, "IFLZBD:I ZBDMIN:R ZBDMAX:R", 0},  // 58
    {"SETLBL", "SETLBC", "IFLLBL:I LABARR:A INMLAB:I ITPTXT:I", 4},  // 59
    {"FLTMAP", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 60
    {"DEFFLT", nullptr, "NUMFLT:I XFLARR:A YFLARR:A INMFPT:I", 0},  // 61
    {"CRXSEC", nullptr, "ZVLARR:A IDMXYP:I IDMTRV:I IDMLEV:I INMTRV:I INMLEV:I IPTARR:A "
                        "FACARR:A IPNARR:A WRKARR:A IDMWRK:I", 0},  // 62
    {"CLCCRX", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I ZVLARR:A IDMXYP:I IDMTRV:I IDMLEV:I "
                        "INMTRV:I LEVEL:I", 0},  // 63
    {"CLCFCR", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I ZVLARR:A IDMXYP:I IDMTRV:I IDMLEV:I "
                        "INMTRV:I LEVEL:I IWKARR:A IDMWRK:I", 0},  // 64
    {"SETFNT", nullptr, "ITPFNT:I", 0},  // 65
    {"FLTVUE", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 66
    {"SETFPN", nullptr, "IFLFPN:I IPNLGT:I IPNBLD:I IPNFLT:I IPNMSH:I", 0},  // 67
    {"SETFPT", nullptr, "IFLFPT:I DSTFPT:R", 0},  // 68
    {"FLTMSH", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 69
    {"FLTSRF", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 70
    {"FLTKEY", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 71
    {"FLTLNE", nullptr, "XPTARR:A YPTARR:A INMXYP:I ITPLNE:I ELVARR:A IDMXCL:I IDMYRW:I "
                        "IWKARR:A IDMWRK:I", 0},  // 72
    {"FLTPAT", "FLTPAC", "XBDARR:A YBDARR:A INMBND:I ITPPAT:I CHTEXT:S ICHCNT:I ITPTXT:I "
                         "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 5},  // 73
    {"FLTTXT", "FLTTXC", "XPTARR:A YPTARR:A INMXYP:I ILNNUM:I ITPTXT:I CHTEXT:S ICHCNT:I "
                         "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 6},  // 74
    {"FLTNUM", nullptr, "XPTARR:A YPTARR:A INMXYP:I ILNNUM:I ITPTXT:I IDCPLC:I VALARR:A "
                        "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 75
    {"FLTTRC", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 76
    {"CONSAV", nullptr, "IUNSAV:I ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 77
    {"FLTSAV", nullptr, "IUNSAV:I ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 78
    {"NULMAP", nullptr, "", 0},  // 79
    {"NULVUE", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I", 0},  // 80
    {"SETEYE", nullptr, "XEYEPT:R YEYEPT:R ZEYEPT:R XLOOKP:R YLOOKP:R ZLOOKP:R VUEANG:R", 0},  // 81
    {"SETFMK", nullptr, "IFLFTK:I FTKLEN:R FTKSEP:R", 0},  // 82
    {"DEFTRV", nullptr, "NUMTRV:I XFLARR:A YFLARR:A NUMPTS:I", 0},  // 83
    {"CLCFNC", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I ZVLARR:A IDMXYP:I IDMTRV:I IDMLEV:I "
                        "LEVEL:I", 0},  // 84
    {"CLCFNF", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I ZVLARR:A IDMXYP:I IDMTRV:I IDMLEV:I "
                        "LEVEL:I IWKARR:A IDMWRK:I", 0},  // 85
    {"PLTFNC", nullptr, "ZVLARR:A IDMXYP:I IDMTRV:I IDMLEV:I INMLEV:I IPTARR:A FACARR:A "
                        "IPNARR:A IWKARR:A IDMWRK:I", 0},  // 86
    {"CLCBLK", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IDMXYP:I IDMLEV:I INMLEV:I ZVLARR:A "
                        "IWKARR:A IDMWRK:I", 0},  // 87
    {"CLCBLF", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IDMXYP:I IDMLEV:I INMLEV:I ZVLARR:A "
                        "IWKARR:A IDMWRK:I", 0},  // 88
    {"PLTBLK", nullptr, "ITYPE:I ELVARR:A IDMXCL:I IDMYRW:I ZVLARR:A IDMXYP:I IDMLEV:I "
                        "INMLEV:I IPTARR:A FACARR:A IPNARR:A IWKARR:A IDMWRK:I", 0},  // 89
    {"PLTBLF", nullptr, "ITYPE:I ELVARR:A IDMXCL:I IDMYRW:I ZVLARR:A IDMXYP:I IDMLEV:I "
                        "INMLEV:I IPTARR:A FACARR:A IPNARR:A IWKARR:A IDMWRK:I", 0},  // 90
    {"SETPRC", nullptr, "IFLPRC:I", 0},  // 91
    {"SETZCR", nullptr, "IFLZCR:I ZMNCRS:R ZMXCRS:R", 0},  // 92
    {"SETMSH", nullptr, "IFLGMH:I IPENMH:I", 0},  // 93
    {"SETPLU", nullptr, "IFLGUN:I IUNPLT:I", 0},  // 94
    {"SETANG", nullptr, "TXTANG:R", 0},  // 95
    {"SETANC", nullptr, "ITANCH:I", 0},  // 96
    {"SETOVP", nullptr, "IFLOVP:I", 0},  // 97
    {"SETWGT", nullptr, "ITXWGT:I", 0},  // 98
    {"PAGPAT", nullptr, "XPGARR:A YPGARR:A INMPTS:I ITPPAT:I", 0},  // 99
    {"PAGSYM", nullptr, "XPGLOC:R YPGLOC:R ITPSYM:I ITPTXT:I", 0},  // 100
    {"PAGPLY", nullptr, "XPGARR:A YPGARR:A INMPTS:I", 0},  // 101
    {"SETTRC", nullptr, "IFLTRC:I", 0},  // 102
    {"RDGVUE", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 103
    {"SETAHD", nullptr, "ITYPE:I", 0},  // 104
    {"SETPLP", nullptr, "IFLPPI:I IPENPI:I", 0},  // 105
    {"SETSSM", nullptr, "IFLSS:I ISZSM:I", 0},  // 106
    {"SETDSC", nullptr, "IFLDSC:I", 0},  // 107
    {"SETSPC", nullptr, "SPCLN:R", 0},  // 108
    {"SETCOL", nullptr, "ZVLREF:R ICOLRS:A NCOLOR:I", 0},  // 109
    {"FILMAP", nullptr, "ELVARR:A IDMXCL:I IDMYRW:I IWKARR:A IDMWRK:I", 0},  // 110
    {"DEFCOL", nullptr, "IDXCOL:I IRDVAL:I IGRVAL:I IBLVAL:I IDXTBL:I", 0},  // 111
    {"SETCLV", nullptr, "IFLCLV:I NLEVEL:I CLEVLS:A", 0},  // 112
    {"SETZBD", nullptr, "IFLZBD:I ZBDMIN:R ZBDMAX:R", 0},  // 113
};

// One parsed item of RoutineEntry::parameters, in the form the trace line works from.
struct Parameter {
    std::string name;
    char kind;
};

// Parses the parameter strings of the whole table on the first call and serves later calls from
// the static result. The number is not checked here, so callers must pass one that validRoutine
// accepts. The reference stays valid for the rest of the run because the table is not resized
// again.
const std::vector<Parameter>& parametersOf(int routine) {
    static std::vector<std::vector<Parameter>> table;
    // An empty table means "not built yet"; the resize below makes it non-empty at once. Routines
    // without parameters, such as BGNPLT, simply keep an empty list.
    if (table.empty()) {
        table.resize(kKrtLastRoutine + 1);
        for (int n = kKrtFirstRoutine; n <= kKrtLastRoutine; ++n) {
            const char* text = kRoutines[n].parameters;
            while (*text) {
                const char* colon = std::strchr(text, ':');
                // For "IPNREG:I IPNBLD:I" the first pass stores the name IPNREG with kind I, and
                // the step of two past the colon then lands on the blank before IPNBLD.
                table[n].push_back({std::string(text, colon), colon[1]});
                text = colon + 2;
                while (*text == ' ') ++text;
            }
        }
    }
    return table[routine];
}

// The range check for everything that indexes kRoutines or the parsed parameter table; it has to
// come before either is used.
bool validRoutine(int routine) {
    return routine >= kKrtFirstRoutine && routine <= kKrtLastRoutine;
}

// Routines with the text-entry flag's two names, and the layout exceptions of the trace.
constexpr int kRoutineFlttrc = 76;
constexpr int kRoutineSetmsh = 93;
constexpr int kRoutineSetplu = 94;
// Its label is printed without padding, as "ITYPE=" where other routines with that parameter show
// "ITYPE =".
constexpr int kRoutineSetahd = 104;

std::string blanks(size_t n) { return std::string(n, ' '); }
}  // namespace

// An invalid number gives 0, the same answer as a valid routine without parameters, so the result
// cannot be used to test a number.
int krtRoutineParameterCount(int routine) {
    return validRoutine(routine) ? int(parametersOf(routine).size()) : 0;
}

// FLTTRC's trace line shows five parameters, but it copies none for its trace.
int krtRoutineArgumentWords(int routine) {
    // One buffer word per parameter, arrays and texts included. krtWriteTraceLine and qllogp use
    // this count to find where the arguments of a call begin.
    if (!validRoutine(routine) || routine == kRoutineFlttrc) return 0;
    return krtRoutineParameterCount(routine);
}

// Finds the class by searching the member lists below. A routine should stand in one list only,
// since the first list holding it decides. A new routine that is added to no list is treated as a
// plain setting.
int krtRoutineClass(int routine) {
    struct ClassMembers {
        int sectionClass;
        std::vector<int> routines;
    };
    static const std::vector<ClassMembers> classes = {
        {kClassTraceOnly, {76}},
        {kClassBeginPlot, {11}},
        {kClassNextFrame, {12}},
        {kClassEndPlot, {13}},
        {kClassFrameSetting, {15, 16}},
        {kClassPrerequisite, {17, 22, 23, 24, 29, 81}},
        {kClassMapDisplay, {32, 60, 77, 78, 79, 110}},
        {kClassViewDisplay, {33, 34, 66, 70, 71}},
        {kClassMeshDisplay, {35, 80, 86, 89, 90, 103, 69}},
        {kClassMapAnnotation, {36, 37, 38, 39, 40, 41}},
        {kClassViewAnnotation, {42, 43, 44, 45, 46, 47}},
        {kClassPageAnnotation, {48, 49, 99, 100, 101}},
        {kClassCaptionText, {50}},
        {kClassSurfaceAnnotation, {1, 2, 3, 4, 5, 6, 7, 72, 73, 74, 75}},
        {kClassCrossSection, {62}}};
    // Numbers outside the table must not fall through to the end of the search, where they would
    // pass for plain settings.
    if (!validRoutine(routine)) return kClassTraceOnly;
    for (const ClassMembers& members : classes)
        for (int member : members.routines)
            if (member == routine) return members.sectionClass;
    // Valid routines in none of the lists end here, for example SETFNT (65).
    return kClassPlainSetting;
}

std::string krtRoutineName(int routine) {
    if (!validRoutine(routine)) return "";
    const RoutineEntry& entry = kRoutines[routine];
    // Only the flag value 1 selects the first name: routine 49 is then PAGTXT, and with any other
    // value PAGTXC.
    if (entry.secondName && gKrtRunState.textEntryFlag != 1) return entry.secondName;
    return entry.firstName;
}

// ---------------------------------------------------------------------------- edits
std::string krtEditInteger(long long value, int width) {
    const std::string text = std::to_string(value);
    // A number too wide for its field, its minus sign included, becomes asterisks instead of
    // widening the line: 12345 in width 4 gives "****".
    if (int(text.size()) > width) return std::string(size_t(width), '*');
    return blanks(size_t(width) - text.size()) + text;
}

// The result is 12 columns wide in both forms: a fixed-point number in 8 columns followed by 4
// blanks, or an exponent form using all 12. krtWriteTraceLine counts on this width to line up its
// columns.
std::string krtEditReal(double value) {
    // Text that is already wide enough is returned whole; nothing is cut off.
    auto rightJustify = [](const std::string& text, size_t width) {
        return text.size() >= width ? text : blanks(width - text.size()) + text;
    };
    if (std::isnan(value)) return rightJustify("NaN", 12);
    if (std::isinf(value)) return rightJustify(value < 0 ? "-Infinity" : "Infinity", 12);
    // Negative zero compares equal to zero and so prints without a sign, which the fixed form
    // below would show.
    if (value == 0.0) return rightJustify("0.0000", 8) + blanks(4);
    // Round to five significant digits first; the rounded value decides the form.
    char digits[40];
    // 99999.6 becomes "1.0000e+05" here and so takes the exponent form. Judged by its unrounded
    // size it would take the fixed form and come out as a six-digit 100000.
    std::snprintf(digits, sizeof digits, "%.4e", std::fabs(value));
    const int decimalExponent = std::atoi(std::strchr(digits, 'e') + 1);
    // Digits before the decimal point: "1.2346e+02" has exponent 2 and so 3 of them. 0 means the
    // first significant digit directly follows the point.
    const int integerDigits = decimalExponent + 1;
    char text[64];
    if (integerDigits >= 0 && integerDigits <= 5) {
        // The decimals fill up to five significant digits: 123.456 has 3 integer digits, leaving 2
        // decimals, and gives "123.46". The # flag keeps the point when no decimals remain, so
        // 12345.6 gives "12346.".
        std::snprintf(text, sizeof text, "%#.*f", 5 - integerDigits, value);
        // The longest case is a negative number below 1, such as "-0.12345", which fills the 8
        // columns exactly.
        return rightJustify(text, 8) + blanks(4);
    }
    // Moves the point in front of the first digit, skipping the one in digits[1]. This raises the
    // exponent by one, which is why integerDigits serves as the exponent: 123456 is "1.2346e+05"
    // and becomes "0.12346E+06".
    std::string mantissa = std::string("0.") + digits[0] + std::string(digits + 2, 4);
    const int exponent = integerDigits;
    char exponentText[16];
    // A three-digit exponent gives up the letter E to stay within the width: 1e-120 is written
    // "0.10000-119".
    if (std::abs(exponent) <= 99)
        std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
    else
        std::snprintf(exponentText, sizeof exponentText, "%c%03d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
    return rightJustify((value < 0 ? "-" : "") + mantissa + exponentText, 12);
}

// ---------------------------------------------------------------------------- report unit
std::FILE* krtReportStream(int unit) {
    // Units 6 and 0 are bound to the standard streams and never reach unitStream. The result can
    // be null for other units, so callers have to test it.
    if (unit == 6) return stdout;
    if (unit == 0) return stderr;
    return unitStream(unit);
}

void qlgrpl(int& level, int& unit) {
    level = gKrtFrameState.iflrpl;
    unit = gKrtFrameState.iunrpl;
}

// Looks up the unit for each line, so a change of unit takes effect with the next line written.
// The level is fetched along with it but does not filter anything here.
void krtWriteReportLine(const std::string& line) {
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    std::FILE* stream = krtReportStream(unit);
    // Without a stream the line is dropped silently; no caller learns of it.
    if (!stream) return;
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
}

// ---------------------------------------------------------------------------- trace line
void krtWriteTraceLine(int routine, int position, int sequence, bool withStringLine) {
    // Expects a routine number already checked, as qllogp does, since neither this lookup nor the
    // kRoutines access at the end tests it.
    const std::vector<Parameter>& parameters = parametersOf(routine);
    const KrtFrameState& frame = gKrtFrameState;
    // The argument words lie directly before the routine number at `position`. For SETTIK with 4
    // parameters and position 10 the base is 5, so parameters 1 to 4 are read from slots 6 to 9.
    const int base = position - krtRoutineArgumentWords(routine) - 1;
    const int count = int(parameters.size());
    std::string name = krtRoutineName(routine);
    name.resize(6, ' ');
    // The sequence number wraps to fit its four columns: call 12345 shows as 2345. This heading is
    // 13 characters long, the same as the " +" and 11 blanks that open a continuation line, so the
    // parameters line up below each other.
    std::string line = " C" + krtEditInteger(sequence % 10000, 4) + " " + name;
    for (int p = 1; p <= count; ++p) {
        // The break comes before parameters 4, 7, 10 and so on, not after every third one. A list
        // that ends on a full row therefore leaves no empty continuation line behind.
        if (p > 1 && (p - 1) % 3 == 0) {
            krtWriteReportLine(line);
            line = " +" + blanks(11);
        }
        const Parameter& parameter = parameters[size_t(p - 1)];
        std::string label = parameter.name;
        if (routine != kRoutineSetahd) label.resize(6, ' ');
        label += "=";
        const int slot = base + p;
        // A slot outside the buffer is not read; its value prints as zero.
        const bool inBuffer = slot >= 0 && slot < kKrtTraceWords;
        std::string value;
        // The kind decides which of the two arrays the word is read from. Arrays, texts and
        // results show only a fixed word, and all kinds but R give 8 characters.
        switch (parameter.kind) {
        case 'I': value = krtEditInteger(inBuffer ? frame.traceInts[slot] : 0, 8); break;
        case 'R': value = krtEditReal(inBuffer ? frame.traceReals[slot] : 0.0f); break;
        case 'A': value = " *ARRAY*"; break;
        case 'S': value = "*STRING*"; break;
        default: value = "*RESULT*"; break;
        }
        // False for the last parameter of a row and for the last of all, so no padding is added at
        // the end of a line.
        const bool followed = p % 3 != 0 && p < count;
        const bool packed = p == 1 && (routine == kRoutineSetmsh || routine == kRoutineSetplu);
        // Brings an 8-character value to the 12 columns of a real, which already carries its own
        // width from krtEditReal.
        if (parameter.kind != 'R' && followed && !packed) value += blanks(4);
        line += " " + label + value;
    }
    // Writes the row still being built; for a routine without parameters that is the heading
    // alone.
    krtWriteReportLine(line);
    const int stringLine = kRoutines[routine].stringLine;
    if (withStringLine && stringLine != 0)
        krtWriteReportLine(" +" + blanks(7) + "M21 STRING PARAMETER " + std::to_string(stringLine) +
                           "=" + std::string(gKrtCallStats.stringTrace, kKrtStringTraceLength));
}

// Writes the trace line of the current call at most once, however often it is called, until
// callTraced is cleared again.
void qllogp() {
    KrtFrameState& frame = gKrtFrameState;
    if (krtIsSet(frame.disabled) || krtIsSet(frame.callTraced)) return;
    const int position = frame.tracePosition;
    // The position is checked before it is used to read the routine number, and the next check
    // makes sure that all argument words of that routine fit in front of it.
    if (position < 0 || position >= kKrtTraceWords) return;
    const int routine = frame.traceInts[position];
    if (!validRoutine(routine) || position < krtRoutineArgumentWords(routine) + 1) return;
    // Set only after all checks have passed, so a call refused above is not marked as traced.
    frame.callTraced = kKrtMarker;
    krtWriteTraceLine(routine, position, frame.sequence, gKrtSectionState.stringParameter != 0);
}

// ---------------------------------------------------------------------------- timing
void qltime(int& value, int& rate, int& resolution) {
    int values[3] = {0, 0, 0};
    char unused[1] = {' '};
    int count = 0;
    qliops(1, 3, unused, values, count);
    // Fewer than three values count as no clock at all. The resolution of -1 is what makes qllogt
    // give up.
    if (count < 3) {
        value = 0;
        rate = -1;
        resolution = -1;
        return;
    }
    value = values[0];
    rate = values[1];
    resolution = values[2];
}

// Reports the time since the start of the call, in clock units; rate and resolution go along with
// it unconverted.
void qllogt() {
    int value = 0, rate = 0, resolution = 0;
    qltime(value, rate, resolution);
    const KrtFrameState& frame = gKrtFrameState;
    // A start time of 0 stands for "not taken", and a resolution of 0 or less for an unusable
    // clock.
    if (resolution <= 0 || frame.callStartTime == 0) return;
    const int elapsed = value - frame.callStartTime;
    // No message when the clock has not advanced or has gone backwards since the start.
    if (elapsed <= 0) return;
    KrtSectionState& section = gKrtSectionState;
    // Keeps three consecutive slots inside the array: a slotIndex on the last slot is moved back
    // by two.
    const int first = std::clamp(section.slotIndex, 0, kKrtMessageSlots - 3);
    section.intSlots[first] = elapsed;
    section.intSlots[first + 1] = rate;
    section.intSlots[first + 2] = resolution;
    qllogm(kReporterTiming, 1);
}
