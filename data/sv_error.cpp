/*
 * Keeps one last error and one last warning in two process-wide slots. The setters format into a
 * slot through fill, replacing what it held, and leave the other slot alone. A nonzero code marks
 * a slot as set, and the getters test that rather than the text. Returned slot texts point into
 * the slots, so the next store or clear changes them.
 */
#include "data/sv_error.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kSlotCapacity = 8192;  // characters, the terminator included

struct Slot {
    int code = 0;
    char text[kSlotCapacity] = {0};
};

Slot gErrorSlot;
Slot gWarningSlot;

// Zero and positive codes become -1, so a stored code can't look like an empty slot: 5 gives -1,
// -7 stays -7.
int normaliseCode(int code) { return code >= -1 ? -1 : code; }

// The arguments must not point into this slot's own text, which is overwritten while they are
// read.
void fill(Slot& slot, int code, const char* format, va_list args, const char* fallback) {
    slot.code = normaliseCode(code);
    if (format == nullptr) {
        std::snprintf(slot.text, sizeof slot.text, "%s", fallback);
        return;
    }
    // vsnprintf cuts an over-long text at the slot's end and always terminates it.
    std::vsnprintf(slot.text, sizeof slot.text, format, args);
}

}  // namespace

void setErrorV(int code, const char* format, va_list args) {
    fill(gErrorSlot, code, format, args, "(unknown error)");
}

void setError(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    setErrorV(code, format, args);
    va_end(args);
}

void setErrorText(const char* format, ...) {
    assert(format != nullptr && "svError: setErrorText needs a format");
    va_list args;
    va_start(args, format);
    fill(gErrorSlot, -1, format, args, "(unknown error)");
    va_end(args);
}

void setWarning(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    fill(gWarningSlot, code, format, args, "(unknown warning)");
    va_end(args);
}

void setWarningText(const char* format, ...) {
    assert(format != nullptr && "svError: setWarningText needs a format");
    va_list args;
    va_start(args, format);
    fill(gWarningSlot, -1, format, args, "(unknown warning)");
    va_end(args);
}

// Until this runs, an old warning hides any later error from getMessageCode and getMessageText.
void clearErrors() {
    gErrorSlot.code = 0;
    gErrorSlot.text[0] = '\0';
    gWarningSlot.code = 0;
    gWarningSlot.text[0] = '\0';
    errno = 0;
}

int getErrorCode() { return gErrorSlot.code; }

int getMessageCode() { return gWarningSlot.code != 0 ? gWarningSlot.code : gErrorSlot.code; }

const char* getErrorText() { return gErrorSlot.code != 0 ? gErrorSlot.text : "(no error)"; }

const char* getMessageText() {
    if (gWarningSlot.code != 0) return gWarningSlot.text;
    return getErrorText();
}

const char* getErrnoText() { return errno == 0 ? " " : std::strerror(errno); }
