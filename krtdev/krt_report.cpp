// The report blocks around the trace and the messages: the header at the start of a run, the
// execution summary at its end, and the system status display after an internal
// inconsistency (printed through an installation's edit, which this system does not supply).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "krtdev/krt_internal.h"

namespace {
// ---------------------------------------------------------------------------- line layout
// Column 1 carriage control, column 2 the block letter, text from column 14.
std::string blockLine(char letter, const std::string& text, char carriage = ' ') {
    // The carriage character, the letter and eleven blanks make 13 characters, so the text starts
    // in column 14. The per-routine table starts its first field there too, which keeps all
    // summary lines on one margin.
    return std::string(1, carriage) + letter + std::string(11, ' ') + text;
}

// A line built by columns (1-based), for the per-routine table of the summary.
class ColumnLine {
public:
    // Columns 1 and 2 are filled at once with a blank carriage control and the block letter, so
    // pieces placed later should start at column 3 or beyond.
    explicit ColumnLine(char letter) : text_(std::string(" ") + letter) {}
    ColumnLine& at(int column, const std::string& piece) {
        // Blanks fill the gap only when the line is still too short. A two-character line given
        // column 14 grows to 13 characters, and the piece then follows directly.
        if (int(text_.size()) < column - 1) text_.resize(size_t(column - 1), ' ');
        // Characters already standing at the column are overwritten, and what remains of the piece
        // extends the line. The minimum keeps the replaced count within the text, so calls need
        // not run strictly left to right.
        text_.replace(size_t(column - 1), std::min(piece.size(), text_.size() - size_t(column - 1)),
                      piece);
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// ---------------------------------------------------------------------------- status words
// The call-protocol fields first, then the trace buffers, the message slots and the
// per-routine call counts, completed calls and classes; zeros up to the word count.
std::vector<double> statusWords() {
    // The order of this list is the order of the displayed lines, since qllogd prints one line for
    // each word with no name beside it. Moving or inserting a field shifts every word after it.
    const KrtFrameState& f = gKrtFrameState;
    const KrtSectionState& s = gKrtSectionState;
    const KrtCallStats& c = gKrtCallStats;
    std::vector<double> words = {
        double(f.initialised), double(f.disabled), double(f.openRoutine),
        double(f.totalCalls), double(f.sequence), double(f.modulus), double(f.callSeverity),
        double(f.callMessage), double(f.callTraced), double(f.messageFreeCalls),
        double(f.frames), double(f.messageFreeFrames), double(f.frameMessage),
        double(f.frameSeverity), double(f.runMessage), double(f.runSeverity),
        double(f.accumulatedSeverity), double(f.errorLimit), double(f.lastMessageCall),
        double(f.traceLevel), double(f.headerLevel), double(f.messageLevel),
        double(f.summaryLevel), double(f.timing), double(f.callStartTime),
        double(f.callEndTime), double(f.frameEmpty), double(f.mapDisplayDone),
        double(f.viewDisplayDone), double(f.frameOpen), double(f.plotEnded),
        double(f.headerPrinted), double(kRoutineBgnplt), double(kRoutineNxtfrm),
        double(kRoutineEndplt), double(kRoutineSetxyg), double(kRoutineSetpag),
        double(kRoutineSetwin), double(kRoutineSetcon), double(kRoutineSetvue),
        double(kRoutineSeteye), double(f.firstRoutine), double(f.lastRoutine),
        double(f.tracePosition), double(f.traceOverflow)};
    for (int v : f.traceInts) words.push_back(v);
    for (float v : f.traceReals) words.push_back(v);
    for (int v : s.intSlots) words.push_back(v);
    for (float v : s.realSlots) words.push_back(v);
    // The counters are indexed by routine number, with both ends included. Three separate loops
    // keep each kind of value together: all calls, then all completed calls, then all classes.
    for (int n = kKrtFirstRoutine; n <= kKrtLastRoutine; ++n) words.push_back(c.calls[n]);
    for (int n = kKrtFirstRoutine; n <= kKrtLastRoutine; ++n) words.push_back(c.completedCalls[n]);
    for (int n = kKrtFirstRoutine; n <= kKrtLastRoutine; ++n) words.push_back(c.sectionClass[n]);
    // The configured count decides the length in both directions: a larger one appends zeros, a
    // smaller one cuts off the last words. A negative count is taken as zero and leaves nothing to
    // display.
    words.resize(size_t(std::max(0, s.statusWordCount)), 0.0);
    return words;
}

// ---------------------------------------------------------------------------- installation edit
// Writes the block letter and one status word through an edit of the form
// "(1X,A1,11X,...)": nX, literal '...', A[w], and [r]Iw, [r]Fw.d, [r]Ew.d, [r]Dw.d, [r]Gw.d
// for the real items. Output ends at the first descriptor it does not know or when the
// items or descriptors are used up.
std::string editExponent(double value, int width, int digits) {
    // Zero needs its own branch, because the general path adds one to the exponent and would give
    // 0.000E+01 instead of 0.000E+00 for three digits.
    if (value == 0.0) {
        std::string text = "0." + std::string(size_t(digits), '0') + "E+00";
        return text.size() > size_t(width) ? std::string(size_t(width), '*')
                                           : std::string(size_t(width) - text.size(), ' ') + text;
    }
    char buffer[64];
    // The C form has one digit before the point, so digits - 1 decimals give the wanted number of
    // significant digits. The sign is left off here and put back when the parts are joined.
    std::snprintf(buffer, sizeof buffer, "%.*e", std::max(digits - 1, 0), std::fabs(value));
    // Moving the point to the left of the first digit raises the exponent by one. With three
    // digits, 1234 is printed as 1.23e+03 and becomes 0.123E+04; 0.05 is printed as 5.00e-02 and
    // becomes 0.500E-01.
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
    std::string mantissa = "0.";
    // Only digits are copied, which drops the decimal point, and the loop stops at the e so that
    // the exponent's digits stay out of the mantissa.
    for (const char* p = buffer; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) mantissa += *p;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string text = (value < 0 ? "-" : "") + mantissa + tail;
    // A field too narrow for its number is filled with asterisks, as Fortran output does, so a
    // cut-off value can't be mistaken for a real one.
    if (text.size() > size_t(width)) return std::string(size_t(width), '*');
    return std::string(size_t(width) - text.size(), ' ') + text;
}

std::string editFixed(double value, int width, int digits) {
    char buffer[96];
    // The # flag keeps the decimal point even with no decimals, so 12 with zero digits is edited
    // as "12." in the Fortran manner.
    std::snprintf(buffer, sizeof buffer, "%#.*f", digits, value);
    const std::string text = buffer;
    if (text.size() > size_t(width)) return std::string(size_t(width), '*');
    return std::string(size_t(width) - text.size(), ' ') + text;
}

// Works in two passes: the text between the parentheses is split into descriptors, then each
// descriptor adds its piece to the line. With "(1X,A1,11X,I10)" the letter lands in column 2 and
// the word in a field starting at column 14.
std::string editStatusLine(const std::string& format, char letter, double word) {
    std::string body = format;
    while (!body.empty() && body.back() == ' ') body.pop_back();
    // Trailing blanks are already gone, because the edit arrives padded to a fixed length. Without
    // the enclosing parentheses the result is an empty line.
    if (body.size() < 2 || body.front() != '(' || body.back() != ')') return "";
    body = body.substr(1, body.size() - 2);
    std::vector<std::string> descriptors;
    std::string current;
    bool quoted = false;
    for (char ch : body) {
        // Inside quotes a comma is text and blanks are kept; outside, a comma ends the descriptor
        // and blanks are dropped. The quotes stay in the piece so the second pass can recognise a
        // literal.
        if (ch == '\'') quoted = !quoted;
        if (ch == ',' && !quoted) {
            descriptors.push_back(current);
            current.clear();
        } else if (quoted || ch != ' ') {
            current += ch;
        }
    }
    descriptors.push_back(current);

    int itemsLeft = 5;  // the letter, then the word four times
    std::string line;
    for (const std::string& raw : descriptors) {
        if (raw.empty()) continue;
        if (raw.front() == '\'') {
            // Literals use up no item, so they are still written after the fifth item, until a
            // descriptor asks for another one.
            line += raw.substr(1, raw.size() >= 2 ? raw.size() - 2 : 0);
            continue;
        }
        size_t i = 0;
        int repeat = 0;
        while (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i])))
            repeat = repeat * 10 + (raw[i++] - '0');
        // A descriptor of digits alone has no code letter, so output ends with what has been built
        // so far.
        if (i >= raw.size()) return line;
        const char code = char(std::toupper(static_cast<unsigned char>(raw[i++])));
        int width = 0, digits = 0;
        while (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i])))
            width = width * 10 + (raw[i++] - '0');
        if (i < raw.size() && raw[i] == '.') {
            ++i;
            while (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i])))
                digits = digits * 10 + (raw[i++] - '0');
        }
        // Characters left over after the width and decimals mean an unsupported form, such as a
        // nested group, and end the line there.
        if (i != raw.size()) return line;
        // For X the leading number is the count of blanks, not a repeat of an item, and a bare X
        // gives one blank. It must be handled before the item loop because it uses no item.
        if (code == 'X') {
            line += std::string(size_t(std::max(repeat, 1)), ' ');
            continue;
        }
        for (int r = 0; r < std::max(repeat, 1); ++r) {
            if (itemsLeft == 0) return line;
            // The first item is the block letter whatever its descriptor; the later ones all carry
            // the same status word.
            const bool letterItem = itemsLeft == 5;
            --itemsLeft;
            if (code == 'A') {
                const int w = width > 0 ? width : 1;
                // The letter is right-justified in its field. A word met by an A descriptor has no
                // character form here and leaves the field blank.
                line += std::string(size_t(w - 1), ' ') + (letterItem ? letter : ' ');
            } else if (letterItem || width <= 0) {
                // The letter under a descriptor other than A, or a number without a width, shows
                // as asterisks, at least one.
                line += std::string(size_t(std::max(width, 1)), '*');
            } else if (code == 'I') {
                line += krtEditInteger((long long)std::llround(word), width);
            } else if (code == 'F') {
                line += editFixed(word, width, digits);
            } else if (code == 'E' || code == 'D') {
                line += editExponent(word, width, digits);
            } else if (code == 'G') {
                double rounded = 0;
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.*e", std::max(digits - 1, 0), word);
                // The magnitude is taken after rounding to the printed digits, since rounding can
                // add a digit: with three digits 999.7 becomes 1000 and has to be treated as a
                // four-digit number.
                rounded = std::fabs(std::atof(buffer));
                int integerDigits = 0;
                if (rounded != 0.0) integerDigits = int(std::floor(std::log10(rounded))) + 1;
                // Values from 0.1 up to the number of digits are printed fixed, others with an
                // exponent. In G10.3, 12.34 has two integer digits, so it gets one decimal in six
                // columns, followed by four blanks where an exponent would stand; 0.05 gives -1
                // and takes the exponent form.
                if (word != 0.0 && (integerDigits < 0 || integerDigits > digits))
                    line += editExponent(word, width, digits);
                else
                    line += editFixed(word, width - 4, std::max(digits - integerDigits, 0)) + "    ";
            } else {
                return line;
            }
        }
    }
    return line;
}
}  // namespace

// ---------------------------------------------------------------------------- header
void qllogi() {
    KrtFrameState& frame = gKrtFrameState;
    if (krtIsSet(frame.disabled) || krtIsSet(frame.headerPrinted)) return;
    // The mark is set before the first line is written, so a later or nested call returns at once
    // and the header appears once.
    frame.headerPrinted = kKrtMarker;
    // Carriage control 1 starts a new page on a Fortran-style printer.
    krtWriteReportLine(blockLine('I', "EXECUTION REPORT LOG", '1'));
    krtWriteReportLine(blockLine('I', "KERRATON PLOT KIT"));
    krtWriteReportLine(blockLine('I', "VERSION KRT , RELEASE (5.0 )"));
    krtWriteReportLine(blockLine('I', "QUILLON LABS, INC."));
    char text[50];
    int count = 0;
    // The whole buffer is written, not just the returned count, so it must be blank beforehand. It
    // is blanked again before the time, or the end of the date could show behind it.
    std::memset(text, ' ', sizeof text);
    qldate(50, text, count);
    // A count outside 1 to 50 means no usable text, and the line is left out altogether.
    if (count >= 1 && count <= 50)
        krtWriteReportLine(blockLine('I', "DATE " + std::string(text, sizeof text)));
    std::memset(text, ' ', sizeof text);
    qlclok(50, text, count);
    if (count >= 1 && count <= 50)
        krtWriteReportLine(blockLine('I', "TIME " + std::string(text, sizeof text)));
    krtWriteReportLine(blockLine('I', "."));
}

// ---------------------------------------------------------------------------- summary
void qllogs() {
    const KrtFrameState& frame = gKrtFrameState;
    const KrtCallStats& stats = gKrtCallStats;
    if (krtIsSet(frame.disabled)) return;
    // Errors are derived, not counted: 120 calls of which 117 were free of messages give 3. The
    // frame figure below is formed in the same way.
    const int callsWithErrors = frame.totalCalls - frame.messageFreeCalls;
    krtWriteReportLine(blockLine('S', "."));
    krtWriteReportLine(blockLine('S', "SUMMARY OF EXECUTION"));
    // The field widths balance the labels: 16 characters plus 10, 18 plus 8, 17 plus 9 and 19 plus
    // 7 all make 26, so the numbers end in one column. A changed label needs a changed width.
    krtWriteReportLine(blockLine('S', "KRT TOTAL CALLS=" + krtEditInteger(frame.totalCalls, 10)));
    krtWriteReportLine(blockLine('S', "CALLS WITH ERRORS=" + krtEditInteger(callsWithErrors, 8)));
    krtWriteReportLine(blockLine('S', "KRT TOTAL FRAMES=" + krtEditInteger(frame.frames, 9)));
    krtWriteReportLine(blockLine(
        'S', "FRAMES WITH ERRORS=" + krtEditInteger(frame.frames - frame.messageFreeFrames, 7)));
    if (callsWithErrors > 0 && frame.lastMessageCall > 0)
        krtWriteReportLine(
            blockLine('S', "LAST ERROR IN CALL" + krtEditInteger(frame.lastMessageCall, 8)));

    // The sum is kept in a wider type because the times of many routines may exceed an int.
    long long totalTime = 0;
    for (int n = frame.firstRoutine; n <= frame.lastRoutine; ++n) totalTime += stats.time[n];
    int value = 0, rate = 0, resolution = 0;
    qltime(value, rate, resolution);
    // Time is shown only when timing is on, something was measured and the clock reports usable
    // values. The test on the rate also protects the division below: 2500 counts at a rate of 1000
    // are 2.5 seconds.
    const bool timeKnown = totalTime > 0 && resolution > 0 && krtIsSet(frame.timing) && rate > 0;
    if (timeKnown) {
        krtWriteReportLine(blockLine('S', "TOTAL TIME IN KRT CALLS=" +
                                              krtEditReal(double(totalTime) / rate) + " SECONDS."));
        krtWriteReportLine(blockLine(
            'S', "(RESOLUTION OF TIMER IS SECS/" + krtEditInteger(resolution, 4) + ")"));
        krtWriteReportLine(" .");
    }

    if (gKrtSectionState.internalDiagnostics) {
        krtWriteReportLine(blockLine('S', "(QL INTERNAL DIAGNOSTIC SUMMARY)"));
        ColumnLine head1('S'), head2('S'), head3('S');
        head1.at(33, "TOTAL").at(45, "ERROR");
        head2.at(14, "ROUTINE").at(33, "CALLS").at(45, "CALLS");
        head3.at(14, "-----------").at(32, "------").at(44, "------");
        // The time headings and the time column in each row depend on the same condition, so the
        // table keeps its shape with or without a clock.
        if (timeKnown) {
            head1.at(56, "TIME");
            head2.at(53, "SECS/").at(58, krtEditInteger(resolution, 4));
            head3.at(53, "---------");
        }
        krtWriteReportLine(head1.text());
        krtWriteReportLine(head2.text());
        krtWriteReportLine(head3.text());
        for (int n = frame.firstRoutine; n <= frame.lastRoutine; ++n) {
            ColumnLine row('S');
            // A call that was entered but not counted as completed appears in the error column.
            // Fields 11, 8 and 8 wide from columns 14, 30 and 42 end under their headings.
            row.at(14, krtEditInteger(n, 11))
                .at(30, krtEditInteger(stats.calls[n], 8))
                .at(42, krtEditInteger(stats.calls[n] - stats.completedCalls[n], 8));
            // Rows show raw clock counts, not seconds; the heading names the resolution they are
            // to be divided by.
            if (timeKnown) row.at(54, krtEditInteger(stats.time[n], 8));
            krtWriteReportLine(row.text());
        }
        ColumnLine total('S');
        // Twelve columns from 50 end at column 61, the same place as the eight columns from 54
        // used for the row times.
        total.at(14, "(TOTAL TIME)").at(50, krtEditInteger(totalTime, 12));
        krtWriteReportLine(total.text());
    }
    krtWriteReportLine(blockLine('S', "END OF SUMMARY"));
}

// ---------------------------------------------------------------------------- status display
void qllogd() {
    KrtSectionState& section = gKrtSectionState;
    // The display is counted before the level test, so the count also covers displays that are not
    // printed.
    section.statusDisplayCount += 1;
    int level = 0, unit = 0;
    qlgrpl(level, unit);
    if (level < gKrtFrameState.messageLevel) return;
    krtWriteReportLine(blockLine('D', "*KRT SYSTEM STATUS DISPLAY*"));
    char format[60];
    // The edit is used as a full 60-character field, so the part that isn't filled in has to be
    // blank for editStatusLine to strip it.
    std::memset(format, ' ', sizeof format);
    int values[3] = {0, 0, 0};
    int count = 0;
    qliops(4, 60, format, values, count);
    // Without an edit the words can't be laid out, so one line says so and the display ends.
    if (count <= 0) {
        krtWriteReportLine(blockLine('D', "(DISPLAY SUPPRESSED AS INSTALLATION PARAMETER.)  "));
        return;
    }
    const std::string edit(format, sizeof format);
    // The edit itself is printed first, which lets a reader of the report see how the lines below
    // were laid out.
    krtWriteReportLine(edit);
    for (double word : statusWords()) krtWriteReportLine(editStatusLine(edit, 'D', word));
}
