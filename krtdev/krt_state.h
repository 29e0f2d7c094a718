// The plotting kernel's global state.
//
// The kernel is a set of routines over a few global records that live for the whole run.
// Every initialisation (the first public call after the program starts, after BGNPLT and
// after ENDPLT) resets them to their defaults; nothing is reallocated. What must outlive an
// initialisation (the initialisation markers, the warn-once flags, the pen colour table, the
// text-entry flag, the view mode, the values that are determined once per program run) sits
// in gKrtRunState, which only krtResetRunState (tests) puts back to its program-start values.
//
// Flags of the call protocol hold kKrtMarker (31416) when set and 0 when clear; any other
// value counts as clear. Only the kernel and its tests include this header.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "krtdev/krtdev.h"

// ---------------------------------------------------------------------------- fixed values
constexpr int kKrtMarker = 31416;
constexpr int kKrtRoutineSlots = 128;  // per-routine tables; routines are numbered 1..113
constexpr int kKrtFirstRoutine = 1;
constexpr int kKrtLastRoutine = 113;
constexpr int kKrtTraceWords = 32;          // words of each trace buffer
constexpr int kKrtTraceOverflowAbove = 23;  // a push leaving the position above this overflows
constexpr int kKrtStringTraceLength = 40;
constexpr int kKrtMessageSlots = 8;
constexpr int kKrtStatusWords = 512;
constexpr int kKrtFillColours = 256;

inline bool krtIsSet(int flag) { return flag == kKrtMarker; }
inline int krtFlag(bool set) { return set ? kKrtMarker : 0; }

// Severities of numbered messages.
enum : int {
    kKrtNoSeverity = 0,
    kKrtWarning = 4,
    kKrtRecoverable = 8,  // the call is still attempted
    kKrtError = 12,       // the call's work is skipped
    kKrtFatal = 16        // the library is disabled
};

// Routine numbers: the public routines of this system and the key routines of the protocol.
enum : int {
    kRoutineSrfpac = 2,
    kRoutineSrftxc = 5,
    kRoutineSetpen = 8,
    kRoutineSetsym = 10,
    kRoutineBgnplt = 11,
    kRoutineNxtfrm = 12,
    kRoutineEndplt = 13,
    kRoutineSetrpl = 14,
    kRoutineSetmsr = 15,
    kRoutineSetxyg = 17,
    kRoutineSetnul = 18,
    kRoutineSetprp = 21,
    kRoutineSetpag = 22,
    kRoutineSetwin = 23,
    kRoutineSetcon = 24,
    kRoutineSetvue = 29,
    kRoutineSetslb = 31,
    kRoutineMshvue = 35,
    kRoutineMaplne = 37,
    kRoutineClcpwn = 41,
    kRoutineVuecac = 46,
    kRoutineSetpat = 53,
    kRoutineSetfnt = 65,
    kRoutineNulmap = 79,
    kRoutineSeteye = 81,
    kRoutineSetang = 95,
    kRoutineSetanc = 96,
    kRoutineSetovp = 97,
    kRoutineSetwgt = 98,
    kRoutineSetspc = 108
};

// Call-order classes of the routines (checked by qllogc).
enum : int {
    kClassTraceOnly = 1,
    kClassBeginPlot = 2,
    kClassNextFrame = 3,
    kClassEndPlot = 4,
    kClassFrameSetting = 5,
    kClassPrerequisite = 6,
    kClassPlainSetting = 7,
    kClassMapDisplay = 8,
    kClassViewDisplay = 9,
    kClassMeshDisplay = 10,
    kClassMapAnnotation = 11,
    kClassViewAnnotation = 12,
    kClassPageAnnotation = 13,
    kClassCaptionText = 14,
    kClassSurfaceAnnotation = 15,
    kClassCrossSection = 16
};

// Reporters of numbered messages that are not public routines.
enum : int {
    kReporterCallOrder = 15,  // qllogc's call-order findings (no table rows)
    kReporterCallClose = -18,
    kReporterTiming = -20,
    kReporterRealRange = -24,
    kReporterIntegerRange = -25,
    kReporterRealPositive = -26,
    kReporterIntegerPositive = -27,
    kReporterIncreasing = -28,
    kReporterResult = -29,
    kReporterArrayDimensions = -30,
    kReporterSpacing = -31,
    kReporterTextResult = -32
};

// ---------------------------------------------------------------------------- call statistics
struct KrtCallStats {
    int sectionClass[kKrtRoutineSlots];
    int completedCalls[kKrtRoutineSlots];  // calls that ended with severity below 12
    int calls[kKrtRoutineSlots];           // calls begun
    int argumentWords[kKrtRoutineSlots];   // scalar words the routine copies for its trace
    long long time[kKrtRoutineSlots];      // accumulated elapsed clock units
    char stringTrace[kKrtStringTraceLength];  // text argument of the current call
};

// ---------------------------------------------------------------------------- frame state
struct KrtFrameState {
    // Call protocol.
    int initialised = 0;
    int disabled = 0;
    int openRoutine = 0;
    int totalCalls = 0;
    int sequence = 0;  // call sequence number, kept modulo `modulus`
    int modulus = 10000;
    int callSeverity = 0;
    int callMessage = 0;
    int callTraced = 0;
    int messageFreeCalls = 0;
    int frames = 0;
    int messageFreeFrames = 0;
    int frameMessage = 0;
    int frameSeverity = 0;
    int runMessage = 0;
    int runSeverity = 0;
    int accumulatedSeverity = 0;
    int errorLimit = 1600;
    int lastMessageCall = 0;
    int traceLevel = 3;    // report level at which every call is traced
    int headerLevel = 2;   // report level for the header
    int messageLevel = 2;  // report level for numbered messages
    int summaryLevel = 2;  // report level for the execution summary
    int timing = 0;
    int callStartTime = 0;
    int callEndTime = 0;
    int frameEmpty = 0;
    int mapDisplayDone = 0;
    int viewDisplayDone = 0;
    int frameOpen = 0;
    int plotEnded = 0;
    int headerPrinted = 0;
    int firstRoutine = kKrtFirstRoutine;
    int lastRoutine = kKrtLastRoutine;
    int traceInts[kKrtTraceWords];
    float traceReals[kKrtTraceWords];
    int tracePosition = 0;
    int traceOverflow = 0;
    // The first call of a run is traced late, at the second call: its routine and slots.
    int firstCallRoutine = 0;
    int firstCallInts[kKrtTraceWords];
    float firstCallReals[kKrtTraceWords];

    // Report level IFLRPL and unit IUNRPL (SETRPL).
    int iflrpl = 3;
    int iunrpl = 6;

    // Page (SETPAG) and the page rectangle that drawing is clipped to.
    float xpglen = 0, ypglen = 0, xpgoff = 0, ypgoff = 0;
    float pageClip[4] = {0, 0, 0, 0};  // x min, x max, y min, y max
    // Window (SETWIN); SETWIN is a prerequisite of every display.
    float xwnlen = 0, ywnlen = 0, xwnoff = 0, ywnoff = 0;
    // Measure (SETMSR, SETFAC) and the page scale in inches per page unit (1 / PMUFAC).
    float pmufac = 1, pltfac = 1, pageScale = 1;
    // Fuzz tolerances of the working grid (qlcfuz).
    float xFuzz = 0, yFuzz = 0, lengthFuzz = 0;
};

// ---------------------------------------------------------------------------- section state
struct KrtSectionState {
    int intSlots[kKrtMessageSlots];  // message values I1..I8
    float realSlots[kKrtMessageSlots];  // message values R1..R8
    int slotIndex = 0;
    int stringTraceLength = kKrtStringTraceLength;
    int stringParameter = 0;  // text parameter recorded by the current call, 0 none
    int statusDisplayCount = 0;
    int surfaceKind = 0;           // 0 none, 1 map surface (NULMAP), 4 perspective (MSHVUE)
    // Blank box, page units {x min, x max, y min, y max}: while the flag is 1 draped strokes
    // leave it out (a pattern fill keeps its label clear).
    int blankBox = 0;
    float blankBoxRect[4] = {0, 0, 0, 0};
    int internalDiagnostics = 0;   // per-routine table in the summary; no routine sets it
    int statusWordCount = kKrtStatusWords;
};

// ---------------------------------------------------------------------------- pens
struct KrtPens {
    int devicePen = 1;  // pen number a device last selected
    int ipnreg = 1;     // regular pen
    int ipnbld = 1;     // bold pen
    float lineWidth = 0;  // current line width (setlwd)
    // Arrowheads at the first and at the last point of a line (setarw).
    int startArrowKind = 0;
    float startArrowSize = 0.1f;
    int endArrowKind = 0;
    float endArrowSize = 0.1f;
};

// ---------------------------------------------------------------------------- grid
struct KrtGridState {
    // User copy, as given to SETXYG, and the cell sizes.
    int inmxcl = 0, inmyrw = 0;
    float xgdmin = 0, xgdmax = 0, ygdmin = 0, ygdmax = 0;
    float xCell = 0, yCell = 0;
    // Working copy relative to the grid origin (qlxyof).
    float workXmin = 0, workXmax = 0, workYmin = 0, workYmax = 0;
    // Null value (SETNUL).
    int iflnul = 0;
    float zgdnul = 0, epsnul = 0;
    // Orientation (SETORN) and non-uniform spacing (SETNSP), with the working copies of the
    // spacing coordinates relative to XGDMIN and YGDMIN.
    int iflorn = 0, iaxorn = 1;
    int iflnsp = 0;
    int nspColumns = 0, nspRows = 0;
    std::vector<float> xclarr, yrwarr, xclWork, yrwWork;
    // Box limits (SETBOX) and their working copy relative to the box origin.
    int iflbox = 0;
    float xbxmin = 0, xbxmax = 0, ybxmin = 0, ybxmax = 0, zbxmin = 0, zbxmax = 0;
    float workBox[4] = {0, 0, 0, 0};  // x min, x max, y min, y max
    int iflsmt = 0;  // smoothing
    int iflzbd = 0;  // z bounds
    float zbdmin = 0, zbdmax = 0;
    // Lengths of the device parameters in page units: dash and tick lengths (set 1) and the
    // three bold offset pairs (set 2). SETMSR rescales them.
    float dashTickLengths[6] = {0, 0, 0, 0, 0, 0};
    float boldOffsets[6] = {0, 0, 0, 0, 0, 0};
};

// ---------------------------------------------------------------------------- view
// Date and time texts of the report, prepared once per run from the installation hook.
struct KrtDateTimeState {
    int prepared = 0;        // first-use flag
    int clockAvailable = 0;
    int latestReading = 0;
    int clockRate = 0;
    int resolution = 0;
    int formatCapacity = 60;
    int dateCapacity = 50;
    int timeCapacity = 50;
    std::string dateText, timeText, statusFormat;
};

// The horizon of the perspective view: where its parts lie in the caller's work array, the
// range of bearings it covers, and the walk along one bin in progress. Positions are 1-based
// (position p is element p - 1 of the work array). Built by MSHVUE (krtdev/surface/).
struct KrtHorizonState {
    // Bearings, radians: the lower and upper bearing and the width of the range, which
    // passes through the bearing pi when `wraps` is 1; H bins divide it.
    float lowBearing = 0, highBearing = 0, bearingWidth = 0;
    int wraps = 0;
    int bins = 0;  // H
    // Layout: B words of node codes, then the H + 1 list heads, then the list nodes (upwards
    // from nextNode); entries are allocated downwards from the end (nextEntry).
    int codeWords = 0;   // B
    int nodeWords = 1;   // E: words per list node and list head
    int entryWords = 1;  // 1, or 2 when a column or row index does not fit 12 bits
    int fixedWords = 0;  // N0 = E + B + E H
    int nextNode = 0, nextEntry = 0;
    int overflow = 0;       // the work array ran out; nothing more is added
    long long wordsUsed = 0;  // what the horizon needs, counted on after an overflow
    int workSize = 0;       // IDMWRK of the display that built it
    int ready = 0;  // 2 while being built, 1 when built whole: the visibility test may walk it
    // Walks see only border and null-boundary edges (the silhouette test sets this).
    int restricted = 0;
};

// The mesh pass: the segment or edge being worked on and the phase of the work.
struct KrtMeshPassState {
    float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;  // working coordinates
    int i1 = 0, j1 = 0, i2 = 0, j2 = 0;                     // node indices, 1-based
    int pass = 0;      // 1 while the lines of constant x are drawn (codes computed), else 0
    int phase = 0;     // horizon build: 1 border, 2 null boundary, 0 silhouette
    int nullPass = 0;  // 1 during the null-boundary visit of the interior edges
};

// Draped lines: what one line carries from piece to piece.
struct KrtDrapeState {
    int continues = 0;          // the last piece ended where the next starts (no move needed)
    int previousUndefined = 0;  // the point before has no z
    float endX = 0, endY = 0, endZ = 0;  // end of the last segment, working coordinates
    float lastX = 0, lastY = 0, lastZ = 0;  // last point of the perspective pen and its code
    int lastVisibility = 0;
    float penX = 0, penY = 0;  // qlepnt's remembered page point
};

// The eye view (view mode 2): the eye stands at `eyePoint` and looks at `lookAt` (map x, y
// and z) through a field of view of half-angle `angle` (radians) across the window, like a
// camera. No routine of this system writes the three or selects the view mode; the frame
// below is derived from them each time the projection is set up. Nothing nearer than
// `nearDepth` in front of the eye is visible.
struct KrtEyeView {
    float eyePoint[3] = {0, 0, 0}, lookAt[3] = {0, 0, 0};
    float angle = 0;
    float nearDepth = 0;
    float ca = 1, sa = 0;  // bearing of the line of sight in plan, from +x
    float cb = 1, sb = 0;  // its elevation angle
    float th = 0, tv = 0;  // tangents of the half-angles across and up
    float focal = 0;       // page units
    float centreX = 0, centreY = 0;  // the page centre of the window
};

struct KrtViewState {
    // SETVUE: distance factor, inclination as stored (clamped), azimuth as given, and the
    // polar and plan angles of the eye in degrees. The projection raises the distance factor
    // to at least 1.05 and rewrites it as eye distance / sphere radius.
    float datsph = 0, thdinc = 0, phidxy = 0;
    float polarAngle = 0, planAngle = 0;
    // Proportions (SETPRP).
    int iflprp = 0;
    float xprfac = 1, yprfac = 1, zprfac = 1;
    // Slab (SETSLB) and hidden lines.
    int iflslb = 0;
    float slbhgt = 0.14f;
    int iflhid = 1, iflund = 1;
    // Scale factors of the current perspective view.
    float sx = 1, sy = 1, sz = 1;

    // The perspective view that the last MSHVUE set up. The viewer's axes and captions read
    // these fields. Scaled units are working units times (sx, sy, sz); working x and y are
    // map x and y less the grid origin (qlgxym).
    float zmin = 0, zmax = 0;     // z range of the displayed grid, nulls left out
    float baseZ = 0;              // bottom of the block under the surface
    float centre[3] = {0, 0, 0};  // M: centre of the scaled data box
    float eye[3] = {0, 0, 0};     // E: the eye, scaled units
    float eyeDistance = 0;        // D = |E - M|
    float sight[3] = {0, 0, 0};   // n: unit vector from E towards M
    float tilt = 0;               // sqrt(1 - n_z^2); 0 for a vertical view (|n_z| > 0.9999)
    float sphereRadius = 0;       // R: half the diagonal of the scaled box
    float halfWidth = 0;          // W: half the picture's width in the picture plane
    // Depth codes of the horizon: trunc((horizontal distance - origin) / step), 0..levels.
    float depthOrigin = 0, depthStep = 0;
    int depthLevels = 15;
    float eyeWork[3] = {0, 0, 0};  // the eye in working coordinates
    // The near-corner frame (qlzset): the grid corner nearest the eye, the two directions
    // (x, y of -1, 0 or 1) along which the two vertical scales are offset, the flags of the
    // x scale, the y scale and of an eye outside the grid's x-y range (0: does not apply),
    // and the front line (x1, y1, x2, y2) facing the eye, where the vertical scales stand.
    float nearCorner[2] = {0, 0};
    int direction1[2] = {0, 0}, direction2[2] = {0, 0};
    int xScaleFlag = 0, yScaleFlag = 0, eyeOutside = 0;
    float frontLine[4] = {0, 0, 0, 0};
    // Working units per page unit along x, y and z at the view centre (qlrtio).
    float unitsPerPage[3] = {0, 0, 0};
    // Block-side transform (T0, T1, T2, T3): a stroke point (u, w) of a block or fence panel
    // becomes the 3-D point (T0 + T2 u, T1 + T3 u, w). No routine of this system sets it.
    float blockSide[4] = {0, 0, 0, 0};

    KrtEyeView eyeView;
    KrtHorizonState horizon;
    KrtMeshPassState mesh;
    KrtDrapeState drape;
    KrtDateTimeState dateTime;
};

// ---------------------------------------------------------------------------- text and symbols
struct KrtTextState {
    int itpfnt = 1;    // font
    int itxwgt = 1;    // weight
    int itanch = 2;    // anchor
    float txtang = 0;  // angle in degrees
    float spcln = 0.5f;  // line spacing of multi-line text
    float textHeights[6] = {0, 0, 0, 0, 0, 0};   // heights of text styles 1..6 (qlchgt)
    float styleHeights[6] = {0, 0, 0, 0, 0, 0};  // second table, read by the text routines
    int itpsym = 1;  // symbol drawn at the points of SRFTXC
    int iflovp = 0;  // overlap mode
    int hiddenText = 0;  // settov: draw multi-line surface text at hidden points
    // setcnl: first/last character override of the stroke-font routine.
    int cnlFlag = 0, cnlCount = 0, cnlPosition = 0;
    // The x that marks a pen lift in the point lists of the character routines; the text
    // routines store -98765 before they ask for characters.
    float penUpMarker = -1.0f;
};

// ---------------------------------------------------------------------------- fills
struct KrtFillState {
    float dstpat = 0.07f;  // spacing of pattern lines
    int itplne = 1;        // boundary line type of pattern fills (0 none)
    float colourReference = 0;
    int colours[kKrtFillColours];
    int colourCount = 0;
    int srfpacPointLimit = 1000;
    // The fill's one-value slot (qlblno).
    int slotFull = 0;
    float slotValue = 0;
    // Line width of pattern strokes (setbwd): 0 leaves the current width alone; and the width
    // it takes after a pattern fill has drawn its boundary line.
    float patternLineWidth = 0;
    float boundaryPatternWidth = 0.01f;
    // Largest height of the grid of the last label placed on a perspective surface: where a
    // hidden boundary point is lifted to.
    float surfaceTop = 0;
};

// ---------------------------------------------------------------------------- pattern fills
// The edge index of a polygon: its x range lo..hi cut into slabs, each with a list of the
// edges whose x range touches it. An edge is kept as its two point indices (0-based).
struct KrtEdgeIndex {
    float lo = 0, hi = 0, width = 1;
    int slabs = 0;
    std::vector<int> heads;  // per slab the first entry, -1 none
    struct Entry {
        int next, first, second;
    };
    std::vector<Entry> entries;
};

// The polygon of the pattern fill in progress, normalised to its bounding box (the box maps
// onto the unit square), with the transform back to map coordinates and the edge index that
// clips the pattern strokes. It lives from one fill to the next.
struct KrtPatternFill {
    std::vector<float> xn, yn;  // normalised points; null marks stay the null value
    int n = 0;
    float xmin = 0, ymin = 0, dx = 1, dy = 1;  // map x = dx xn + xmin, likewise y
    float nullValue = 1e20f, nullTolerance = 1e16f;  // of the null marks between contours
    KrtEdgeIndex strokeIndex;
};

// ---------------------------------------------------------------------------- overlap protection
// The occupancy bitmap of placed texts over the window on the page: nx x ny cells of kx x ky
// page units from (x0, y0); cell (i, j), 1-based, is bit i + (j - 1) nx, least significant
// bit first in each byte. It exists from SETOVP(2) until the next SETOVP(2) rebuilds it,
// across frames and plots.
struct OccupancyBitmap {
    bool exists = false;
    float x0 = 0, y0 = 0, xlen = 0, ylen = 0;
    int nx = 0, ny = 0;
    float kx = 1, ky = 1;
    std::vector<unsigned char> bits;
};

// ---------------------------------------------------------------------------- line styles
// The dash engine's state (qldash): where the current line stands in its pattern. It persists
// between calls, so a line drawn point by point keeps its pattern; a start resets it.
struct DashState {
    int type = 0;      // line type whose pattern is running
    int pair = 1;      // current (dash, gap) pair, 1-based
    bool inGap = false;
    float dashCovered = 0, gapCovered = 0;  // length covered in the current dash and gap
    float dashLength = 0, gapLength = 0;    // the current pair's lengths
    float lastX = 0, lastY = 0;             // last point, page units
    float tickFactor = 1;                   // type 10: 100 x max(line width, 0.01)
};

struct KrtDashPattern {
    int pairs = 0;  // (dash, gap) pairs in use, 0..3
    float dash[3] = {0, 0, 0};
    float gap[3] = {0, 0, 0};
    bool boldDashes = false;
};

struct KrtLineStyles {
    KrtDashPattern patterns[13];  // by line type 0..12; types 1 and 2 have none
    int boldFlag = 0;     // device parameter set 2: bold lines made by offset copies
    int boldPasses = 1;   // NB
    int boldJoins = 0;    // K
    // Line-start state: the pen-state word of qlipen and the dash window pair of qlsetd.
    int penStateWord = 2;
    float dashWindow[2] = {0, 0};
    int dashCopyEnabled = 0;  // qldpar's saved dash state is disabled at initialisation
    DashState dashCopy;       // qldpar's copy
    // Labelled lines: label lengths and spacings; SETMSR rescales the first four and the last.
    // In order: label spacing, first-label distance, the distance the position search leaves
    // behind, stretch length, steepness limit (degrees), turn limit (degrees), label gap.
    float labelledLineLengths[7] = {0, 0, 0, 0, 0, 0, 0};
    // The label that draped lines carry while `labelFlag` is set (no routine of this system
    // sets it), and the pen buffer that collects each line's page points.
    int labelFlag = 0;
    char labelText[257] = {};
    int labelCount = 0;
    int labelStyle = 1;
    int labelTick = 0;
    float labelPenX[100] = {}, labelPenY[100] = {};
    int labelPenCount = 0;
    int labelPenType = 1;
    float labelLineX[250] = {}, labelLineY[250] = {};
    int labelLineCount = 0;
};
enum KrtLabelledLength {
    kLabelSpacing = 0,
    kLabelFirstDistance = 1,
    kLabelCarriedDistance = 2,
    kLabelStretch = 3,
    kLabelSteepness = 4,
    kLabelTurn = 5,
    kLabelGap = 6,
};

// ---------------------------------------------------------------------------- transforms
// Window-to-page transform, written by NULMAP (the perspective view reuses it for its
// picture plane): working x runs from W1 at the left to W2 at the right edge of the map area,
// working y from V1 at the bottom to V2 at the top; the map area is PXL x PYL page units with
// its lower-left corner at (PX0, PY0). The default is the identity.
struct KrtTransform {
    float w1 = 0, w2 = 1, v1 = 0, v2 = 1;
    float pxl = 1, pyl = 1, px0 = 0, py0 = 0;
};

// ---------------------------------------------------------------------------- pen primitive
// Every device call carries arrays of this many elements.
constexpr int kKrtDeviceDimension = 1000;

// The pen primitive's state (qliplt); reset by every initialisation and by a frame begin.
struct KrtPlotState {
    float lastX = 0, lastY = 0;  // page point of the last move or draw, not clipped
    // The polyline being gathered, in device coordinates, and its point count (0: none open).
    float pointX[kKrtDeviceDimension];
    float pointY[kKrtDeviceDimension];
    int pointCount = 0;
    int penState = 1;     // 1 regular pen, 2 bold pen: the device op of a flushed polyline
    int deviceUnit = 20;  // logical unit handed to the device
    float drawnMaxX = 0, drawnMaxY = 0;  // largest page x and y drawn in this frame
    // The fill polygon being gathered, in device coordinates.
    float fillX[kKrtDeviceDimension];
    float fillY[kKrtDeviceDimension];
    int fillCount = 0;
    bool unscaled = false;  // ops 15 and 16: device coordinates are page units unscaled
    // Drawn-extent box, page units: switched on and emptied by NULMAP and MSHVUE.
    bool extentOn = false;
    float extentMinX = 100, extentMinY = 100, extentMaxX = -100, extentMaxY = -100;
    bool clipping = true;  // line clipping to the page (krtSetPageClipping)
    // Arrays of the device calls that carry a few values (frame, page corners, width).
    float callX[kKrtDeviceDimension];
    float callY[kKrtDeviceDimension];
};

// ---------------------------------------------------------------------------- constants
struct KrtConstants {
    int bitsPerWord = 31;
    int powersOfTwo[31];  // 2^0 .. 2^(bitsPerWord - 1)
    int largestWord = 0;
    int halfWordBits = 15;
    float pi = 3.14159265f;
    float twoPi = 6.28318531f;
};

// ---------------------------------------------------------------------------- run state
// Pen colour table entry (filled with the default pens on first use by the device interface).
struct KrtPenColor {
    unsigned char r = 0, g = 0, b = 0;
    int index = 0;
    bool defined = false;
};

// The installation hook of the date, time and clock service (see qlxops).
using KrtOpsHook = void (*)(int& request, int& reading, int& capacity, int& status, char* text,
                            int* values, int& count);
// The installation hook of the device parameters (see qlxpdv).
using KrtDeviceParameterHook = void (*)(int set, int& found, float* values, int& count);

struct KrtRunState {
    int initMarker = kKrtMarker;  // initOnceMarker's value
    int gateMarker = kKrtMarker;  // qliint's own marker
    // Values determined once per program run.
    bool machineKnown = false;
    int bitsPerWord = 31, charsPerWord = 4;
    bool deviceParametersKnown = false;
    float deviceParameters[4][7] = {};
    bool unitsKnown = false;
    int units[3] = {6, 19, 18};
    // Warn-once flags.
    int warning4Written = 0;
    // Which name of a text routine pair the trace prints (1 the first, else the second).
    int textEntryFlag = 0;
    // 0 before any SETVUE, 1 afterwards; never cleared by initialisation.
    int viewMode = 0;
    // Words per list node of the horizon: 1, switched to 2 for the rest of the run by the
    // first work array too large for one-word nodes.
    int horizonNodeWords = 1;
    // Pen colour table and the highest defined pen number.
    std::vector<KrtPenColor> penColors;
    int highestPen = -1;
    // Line width last sent to the device; -1e20 so that the first width is always sent.
    float lastLineWidth = -1e20f;
    // The installed device and the plot-file device's state: its stream (krtSetPlotFile),
    // whether the current frame's header is written, and the width of the last width record.
    KrtDeviceCallback device = plotFileDevice;
    std::FILE* plotFile = nullptr;
    bool plotHeaderWritten = false;
    float plotLastWidth = 0;
    KrtOpsHook opsHook = nullptr;  // null: this system's hook qlxops
    // The caller's 3-D pen of the perspective view (krtSetViewPen); null projects to the page.
    KrtViewPen viewPen = nullptr;
    KrtDeviceParameterHook deviceParameterHook = nullptr;  // null: qlxpdv answers nothing
};

// ---------------------------------------------------------------------------- faulted surfaces
// The faults of the current surface and the lookups on them. No routine of this system fills
// any of it (the tests do, through krtSetFaultSegments and the fields below): with no segments
// every lookup reports no fault. All coordinates are working coordinates (map x and y less the
// grid origin), like everything the surface routines draw.
constexpr int kFaultSegmentLimit = 20000;
constexpr int kFaultBucketLimit = 50;  // bucket columns and rows
constexpr int kFaultLinkLimit = 40000;
constexpr int kFaultTurningLimit = 2500;  // turning points within a search, reached points
constexpr int kFaultLevelLimit = 200;

// A bucket index over the working grid: bucket (1, 1) starts at the grid minimum; bucket
// (c, r) holds the items linked from head (c - 1) + (r - 1) 50. Links are 1-based; 0 ends.
struct KrtBucketIndex {
    int columns = 0, rows = 0;
    float width = 1, height = 1;
    std::vector<int> heads = std::vector<int>(size_t(kFaultBucketLimit) * kFaultBucketLimit, 0);
    std::vector<int> item, next;  // link k (1-based) at index k - 1
};

struct KrtFaultState {
    // Segment n (1-based) at index n - 1: its ends, its line p x + q y + r = 0 and its box.
    int count = 0;
    std::vector<float> x1, y1, x2, y2;
    std::vector<float> p, q, r, boxXmin, boxXmax, boxYmin, boxYmax;
    std::vector<unsigned char> tested;  // marks of one crossing query
    float parallelTolerance = 0;
    KrtBucketIndex buckets;
    std::vector<float> rowBottom;  // lower y of each bucket row
    std::vector<int> candidates;   // segment numbers near the last query
    // The fault bitmaps: edge (i, j)-(i + 1, j) is horizontal bit i + R (j - 1), edge
    // (i, j)-(i, j + 1) vertical bit i + R (j - 1); bit b is bit b % 8 of byte b / 8.
    bool verticalBitmap = false, horizontalBitmap = false;
    std::vector<unsigned char> vertical, horizontal;
    int bitmapBytes = 0;
    int nodesPerRow = 0;  // R
    // Turning points: where a connecting path may bend around a fault, with their own
    // bucket index of the same geometry.
    std::vector<float> turnX, turnY;
    KrtBucketIndex turnBuckets;
    // Set by the first line draped on a faulted surface.
    int drapingFlag = 0;
};

// The faulted-grid settings of the z evaluation and the node search (all zero here).
struct KrtFaultedGrid {
    float evaluationRadius = 0, fitRadius = 0, radiusStep = 0;
    int wantedNodes = 0, extraRounds = 0;
    float originX = 0, originY = 0;
    int columns = 0, rows = 0;
    int irregular = 0;
    int nullCheck = 0;
    float nullValue = 0, nullTolerance = 0;
    float undefinedValue = 0, undefinedTolerance = 0;
    // The per-node cache of nodal functions in the caller's work array: its switch, its base
    // word and the last word it may use.
    int nodeCache = 0;
    long cacheBase = 0, cacheLimit = 0;
    // Extra halvings of the change-point search on faulted surfaces.
    int extraHalvings = 0;
    // Scattered data beside the grid: 0 none (always here: no source is attached), 2
    // scattered points only, other values both.
    int scatteredMode = 0;
};

// ---------------------------------------------------------------------------- the records
extern KrtCallStats gKrtCallStats;
extern KrtFrameState gKrtFrameState;
extern KrtSectionState gKrtSectionState;
extern KrtPens gKrtPens;
extern KrtGridState gKrtGridState;
extern KrtViewState gKrtViewState;
extern KrtTextState gKrtTextState;
extern KrtFillState gKrtFillState;
extern KrtLineStyles gKrtLineStyles;
extern DashState gKrtDashState;
extern KrtTransform gKrtTransform;
extern KrtPlotState gKrtPlotState;
extern KrtConstants gKrtConstants;
extern KrtRunState gKrtRunState;
extern KrtPatternFill gKrtPatternFill;
extern OccupancyBitmap gKrtOverlap;
extern KrtFaultState gKrtFaults;
extern KrtFaultedGrid gKrtFaultedGrid;

// Puts every record, the run state included, back to its program-start values, so that the
// next public call initialises the library as the first call of a program would. For tests.
void krtResetRunState();
// Empties the scratch state of faulted surfaces (the node search and the recent fits); part of
// krtResetRunState, and done before each line draped on a faulted surface.
void krtResetFaultedScratch();
