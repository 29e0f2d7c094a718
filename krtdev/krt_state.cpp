// The kernel's global records, their defaults (qldata, qldatd), the run-wide reset for tests,
// and the small state routines beside them: fill colours, the fill's one-value slot, the
// line-start state and the re-basing of the grid.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- the records
KrtCallStats gKrtCallStats;
KrtFrameState gKrtFrameState;
KrtSectionState gKrtSectionState;
KrtPens gKrtPens;
KrtGridState gKrtGridState;
KrtViewState gKrtViewState;
KrtTextState gKrtTextState;
KrtFillState gKrtFillState;
KrtLineStyles gKrtLineStyles;
DashState gKrtDashState;
KrtTransform gKrtTransform;
KrtPlotState gKrtPlotState;
KrtConstants gKrtConstants;
KrtRunState gKrtRunState;
KrtPatternFill gKrtPatternFill;
OccupancyBitmap gKrtOverlap;
KrtFaultState gKrtFaults;
KrtFaultedGrid gKrtFaultedGrid;

void krtResetRunState() {
    // Empty braces also zero the members that have no default of their own, such as the counter
    // arrays here.
    gKrtCallStats = KrtCallStats{};
    gKrtFrameState = KrtFrameState{};
    gKrtSectionState = KrtSectionState{};
    gKrtPens = KrtPens{};
    gKrtGridState = KrtGridState{};
    gKrtViewState = KrtViewState{};
    gKrtTextState = KrtTextState{};
    gKrtFillState = KrtFillState{};
    gKrtLineStyles = KrtLineStyles{};
    gKrtDashState = DashState{};
    gKrtTransform = KrtTransform{};
    gKrtPlotState = KrtPlotState{};
    gKrtDashState = DashState{};
    gKrtTransform = KrtTransform{};
    gKrtPlotState = KrtPlotState{};
    gKrtConstants = KrtConstants{};
    gKrtRunState = KrtRunState{};
    gKrtPatternFill = KrtPatternFill{};
    gKrtOverlap = OccupancyBitmap{};
    gKrtFaults = KrtFaultState{};
    gKrtFaultedGrid = KrtFaultedGrid{};
    krtResetFaultedScratch();
    krtResetTextStores();
}

// ---------------------------------------------------------------------------- defaults
namespace {
// The list is flat, dash then gap, and must hold an even number of values because each round reads
// two. Six values give three pairs, and more would be dropped. The type indexes patterns directly,
// so it must lie in 0..12.
void setPattern(int type, std::initializer_list<float> pairs, bool bold = false) {
    KrtDashPattern& pattern = gKrtLineStyles.patterns[type];
    pattern = KrtDashPattern{};
    int k = 0;
    for (auto it = pairs.begin(); it != pairs.end() && k < 3; it += 2, ++k) {
        pattern.dash[k] = *it;
        pattern.gap[k] = *(it + 1);
    }
    pattern.pairs = k;
    pattern.boldDashes = bold;
}
}  // namespace

// Restores the defaults for an initialisation. Frame fields are set one by one because the same
// record holds the call protocol's counters and flags, which a whole-record reset would wipe. The
// call statistics and the section record are not assigned here.
void qldata() {
    // Pens and arrowheads; the current line width belongs to the pen primitive.
    const float lineWidth = gKrtPens.lineWidth;
    gKrtPens = KrtPens{};
    gKrtPens.lineWidth = lineWidth;

    KrtFrameState& frame = gKrtFrameState;
    frame.iflrpl = 3;
    frame.xpglen = frame.ypglen = frame.xpgoff = frame.ypgoff = 0;
    std::fill(std::begin(frame.pageClip), std::end(frame.pageClip), 0.0f);
    frame.xwnlen = frame.ywnlen = frame.xwnoff = frame.ywnoff = 0;
    frame.pmufac = 1;
    frame.pltfac = 1;
    frame.pageScale = 1;
    frame.xFuzz = frame.yFuzz = frame.lengthFuzz = 0;

    // The grid, text and line style records must be reset before the device parameters are read
    // below, since those values are stored into them.
    gKrtGridState = KrtGridState{};

    // The view settings; the date and time state is qldatd's.
    KrtDateTimeState dateTime = std::move(gKrtViewState.dateTime);
    // The whole record is replaced, so the date and time state is moved out first and put back
    // afterwards.
    gKrtViewState = KrtViewState{};
    gKrtViewState.dateTime = std::move(dateTime);

    gKrtTextState = KrtTextState{};
    gKrtFillState = KrtFillState{};
    gKrtLineStyles = KrtLineStyles{};
    gKrtDashState = DashState{};
    gKrtTransform = KrtTransform{};
    gKrtPlotState = KrtPlotState{};

    const int defaultColours[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cfscol(0.0f, defaultColours, 8);
    float unused = 0;
    // Operation -1 empties the slot and ignores the value; the variable exists only because the
    // parameter is a reference.
    qlblno(-1, unused);
    qlilun(1, frame.iunrpl);

    float values[7] = {0, 0, 0, 0, 0, 0, 0};
    int count = 0;
    qlipdv(1, 7, values, count);
    // The set is used only when exactly six values are reported. Otherwise line types 3 to 5 keep
    // zero pairs and the tick lengths stay 0.
    if (count == 6) {
        std::copy(values, values + 6, gKrtGridState.dashTickLengths);
        setPattern(3, {values[0], values[1]});
        setPattern(4, {values[2], values[3]});
        setPattern(5, {values[4], values[5]});
    }
    qlipdv(2, 7, values, count);
    if (count == 7) {
        // The first of the seven values is a switch, reduced to 0 or 1; the other six are the bold
        // offsets.
        gKrtLineStyles.boldFlag = values[0] != 0.0f ? 1 : 0;
        std::copy(values + 1, values + 7, gKrtGridState.boldOffsets);
    }
    qlipdv(3, 7, values, count);
    if (count == 6) {
        std::copy(values, values + 6, gKrtTextState.textHeights);
        std::copy(values, values + 6, gKrtTextState.styleHeights);
    }
    setPattern(6, {0.22f, 0.025f, 0.05f, 0.025f});
    // Types 7 and 9 are types 6 and 8 at double length with bold dashes, for instance 0.22 becomes
    // 0.44 and 0.025 becomes 0.05.
    setPattern(7, {0.44f, 0.05f, 0.1f, 0.05f}, true);
    setPattern(8, {0.22f, 0.04f, 0.06f, 0.04f, 0.06f, 0.04f});
    setPattern(9, {0.44f, 0.08f, 0.12f, 0.08f, 0.12f, 0.08f}, true);
    setPattern(10, {0.1f, 0.1f});
    setPattern(11, {0.025f, 0.025f});
    setPattern(12, {0.01f, 0.05f});
    const float labelled[7] = {3.5f, 0.25f, 0.25f, 5.0f, 75.0f, 10.0f, 0.06f};
    // The order must match KrtLabelledLength: element 4 is the steepness limit of 75 degrees and
    // element 6 the label gap of 0.06.
    std::copy(labelled, labelled + 7, gKrtLineStyles.labelledLineLengths);

    // Every line starts with a move and is dashed over its whole length; the saved dash
    // state of qldpar stays disabled.
    float first = 0, last = 0;
    qlsetd(2, first, last);
    int penState = 2;
    qlipen(2, penState);
    qldpar(-1);
}

void qldatd() {
    int bits = 31;
    qlimch(1, bits);
    KrtConstants& constants = gKrtConstants;
    constants = KrtConstants{};
    constants.bitsPerWord = bits;
    // At most 31 powers are built, because shifting 1 by 31 does not fit a signed 32-bit int. With
    // 24 bits, elements 0 to 23 hold 1 to 2^23 and the rest are 0.
    const int powers = std::min(bits, 31);
    for (int i = 0; i < 31; ++i) constants.powersOfTwo[i] = i < powers ? (1 << i) : 0;
    constants.largestWord = INT_MAX;
    constants.halfWordBits = bits / 2;

    KrtDateTimeState& dateTime = gKrtViewState.dateTime;
    // Clears the prepared flag and the texts as well, so they count as not yet prepared.
    dateTime = KrtDateTimeState{};
    dateTime.formatCapacity = 60;
    dateTime.dateCapacity = 50;
    dateTime.timeCapacity = 50;
}

// ---------------------------------------------------------------------------- small state routines
void cfscol(float reference, const int* colours, int count) {
    KrtFillState& fill = gKrtFillState;
    fill.colourReference = reference;
    // A negative count gives an empty table and a count above the table size is cut. Elements past
    // the kept ones retain older colours, so readers must stop at colourCount.
    const int kept = std::clamp(count, 0, kKrtFillColours);
    for (int i = 0; i < kept; ++i) fill.colours[i] = std::max(colours[i], 0);
    fill.colourCount = kept;
}

// Operation 1 fills the slot, 0 reads it without emptying it, and -1 empties it. Reading an empty
// slot leaves the argument alone, so the caller's own value serves as the default; qlspat relies
// on this for its blank-box flag.
void qlblno(int op, float& value) {
    KrtFillState& fill = gKrtFillState;
    if (op == 1) {
        fill.slotValue = value;
        fill.slotFull = 1;
    } else if (op == 0) {
        if (fill.slotFull) value = fill.slotValue;
    } else if (op == -1) {
        fill.slotFull = 0;
    }
}

// Only operation 1 reads. Any other value stores, so the arguments must then be set beforehand, as
// qldata does with operation 2.
void qlsetd(int op, float& first, float& last) {
    if (op == 1) {
        first = gKrtLineStyles.dashWindow[0];
        last = gKrtLineStyles.dashWindow[1];
    } else {
        gKrtLineStyles.dashWindow[0] = first;
        gKrtLineStyles.dashWindow[1] = last;
    }
}

// Uses the same convention as qlsetd: 1 reads, anything else stores.
void qlipen(int op, int& value) {
    if (op == 1)
        value = gKrtLineStyles.penStateWord;
    else
        gKrtLineStyles.penStateWord = value;
}

// ---------------------------------------------------------------------------- grid re-basing
void qlxyof() {
    // The working values are computed afresh from the user's copies, so a repeated call does not
    // shift them twice. It has to run again after the grid, box or spacing changes.
    KrtGridState& grid = gKrtGridState;
    grid.workXmin = 0;
    grid.workYmin = 0;
    grid.workXmax = grid.xgdmax - grid.xgdmin;
    grid.workYmax = grid.ygdmax - grid.ygdmin;
    if (grid.iflbox == 1) {
        grid.workXmin = grid.xgdmin - grid.xbxmin;
        // Until here workXmax holds only the grid's width, so the offset must be known first. A
        // grid of 100..150 in a box starting at 90 gets an offset of 10 and working limits 10..60;
        // without a box they are 0..50.
        grid.workXmax += grid.workXmin;
        grid.workYmin = grid.ygdmin - grid.ybxmin;
        grid.workYmax += grid.workYmin;
        grid.workBox[0] = 0;
        grid.workBox[1] = grid.xbxmax - grid.xbxmin;
        grid.workBox[2] = 0;
        grid.workBox[3] = grid.ybxmax - grid.ybxmin;
    }
    if (grid.iflnsp) {
        grid.xclWork.resize(grid.xclarr.size());
        grid.yrwWork.resize(grid.yrwarr.size());
        // The spacing is measured from the grid minimum even when a box is set, unlike the limits
        // above.
        for (size_t i = 0; i < grid.xclarr.size(); ++i) grid.xclWork[i] = grid.xclarr[i] - grid.xgdmin;
        for (size_t i = 0; i < grid.yrwarr.size(); ++i) grid.yrwWork[i] = grid.yrwarr[i] - grid.ygdmin;
    }
}

// Gives the range that drawing refers to: the whole box when one is set, otherwise the grid.
// qlxyof must have run before.
void krtWorkingExtent(float& xmin, float& xmax, float& ymin, float& ymax) {
    const KrtGridState& grid = gKrtGridState;
    const bool box = grid.iflbox == 1;
    xmin = box ? grid.workBox[0] : grid.workXmin;
    xmax = box ? grid.workBox[1] : grid.workXmax;
    ymin = box ? grid.workBox[2] : grid.workYmin;
    ymax = box ? grid.workBox[3] : grid.workYmax;
}

void qlcfuz(float& xFuzz, float& yFuzz) {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    krtWorkingExtent(xmin, xmax, ymin, ymax);
    KrtFrameState& frame = gKrtFrameState;
    // The x and y tolerances scale with the largest coordinate magnitude and the length tolerance
    // with the longer side. A working extent of 0..50 by 0..20 gives 0.001, 0.0004 and 0.025; an
    // empty extent at 0 gives zero tolerances.
    frame.xFuzz = 0.00002f * std::max(std::fabs(xmin), std::fabs(xmax));
    frame.yFuzz = 0.00002f * std::max(std::fabs(ymin), std::fabs(ymax));
    frame.lengthFuzz = 0.0005f * std::max(xmax - xmin, ymax - ymin);
    xFuzz = frame.xFuzz;
    yFuzz = frame.yFuzz;
}
