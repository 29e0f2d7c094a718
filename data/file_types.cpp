/*
 * Maps file-type codes to extensions and descriptions, and file names back to codes, all from one
 * constant table. A code is the row's position plus one, so the forward look-ups check the range
 * and index directly, while the reverse look-up walks the rows comparing the name's last
 * extension. The two directions use separate spellings, because an extension with two dots cannot
 * be found by its last dot. Codes that are out of range and names that are not recognised give
 * fixed fallback results, not errors. The table is constant and the functions keep no state, so
 * they can be called in any order and from several threads.
 */
#include "data/file_types.h"

#include <cstring>
#include <strings.h>

namespace {

// A row does not hold its own code: the position alone gives it. Inserting, removing or moving a
// row therefore shifts the codes of the rows after it and breaks their agreement with the
// FileTypeCode constants. A new type belongs at the end, with kFileTypeCount raised to match.
// Raising the count without adding a row still compiles, but leaves null pointers in the last row,
// which strcasecmp cannot take.
struct FileTypeRow {
    const char* extension;  // as the program writes it
    // Differs from the extension only where that has two dots. The look-up sees a name from its
    // last dot on, so "a.enc.faces" is compared as ".faces" and gives 38, while "a.encfaces" gives
    // 35. In the same way "a.unsliced.faces" gives 38 and "a.ufaces" gives 99.
    const char* lookup;     // as the extension look-up spells it
    const char* description;
};

// Rows 1 to 120, in the alphabetical order of the extensions.
const FileTypeRow kFileTypes[kFileTypeCount] = {
    {".2grd", ".2grd", "2D grid"},  // 1
    {".2grpt", ".2grpt", "2D grid report"},  // 2
    {".2gvue", ".2gvue", "2D grid vue (quarry)"},  // 3
    {".2vol", ".2vol", "2D volumetrics data"},  // 4
    {".2vrpt", ".2vrpt", "2D volumetrics report"},  // 5
    {".3grd", ".3grd", "3D grid"},  // 6
    {".3grpt", ".3grpt", "3D grid report"},  // 7
    {".3gvue", ".3gvue", "3D grid vue (quarry)"},  // 8
    {".3igrd", ".3igrd", "3D indicator grid"},  // 9
    {".3vol", ".3vol", "3D volumetrics data"},  // 10
    {".3vrpt", ".3vrpt", "3D volumetrics report"},  // 11
    {".4dv", ".4dv", "4D attribute file (binary)"},  // 12
    {".4dvx", ".4dvx", "4D attribute file (XML)"},  // 13
    {".ann", ".ann", "annotation data"},  // 14
    {".attr", ".attr", "annotation attribute"},  // 15
    {".bin", ".bin", "RESCUE model"},  // 16
    {".bmap", ".bmap", "base map"},  // 17
    {".bmp", ".bmp", "MS Windows bitmap"},  // 18
    {".bwd", ".bwd", "binary well display"},  // 19
    {".c3grd", ".c3grd", "cellular 3D grid"},  // 20
    {".cell", ".cell", "cellular gridding project"},  // 21
    {".cgm", ".cgm", "computer graphics metafile"},  // 22
    {".csv", ".csv", "Comma-separated values"},  // 23
    {".cur", ".cur", "Windows cursor file"},  // 24
    {".dat", ".dat", "scattered data"},  // 25
    {".dem", ".dem", "digital elevation model"},  // 26
    {".dip", ".dip", "well dip/dip azimuth data"},  // 27
    {".dis", ".dis", "digitizer setup"},  // 28
    {".dlist", ".dlist", "model list (3D Ivevuz)"},  // 29
    {".dtarget", ".dtarget", "drilling target"},  // 30
    {".dted", ".dted", "digital terrain elevation data"},  // 31
    {".dvue", ".dvue", "scattered data vue (quarry)"},  // 32
    {".dwd", ".dwd", "directed well database"},  // 33
    {".dxf", ".dxf", "AutoCAD DXF"},  // 34
    {".enc.faces", ".encfaces", "Encrypted faces"},  // 35
    {".svx", ".svx", "Terravox exchange"},  // 36
    {".exp", ".exp", "Borewright export file"},  // 37
    {".faces", ".faces", "faces"},  // 38
    {".fbclr", ".fbclr", "faultblock color table"},  // 39
    {".fclr", ".fclr", "feature color table"},  // 40
    {".fltlist", ".fltlist", "fault list"},  // 41
    {".flts", ".flts", "well fault pick"},  // 42
    {".fml", ".fml", "formula"},  // 43
    {".fxpar", ".fxpar", "faces to xsec parameter"},  // 44
    {".gif", ".gif", "GIF image"},  // 45
    {".glk", ".glk", "Keylink"},  // 46
    {".gtarget", ".gtarget", "geologic target"},  // 47
    {".gtf", ".gtf", "Gridmonger text format"},  // 48
    {".hpgl", ".hpgl", "HP Graphics Language"},  // 49
    {".htbl", ".htbl", "horizon table"},  // 50
    {".html", ".html", "HTML"},  // 51
    {".ico", ".ico", "Windows icon file"},  // 52
    {".imreg", ".imreg", "image registration"},  // 53
    {".iplt", ".iplt", "intelligent plot"},  // 54
    {".itbl", ".itbl", "isochore table"},  // 55
    {".jpeg", ".jpeg", "JPEG image"},  // 56
    {".jpg", ".jpg", "JPEG image"},  // 57
    {".labels", ".labels", "well labels"},  // 58
    {".las", ".las", "LAS well logs"},  // 59
    {".lbl", ".lbl", "polygon label data"},  // 60
    {".lclr", ".lclr", "label color table"},  // 61
    {".lgd", ".lgd", "legend"},  // 62
    {".line", ".line", "polygon line data"},  // 63
    {".lith", ".lith", "well lithology"},  // 64
    {".log", ".log", "log"},  // 65
    {".mlist", ".mlist", "merge list"},  // 66
    {".mod", ".mod", "variogram model"},  // 67
    {".nvflt", ".nvflt", "non-vertical fault polygon"},  // 68
    {".path", ".path", "well path data"},  // 69
    {".pclr", ".pclr", "property color table"},  // 70
    {".pdat", ".pdat", "property scattered data"},  // 71
    {".plt", ".plt", "plot"},  // 72
    {".ply", ".ply", "polygon data"},  // 73
    {".png", ".png", "PNG image"},  // 74
    {".prod", ".prod", "production data"},  // 75
    {".ps", ".ps", "PostScript"},  // 76
    {".real", ".real", "model realization"},  // 77
    {".rgb", ".rgb", "SGI image"},  // 78
    {".sann", ".sann", "screen annotation"},  // 79
    {".script", ".script", "vue script (quarry)"},  // 80
    {".sec", ".sec", "section"},  // 81
    {".seclist", ".seclist", "section file list"},  // 82
    {".seq", ".seq", "sequence"},  // 83
    {".set", ".set", "program settings"},  // 84
    {".sgi", ".sgi", "SGI image"},  // 85
    {".sgy", ".sgy", "SEG Y data"},  // 86
    {".sh", ".sh", "shell script"},  // 87
    {".space", ".space", "space speci" "fication"},  // 88
    {".stack", ".stack", "grid stack"},  // 89
    {".tclr", ".tclr", "time color table"},  // 90
    {".thr", ".thr", "fault throw"},  // 91
    {".tif", ".tif", "TIFF image"},  // 92
    {".tiff", ".tiff", "TIFF image"},  // 93
    {".tops", ".tops", "well horizon tops"},  // 94
    {".trans", ".trans", "transformation"},  // 95
    {".trv", ".trv", "traverse"},  // 96
    {".ts", ".ts", "triangulated surface"},  // 97
    {".txt", ".txt", "text"},  // 98
    {".unsliced.faces", ".ufaces", "Unsliced faces"},  // 99
    {".var", ".var", "variogram"},  // 100
    {".vflt", ".vflt", "vertical fault"},  // 101
    {".vlist", ".vlist", "vue list (3D Ivevuz)"},  // 102
    {".vply", ".vply", "volumetrics polygon"},  // 103
    {".vset", ".vset", "volumetrics setup file"},  // 104
    {".vsnip", ".vsnip", "vue snippet (3D Ivevuz)"},  // 105
    {".vue", ".vue", "defined view/files (3D Ivevuz)"},  // 106
    {".wba", ".wba", "well bore annotation"},  // 107
    {".wd", ".wd", "well data"},  // 108
    {".wfp", ".wfp", "workflow project"},  // 109
    {".wlg", ".wlg", "well logs"},  // 110
    {".wlist", ".wlist", "well list"},  // 111
    {".wprj", ".wprj", "well design project"},  // 112
    {".wrl", ".wrl", "VRML"},  // 113
    {".wtmp", ".wtmp", "well template"},  // 114
    {".xls", ".xls", "Excel file"},  // 115
    {".xml", ".xml", "XML file"},  // 116
    {".xpm", ".xpm", "XPM bitmap file"},  // 117
    {".xwd", ".xwd", "X window dump"},  // 118
    {".zclr", ".zclr", "Z color table"},  // 119
    {".znclr", ".znclr", "zone color table"},  // 120
};

}  // namespace

const char* getFileTypeExtension(int code) {
    // Codes start at 1 and rows at 0: code 1 reads row 0 and code 120 reads row 119. The result
    // points at a string literal, so it stays valid for the whole run and must not be freed.
    if (code < 1 || code > kFileTypeCount) return "";
    return kFileTypes[code - 1].extension;
}

const char* getFileTypeDescription(int code) {
    // The fallback differs from the one for extensions: a description is text to show, so a code
    // outside the table still gives a word.
    if (code < 1 || code > kFileTypeCount) return "unknown";
    return kFileTypes[code - 1].description;
}

// Relies on getFileTypeExtension giving an empty string and not null for a bad code, since
// appending a null pointer to a std::string is undefined.
std::string getFileTypeFilter(int code) { return std::string("*") + getFileTypeExtension(code); }

int getFileTypeFromExtension(const char* fileName) {
    if (fileName == nullptr) return 0;
    // The directory part is not removed first. A dot in a directory name is harmless:
    // "run.v2/data" yields ".v2/data", which equals no row because no look-up spelling holds a
    // slash.
    const char* dot = std::strrchr(fileName, '.');
    if (dot == nullptr) return 0;
    for (int code = 1; code <= kFileTypeCount; ++code) {
        // The whole extension is compared, not a prefix, so "a.tif" gives 92 and "a.TIFF" gives
        // 93. The first equal row wins; a spelling entered twice would hide the later code.
        if (strcasecmp(dot, kFileTypes[code - 1].lookup) == 0) return code;
    }
    return 0;
}
