// The plotting kernel (KRT): the viewer's two-dimensional drawing language.
//
// A program sets the page, window and grid, pens, fonts, symbols and patterns, and draws
// lines, texts, symbols and filled polygons on a map frame or on a surface seen in
// perspective. Each public routine (upper-case in the report: SETWIN, MAPLNE, ...) runs one
// protocol: the first call after start-up, BGNPLT or ENDPLT initialises every setting; calls
// are counted and checked for order; parameters are range-checked (a setting that fails keeps
// its value); the work is done only when the call raised no error of severity 12 or more. The
// kernel writes its report (header, call trace, numbered messages, summary) to the report
// unit of SETRPL: unit 6 is standard output, 0 standard error, a unit opened with ofile
// (data/logical_units.h) its file; any other unit receives nothing. At an accumulated
// severity of 1600 the kernel disables itself until the next BGNPLT.
//
// The public routines take every argument by reference, as the library's own routines call
// one another; a text argument is followed by its length. The viewer calls them through the
// value-passing `krt*` bindings at the end of this header. The kernel keeps global state,
// runs on the main thread only and never stops the program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------- public routines
// The most characters a text of SRFPAC, SRFTXC or VUECAC may have; a longer one is refused
// with its call (the range error of its count) and draws nothing.
constexpr int kKrtMaxTextCount = 256;
// The highest symbol number of SETSYM and pattern number of SRFPAC; a higher one is refused.
constexpr int kKrtMaxSymbolNumber = 1000;
constexpr int kKrtMaxPatternNumber = 1000;
// What a caller left out of a plot because the kernel would refuse it (the refusal says
// nothing at the viewer's report level): texts longer than kKrtMaxTextCount characters,
// symbols and fill patterns numbered above their highest number; counted per place.
struct PlotLeftOut {
    int texts = 0, symbols = 0, fills = 0;
};
// Surface annotation: fills the polygon XBDARR, YBDARR (INMBND points; a point whose x is
// 1e20 starts a hole) with pattern ITPPAT (-1 solid, 0 none, 1..999) and writes the label
// CHTEXT (ICHCNT characters, style ITPTXT) inside it, on the current surface given by ELVARR
// (IDMXCL x IDMYRW) with the work array IWKARR of IDMWRK words. Checks: INMBND > 0, ITPPAT in
// -1..1000, ICHCNT in 0..256, ITPTXT in 1..6, dimensions at least the grid's, IDMWRK > 0.
void srfpac(float* xbdarr, float* ybdarr, int& inmbnd, int& itppat, const char* chtext,
            int& ichcnt, int& itptxt, float* elvarr, int& idmxcl, int& idmyrw, int* iwkarr,
            int& idmwrk, int chtextLength);
// Surface text: writes CHTEXT (ICHCNT characters, lines split at newlines; 0 characters draw
// only the current symbol) at each of the INMXYP map points XPTARR, YPTARR, line ILNNUM in
// style ITPTXT, on the current surface. Checks: INMXYP > 0; with text ILNNUM in 0..20 and
// ITPTXT in 1..6; ICHCNT in 0..256; dimensions at least the grid's; IDMWRK > 0.
void srftxc(float* xptarr, float* yptarr, int& inmxyp, int& ilnnum, int& itptxt,
            const char* chtext, int& ichcnt, float* elvarr, int& idmxcl, int& idmyrw,
            int* iwkarr, int& idmwrk, int chtextLength);
// Regular and bold pens, each in -8..16777216.
void setpen(int& ipnreg, int& ipnbld);
// Symbol type drawn at text points, -1..1000.
void setsym(int& itpsym);
// Begins the plot: re-initialises every setting and counter and begins the first frame.
void bgnplt();
// Ends the plot at the device; the next public call starts a new run with the defaults.
void endplt();
// Report level IFLRPL (1 nothing, 2 header, messages and summary, 3 also every call) and report
// unit IUNRPL (0..199). Valid values take effect before the call's own trace line.
void setrpl(int& iflrpl, int& iunrpl);
// Page units per inch PMUFAC (> 0): rescales every stored length in inches. Must come before
// any display of the frame (else call-order code 50, and the measure is still set).
void setmsr(float& pmufac);
// Grid: INMXCL columns (2..10000) from XGDMIN to XGDMAX (XGDMIN < XGDMAX), INMYRW rows
// (2..10000) from YGDMIN to YGDMAX (YGDMIN < YGDMAX).
void setxyg(int& inmxcl, float& xgdmin, float& xgdmax, int& inmyrw, float& ygdmin,
            float& ygdmax);
// Null value: IFLNUL 0 or 1; with 1 the null value ZGDNUL and its tolerance EPSNUL.
void setnul(int& iflnul, float& zgdnul, float& epsnul);
// Proportions: IFLPRP 0..2; when not 0 the factors XPRFAC, YPRFAC, ZPRFAC, each > 0.
void setprp(int& iflprp, float& xprfac, float& yprfac, float& zprfac);
// Page lengths (> 0) and offsets; drawing is clipped to [0, XPGLEN] x [0, YPGLEN].
void setpag(float& xpglen, float& ypglen, float& xpgoff, float& ypgoff);
// Window lengths (> 0) and offsets on the page.
void setwin(float& xwnlen, float& ywnlen, float& xwnoff, float& ywnoff);
// Perspective view: eye distance DATSPH (1..1000 sphere radii), inclination THDINC
// (-90..90 degrees, stored within -89.9..89.9) and azimuth PHIDXY (0..360 degrees).
void setvue(float& datsph, float& thdinc, float& phidxy);
// Slab: IFLSLB 0..3 and its height SLBHGT.
void setslb(int& iflslb, float& slbhgt);
// Perspective mesh of the elevation grid ELVARR (IDMXCL x IDMYRW, at least the grid's size)
// with hidden lines removed, using the work array IWKARR of IDMWRK (> 0) words.
void mshvue(float* elvarr, int& idmxcl, int& idmyrw, int* iwkarr, int& idmwrk);
// Polyline of INMPTS (> 0) map points in line type ITPLNE (abs value 1..12; negative asks
// for an end arrowhead).
void maplne(float* xwnarr, float* ywnarr, int& inmpts, int& itplne);
// Map point to page point: XPGLOC, YPGLOC of (XWNLOC, YWNLOC).
void clcpwn(float& xwnloc, float& ywnloc, float& xpgloc, float& ypgloc);
// Caption of side IFLSCL (1..4) of the perspective block at offset OFFCAP, justified IFLJST
// (1..3), in style ITPTXT (1..6), ICHCNT characters (1..256) of CHTEXT.
void vuecac(int& iflscl, float& offcap, int& ifljst, int& itptxt, const char* chtext,
            int& ichcnt, int chtextLength);
// Pattern fills: spacing DSTPAT (> 0) of pattern lines and boundary line type ITPLNE (0..12).
void setpat(float& dstpat, int& itplne);
// Font, 1..99.
void setfnt(int& itpfnt);
// Map frame: fits the grid into the window of the page (needs SETXYG, SETPAG, SETWIN).
void nulmap();
// Text angle in degrees.
void setang(float& txtang);
// Text anchor, 1..9.
void setanc(int& itanch);
// Overlap protection of texts, 0..3; 2 is stored as 1 and starts an empty occupancy map.
void setovp(int& iflovp);
// Text weight, 1..5.
void setwgt(int& itxwgt);
// Line spacing of multi-line text as a fraction of the height, 0..100.
void setspc(float& spcln);

// ---------------------------------------------------------------------------- settings outside the protocol
// These are neither traced nor checked.
// Height of text style 1..6 (other styles are ignored).
void settxt(int& style, float& height);
// Whether multi-line surface text is drawn at a point hidden in the view.
void settov(int& flag);
// First/last-character override of the stroke-font routine: the flag, and with flag 1 the
// count and position it uses in place of the caller's.
void setcnl(int& flag, int& count, int& position);
// Arrowheads at the first and at the last point of a line: kind (0 none, 1 fixed size in
// inches, other positive kinds a fraction of the end segment) and size.
void setarw(int& startKind, float& startSize, int& endKind, float& endSize);
// Current line width.
void setlwd(float& width);
// Line width of pattern strokes (0: they keep the current width).
void setbwd(float& width);
// Regular and bold pens, unchecked.
void qlspen(int& regular, int& bold);

// ---------------------------------------------------------------------------- fonts, symbols, numbers
// The directory of the stroke-font files "fontNN.def" (environment references such as
// $QLIHOME expanded); null, or a reference to an unset variable, leaves it unset, which
// means the current directory. Fonts 2 and 3 and every character a font file lacks come
// from the built-in Hershey sets.
void krtSetFontDir(const char* directory);
// The user symbol file (environment references expanded), read on the first use of a
// symbol; report 0 keeps quiet when it cannot be opened. Its symbols replace the built-in
// ones of the same number.
void krtSetSymbolFile(const char* path, int report);
// Reads the symbol file at path (environment references expanded) as the first symbol drawn
// would, leaving the run's symbols and their file alone: the number of user symbols it
// defines, or -1 with *reason (when given) saying why its reading failed (it cannot be
// opened, or holds a fatal error). The program's error hook is not told.
int krtCheckSymbolFile(const char* path, std::string* reason);
// Called, in place of the kernel's line on standard error, when the symbol file cannot be
// opened (and its file is to be reported) or a fatal error in it ends its reading: with the
// file's name and what is wrong (without a final stop), so that the program says it once,
// where its user looks. Null for none: the line on standard error then says it.
using SymbolFileErrorHook = void (*)(const char* path, const char* reason);
void krtSetSymbolErrorHook(SymbolFileErrorHook hook);
SymbolFileErrorHook krtSymbolErrorHook();
// Strokes of character c, the i-th of a string of n characters, at height h (h < 0: the
// width only) and angle a in degrees: up to m points into x, y (a point whose x is the text
// pen-up marker lifts the pen), their count np and the advance width w. A loaded stroke font
// wins over the extended built-in sets of the current font, which win over the basic set;
// a character no source holds gives the basic blank (one marker point and its width).
void qlgchr(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np,
            float& w);
// The digits of value with `decimals` decimals (-1: no point; -2: as many as qlcdcp
// chooses) into text (capacity characters, no terminator); length: the characters written,
// 0 when they do not fit or the value is not finite.
void qldgts(float value, int decimals, char* text, int capacity, int& length);
// The decimals that show value to 6 significant digits (mode below 4) or 7; -1 for none
// (and for a value that is not finite).
void qlcdcp(float value, int mode, int& decimals);
// The smallest of step x 1, 2 or 5 x 10^k (k = 0, 1, ...) that is not below target.
void qlthin(float target, float step, float& result);

// ---------------------------------------------------------------------------- perspective view
// The view that the last MSHVUE set up; it stays in force when MSHVUE fails for a work array
// too small, so a caller may set up the view alone with a tiny grid and array. Points are in
// working coordinates: map x and y less the grid origin (qlgxym), z in elevation units.
// Page point (px, py) of the point (x, y, z). A point in the plane of the eye lands far off
// the page.
void qlcpvu(float x, float y, float z, float& px, float& py);
// The eye in working coordinates.
void qleyep(float& ex, float& ey, float& ez);
// Field-of-view test of a point: the view of SETVUE has no field-of-view limit, so `visible`
// is always 1.
void qlevis(float x, float y, float z, int& visible);
// Clips the segment (x1, y1, z1)-(x2, y2, z2) to the visible volume of the view: code 0 when
// nothing is visible, else (cx1..cz2) is the visible part, code 4 meaning the whole segment
// and 1 or 3 a part whose start differs from the segment's. The view of SETVUE limits
// nothing: the segment always comes back whole with code 4.
void qleclp(float x1, float y1, float z1, float x2, float y2, float z2, float& cx1, float& cy1,
            float& cz1, float& cx2, float& cy2, float& cz2, int& code);
// The caller's pen in the perspective view: while one is set, the captions of VUECAC hand
// it their stroke points in working coordinates (op 2 move, 1 draw) instead of projecting
// them onto the page, so that a caller who draws the view in 3-D places them in its own
// scene. Null (the default) projects them as usual. Kept across initialisations.
using KrtViewPen = void (*)(float x, float y, float z, int op);
void krtSetViewPen(KrtViewPen pen);
// Polyline of n points, x and y in map coordinates and z in elevation units, in the view
// (not tested against the surface).
void qlvlnc(const float* x, const float* y, const float* z, int n);

// ---------------------------------------------------------------------------- getters
void getwin(float& xwnlen, float& ywnlen, float& xwnoff, float& ywnoff);
void qlgwin(float& xwnlen, float& ywnlen, float& xwnoff, float& ywnoff);
void getovp(int& iflovp);
void getmsr(float& pmufac);
void qlgmsr(float& pmufac);
// The grid as SETXYG stored it.
void getxyg(int& inmxcl, float& xgdmin, float& xgdmax, int& inmyrw, float& ygdmin,
            float& ygdmax);
// The grid with its working (re-based) limits.
void qlgxyg(int& inmxcl, float& xgdmin, float& xgdmax, int& inmyrw, float& ygdmin,
            float& ygdmax);
void getpen(int& ipnreg, int& ipnbld);
void qlgpag(float& xpglen, float& ypglen, float& xpgoff, float& ypgoff);
void qlgfac(float& pltfac);
// IFLPRP and, when it is not 0, the three factors (left unchanged otherwise).
void qlgprp(int& iflprp, float& xprfac, float& yprfac, float& zprfac);
// IFLNUL and, when it is not 0, ZGDNUL and EPSNUL.
void qlgnul(int& iflnul, float& zgdnul, float& epsnul);
// IFLORN and, when it is not 0, IAXORN.
void qlgorn(int& iflorn, int& iaxorn);
// IFLZBD and, when it is not 0, ZBDMIN and ZBDMAX.
void qlgzbd(int& iflzbd, float& zbdmin, float& zbdmax);
// IFLBOX and, when it is not 0, the working x and y box limits and the z limits.
void qlgbox(int& iflbox, float& xbxmin, float& xbxmax, float& ybxmin, float& ybxmax,
            float& zbxmin, float& zbxmax);
void qlgsmt(int& iflsmt);
void qlgslb(int& iflslb, float& slbhgt);
void qlghid(int& iflhid, int& iflund);
// Height of text style 1..6; 0 for any other style.
void qlchgt(int& style, float& height);
// IFLNSP and, when it is 1, the column and row counts and copies of the working spacing
// coordinates.
void qlgnsp(int& iflnsp, int& columns, int& rows, std::vector<float>& xcoordinates,
            std::vector<float>& ycoordinates);
// The grid origin: (XGDMIN, YGDMIN), or the box minimum when a box is set.
void qlgxym(float& x, float& y);

// ---------------------------------------------------------------------------- bindings
// The viewer's line codes to the kernel's line types, sign kept: 0 0, 1 1, 2 3, 3 4, 4 5,
// 5 6, 6 8, 7 10, 8 11, 9 12, 10 10; any other magnitude gives 1.
int krtMapLineCode(int code);

void krtMshvue(float* elevations, int columns, int rows, int* work, int workSize);
void krtSetvue(float distance, float inclination, float azimuth);
void krtSetprp(int flag, float xFactor, float yFactor, float zFactor);
void krtSetxyg(int columns, float xMin, float xMax, int rows, float yMin, float yMax);
void krtSetwin(float xLength, float yLength, float xOffset, float yOffset);
void krtSetpag(float xLength, float yLength, float xOffset, float yOffset);
void krtSetmsr(float pageUnitsPerInch);
// Pattern spacing and the boundary line code (through krtMapLineCode).
void krtSetpat(float spacing, int lineCode);
void krtSettxt(int style, float height);
void krtSetsym(int symbol);
void krtSetanc(int anchor);
void krtSetwgt(int weight);
void krtSetfnt(int font);
// Polyline in map coordinates; the line code goes through krtMapLineCode.
void krtMaplne(float* x, float* y, int count, int lineCode);
// The text length passed on is the character count.
void krtSrfpac(float* x, float* y, int count, int pattern, const char* text, int charCount,
               int textStyle, float* elevations, int columns, int rows, int* work,
               int workSize);
void krtSrftxc(float* x, float* y, int count, int lineNumber, int textStyle, const char* text,
               int charCount, float* elevations, int columns, int rows, int* work,
               int workSize);
void krtSetnul(int flag, float nullValue, float tolerance);
void krtSetrpl(int level, int unit);
void krtSetslb(int flag, float height);
void krtSettov(int flag);
// The pen primitive: page point and operation.
void krtQliplt(float x, float y, int op);
// Sends the gathered polyline and then the page bounds to the device, as every surface text
// does first: what was plotted so far has all reached the device.
void krtQlpbnd();
// Lower-left corner (x, y) of a width x height label inside the polygon xs, ys (n points);
// status 0 found, 1 not found.
void krtQlsllc(float* xs, float* ys, int n, float width, float height, double& x, double& y,
               int& status);
void krtSetcnl(int flag, int count, int position);
void krtSetang(float angle);
void krtSetovp(int flag);
void krtSetspc(float spacing);
// Overlap answer for a text of SRFTXC at map point (x, y): 0 free.
void krtClcovp(float x, float y, int lineNumber, int textStyle, const char* text, int charCount,
               float* elevations, int columns, int rows, int* work, int workSize,
               int& result);
void krtSetarw(int startKind, float startSize, int endKind, float endSize);
void krtSetlwd(float width);
// Sends a line width to the device.
void krtQlipltWidth(float width);
void krtSetpen(int regular, int bold);
// Width of the widest line of the first count characters of text at the given height.
void krtQltxsz(const char* text, int count, float height, float& width);
// Page point to working point.
void krtQlcppg(float pageX, float pageY, float& x, float& y);
// Map point to page point (CLCPWN).
void krtClcpwn(float x, float y, float& pageX, float& pageY);

// ---------------------------------------------------------------------------- devices
// Everything the kernel draws leaves it through one device callback. Every argument is by
// reference: op, unit (the kernel's device unit, 20), count, dimension (always 1000), and
// the x and y arrays of `dimension` floats, of which the first `count` are valid. The ops:
//   0 header (nothing in the kernel sends it; a device treats it as a drawing op)
//   1 polyline in the regular pen, 2 polyline in the bold pen: 2..1000 points, inches
//   3 frame begins: the three bold offset pairs (dx, dy) in inches
//   4 frame ends, 5 plot ends: one point, the drawn extent plus the page offset and margin
//   6 page corners: lower-left and upper-right, as given (not transformed)
//   7 filled polygon: 0..1000 vertices, inches
//   8 query: the points gathered so far (not consumed)
//   9 line width: x[0] the width, y[0] the caller's y
// Device coordinates are inches on the sheet: (page + page offset) / PMUFAC. A device may
// ignore any op; the kernel reads nothing back. Pens and line width are not passed: a device
// reads them through the accessors below.
using KrtDeviceCallback = void (*)(int& op, int& unit, int& count, int& dimension, float* x,
                                   float* y);

// Installs the device callback (the plot-file device at program start); null sends nothing.
void krtSetDeviceCallback(KrtDeviceCallback callback);
// The installed device callback.
KrtDeviceCallback krtGetDeviceCallback();
// Forwards the six references unchanged to the installed device (nothing when there is none).
void callPlotDevice(int& op, int& unit, int& count, int& dimension, float* x, float* y);

// The current line width (setlwd; a flush of the pen clears it to 0).
void krtSetLineWidth(float width);
float krtGetLineWidth();
// The pen number the device last selected (a device keeps it here; 1 at initialisation).
int krtGetDevicePen();
void krtSetDevicePen(int pen);
// The regular and the bold pen of SETPEN.
int krtGetRegularPen();
int krtGetBoldPen();

// Whether lines are clipped to the page clip rectangle (on unless a device that clips them
// itself turns it off; fills are clipped either way).
void krtSetPageClipping(bool on);
// The page clip rectangle in device coordinates: xmin, xmax, ymin, ymax.
void krtPageClipOnDevice(float rect[4]);

// Told of each character the stroke text draws: with begin true before its strokes, and with
// begin false once they have all reached the device (the gathered polyline is sent at each
// character's end while a hook is set). A device that keeps the strokes of each character once
// learns where one ends. Null (the default) for none.
using KrtCharacterHook = void (*)(bool begin, int character);
void krtSetCharacterHook(KrtCharacterHook hook);

// Pen colours, by pen number from 0. The table holds 73 default pens from its first use; it
// grows by 100 entries whenever a pen at or beyond its size is set, and never shrinks.
// Sets pen `pen` (0 or more; others are ignored) to R, G, B (each clamped to 0..255) and the
// colour index, and marks it defined.
void setPenColor(int pen, int r, int g, int b, int index);
// Enters the 73 default pens 0..72.
void fillDefaultPenColors();
// The highest defined pen number.
int penColorCount();
// 1 and the entry's values for a defined pen in 0..highest; 0 (outputs untouched) otherwise.
int penColorLookup(int pen, int& r, int& g, int& b, int& index);

// ---------------------------------------------------------------------------- plot file
// The default device: writes the big-endian plot file to the plot-file stream (nothing while
// the stream is null). Each item is an opcode record and a payload record, each framed by
// its length in bytes before and after it. The header of a frame (the defined pen colours,
// the page, pen 1, width 0) is written before the frame's first drawing. With the word
// "nobuffer" in DERADERU the stream is made unbuffered, so every record reaches the file at
// once. A failed write prints "Plot file write failed: <reason>" once to standard error and
// drops the stream; the kernel and its host go on.
void plotFileDevice(int& op, int& unit, int& count, int& dimension, float* x, float* y);
// Sets the plot-file stream (null: write nothing); the caller keeps the stream and closes it.
// When no device is installed at all, installs the plot-file device.
void krtSetPlotFile(std::FILE* stream);
// Sets the plot-file stream to standard output in binary mode and runs BGNPLT.
void beginPlotToStdout();
