// The status code that every grid library object stored in a file of its own carries
// after a read or a write (0 when it went well), with a fixed text per code. Each setter
// also leaves "File \"<name>\" <text>" as the data library's last error, so the text left
// for the user names the last failure recorded.
#pragma once

#include <cstdint>

#include "grid/ascii.h"

enum : int32_t {
    kStatusFine = 0,
    kStatusDoesNotExist = 1,
    kStatusNoWriteAccess = 2,
    kStatusNoReadAccess = 3,
    kStatusWriteError = 4,
    kStatusReadError = 5,
    kStatusEmpty = 6,
    kStatusBadMagic = 7,
    kStatusUnsupportedVersion = 8,
    kStatusInconsistentProjection = 9,
    kStatusCorruptHeader = 10,
    kStatusUnexpectedHeader = 11,
    kStatusWrongExtension = 12,
    kStatusCannotOverwrite = 13,
    kStatusCorrupt = 14,
    kStatusEncrypted = 15,
    kStatusUnknownError = 16
};

class StorableState {
public:
    // The text of a code 0..16 ("is fine" ... "had an unknown error"); a code outside the
    // table gives the text of 16.
    static const char* statusText(int32_t code);
    const char* statusText() const { return statusText(status); }

    // Each stores its code and sets the last error to "File \"%s\" %s" (name, text).
    void setDoesNotExist(const Ascii& name) { record(name, kStatusDoesNotExist); }
    void setNoWriteAccess(const Ascii& name) { record(name, kStatusNoWriteAccess); }
    void setNoReadAccess(const Ascii& name) { record(name, kStatusNoReadAccess); }
    void setWriteError(const Ascii& name) { record(name, kStatusWriteError); }
    void setReadError(const Ascii& name) { record(name, kStatusReadError); }
    void setUnsupportedVersion(const Ascii& name) { record(name, kStatusUnsupportedVersion); }
    void setInconsistentProjection(const Ascii& name) { record(name, kStatusInconsistentProjection); }
    void setCorruptHeader(const Ascii& name) { record(name, kStatusCorruptHeader); }
    void setUnexpectedHeader(const Ascii& name) { record(name, kStatusUnexpectedHeader); }
    void setCorrupt(const Ascii& name) { record(name, kStatusCorrupt); }
    // Code 12 with "File \"%s\" %s of \"%s\"" (name, text, extension).
    void setWrongExtension(const Ascii& name, const Ascii& extension);

    int32_t status = kStatusFine;

private:
    void record(const Ascii& name, int32_t code);
};

// An object kept in a file of its own: read and write by path return 0, or 3 with the
// failure recorded in the status (of the object or of the part that failed).
class Storable : public StorableState {
public:
    virtual ~Storable() = default;
    virtual int read(const Ascii& path) = 0;
    virtual int write(const Ascii& path) = 0;
};
