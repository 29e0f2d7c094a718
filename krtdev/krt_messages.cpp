// Numbered messages of the kernel: the error table with its texts and follow-up lines, the
// bookkeeping every error does (severities, message flags, the frame and previous-error
// lines, the error limit), the diagnostics and the warnings.
#include <algorithm>
#include <vector>

#include "krtdev/krt_internal.h"

namespace {
// ---------------------------------------------------------------------------- tables
enum ErrorText : int {
    // Numbering starts at 1 because qllerc returns text index 0 when it finds no row.
    kTextTooManyLevels = 1,
    kTextRealRange,
    kTextIntegerRange,
    kTextRealNotPositive,
    kTextIntegerNotPositive,
    kTextNotIncreasing,
    kTextArrayDimension,
    kTextGridMinimum,
    kTextSpacingCounts,
    kTextSpacingXLimits,
    kTextSpacingYLimits,
    kTextWorkArray,
    kTextInternalState
};

// One reportable error. Reporter and code together form the lookup key; number is what the report
// prints, and several rows may share it.
struct ErrorRow {
    int number, reporter, code, severity, text;
    char followUp;  // I ignored, F ignored with further errors, S status display
};

// Every row's text reads particular message slots, so a reporter must fill the slots its text uses
// before it calls qlloge. Keep each reporter and code pair in one row: qllerc stops at the first
// match, while qlloge's search for the follow-up letter keeps the last.
const ErrorRow kErrors[] = {
    {114, 110, 1, 12, kTextTooManyLevels, 'I'},
    {201, kReporterRealRange, 2, 12, kTextRealRange, 'F'},
    {201, kReporterRealRange, 3, 12, kTextRealRange, 'F'},
    {201, kReporterIntegerRange, 2, 12, kTextIntegerRange, 'F'},
    {201, kReporterIntegerRange, 3, 12, kTextIntegerRange, 'F'},
    {202, kReporterRealPositive, 1, 12, kTextRealNotPositive, 'F'},
    {202, kReporterIntegerPositive, 1, 12, kTextIntegerNotPositive, 'F'},
    {203, kReporterIncreasing, 1, 12, kTextNotIncreasing, 'I'},
    {204, kReporterArrayDimensions, 1, 12, kTextArrayDimension, 'F'},
    {205, kRoutineSetxyg, 1, 12, kTextGridMinimum, 'F'},
    {206, kReporterSpacing, 1, 12, kTextSpacingCounts, 'F'},
    {207, kReporterSpacing, 2, 12, kTextSpacingXLimits, 'F'},
    {207, kReporterSpacing, 3, 12, kTextSpacingYLimits, 'F'},
    {301, 32, 1, 12, kTextWorkArray, 'F'},
    {301, 33, 1, 12, kTextWorkArray, 'F'},
    {301, 34, 1, 12, kTextWorkArray, 'F'},
    {301, 35, 1, 12, kTextWorkArray, 'F'},
    {301, 62, 1, 12, kTextWorkArray, 'F'},
    {301, 103, 1, 12, kTextWorkArray, 'F'},
    {401, 110, 2, 12, kTextWorkArray, 'F'},
    {901, kReporterCallClose, 201, 8, kTextInternalState, 'S'},
    {902, kReporterCallClose, 202, 8, kTextInternalState, 'S'},
    {903, kReporterRealRange, 1, 8, kTextInternalState, 'S'},
    {904, kReporterIntegerRange, 1, 8, kTextInternalState, 'S'}};

enum DiagnosticText : int { kTextElapsedTime = 1, kTextResultValue, kTextResultText, kTextWorkUsed };

// Like ErrorRow, but without severity or follow-up, because diagnostics do not count towards the
// error limit.
struct DiagnosticRow {
    int number, reporter, code, text;
};

// Message 32 appears once for each routine that reports its work array use, since the lookup goes
// by reporter and not by number.
const DiagnosticRow kDiagnostics[] = {
    {31, kReporterTiming, 1, kTextElapsedTime},   {23, kReporterResult, 1, kTextResultValue},
    {22, kReporterTextResult, 1, kTextResultText}, {32, 77, 1, kTextWorkUsed},
    {32, 32, 1, kTextWorkUsed},                    {32, 33, 1, kTextWorkUsed},
    {32, 34, 1, kTextWorkUsed},                    {32, 35, 1, kTextWorkUsed}};

// ---------------------------------------------------------------------------- texts
const std::string kContinuation = " +" + std::string(11, ' ');

// Slot numbers in the texts count from 1, so slotI(1) reads intSlots[0].
int slotI(int n) { return gKrtSectionState.intSlots[n - 1]; }
float slotR(int n) { return gKrtSectionState.realSlots[n - 1]; }
std::string parameterNumber(int n) { return krtEditInteger(slotI(n), 2); }

// Builds the lines of an error text from the current slot values. The first line later gets the
// error number in front and the others the continuation prefix, so the strings carry neither. An
// unknown index gives no lines.
std::vector<std::string> errorText(int text) {
    switch (text) {
    case kTextTooManyLevels:
        return {"TOO MANY LEVELS CALCULATED FOR COLOR-FILLED CONTOURS",
                "CALL SETCON WILL A LARGER VAULE FOR ZVLINT."};
    // Slot 1 holds the parameter number as an integer, while the limits come from real slots 3 and
    // 4. The integer version below takes its limits from integer slots 3 and 4.
    case kTextRealRange:
        return {"PARAMETER " + parameterNumber(1) + " IS NOT WITHIN THE VALID RANGE OF",
                " " + krtEditReal(slotR(3)) + " TO " + krtEditReal(slotR(4)) + "INCLUSIVE."};
    case kTextIntegerRange:
        return {"PARAMETER " + parameterNumber(1) + " IS NOT WITHIN THE VALID RANGE OF",
                " " + krtEditInteger(slotI(3), 8) + "    " + " TO " +
                    krtEditInteger(slotI(4), 8) + "    " + "INCLUSIVE."};
    case kTextRealNotPositive:
        return {"PARAMETER " + parameterNumber(1) + " IS NOT GREATER THAN 0.0."};
    case kTextIntegerNotPositive:
        return {"PARAMETER " + parameterNumber(1) + " IS NOT GREATER THAN 0."};
    case kTextNotIncreasing:
        return {"PARAMETER " + parameterNumber(1) +
                " (ARRAY) DOES NOT CONTAIN INCREASING VALUES.  "};
    case kTextArrayDimension:
        return {"PARAMETER " + parameterNumber(1) +
                    " (ARRAY DIMENSION) IS NOT EQUAL TO OR GREATER",
                "THAN THE CORRESPONDING GRID SIZE OF " + krtEditInteger(slotI(3), 8) + "."};
    case kTextGridMinimum:
        return {"PARAMETER " + parameterNumber(1) +
                    " (GRID MINIMUM) IS NOT LESS THAN PARAMETER " + parameterNumber(2),
                "(GRID MAXIMUM)."};
    case kTextSpacingCounts:
        return {"GRID DIMENSIONS FROM ED/1-SETXYG AND ED/4-SETNSP DIFFER.",
                "ED/1-SETXYG GIVES INMXCL=" + krtEditInteger(slotI(1), 8) +
                    ", INMYRW=" + krtEditInteger(slotI(2), 8) + ".",
                "ED/4-SETNSP GIVES INMXCL=" + krtEditInteger(slotI(3), 8) +
                    ", INMYRW=" + krtEditInteger(slotI(4), 8) + "."};
    case kTextSpacingXLimits:
    case kTextSpacingYLimits: {
        // Both axes share one layout and the same four real slots: 1 and 2 hold the limits given
        // to SETXYG, 3 and 4 those given to SETNSP. Only the printed names depend on the axis.
        const bool x = text == kTextSpacingXLimits;
        return {"GRID LIMIT VALUES FROM ED/1-SETXYG AND ED/4-SETNSP DIFFER.",
                std::string("ED/1-SETXYG GIVES ") + (x ? "XGDMIN=" : "YGDMIN=") +
                    krtEditReal(slotR(1)) + ", " + (x ? "XGDMAX=" : "YGDMAX=") +
                    krtEditReal(slotR(2)) + ".",
                std::string("ED/4-SETNSP GIVES ") + (x ? "XCLARR" : "YRWARR") + " LIMITS " +
                    krtEditReal(slotR(3)) + ", " + krtEditReal(slotR(4)) + "."};
    }
    case kTextWorkArray:
        return {"PARAMETER " + parameterNumber(1) +
                    " GIVES A WORK ARRAY TOO SMALL TO PROCESS GRID. ",
                "A WORK ARRAY OF AT LEAST " + krtEditInteger(slotI(2), 10) +
                    " ELEMENTS IS NEEDED.  "};
    case kTextInternalState:
        return {"KRT INTERNAL STATE FOUND INCONSISTENT. ",
                "MAY BE THE RESULT OF USER PROGRAM ERRORS, INVALID DATA, ",
                "MACHINE OR OPERATOR ERRORS, OR KRT ERRORS. ",
                "CONSULT KRT MANUAL FOR ADVICE ON HOW TO PROCEED. "};
    default: return {};
    }
}

std::vector<std::string> diagnosticLines(int number, int text) {
    // The head is 13 characters long with a two-digit number, the same as the continuation prefix,
    // so follow-on lines start in the same column as the text.
    const std::string head = " +" + std::string(7, ' ') + "M" + krtEditInteger(number, 2) + " ";
    switch (text) {
    case kTextElapsedTime: {
        // Slot 1 is the elapsed count and slot 2 the counts per second: 250 and 100 give 2.5
        // seconds. A zero rate gives 0 seconds instead of a division by zero.
        const double seconds = slotI(2) != 0 ? double(slotI(1)) / slotI(2) : 0.0;
        return {head + "ELAPSED TIME IN ROUTINE=" + krtEditReal(seconds) + " SECONDS.",
                kContinuation + "(RESOLUTION OF TIMER IS SECS/" + krtEditInteger(slotI(3), 4) +
                    ".)"};
    }
    case kTextResultValue:
        return {head + "RESULT PARAMETER " + krtEditInteger(slotI(1), 1) + "= " +
                krtEditReal(slotR(2))};
    case kTextResultText:
        // The length is passed explicitly, so exactly that many characters are copied and the
        // trace buffer needs no terminating null.
        return {head + "RESULT PARAMETER " + krtEditInteger(slotI(1), 1) + "=" +
                std::string(gKrtCallStats.stringTrace, kKrtStringTraceLength)};
    case kTextWorkUsed:
        return {head + "THIS DISPLAY USED " + krtEditInteger(slotI(1), 6) +
                " ELEMENTS OF THE WORK ARRAY."};
    default: return {};
    }
}

// Writes the numbered first line, the remaining text lines and then the sentence chosen by the
// follow-up letter. The prefix with a three-digit error number is 13 characters, as long as the
// continuation prefix, which keeps the text aligned.
void writeErrorLines(int number, int text, char followUp) {
    const std::vector<std::string> lines = errorText(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 0)
            krtWriteReportLine(" ERROR** " + krtEditInteger(number, 3) + " " + lines[i]);
        else
            krtWriteReportLine(kContinuation + lines[i]);
    }
    if (followUp == 'I') {
        krtWriteReportLine(kContinuation + "THE CALL WILL BE IGNORED. ");
    } else if (followUp == 'F') {
        krtWriteReportLine(kContinuation + "THE CALL WILL BE IGNORED. THIS MAY CAUSE FURTHER ERRORS. ");
    } else if (followUp == 'S') {
        krtWriteReportLine(kContinuation + "KRT STATUS WILL BE DISPLAYED, THEN RECOVERY ATTEMPTED. ");
        // The status display comes after the line announcing it, so the report reads in order.
        qllogd();
    }
}
}  // namespace

// ---------------------------------------------------------------------------- errors
void qllerc(int reporter, int code, int& textIndex, int& errorNumber, int& severity) {
    // All three results are cleared first, so a pair that is not in the table comes back as number
    // 0 and severity 0. Callers use number 0 to recognise it.
    textIndex = errorNumber = severity = 0;
    for (const ErrorRow& row : kErrors) {
        if (row.reporter == reporter && row.code == code) {
            textIndex = row.text;
            errorNumber = row.number;
            severity = row.severity;
            return;
        }
    }
}

// Reports an error and does its bookkeeping. Writing depends on the report level and on the
// disabled marker, but the severities and message flags are updated either way, so a quiet run
// still reaches the error limit. An unknown reporter and code pair writes no error text and adds
// no severity, yet still marks the call as having had a message.
void qlloge(int reporter, int code, int& severity) {
    int textIndex = 0, number = 0, tableSeverity = 0;
    qllerc(reporter, code, textIndex, number, tableSeverity);
    KrtFrameState& frame = gKrtFrameState;
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    if (level >= frame.messageLevel && !krtIsSet(frame.disabled)) {
        qllogi();
        qllogp();
        if (number != 0) {
            // The table is searched again because qllerc does not hand back the follow-up letter.
            char followUp = 'F';
            for (const ErrorRow& row : kErrors)
                if (row.reporter == reporter && row.code == code) followUp = row.followUp;
            writeErrorLines(number, textIndex, followUp);
        }
    }

    severity = tableSeverity;
    // Has to be read before runMessage is set below; otherwise the first error of a run would look
    // as if another had preceded it.
    const bool earlierMessage = krtIsSet(frame.runMessage);
    // The call, frame and run severities keep the worst value seen, while the accumulated one is a
    // sum. Three errors of severity 12 leave the first three at 12 if nothing worse came before,
    // but add 36 to the sum.
    frame.callSeverity = std::max(frame.callSeverity, severity);
    frame.frameSeverity = std::max(frame.frameSeverity, severity);
    frame.runSeverity = std::max(frame.runSeverity, severity);
    frame.accumulatedSeverity += severity;
    // Setting callMessage also lets qllogm write this call's diagnostics at report levels below
    // the trace level.
    frame.callMessage = frame.frameMessage = frame.runMessage = kKrtMarker;

    qlgrpl(level, unit);
    // These lines are written for the first error of a call. If call 7 had an error and call 12
    // has two, the first one in call 12 names call 7 as the previous error, and the second writes
    // neither line because lastMessageCall is already 12.
    if (level >= frame.messageLevel && frame.sequence != frame.lastMessageCall) {
        krtWriteReportLine(kContinuation + "(CALL OCCURS IN FRAME" +
                           krtEditInteger(frame.frames, 4) + ")");
        if (earlierMessage && frame.lastMessageCall != frame.sequence &&
            !krtIsSet(frame.disabled))
            krtWriteReportLine(kContinuation + "(PREVIOUS ERROR IN CALL" +
                               krtEditInteger(frame.lastMessageCall, 4) + ")");
    }
    // Must follow the lines above, which compare with and print the old value.
    frame.lastMessageCall = frame.sequence;

    // More than one status display raises the sum to the limit at once, whatever the severities
    // added up to.
    if (gKrtSectionState.statusDisplayCount > 1) frame.accumulatedSeverity = frame.errorLimit;
    // With a limit of 30, for example, errors of severity 12 bring the sum to 12, 24 and 36, so
    // the third one ends reporting. The test of the marker keeps this block from running again
    // once it is set.
    if (frame.accumulatedSeverity >= frame.errorLimit && !krtIsSet(frame.disabled)) {
        if (level >= frame.messageLevel) {
            krtWriteReportLine(kContinuation + "ERROR LIMIT EXCEEDED.");
            krtWriteReportLine(kContinuation + "NO FURTHER REPORTING PRODUCED.");
            krtWriteReportLine(kContinuation + "FURTHER CALLS WILL HAVE NO EFFECT.");
            // The summary is requested while the disabled marker is still unset, and only if the
            // report level also reaches the summary level.
            if (level >= frame.summaryLevel) qllogs();
        }
        // From here on qlloge writes no error text and qllogm returns early, though qlloge goes on
        // adding up severities.
        frame.disabled = kKrtMarker;
        qliplt(0, 0, 8);
    }
}

// ---------------------------------------------------------------------------- diagnostics
void qllmsc(int reporter, int code, int& textIndex, int& messageNumber) {
    // Zero results mean that the pair is not in the table, which qllogm takes as nothing to write.
    textIndex = messageNumber = 0;
    for (const DiagnosticRow& row : kDiagnostics) {
        if (row.reporter == reporter && row.code == code) {
            textIndex = row.text;
            messageNumber = row.number;
            return;
        }
    }
}

void qllogm(int reporter, int code) {
    int textIndex = 0, number = 0;
    qllmsc(reporter, code, textIndex, number);
    const KrtFrameState& frame = gKrtFrameState;
    if (number == 0 || krtIsSet(frame.disabled)) return;
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    // A diagnostic appears at the trace level, or already at the message level when the current
    // call has had an error. With message level 1, trace level 3 and report level 2, a call
    // without errors writes none, while one that failed does.
    const bool written = level >= frame.traceLevel ||
                         (level >= frame.messageLevel && krtIsSet(frame.callMessage));
    if (!written) return;
    qllogi();
    qllogp();
    for (const std::string& line : diagnosticLines(number, textIndex)) krtWriteReportLine(line);
}

// Fills the two slots that the result text reads, slotI(1) and slotR(2), and then reports. This
// overwrites whatever those slots held, so values stored there for another message must be used
// first.
void qllogv(int parameter, float value) {
    gKrtSectionState.intSlots[0] = parameter;
    gKrtSectionState.realSlots[1] = value;
    qllogm(kReporterResult, 1);
}

// ---------------------------------------------------------------------------- warnings
void qllogw(int code, int value) {
    // Warnings are kept apart from errors: they change no severity, set no message flag and do not
    // count towards the error limit. They need an open report stream as well as a sufficient
    // report level.
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    if (!krtReportStream(unit) || level < gKrtFrameState.messageLevel) return;
    // Twelve blanks match the width of the word WARNING with its asterisks and three spaces, so
    // the following lines align with the text.
    const std::string indent(12, ' ');
    std::vector<std::string> lines;
    switch (code) {
    case 2:
        lines = {"WARNING**   INTERNAL KRT STATIC ARRAYS USED TO OPTIMIZE FAULT",
                 indent + "INTERSECTION CHECKS ARE DIMENSIONED TOO SMALL FOR",
                 indent + "EFFICIENT PROCESSING OF THE ELEVATION GRID. PLEASE",
                 indent + "CONTACT QUILLON LABS FOR ASSISTANCE IN INCREASING",
                 indent + "INTERNAL STORAGE. PROCESSING WILL CONTINUE.  "};
        break;
    case 3:
        lines = {"WARNING**   INTERNAL KRT STATIC ARRAYS USED TO MARK CONTOUR",
                 indent + "CROSSINGS ARE DIMENSIONED TOO SMALL TO PROCESS",
                 indent + "THE CURRENT GRID. PROCESSING WILL CONTINUE BUT",
                 indent + "SOME CONTOUR LINES MAY CONTAIN GAPS. PLEASE",
                 indent + "CONTACT QUILLON LABS FOR ASSISTANCE."};
        break;
    case 4:
        // Written once, until the flag is cleared, however many subscripts are out of bounds. The
        // flag is set after the level test above, so a suppressed warning does not use up the
        // single message.
        if (gKrtRunState.warning4Written) return;
        gKrtRunState.warning4Written = 1;
        lines = {"WARNING**   SUBSCRIPT OUT OF BOUNDS IN KRT/VRN ROUTINE (ID NUMBER" +
                     krtEditInteger(value, 4) + ").",
                 indent + "PLEASE CONTACT QUILLON LABS FOR ASSISTANCE."};
        break;
    // Every code other than 2, 3 and 4 ends here, with value as the number of work array elements
    // needed.
    default:
        lines = {"WARNING**   PARAMETER 5 GIVES A WORK ARRAY TOO SMALL TO EFFICIENTLY",
                 indent + "PROCESS GRID. A WORK ARRAY OF" + krtEditInteger(value, 10) +
                     " ELEMENTS IS NEEDED",
                 indent + "TO OPTIMIZE EXECUTION SPEED. PROCESSING WILL CONTINUE",
                 indent + "WITH CURRENT WORK ARRAY."};
        break;
    }
    for (const std::string& line : lines) krtWriteReportLine(line);
}
