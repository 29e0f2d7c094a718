// The call protocol that every public routine runs: the initialisation gate, the call log
// with its call-order checks and deferred first trace, the closing step, the parameter
// checks, and the routines that begin and end a plot.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/sv_alloc.h"
#include "krtdev/krt_internal.h"

namespace {
// Keeps the books around each public routine. A routine passes krtEnter, which resets the run's
// state when the gate is armed, and copies its arguments above the trace position. qllogc then
// pushes the call, traces it and checks its order; the work runs only if krtMayWork agrees, and
// qllogr pops the call and counts it. The parameter checks put their values into the section slots
// and raise messages through qlloge. gKrtFrameState, gKrtCallStats and gKrtSectionState carry all
// this between calls, so qllogc and qllogr must come in pairs.
bool timedClass(int sectionClass) {
    return sectionClass == kClassMapDisplay || sectionClass == kClassViewDisplay ||
           sectionClass == kClassMeshDisplay;
}

// A number outside the table is replaced by the first routine, so that it can index the
// per-routine arrays.
int validOrFirst(int routine) {
    return routine >= kKrtFirstRoutine && routine <= kKrtLastRoutine ? routine : kKrtFirstRoutine;
}

// A call-order finding: no text and no severity, but it marks the call as having raised a
// message and, at report level 2, shows its trace and frame lines.
void reportCallOrder(int code) {
    int severity = 0;
    qlloge(kReporterCallOrder, code, severity);
}

// Counts calls that qllogr closed below kKrtError; a call still open or one that failed does not
// satisfy a prerequisite.
bool completed(int routine) { return gKrtCallStats.completedCalls[routine] > 0; }

// The prerequisites of the display and annotation classes, in the order they are checked.
void checkPrerequisites(bool withContours) {
    // Each missing setting raises its own finding, so one display call can report several.
    if (!completed(kRoutineSetxyg)) reportCallOrder(80);
    if (!completed(kRoutineSetpag)) reportCallOrder(81);
    if (!completed(kRoutineSetwin)) reportCallOrder(82);
    if (withContours && !completed(kRoutineSetcon)) reportCallOrder(83);
}

// Either of the two view routines is enough.
bool viewSetUp() { return completed(kRoutineSetvue) || completed(kRoutineSeteye); }

void checkCallOrder(int routine, int sectionClass) {
    KrtFrameState& frame = gKrtFrameState;
    // A plot that starts without bgnplt is opened here by the first other routine. Setting
    // frameOpen keeps the next call from opening it again, and the frame is counted here because
    // qllogc counts only begin and next-frame calls.
    if (!krtIsSet(frame.frameOpen) && routine != kRoutineBgnplt) {
        qlbplt();
        frame.frameOpen = kKrtMarker;
        frame.frameEmpty = kKrtMarker;
        frame.frameMessage = 0;
        frame.frameSeverity = 0;
        frame.frames += 1;
        reportCallOrder(10);
    }
    // This runs before the end-plot case below sets plotEnded, so the ending call does not report
    // itself.
    if (krtIsSet(frame.plotEnded)) reportCallOrder(11);
    switch (sectionClass) {
    case kClassBeginPlot:
        // qllogc has already counted this call, so 1 means that nothing came before it.
        if (frame.totalCalls != 1) reportCallOrder(20);
        if (gKrtCallStats.calls[routine] != 1) reportCallOrder(21);
        frame.frameOpen = kKrtMarker;
        if (gKrtCallStats.calls[routine] == 1) frame.frameEmpty = kKrtMarker;
        break;
    case kClassNextFrame: frame.frameEmpty = kKrtMarker; break;
    case kClassEndPlot: frame.plotEnded = kKrtMarker; break;
    case kClassFrameSetting:
        // Frame settings must come before the first display or annotation of a frame, which clears
        // frameEmpty.
        if (!krtIsSet(frame.frameEmpty)) reportCallOrder(50);
        break;
    case kClassMapDisplay:
        // The contour prerequisite is waived for kRoutineNulmap.
        checkPrerequisites(routine != kRoutineNulmap);
        frame.frameEmpty = 0;
        break;
    case kClassViewDisplay:
        checkPrerequisites(true);
        if (!viewSetUp()) reportCallOrder(84);
        frame.frameEmpty = 0;
        break;
    case kClassMeshDisplay:
        checkPrerequisites(false);
        if (!viewSetUp()) reportCallOrder(84);
        frame.frameEmpty = 0;
        break;
    case kClassMapAnnotation:
        // qllogr sets this flag when a map or view display closes below kKrtError, so a failed
        // display does not count.
        if (!krtIsSet(frame.mapDisplayDone)) reportCallOrder(110);
        frame.frameEmpty = 0;
        break;
    case kClassViewAnnotation:
        if (!krtIsSet(frame.viewDisplayDone)) reportCallOrder(120);
        frame.frameEmpty = 0;
        break;
    case kClassPageAnnotation:
        if (!completed(kRoutineSetpag)) reportCallOrder(81);
        frame.frameEmpty = 0;
        break;
    case kClassCaptionText:
    case kClassCrossSection:
        if (!completed(kRoutineSetpag)) reportCallOrder(81);
        if (!completed(kRoutineSetwin)) reportCallOrder(82);
        frame.frameEmpty = 0;
        break;
    case kClassSurfaceAnnotation:
        if (gKrtSectionState.surfaceKind == 0) reportCallOrder(113);
        frame.frameEmpty = 0;
        break;
    default: break;
    }
}

// The header when it is still due, decided once per run.
void decideHeader() {
    KrtFrameState& frame = gKrtFrameState;
    if (krtIsSet(frame.headerPrinted)) return;
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    if (level >= frame.headerLevel) qllogi();
    // Marked even when the level kept the header back, so a level raised later does not bring it
    // out.
    frame.headerPrinted = kKrtMarker;
}

// At the second call of a run, the first call's line when that call raised no message: its
// routine pushed again above the current call with its own slots, numbered 1.
void traceFirstCallLate() {
    KrtFrameState& frame = gKrtFrameState;
    const int routine = frame.firstCallRoutine;
    const int words = krtRoutineArgumentWords(routine);
    const int savedPosition = frame.tracePosition;
    const int savedSequence = frame.sequence;
    // The spare push sits above the current one. With the current call at position 4 and a first
    // call of 2 words, the arguments go to slots 5 and 6 and the routine number to 7.
    const int position = savedPosition + 1 + words;
    frame.sequence = 1;
    // The header has to be settled before this line is written, or it would follow the first trace
    // line.
    decideHeader();
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    if (level >= frame.traceLevel && position < kKrtTraceWords) {
        for (int k = 0; k < words; ++k) {
            frame.traceInts[position - words + k] = frame.firstCallInts[k];
            frame.traceReals[position - words + k] = frame.firstCallReals[k];
        }
        frame.traceInts[position] = routine;
        krtWriteTraceLine(routine, position, 1, false);
    }
    // The position and sequence number of the current call are put back, since qllogc goes on to
    // trace that call.
    frame.tracePosition = savedPosition;
    frame.sequence = savedSequence;
}
}  // namespace

// ---------------------------------------------------------------------------- initialisation gate
void initOnceMarker(int op, int& answered, int& armed) {
    // Op 2 arms the marker; op 1 reads it into armed and clears it, so one arming gives one reset.
    // Op 2 leaves armed untouched.
    answered = 1;
    if (op == 2) {
        gKrtRunState.initMarker = kKrtMarker;
    } else if (op == 1) {
        armed = krtIsSet(gKrtRunState.initMarker) ? 1 : 0;
        gKrtRunState.initMarker = 0;
    }
}

void qliint(int op, int& armed) {
    KrtRunState& run = gKrtRunState;
    int answered = 0, answer = -1;
    if (op == 2) {
        initOnceMarker(2, answered, answer);
        run.gateMarker = kKrtMarker;
    } else if (op == 1) {
        initOnceMarker(1, answered, answer);
        // The answer is taken when it is 0 or 1; otherwise gateMarker decides. Op 1 clears
        // gateMarker either way, so that it cannot fire a second time.
        if (answered == 1 && (answer == 0 || answer == 1))
            armed = answer;
        else
            armed = krtIsSet(run.gateMarker) ? 1 : 0;
        run.gateMarker = 0;
    }
}

void qllogb() {
    int armed = 0;
    qliint(1, armed);
    // Without an armed gate nothing changes, which lets krtEnter call this at every public
    // routine.
    if (armed != 1) return;
    qldatd();
    qldata();

    // The call-protocol fields; the settings of the frame state were just set by qldata.
    KrtFrameState& frame = gKrtFrameState;
    // The settings to keep are copied one by one into a fresh state. A new field that qldata sets
    // must be added to this list, or the assignment below puts it back to its default.
    KrtFrameState fresh;
    fresh.iflrpl = frame.iflrpl;
    fresh.iunrpl = frame.iunrpl;
    fresh.xpglen = frame.xpglen;
    fresh.ypglen = frame.ypglen;
    fresh.xpgoff = frame.xpgoff;
    fresh.ypgoff = frame.ypgoff;
    std::copy(std::begin(frame.pageClip), std::end(frame.pageClip), fresh.pageClip);
    fresh.xwnlen = frame.xwnlen;
    fresh.ywnlen = frame.ywnlen;
    fresh.xwnoff = frame.xwnoff;
    fresh.ywnoff = frame.ywnoff;
    fresh.pmufac = frame.pmufac;
    fresh.pltfac = frame.pltfac;
    fresh.pageScale = frame.pageScale;
    frame = fresh;
    std::fill(std::begin(frame.traceInts), std::end(frame.traceInts), 0);
    std::fill(std::begin(frame.traceReals), std::end(frame.traceReals), 0.0f);
    frame.timing = kKrtMarker;
    frame.frameEmpty = kKrtMarker;

    KrtCallStats& stats = gKrtCallStats;
    for (int n = 0; n < kKrtRoutineSlots; ++n) {
        // All slots get a harmless class first; the loop at the end then fills in the real
        // routines, so numbers outside their range keep zero argument words.
        stats.sectionClass[n] = kClassTraceOnly;
        stats.completedCalls[n] = 0;
        stats.calls[n] = 0;
        stats.argumentWords[n] = 0;
        stats.time[n] = 0;
    }
    std::memset(stats.stringTrace, '*', kKrtStringTraceLength);

    KrtSectionState& section = gKrtSectionState;
    section = KrtSectionState{};
    std::fill(std::begin(section.intSlots), std::end(section.intSlots), 0);
    std::fill(std::begin(section.realSlots), std::end(section.realSlots), 0.0f);

    for (int n = kKrtFirstRoutine; n <= kKrtLastRoutine; ++n) {
        stats.sectionClass[n] = krtRoutineClass(n);
        stats.argumentWords[n] = krtRoutineArgumentWords(n);
    }
    // Tells qllogc that the tables are ready; without it qllogc would call qllogb itself.
    frame.initialised = kKrtMarker;
}

// ---------------------------------------------------------------------------- call log
bool krtEnter() {
    // On false the caller must return at once, without qllogc or qllogr.
    qllogb();
    return !krtIsSet(gKrtFrameState.disabled);
}

void krtTraceInt(int parameter, int value) {
    // Parameters count from 1, and this must run before qllogc moves the position: at position 4,
    // parameter 2 goes to slot 6. A slot outside the buffer is dropped.
    const int slot = gKrtFrameState.tracePosition + parameter;
    if (slot >= 0 && slot < kKrtTraceWords) gKrtFrameState.traceInts[slot] = value;
}

void krtTraceReal(int parameter, float value) {
    // The same slot number as for an integer, but in the array of reals.
    const int slot = gKrtFrameState.tracePosition + parameter;
    if (slot >= 0 && slot < kKrtTraceWords) gKrtFrameState.traceReals[slot] = value;
}

// Ask after qllogc, which sets callSeverity to 0; any error raised since then, by a parameter
// check for instance, stops the work.
bool krtMayWork() { return gKrtFrameState.callSeverity < kKrtError; }

void qllogg(int parameter, const char* text, int count) {
    char* trace = gKrtCallStats.stringTrace;
    std::memset(trace, ' ', kKrtStringTraceLength);
    // At most the trace length is read from text, so count must not exceed the characters
    // available there. A longer text ends in "..." over its last three places; a null text or a
    // count of 0 or less leaves blanks.
    const int copied = std::clamp(count, 0, kKrtStringTraceLength);
    if (text && copied > 0) std::memcpy(trace, text, size_t(copied));
    if (count > kKrtStringTraceLength) std::memcpy(trace + kKrtStringTraceLength - 3, "...", 3);
    if (count > 0) gKrtSectionState.stringParameter = parameter;
}

void qllogc(int routine, int& severity) {
    KrtFrameState& frame = gKrtFrameState;
    KrtCallStats& stats = gKrtCallStats;
    // Covers a routine that gets here before any reset has run; the class and argument tables used
    // below come from qllogb.
    if (!krtIsSet(frame.initialised)) qllogb();
    routine = validOrFirst(routine);
    if (frame.openRoutine != 0) {
        // This call copied its arguments above the call left open: once that call is closed,
        // they move down to where this call's push will look for them.
        const int copiedAt = frame.tracePosition;
        // The number -1 matches no open routine, so qllogr reports the mismatch and accounts the
        // call to the routine that opened it.
        qllogr(-1);
        // If the open call had 2 words and was pushed at 3, the new arguments lie at 4 and 5 and
        // move to 1 and 2. Going upwards is right because each target lies below its source.
        for (int k = 1; k <= stats.argumentWords[routine]; ++k) {
            const int from = copiedAt + k, to = frame.tracePosition + k;
            if (from < 0 || from >= kKrtTraceWords || to < 0 || to >= kKrtTraceWords) continue;
            frame.traceInts[to] = frame.traceInts[from];
            frame.traceReals[to] = frame.traceReals[from];
        }
    }

    frame.openRoutine = routine;
    // The counters come before checkCallOrder, which expects them to include this call.
    frame.totalCalls += 1;
    frame.sequence = (frame.sequence + 1) % frame.modulus;
    stats.calls[routine] += 1;
    // Cleared after the forced close above, so that the old call's messages do not stop the new
    // one.
    frame.callSeverity = 0;
    frame.callMessage = 0;
    frame.callTraced = 0;

    const int sectionClass = stats.sectionClass[routine];
    if (!krtIsSet(frame.plotEnded)) {
        if (sectionClass == kClassBeginPlot) {
            // A begin call on a frame already open does not count another frame.
            if (!krtIsSet(frame.frameOpen)) {
                frame.frames += 1;
                frame.frameMessage = 0;
                frame.frameSeverity = 0;
            }
        } else if (sectionClass == kClassNextFrame) {
            // The frame being left is judged before its message flag is cleared for the next one.
            if (!krtIsSet(frame.frameMessage)) frame.messageFreeFrames += 1;
            frame.frames += 1;
            frame.frameMessage = 0;
            frame.frameSeverity = 0;
        } else if (sectionClass == kClassEndPlot) {
            if (!krtIsSet(frame.frameMessage)) frame.messageFreeFrames += 1;
        }
    }

    const int words = stats.argumentWords[routine];
    // The push covers the arguments and one slot for the routine number: from position 0 with 2
    // words, the arguments are at 1 and 2 and the number at 3. The position advances even past the
    // buffer, where nothing is written.
    frame.tracePosition += 1 + words;
    if (frame.tracePosition < kKrtTraceWords) frame.traceInts[frame.tracePosition] = routine;
    if (frame.tracePosition > kKrtTraceOverflowAbove) frame.traceOverflow = kKrtMarker;
    // The first call's arguments are saved because the second call reuses their slots before
    // traceFirstCallLate needs them.
    if (frame.totalCalls == 1) {
        frame.firstCallRoutine = routine;
        for (int k = 0; k < words; ++k) {
            const int slot = frame.tracePosition - words + k;
            const bool inBuffer = slot >= 0 && slot < kKrtTraceWords;
            frame.firstCallInts[k] = inBuffer ? frame.traceInts[slot] : 0;
            frame.firstCallReals[k] = inBuffer ? frame.traceReals[slot] : 0.0f;
        }
    }

    // Tracing starts with the second call, which also brings out the first call's line if it is
    // still due.
    if (!krtIsSet(frame.disabled) && frame.totalCalls >= 2) {
        if (frame.totalCalls == 2 && !krtIsSet(frame.runMessage)) traceFirstCallLate();
        decideHeader();
        int level = 0, unit = 0;
        qlgrpl(level, unit);
        if (level >= frame.traceLevel) qllogp();
    }

    checkCallOrder(routine, sectionClass);

    if (sectionClass == kClassMapDisplay || sectionClass == kClassViewDisplay ||
        sectionClass == kClassMeshDisplay || sectionClass == kClassSurfaceAnnotation ||
        krtIsSet(frame.timing)) {
        int value = 0, rate = 0, resolution = 0;
        qltime(value, rate, resolution);
        frame.callStartTime = value;
    }
    // A disabled run answers fatal whatever this call raised; otherwise the severity includes
    // anything raised during the push and order checks.
    severity = krtIsSet(frame.disabled) ? kKrtFatal : frame.callSeverity;
}

void qllogr(int routine) {
    KrtFrameState& frame = gKrtFrameState;
    KrtCallStats& stats = gKrtCallStats;
    int severity = 0;
    // A call left open is accounted as the routine that opened it, so that its pop matches
    // its push.
    int accounted = routine;
    // Closing with nothing open is reported as 202 and a wrong routine number as 201; in both
    // cases the accounting and the pop still go on.
    if (frame.openRoutine == 0) {
        qlloge(kReporterCallClose, 202, severity);
    } else if (routine != frame.openRoutine) {
        qlloge(kReporterCallClose, 201, severity);
        accounted = frame.openRoutine;
    }
    frame.openRoutine = 0;
    accounted = validOrFirst(accounted);

    const int sectionClass = stats.sectionClass[accounted];
    if (timedClass(sectionClass) || krtIsSet(frame.timing)) {
        int value = 0, rate = 0, resolution = 0;
        qltime(value, rate, resolution);
        frame.callEndTime = value;
        // Adds up over all calls of the routine, in the units qltime counts.
        stats.time[accounted] += frame.callEndTime - frame.callStartTime;
    }
    frame.callStartTime = 0;
    gKrtSectionState.stringParameter = 0;
    // This count is what completed() reads, so a call that ended in error leaves later
    // prerequisites unmet.
    if (frame.callSeverity < kKrtError) {
        stats.completedCalls[accounted] += 1;
        if (!krtIsSet(frame.callMessage)) frame.messageFreeCalls += 1;
        // A view display sets both flags and so allows map and view annotation; a mesh display
        // allows only view annotation.
        if (sectionClass == kClassMapDisplay || sectionClass == kClassViewDisplay)
            frame.mapDisplayDone = kKrtMarker;
        if (sectionClass == kClassViewDisplay || sectionClass == kClassMeshDisplay)
            frame.viewDisplayDone = kKrtMarker;
    }

    // Comes after the counting above, so the summary includes the closing call itself. A message
    // raised during that call suppresses it here.
    if (accounted == kRoutineEndplt && !krtIsSet(frame.callMessage)) {
        int level = 0, unit = 0;
        qlgrpl(level, unit);
        if (level >= frame.summaryLevel) qllogs();
    }

    // After an overflow the position restarts at 0 instead of being stepped back. Otherwise the
    // pop mirrors the push: position 7 with 3 words returns to 3. The lower limit of 0 covers a
    // close without a push.
    if (krtIsSet(frame.traceOverflow))
        frame.tracePosition = 0;
    else
        frame.tracePosition = std::max(0, frame.tracePosition - stats.argumentWords[accounted] - 1);
    frame.traceOverflow = 0;
}

// ---------------------------------------------------------------------------- parameter checks
namespace {
// The overloads let checkRange store a value in the integer or real slots by its type; the
// parameter number goes to the integer slots in both cases.
void putSlot(int slot, int value) { gKrtSectionState.intSlots[slot] = value; }
void putSlot(int slot, float value) { gKrtSectionState.realSlots[slot] = value; }

// The range checks: parameter number, value and bounds into the slots, then code 1 for a
// check whose bounds are reversed, 2 above the range, 3 below it.
template <typename Value>
void checkRange(int reporter, int parameter, Value value, Value low, Value high, int& severity) {
    severity = 0;
    putSlot(0, parameter);
    putSlot(1, value);
    putSlot(2, low);
    putSlot(3, high);
    // Reversed bounds are tested first: with low 5, high 2 and value 3 the code is 1, not 2.
    // Values equal to a bound pass.
    const int code = high < low ? 1 : value > high ? 2 : value < low ? 3 : 0;
    if (code != 0) qlloge(reporter, code, severity);
}
}  // namespace

void qlpirg(int parameter, int value, int low, int high, int& severity) {
    checkRange(kReporterIntegerRange, parameter, value, low, high, severity);
}

void qlprrg(int parameter, float value, float low, float high, int& severity) {
    checkRange(kReporterRealRange, parameter, value, low, high, severity);
}

void qlpigz(int parameter, int value, int& severity) {
    severity = 0;
    gKrtSectionState.intSlots[0] = parameter;
    gKrtSectionState.intSlots[1] = value;
    // Zero fails as well as negative values.
    if (value <= 0) qlloge(kReporterIntegerPositive, 1, severity);
}

void qlprgz(int parameter, float value, int& severity) {
    severity = 0;
    gKrtSectionState.intSlots[0] = parameter;
    gKrtSectionState.realSlots[1] = value;
    // Written as a negation so that a NaN fails too, along with zero and negative values.
    if (!(value > 0.0f)) qlloge(kReporterRealPositive, 1, severity);
}

void qlpxyg(int columnParameter, int columns, int rowParameter, int rows, int& severity) {
    severity = 0;
    const KrtGridState& grid = gKrtGridState;
    KrtSectionState& section = gKrtSectionState;
    const int given[2][3] = {{columnParameter, columns, grid.inmxcl},
                             {rowParameter, rows, grid.inmyrw}};
    for (const auto& check : given) {
        // Arrays may be larger than the grid but not smaller: 8 columns for a grid of 10 are
        // reported with 8 and 10 in the slots. Both directions are checked, and severity keeps the
        // worse result.
        if (check[1] >= check[2]) continue;
        section.intSlots[0] = check[0];
        section.intSlots[1] = check[1];
        section.intSlots[2] = check[2];
        int raised = 0;
        qlloge(kReporterArrayDimensions, 1, raised);
        severity = std::max(severity, raised);
    }
}

void qlpcon(int& severity) {
    severity = 0;
    KrtGridState& grid = gKrtGridState;
    // There is nothing to compare unless iflnsp is 1 and the grid has been set by a completed
    // call.
    if (grid.iflnsp != 1 || !completed(kRoutineSetxyg)) return;
    KrtSectionState& section = gKrtSectionState;
    int raised = 0;
    if (grid.nspColumns != grid.inmxcl || grid.nspRows != grid.inmyrw) {
        section.intSlots[0] = grid.inmxcl;
        section.intSlots[1] = grid.inmyrw;
        section.intSlots[2] = grid.nspColumns;
        section.intSlots[3] = grid.nspRows;
        qlloge(kReporterSpacing, 1, raised);
        severity = std::max(severity, raised);
    }
    qlxyof();
    float xFuzz = 0, yFuzz = 0;
    qlcfuz(xFuzz, yFuzz);
    struct Axis {
        const std::vector<float>& user;
        const std::vector<float>& work;
        float minimum, maximum, fuzz;
        int code;
    };
    const Axis axes[2] = {{grid.xclarr, grid.xclWork, grid.xgdmin, grid.xgdmax, xFuzz, 2},
                          {grid.yrwarr, grid.yrwWork, grid.ygdmin, grid.ygdmax, yFuzz, 3}};
    for (const Axis& axis : axes) {
        bool fits = !axis.work.empty();
        if (fits) {
            // Work positions count from the grid's minimum: for a grid from 100 to 160 the first
            // must be 0 and the last 60, within the fuzz. An empty array does not fit.
            fits = std::fabs(axis.work.front()) <= axis.fuzz &&
                   std::fabs(axis.work.back() - (axis.maximum - axis.minimum)) <= axis.fuzz;
        }
        if (fits) continue;
        section.realSlots[0] = axis.minimum;
        section.realSlots[1] = axis.maximum;
        // The message gets the user's own end values, not the work positions, or 0 when the user
        // array is empty.
        section.realSlots[2] = axis.user.empty() ? 0.0f : axis.user.front();
        section.realSlots[3] = axis.user.empty() ? 0.0f : axis.user.back();
        qlloge(kReporterSpacing, axis.code, raised);
        severity = std::max(severity, raised);
    }
}

// ---------------------------------------------------------------------------- begin and end
void bgnplt() {
    int armed = 0;
    // Armed before krtEnter, so the reset happens inside this very call and it is counted as the
    // first of its run.
    qliint(2, armed);
    if (!krtEnter()) return;
    int severity = 0;
    qllogc(kRoutineBgnplt, severity);
    if (krtMayWork()) qlbplt();
    qllogr(kRoutineBgnplt);
}

void endplt() {
    if (!krtEnter()) return;
    int severity = 0;
    qllogc(kRoutineEndplt, severity);
    int armed = 0;
    // Armed after this call's own krtEnter, so the state survives for the summary in qllogr and is
    // reset by the next routine that enters.
    qliint(2, armed);
    if (krtMayWork()) qliplt(0, 0, 8);
    qllogr(kRoutineEndplt);
}

void beginPlotToStdout() {
    krtSetPlotFile(stdout);
    // Binary mode has to be on before the first record is written; a stream that translates line
    // ends would alter the words.
    setStreamBinary(stdout);
    bgnplt();
}
