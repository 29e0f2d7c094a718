// Values the kernel determines once per program run: the machine characteristics, the
// device-dependent parameters and the logical units, each with the installation hook through
// which an installation could override the defaults (this system's hooks keep them).
#include <cmath>
#include <cstring>
#include <string>

#include "data/logical_units.h"
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- machine characteristics
void qlxmch(int code, int& found, int& value) {
    // Codes 1 and 2 are the ones answered. For any other code value stays as the caller passed it,
    // so found has to be tested before value is used.
    found = 0;
    if (code == 1) {
        found = 1;
        value = 31;
    } else if (code == 2) {
        found = 1;
        value = 4;
    }
}

// Measures how many characters a word holds by reading one line of A's with growing widths until
// the word stops changing. With a four-byte int, widths 1 to 4 give one to four A's padded with
// blanks and width 5 gives four A's again, so count becomes 4. A unit outside 1..99, a missing
// stream or a failed read leaves count at 0.
void qlncpw(int unit, int& count) {
    count = 0;
    if (unit < 1 || unit > 99) return;
    std::FILE* stream = unitStream(unit);
    if (!stream) return;
    const std::string line(51, 'A');
    for (int i = 0; i < 51; ++i) std::fprintf(stream, "%s\n", line.c_str());
    // Besides returning to the first record, this is the repositioning C requires between writing
    // and reading the same stream.
    std::rewind(stream);
    char record[64] = {0};
    if (!std::fgets(record, sizeof record, stream)) return;
    const size_t length = std::strcspn(record, "\n");
    // A word read with format (An): n characters blank-padded to the word, or the word's
    // rightmost characters when n exceeds it.
    auto readWord = [&](int n) {
        char field[64];
        for (int i = 0; i < n; ++i) field[i] = size_t(i) < length ? record[i] : ' ';
        int word = 0;
        char* bytes = reinterpret_cast<char*>(&word);
        const int size = int(sizeof word);
        for (int i = 0; i < size; ++i) bytes[i] = ' ';
        if (n <= size)
            std::memcpy(bytes, field, size_t(n));
        else
            std::memcpy(bytes, field + n - size, size_t(size));
        return word;
    };
    int previous = readWord(1);
    for (int n = 2; n <= 51; ++n) {
        const int word = readWord(n);
        if (word == previous) {
            if (n - 1 >= 1 && n - 1 <= 50) count = n - 1;
            return;
        }
        previous = word;
    }
}

void qlimch(int code, int& value) {
    KrtRunState& run = gKrtRunState;
    // The answers are worked out on the first call and then kept. An installation answer outside
    // its range is ignored and the default stays.
    if (!run.machineKnown) {
        int found = 0, answer = 0;
        run.bitsPerWord = 31;
        qlxmch(1, found, answer);
        if (found && answer >= 15 && answer <= 127) run.bitsPerWord = answer;
        run.charsPerWord = 4;
        qlxmch(2, found, answer);
        if (found && answer >= 1 && answer <= 50) {
            run.charsPerWord = answer;
        } else {
            // The probe is tried when the hook gives no usable count. Without a probe unit qlilun
            // returns 0, qlncpw then reports 0, and the default of 4 stays.
            int unit = 0, probed = 0;
            qlilun(3, unit);
            qlncpw(unit, probed);
            if (probed >= 1 && probed <= 50) run.charsPerWord = probed;
        }
        run.machineKnown = true;
    }
    value = code == 1 ? run.bitsPerWord : code == 2 ? run.charsPerWord : 0;
}

// ---------------------------------------------------------------------------- device parameters
namespace {
constexpr int kSetSizes[4] = {6, 7, 6, 1};

// Starts from the defaults and lets the hook replace a set as a whole: too few values, or one out
// of range, and that set keeps its defaults.
void loadDeviceParameters() {
    KrtRunState& run = gKrtRunState;
    const float defaults[4][7] = {
        {0.1f, 0.05f, 0.25f, 0.06f, 0.5f, 0.07f, 0},
        {0, -0.003f, -0.003f, 0.003f, -0.003f, 0, 0.003f},
        {0.07f, 0.1f, 0.14f, 0.21f, 0.28f, 0.35f, 0},
        {12.0f, 0, 0, 0, 0, 0, 0}};
    std::memcpy(run.deviceParameters, defaults, sizeof defaults);
    for (int set = 1; set <= 4; ++set) {
        float answer[7] = {0, 0, 0, 0, 0, 0, 0};
        int found = 0, count = 0;
        qlxpdv(set, found, answer, count);
        const int size = kSetSizes[set - 1];
        if (!found || count < size) continue;
        bool inRange = true;
        // The first value of set 2 is a flag, so it skips the range check. The offsets after it
        // may be negative, unlike the values of the other sets.
        for (int i = set == 2 ? 1 : 0; i < size; ++i) {
            const float low = set == 2 ? -1000.0f : 0.0f;
            // Written as a negated test so that a NaN, which fails both comparisons, also rejects
            // the set.
            if (!(answer[i] >= low && answer[i] <= 1000.0f)) inRange = false;
        }
        if (!inRange) continue;
        if (set == 2) answer[0] = std::fabs(answer[0]) >= 1e-5f ? 1.0f : 0.0f;
        std::memcpy(run.deviceParameters[set - 1], answer, sizeof answer);
    }
    run.deviceParametersKnown = true;
}
}  // namespace

void qlxpdv(int set, int& found, float* values, int& count) {
    found = 0;
    if (gKrtRunState.deviceParameterHook != nullptr)
        gKrtRunState.deviceParameterHook(set, found, values, count);
}

void krtSetDeviceParameterHook(KrtDeviceParameterHook hook) {
    gKrtRunState.deviceParameterHook = hook;
    // Forces the next qlipdv call to reload, so values obtained through the previous hook are not
    // kept.
    gKrtRunState.deviceParametersKnown = false;
}

void qlipdv(int set, int capacity, float* values, int& count) {
    if (!gKrtRunState.deviceParametersKnown) loadDeviceParameters();
    count = 0;
    if (set < 1 || set > 4) return;
    const int size = kSetSizes[set - 1];
    // A caller's array that is too short gets nothing rather than part of a set; set 2, for
    // example, needs room for 7 values. Count 0 tells the caller that values was not written.
    if (capacity < size) return;
    std::memcpy(values, gKrtRunState.deviceParameters[set - 1], sizeof(float) * size);
    count = size;
}

// ---------------------------------------------------------------------------- logical units
void qlxlun(int kind, int& found, int& unit) {
    found = 0;
    if (kind >= 1 && kind <= 3) {
        found = 1;
        unit = kind == 1 ? 6 : kind == 2 ? 20 : 0;
    }
}

void qlilun(int kind, int& unit) {
    KrtRunState& run = gKrtRunState;
    if (!run.unitsKnown) {
        // Starting values, each replaced when qlxlun answers. Its answers turn 19 into 20, and its
        // 0 for kind 3 means there is no probe unit.
        run.units[0] = 6;
        run.units[1] = 19;
        run.units[2] = 18;
        for (int k = 1; k <= 3; ++k) {
            int found = 0, answer = 0;
            qlxlun(k, found, answer);
            if (!found) continue;
            // A probe unit counts only within 1..99; any other answer means there is none.
            if (k == 3)
                run.units[2] = answer >= 1 && answer <= 99 ? answer : 0;
            else
                run.units[k - 1] = answer;
        }
        run.unitsKnown = true;
    }
    unit = kind >= 1 && kind <= 3 ? run.units[kind - 1] : 0;
}
