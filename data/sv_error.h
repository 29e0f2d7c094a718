// The last-error store of the data-file library.
//
// Readers and writers do not show messages; they leave one last error or one last warning
// here and return a status. The caller clears the store before an operation, tests the
// status, and fetches the text (warnings first with getMessageText). Codes are negative:
// any code of -1 or above is stored as -1. Texts longer than the slot (8,191 characters)
// are cut at the slot's end.
#pragma once

#include <cstdarg>

enum : int {
    kErrGeneral = -1,        // reading errors, memory, directory errors, texts set without a code
    kErrGridCorrupt = -2,    // a grid file is corrupted; as a warning, header problems
    kErrNoMemory = -3,       // no memory for a header record
    kErrMissingField = -4,   // a required field is missing
    kErrOldGridHeader = -5,  // an old-format grid header cannot be read
    kErrNotFound = -6,       // expected data not found
    kErrGridLength = -7,     // grid lengths disagree; as a warning, annotation commands
    kErrCannotWrite = -8,    // a file cannot be written
    kErrWriteFailed = -9,    // writing failed
    kErrCannotOpen = -12,    // a file cannot be opened or read
    kErrInternal = -13,      // internal misuse
    kErrFutureVersion = -15  // as a warning, a grid file written by a newer version
};

// Store an error: the code (normalised as above) and the formatted text; a null format
// stores "(unknown error)".
void setError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setErrorV(int code, const char* format, va_list args);
// Store an error with code -1. The format must not be null.
void setErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Store a warning; a null format stores "(unknown warning)".
void setWarning(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Store a warning with code -1. The format must not be null.
void setWarningText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empty both slots and set errno to 0.
void clearErrors();
// The error code, 0 for none.
int getErrorCode();
// The warning code when set, else the error code.
int getMessageCode();
// The error text, or "(no error)".
const char* getErrorText();
// The warning text when set, else the error text when set, else "(no error)".
const char* getMessageText();
// strerror(errno), or " " (one blank) when errno is 0.
const char* getErrnoText();
