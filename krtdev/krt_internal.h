// Internal routines of the plotting kernel: the call protocol, initialisation, parameter
// checks, numbered messages, the call trace, the report, the date and time service, the
// device parameters and logical units, and the work of the public routines. Only the kernel
// (krtdev/ and krtdev/surface/) and its tests include this header; callers use krtdev.h.
//
// Every public routine runs the same protocol (see krt_routines.cpp):
//     if (!krtEnter()) return;                  // qllogb, then the disabled check
//     krtTraceInt(1, a); krtTraceReal(2, b);    // scalar arguments, by parameter position
//     int severity = 0; qllogc(routine, severity);
//     qlpirg(1, a, low, high, severity); ...    // checks raise numbered messages
//     if (krtMayWork()) { ...the work... }
//     qllogr(routine);
#pragma once

#include <string>

#include "krtdev/krt_state.h"
#include "krtdev/krt_text.h"
#include "krtdev/krtdev.h"

// ---------------------------------------------------------------------------- call protocol
// First step of every public routine: initialises the library when the initialisation
// marker is armed (qldatd, qldata, every counter and table back to its initial value).
void qllogb();
// qllogb, then true unless the library is disabled (the routine must then return at once).
bool krtEnter();
// Copies scalar argument `parameter` (1-based) of the call about to be logged into the trace
// slots. Slots outside the trace buffers are not written.
void krtTraceInt(int parameter, int value);
void krtTraceReal(int parameter, float value);
// Logs a public call and checks its order; severity: the call's severity so far (16 when the
// library is disabled).
void qllogc(int routine, int& severity);
// Closes the call of `routine`; a routine that is not the open one raises error 901, a close
// with nothing open error 902.
void qllogr(int routine);
// True while the current call's severity is below 12 (its work may be done).
bool krtMayWork();
// Records the text argument of the current call for the trace: 40 characters, the last three
// "..." when count exceeds 40; the string parameter number is set when count is above 0.
void qllogg(int parameter, const char* text, int count);
// Initialisation gate: op 2 arms the marker; op 1 answers armed 1 when it was armed (and
// disarms it), else 0.
void qliint(int op, int& armed);
// The marker behind qliint: op 2 stores 31416; op 1 answers whether it held 31416 and
// stores 0. `answered` is always 1.
void initOnceMarker(int op, int& answered, int& armed);
// Settings and tables back to their defaults (part of every initialisation).
void qldata();
// Bit constants and the date and time parameters (part of every initialisation).
void qldatd();
// Fill colours: the reference value, min(count, 256) colour indices (negative ones stored as
// 0) and that count.
void cfscol(float reference, const int* colours, int count);
// Machine characteristic: code 1 bits per word (31), code 2 characters per word (4); any other
// code 0. Determined once per program run.
void qlimch(int code, int& value);
// Installation hook of qlimch: code 1 answers 31, code 2 answers 4, others are not found.
void qlxmch(int code, int& found, int& value);
// Characters per word by probing the scratch unit `unit` (1..99); 0 when undetermined.
void qlncpw(int unit, int& count);

// ---------------------------------------------------------------------------- device parameters and units
// Device parameter set 1 (6 dash and tick lengths), 2 (bold flag and 3 offset pairs) or 3
// (6 text heights) into values when capacity holds the set, count its size; set 4 (frame
// margin) needs capacity 1; otherwise count 0. Determined once per program run.
void qlipdv(int set, int capacity, float* values, int& count);
// Installation hook of qlipdv: answers nothing (found 0) unless a hook is installed.
void qlxpdv(int set, int& found, float* values, int& count);
// Installs the hook qlxpdv asks (null: none) and has the device parameters determined again
// at their next use. For tests.
void krtSetDeviceParameterHook(KrtDeviceParameterHook hook);
// Logical unit of kind 1 (report, 6), 2 (device, 20) or 3 (probe, none: 0); 0 for another kind.
void qlilun(int kind, int& unit);
// Installation hook of qlilun: kind 1 gives 6, kind 2 gives 20, kind 3 gives 0.
void qlxlun(int kind, int& found, int& unit);

// ---------------------------------------------------------------------------- parameter checks
// Each raises its numbered message when the value fails and returns the message's severity
// in `severity` (0 when the value passes).
// Integer within [low, high]; a check with high < low raises error 904.
void qlpirg(int parameter, int value, int low, int high, int& severity);
// Real within [low, high]; a check with high < low raises error 903.
void qlprrg(int parameter, float value, float low, float high, int& severity);
// Integer greater than 0.
void qlpigz(int parameter, int value, int& severity);
// Real greater than 0.0.
void qlprgz(int parameter, float value, int& severity);
// Array dimensions at least the column and row counts of SETXYG (error 204 per parameter).
void qlpxyg(int columnParameter, int columns, int rowParameter, int rows, int& severity);
// Consistency of SETXYG with the non-uniform spacing of SETNSP (errors 206, 207).
void qlpcon(int& severity);

// ---------------------------------------------------------------------------- numbered messages
// Reports error (reporter, code): header and trace line first, the error lines, the frame and
// previous-error lines, the bookkeeping and the error limit. severity: the table's severity,
// 0 for a pair not in the table (which still marks the call as having raised a message).
void qlloge(int reporter, int code, int& severity);
// Error table lookup; all three 0 when the pair is not in the table.
void qllerc(int reporter, int code, int& textIndex, int& errorNumber, int& severity);
// Reports diagnostic (reporter, code) from the message slots.
void qllogm(int reporter, int code);
// Diagnostic table lookup; both 0 when the pair is not in the table.
void qllmsc(int reporter, int code, int& textIndex, int& messageNumber);
// Result diagnostic 23: parameter and value.
void qllogv(int parameter, float value);
// Warning `code` (1..4; others as 1) with its value, on a connected report unit at level 2
// or more; warning 4 at most once per program run.
void qllogw(int code, int value);

// ---------------------------------------------------------------------------- trace and report
// The report level and unit.
void qlgrpl(int& level, int& unit);
// Writes the open call's trace line (and its string line) unless it was already written.
void qllogp();
// Clock reading, clock units per second and resolution; 0, -1, -1 without a clock.
void qltime(int& value, int& rate, int& resolution);
// Elapsed-time diagnostic 31 of the open call.
void qllogt();
// Report header (once per run), execution summary, system status display.
void qllogi();
void qllogs();
void qllogd();
// Name the trace prints for routine n (1..113), chosen by the text-entry flag; "" outside.
std::string krtRoutineName(int routine);
// Parameters of routine n in its trace line; 0 outside 1..113.
int krtRoutineParameterCount(int routine);
// Scalar words routine n copies for its trace (its parameter count; FLTTRC 0).
int krtRoutineArgumentWords(int routine);
// Call-order class of routine n; 1 outside 1..113.
int krtRoutineClass(int routine);
// Writes the trace line of `routine` whose trace slots end at `position`, numbered
// `sequence`, and its string line when asked and the routine has one. No flags change.
void krtWriteTraceLine(int routine, int position, int sequence, bool withStringLine);
// The stream of report unit `unit`: 6 standard output, 0 standard error, a unit opened
// through the logical-unit table its file; null for any other unit.
std::FILE* krtReportStream(int unit);
// Writes one report line (a record) to the report unit; nothing when it is not connected.
void krtWriteReportLine(const std::string& line);
// An integer right-justified in `width` columns, asterisks when it does not fit.
std::string krtEditInteger(long long value, int width);
// A real in 12 columns with 5 significant digits: fixed form (8 columns and 4 blanks) from
// 0.1 up to below 100000 after rounding, and for zero ("0.0000"); exponent form otherwise.
std::string krtEditReal(double value);

// ---------------------------------------------------------------------------- date and time service
// The service over the installation hook: request 1 clock (values: reading, rate,
// resolution; count 3), 2 date text, 3 time text, 4 status-display format (text and count);
// count 0 when nothing is available or the capacity is too small.
void qliops(int request, int capacity, char* text, int* values, int& count);
// qliops request 2 and 3.
void qldate(int capacity, char* text, int& count);
void qlclok(int capacity, char* text, int& count);
// This system's hook: supplies nothing (status 0).
void qlxops(int& request, int& reading, int& capacity, int& status, char* text, int* values,
            int& count);
// Replaces the installation hook (null: qlxops) for the rest of the run. For tests.
void krtSetOpsHook(KrtOpsHook hook);
// Calibrates the clock: ok 1 with its resolution and latest reading, else 0, 1, 0.
void qlcrsl(int& ok, int& resolution, int& reading);
// The status-display format "(1X,A1,11X," + the hook's edit + ")"; length -1 when none.
void qldfmt(int capacity, char* text, int& length);
// Date text "SUNDAY 13 DECEMBER 2026"; length -1 (text blanked) for an invalid date or too
// small a capacity. A year 0..1582 has 1900 added; month 0 takes the day as a day of year.
void qldcnv(int year, int month, int day, int capacity, char* text, int& length);
// Time text "1.05.09 P.M." from hours, minutes, seconds and two finer counts; length -1
// (text blanked) for invalid values or too small a capacity.
void qltcnv(const int* values, int count, int capacity, char* text, int& length);

// ---------------------------------------------------------------------------- grid
// Re-bases the working grid (and box and spacing coordinates) on the grid origin.
void qlxyof();
// Fuzz tolerances of the working grid; keeps the length fuzz in the frame state.
void qlcfuz(float& xFuzz, float& yFuzz);
// The working extent of the grid, or the working box when a box is set.
void krtWorkingExtent(float& xmin, float& xmax, float& ymin, float& ymax);

// ---------------------------------------------------------------------------- pen primitive and device
// Pen primitive: page point (x, y) and operation: 1 draw, 2 move, 3 flush (and clear the line
// width), 4 bold pen, 5 regular pen, 6 begin frame, 7 end frame, 8 end plot, 9 and 10 the
// page corners, 11 fill vertex, 12 fill, 13 query, 14 line width x, 15 and 16 unscaled on
// and off. Polylines are clipped to the page clip rectangle and gathered up to 1000 points.
void qliplt(float x, float y, int op);
// Clips the segment (x1, y1)-(x2, y2) to rect = {x min, x max, y min, y max}: code 0 inside
// (unchanged), -1 cut, 1 outside. The end points come back in the order they went in.
void qldclp(float x1, float y1, float x2, float y2, const float rect[4], float& ox1, float& oy1,
            float& ox2, float& oy2, int& code);
// qldclp on points {x, y} while page clipping is on; the points unchanged (code 0) while off.
void qlclip(const float from[2], const float to[2], const float rect[4], float fromOut[2],
            float toOut[2], int& code);
// Record writers of the plot-file device (nothing while there is no plot-file stream): the
// defined pen colours (opcode 10), the page in inches (6), a pen (4), a width divided by
// PMUFAC (12), and n points with opcode 1 (regular polyline), 7 (bold) or 9 (fill).
void writePlotColors();
void writePlotPage();
void writePlotPen(int pen);
void writePlotWidth(float width);
void writePlotPoints(int opcode, int n, const float* x, const float* y);
// Begins a frame at the device (qliplt op 6).
void qlbplt();
// Sends the page bounds to the device.
void qlpbnd();
// Plot-state hook; code 300 flushes the gathered polyline.
void qlpsta(int code);
// The fill's one-value slot: op 1 stores, op 0 reads when full, op -1 empties.
void qlblno(int op, float& value);
// Line-start state: op 1 reads, any other op writes.
void qlsetd(int op, float& first, float& last);
void qlipen(int op, int& value);

// ---------------------------------------------------------------------------- transforms
// Working point to page point through gKrtTransform.
void qlcpwn(float x, float y, float& pageX, float& pageY);
// Map point to page point: relative to the grid origin, through usrgrd and qlcpwn.
void krtMapToPage(float x, float y, float& pageX, float& pageY);
// Page point to map point: qlcppg plus the grid origin.
void qlppds(float pageX, float pageY, float& x, float& y);
// User grid transform hook: (u, v) = (x, y) in this system.
void usrgrd(float x, float y, float& u, float& v);
// Z range of the grid z (column count x row count nodes, rows `rowDimension` apart; a
// negative dimension counts as 0): nodes within EPSNUL of the null value are skipped when
// SETNUL is on; a flat range becomes (v, v + 0.01).
void qlzrge(const float* z, int rowDimension, int columnCount, int rowCount, float& zmin,
            float& zmax);
// Scattered-data hook: operation `op` with its arguments in `values` (capacity floats);
// count: what it found (0 nothing). No scattered-data source is attached in this system, so
// it answers count 0 to every operation and leaves `values` alone.
void usrsdp(int op, int& count, float* values, int capacity);

// ---------------------------------------------------------------------------- lines
// The grid arguments that draped lines and arrowheads carry down to the surface routines:
// the elevation grid of the display and its work array.
struct KrtSurfaceArgs {
    float* elevations = nullptr;
    int columns = 0, rows = 0;
    int* work = nullptr;
    int workSize = 0;
};
// Polyline of n map points in line type `type` (0 nothing, below 2 solid, 2 bold, 3..12
// dashed; above 12 solid).
void qlmlne(const float* x, const float* y, int n, int type);
// One point (page units) of a dashed line of `type`: op 2 moves there and starts the pattern;
// ops 1, 4, 7 continue it (1 draws the dashes, 7 only moves through them, 4 advances the
// pattern silently); any other op starts the pattern without moving.
void qldash(float x, float y, int type, int op);
// Bold stroke of one dash piece from the dash state's last point to (x, y).
void qlbdsh(float x, float y);
// Bold polyline of n map points with mitred joins (bold-join mode).
void qlpmbl(const float* x, const float* y, int n);
// The saved copy of the dash state: op -1 disables it, -2 enables it; while enabled op 1
// saves the dash state and op 2 restores it; every other call does nothing.
void qldpar(int op);
// Arrowheads at the ends of a line of n points (z may be null below line mode 5): the end
// arrow of setarw, or of type 1 for a negative line type when setarw set none; the start
// arrow of setarw. Line modes below 5 draw through qlpahd, 5 and above through qlpahv.
void qlahdp(int lineMode, int lineType, const float* x, const float* y, const float* z, int n,
            const KrtSurfaceArgs& surface);
// One open arrowhead of `type` and `size` at the last point (atEnd 1) or the first. Line
// mode 1 takes page points and draws with qliplt, 2 draws a solid map polyline, 3 drapes it
// on the surface, 4 on the faulted surface; other modes below 5 draw with qliplt.
void qlpahd(int type, int atEnd, float size, int lineMode, const float* x, const float* y,
            int n, const KrtSurfaceArgs& surface);
// The perspective arrowhead: as qlpahd, its points projected into the view.
void qlpahv(int type, int atEnd, float size, const float* x, const float* y, const float* z,
            int n);
// 3-D polyline of n points (x, y map, z elevation) in the perspective view, in line type
// `type`: each segment projected, clipped to the window on the page and drawn; a null
// coordinate (while SETNUL is on) drops the segment it starts and shortens the one it ends.
void qlvlnf(const float* x, const float* y, const float* z, int n, int type);
// A polyline of map points draped on the current surface (cut at the grid lines, given z
// from the grid, drawn on the map or, in the perspective view, without what the surface
// hides); and on the faulted surface.
void qlslne(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface);
void qlslnf(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface);
// Bold polyline of n page points: the device's bold pen, or offset copies when the device
// asks for them (device parameter set 2).
void krtBoldPolyline(const float* px, const float* py, int n);
// Geometry of an open arrowhead at the last point (atEnd 1) or the first of the n points:
// the tip and tail indices (the tail the nearest point that differs from the tip) and the
// head B1, tip, B2 in `headX`, `headY`, with `length` along the line (fixed size: size x
// scale x lengthFactor x PMUFAC, width a quarter; other types: size x the end segment,
// width a third) and the base point M where the barbs meet the line. False when fewer than
// two distinct points.
bool krtArrowHead(int type, int atEnd, float size, float scale, float lengthFactor,
                  const float* x, const float* y, int n, int& tip, int& tail, float headX[3],
                  float headY[3], float& baseX, float& baseY);
// Map units per page unit along x and y of the map area that NULMAP fits into the window
// (the grid of SETXYG in the proportions of SETPRP).
void krtMapUnitsPerPage(float& ux, float& uy);
// Grid units per page unit of the map frame (the scale F of fixed-size arrowheads).
float krtArrowScale();
// Left normal of p1 -> p2 scaled to `length`; (0, 0) for a zero-length segment.
void qlnvec(float x1, float y1, float x2, float y2, float length, float& nx, float& ny);
// Unit normal of p1 -> p2, left for side > 0, right for side < 0; (0, 0) for side 0 or a
// zero-length segment.
void qlnorm(float x1, float y1, float x2, float y2, float side, float& nx, float& ny);
// Angle in radians between the vectors a and b (0 when either is zero).
void qlacos(float ax, float ay, float bx, float by, float& angle);
// Lengthens the segment by e at each end (e < 0 shortens); a segment whose squared length is
// within the length fuzz comes back unchanged.
void qllinx(float x1, float y1, float x2, float y2, float e, float& ox1, float& oy1, float& ox2,
            float& oy2);

// ---------------------------------------------------------------------------- solid fills
// Fills the polygon x, y (n points; a null mark, x or y within 1e15 of 1e20, ends one contour
// and starts the next) with the holes hx, hy (holeCount points, contours likewise) appended,
// by the odd winding rule: the tessellator's triangles each go through qlmply.
void tessPolygonWithHoles(float* x, float* y, int& n, float* hx, float* hy, int& holeCount);
// Fills one piece of at most 1000 map points: mapped to the page, clipped to the window
// rectangle and sent as one device fill.
void qlmply(const float* x, const float* y, int n);
// Clips the polygon x, y (n points) against one line: axis 1 x, 2 y; side 1 keeps values up
// to `bound`, -1 keeps values from it. At most `max` vertices go out.
void qlclwn(int n, const float* x, const float* y, int axis, int side, float bound, int max,
            int& outCount, float* outX, float* outY);
// Side test of qlclwn: code 1 inside, 0 outside.
void qlcwpi(float x, float y, int axis, int side, float bound, int& code);
// Where the edge (x1, y1)-(x2, y2) crosses the line of `axis` at `bound`.
void qlcwin(float x1, float y1, float x2, float y2, int axis, float bound, float& x, float& y);
// Appends (x, y) to the output while it holds fewer than `max` vertices, else sets full.
void qlcwpt(float x, float y, int max, int& count, float* outX, float* outY, int& full);
// Copies n reals.
void qlmvra(const float* source, int n, float* destination);

// ---------------------------------------------------------------------------- perspective view
// Built in krtdev/surface/. Points are in working coordinates unless said otherwise.
// Builds the projection of the current grid, z range and base z (MSHVUE).
void qlprjc();
// Picture-plane point (u, v) of a scaled point (x, y, z).
void qlprsp(float x, float y, float z, float& u, float& v);
// Near-corner frame of the view (corner, directions, flags, front line).
void qlzset();
// Working units per page unit along x, y and z at the view centre.
void qlrtio();
// View hook: the eye and the view centre in map coordinates, which it may change; this
// system's hook changes nothing in the view of SETVUE.
void usrvue(float& ex, float& ey, float& ez, float& cx, float& cy, float& cz);
// Visibility of the point (x, y, z) against the horizon of the last MSHVUE, built in
// `surface`'s work array: 1 visible, 0 hidden, 2 undecided (on the horizon). Without a
// complete horizon every point is visible.
void qlsvis(float x, float y, float z, const KrtSurfaceArgs& surface, int& code);
// The point x between a (code `codeA`) and b where the visibility changes, found by halving
// until it lies within about 0.01 inch on the page. a, b and x hold x, y, z.
void qlchng(const KrtSurfaceArgs& surface, const float a[3], const float b[3], int codeA,
            float x[3]);
// Polyline of n points in the view, line type `type` (below 2 solid, 2 bold, 3..12 dashed).
void qlvlne(const float* x, const float* y, const float* z, int n, int type);
// One point of a draped line: op 0 starts a piece, op 1 continues it (the hidden parts
// left out in the perspective view).
void qldadp(int op, float x, float y, float z, int type, const KrtSurfaceArgs& surface);
// The pen of draped lines: op 0 or below moves, 1 or above draws (through the dash routine
// for a line type above 2), leaving out the blank box while it is set.
void qldpnt(int op, float x, float y, int type);
void qlepnt(int op, float x, float y, int type);

// ---------------------------------------------------------------------------- work of the public routines
// Called by the public routines when the call may do its work.
void nulmapWork();
void maplneWork(float* x, float* y, int count, int lineType);
void clcpwnWork(float x, float y, float& pageX, float& pageY);
void srftxcWork(float* x, float* y, int count, int lineNumber, int textStyle, const char* text,
                int charCount, float* elevations, int columns, int rows, int* work,
                int workSize);
void srfpacWork(float* x, float* y, int count, int pattern, const char* text, int charCount,
                int textStyle, float* elevations, int columns, int rows, int* work,
                int workSize);
void mshvueWork(float* elevations, int columns, int rows, int* work, int workSize);
void vuecacWork(int side, float offset, int justification, int textStyle, const char* text,
                int charCount);
// Width of the widest line of the first count characters at the given height.
void qltxsz(const char* text, int count, float height, float& width);
// Page point to working point.
void qlcppg(float pageX, float pageY, float& x, float& y);
// z of the elevation grid (IDMXCL x IDMYRW, column-major) at working point (x, y) over the
// grid nx x ny from xmin..xmax, ymin..ymax (spacing flag 1: the column and row coordinates
// give the lines): bilinear in its cell, extrapolated within 1/10,000 of the extent beyond
// the grid; status 0 when computed, 1 when undefined (outside, or a null corner).
void qldhgt(float x, float y, const float* elevations, int columns, int rows, int nx, float xmin,
            float xmax, int ny, float ymin, float ymax, int spacingFlag,
            const float* columnCoordinates, const float* rowCoordinates, float& z, int iflnul,
            float zgdnul, float epsnul, int& status);

// ---------------------------------------------------------------------------- overlap protection
// Builds the occupancy bitmap, empty, over the current window on the page (SETOVP 2).
void qloint();
// Frees the bits and allocates nx x ny zeroed cells of about 0.01 page units over a window of
// xlen x ylen page units; a window that cannot be had at that size gets coarser cells.
void allocOverlapBitmap(float xlen, float ylen, int& nx, int& ny);
// One bit of the bitmap by its number i + (j - 1) nx; numbers outside it are left alone
// (set) or read as clear (test).
void setOverlapBit(int n);
int testOverlapBit(int n);
// Marks the cells of the bitmap that the text box (centre x, y in page units, height h,
// width w, sine s and cosine c of its angle) covers. Nothing without a bitmap.
void qloset(float x, float y, float h, float w, float s, float c);
// 0 when the box touches no marked cell, 1 when it touches one, 2 when it leaves the bitmap;
// 0 without a bitmap.
void qlochk(float x, float y, float h, float w, float s, float c, int& result);
// Winding number of the closed polygon xs, ys (n points) about (px, py); 2 when the point
// lies on an edge.
void qlowna(float px, float py, const float* xs, const float* ys, int n, int& w);
// Overlap answer for a text of SRFTXC at map point (x, y), line `lineNumber`, style
// `textStyle`: 0 free, 1 taken (or the point is not visible, or the box leaves the window),
// 2 the box leaves the bitmap. Nothing is registered.
void clcovp(float x, float y, int lineNumber, int textStyle, const char* text, int charCount,
            float* elevations, int columns, int rows, int* work, int workSize, int& result);

// ---------------------------------------------------------------------------- label placement
// Lower-left corner (x, y) of a width x height label inside the page polygon xs, ys (n
// points; a point whose x is within 1e15 of 1e20 ends one closed part): status 0 when found
// with 0.04 page units of clearance from every edge, 1 otherwise (the corner is still set when
// a place was found).
void qlsllc(const float* xs, const float* ys, int n, float width, float height, float& x,
            float& y, int& status);
// Fit score of a label box centred at (cx, cy) inside the polygon: the smaller clearance plus
// 0.3 times the larger; -0.1 when the box does not fit.
void qlstst(const float* xs, const float* ys, int n, float cx, float cy, float w, float h,
            float& score);
// Signed distance d along the line u = p from (p, q) to the polygon us, vs: the nearest
// crossing, negative when the point is outside; -1e6 when the line misses the polygon.
void qlsdst(const float* us, const float* vs, int n, float p, float q, float nullValue,
            float tolerance, float& d);

// ---------------------------------------------------------------------------- pattern-filled polygons
// SRFPAC's pattern path: the label (placed, drawn and kept clear by the blank box) and the
// pattern fill with its boundary line, in line mode 2.
void qlspat(const float* x, const float* y, int n, int pattern, const char* text, int charCount,
            int textStyle, const KrtSurfaceArgs& surface);
// The boundary x, y (n map points) located on the page for label placement: at most max
// points into px, py and their count; failed 1 when a point cannot be located (off the grid,
// in a null cell, hidden for good) or max is too small, else 0.
void qlsppb(const float* x, const float* y, int n, const KrtSurfaceArgs& surface, int max,
            float* px, float* py, int& count, int& failed);
// The visible page location of the map point (x, y) on the perspective surface: a point the
// surface hides is lifted towards the grid's top until it shows; failed 1 when it has no
// height or stays hidden.
void qlshvs(float x, float y, const KrtSurfaceArgs& surface, float& px, float& py, int& failed);

// ---------------------------------------------------------------------------- fill patterns
// Fills the polygon x, y (n map points, holes after null marks) with `pattern` (1..6
// hatching, 7..999 tiles, below 1 none) at spacing s page units, ux and uy map units per page
// unit, and draws its boundary in line type `boundaryType` (below 1 none); every stroke is a
// line in line mode `mode`.
void qlplyp(int mode, const float* x, const float* y, int n, int pattern, float s, float ux,
            float uy, int boundaryType, const KrtSurfaceArgs& surface);
// The polygon's extent over its points that are not null.
void qlplyr(const float* x, const float* y, int n, float& xmin, float& xmax, float& ymin,
            float& ymax);
// Draws the tiles (tx, ty, ids: count stroke points of a tile tw x th, normalised units) over
// [x0, xEnd] x [y0, yEnd] of the normalised polygon of the fill, classified in a gx x gy grid.
void qltilp(int mode, int gx, int gy, const float* tx, const float* ty, const int* ids, int count,
            float tw, float th, float x0, float y0, float xEnd, float yEnd,
            const KrtSurfaceArgs& surface);
// Classifies the gx x gy cells over [x0, xEnd] x [y0, yEnd] (row j at grid[(j - 1) gx ..]):
// -1 inside the polygon xn, yn, 1 outside, 0 crossed by its boundary.
void qlplyf(const float* xn, const float* yn, int n, int* grid, int gx, int gy, float x0,
            float xEnd, float y0, float yEnd);
// Marks with 0 every cell that an edge of the polygon passes through.
void qlpolb(float x0, float y0, float xEnd, float yEnd, const float* xn, const float* yn, int n,
            int gx, int gy, int* grid);
// Edge index of the point-in-polygon test over the polygon's own x range (min(n, 100) slabs,
// vertical edges left out); failed 1 beyond 25,000 entries.
void qlptsi(const float* xn, const float* yn, int n, float nullValue, float tolerance,
            KrtEdgeIndex& index, int& failed);
// Point in polygon through that index: -1 inside, 1 outside, 0 on the boundary.
void qlptsj(float x, float y, const float* xn, const float* yn, const KrtEdgeIndex& index,
            float xTolerance, float yTolerance, int& result);
// Sets n integers to `value`.
void qlgprf(int value, int n, int* array);
// The slab of an edge index (1-based, clamped to its slabs) that holds x.
int krtEdgeSlab(const KrtEdgeIndex& index, double x);

// ---------------------------------------------------------------------------- pattern strokes
// Edge index of the pattern fill's normalised polygon over lo..hi (min(n, 50) slabs); failed 1
// beyond 20,000 entries.
void qlstsi(const float* xn, const float* yn, int n, float lo, float hi, KrtEdgeIndex& index,
            int& failed);
// Draws the parts of the stroke (x1, y1)-(x2, y2), normalised units, that lie inside the
// polygon of the fill, in line mode `mode` and line type `type`.
void qlpats(int mode, float x1, float y1, float x2, float y2, int type,
            const KrtSurfaceArgs& surface);
// Intersections of the stroke with the polygon's edges through the index, at most max into
// ox, oy (failed 1 when there are more).
void qlsntr(float x1, float y1, float x2, float y2, const float* xn, const float* yn,
            const KrtEdgeIndex& index, float* ox, float* oy, int& count, int max, int& failed);
// Intersection of segments a = (x1, y1)-(x2, y2) and b = (x3, y3)-(x4, y4): kind 0 none, 1 one
// point (x, y), 2 collinear.
void qlints(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
            int& kind, float& x, float& y);
// Point in polygon through the stroke index: -1 inside, 1 outside, 0 on the boundary.
void qlstsj(float x, float y, const float* xn, const float* yn, const KrtEdgeIndex& index,
            float xTolerance, float yTolerance, int& result);
// Draws n normalised points of the fill's polygon as one line in line mode `mode` (1 plain, 2
// and 7 draped, 3 block side, 4 fence panel, 6 faulted surface), in batches of 250 points.
void qlpatl(int mode, const float* xn, const float* yn, int n, int type,
            const KrtSurfaceArgs& surface);

// ---------------------------------------------------------------------------- plain, block and fence lines
// Built in krtdev/surface/. Line mode 1: n page points as given, in line type `type` (0 and 1
// solid, 2 bold, 3..12 dashed; negative asks for an end arrowhead).
void qlplne(const float* x, const float* y, int n, int type);
// Line mode 3: stroke points (u, w) on the block side of the block-side transform, in the view.
void qlblkl(const float* x, const float* y, int n, int type);
// Line mode 4: stroke points on a fence panel, in the view, without what the surface hides.
void qlfncl(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface);
