// Status codes of stored grid objects.
#include "grid/storable_state.h"

#include "data/sv_error.h"

namespace {

// Indexed by status code, so the order must match the enum, with the unknown-error text last. Each
// entry completes a sentence that begins with the file name.
const char* const kStatusTexts[] = {
    "is fine",
    "does not exist",
    "has no write access",
    "has no read access",
    "had a write error",
    "had a read error",
    "is empty",
    "has an incorrect magic number",
    "has an unsupported version number",
    "has a projection not consistent with others",
    "has a corrupt header",
    "had a header which was not expected",
    "should have a file extension",
    "unable to write over existing file",
    "is corrupt",
    "is encrypted, unable to decrypt",
    "had an unknown error",
};

}  // namespace

const char* StorableState::statusText(int32_t code) {
    // The range test comes before the lookup: -1 or 17 gives the last text instead of reading
    // outside the table.
    return code >= kStatusFine && code <= kStatusUnknownError ? kStatusTexts[code] : kStatusTexts[kStatusUnknownError];
}

void StorableState::record(const Ascii& name, int32_t code) {
    status = code;
    setErrorText("File \"%s\" %s", name.c_str(), statusText(code));
}

void StorableState::setWrongExtension(const Ascii& name, const Ascii& extension) {
    status = kStatusWrongExtension;
    // The fixed text runs on into the extension, as in: should have a file extension of "grd".
    setErrorText("File \"%s\" %s of \"%s\"", name.c_str(), statusText(kStatusWrongExtension), extension.c_str());
}
