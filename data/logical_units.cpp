// Logical units: the unit table, opening, closing, deleting and testing files, and the small
// unit I/O layer under them (one stream and file name per open unit).
#include "data/logical_units.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/text_encoding.h"
#include "platform/program_lines.h"

namespace {
// ---------------------------------------------------------------------------- state
struct Unit {
    // Kept apart from stream, since a unit is taken before its file is opened and can stay in use
    // with no stream at all.
    bool inUse = false;
    std::FILE* stream = nullptr;
    std::string name;
    bool formatted = true;
    bool bigEndian = false;
    int recordLength = 0;
};
// Slot i belongs to unit kFirstUnit + i.
Unit gUnits[kUnitCount];

enum class OpenStatus { Old, New, Unknown };
enum class OpenAccess { Sequential, Append, Direct };
// An unknown access keyword keeps the choice of the previous ofile call.
OpenStatus gLastStatus = OpenStatus::Unknown;
OpenAccess gLastAccess = OpenAccess::Sequential;

// A formatted record on the layer's error output: blank carriage-control column, then text.
void errorRecord(const char* text) { platformWriteStandardErrorText(std::string(" ") + text); }

// Just the two spellings match, so "Read" is neither and counts as an unknown keyword.
bool keywordIs(const std::string& keyword, const char* upper, const char* lower) {
    return keyword == upper || keyword == lower;
}

// Opens a stream for the status and access; errno-style code, 0 on success.
int openStream(const std::string& name, OpenStatus status, OpenAccess access,
               std::FILE*& stream) {
    // Cleared so that an error left by some earlier call is not reported as this one's.
    errno = 0;
    stream = nullptr;
    // Append overrides the status: "a+b" creates a missing file and sends every write to the end.
    if (access == OpenAccess::Append) {
        stream = std::fopen(name.c_str(), "a+b");
    } else if (status == OpenStatus::New) {
        // The "x" makes the open fail if the file exists, so New never empties one.
        stream = std::fopen(name.c_str(), "w+xb");
    } else {
        // Opening for update comes first because it leaves existing contents alone. Old falls back
        // to read-only when access is denied; Unknown creates the file, but only after a report
        // that it is missing, since "w+b" would empty an existing one.
        stream = std::fopen(name.c_str(), "r+b");
        if (!stream && errno == EACCES && status == OpenStatus::Old)
            stream = std::fopen(name.c_str(), "rb");
        if (!stream && errno == ENOENT && status == OpenStatus::Unknown)
            stream = std::fopen(name.c_str(), "w+b");
    }
    if (stream) return 0;
    // A failed fopen need not set errno, and returning 0 would read as success.
    return errno ? errno : EIO;
}

// A number in range gives its slot whether or not the unit is in use; callers look at the slot's
// stream or flag.
Unit* unitAt(int unit) {
    if (unit < kFirstUnit || unit > kLastUnit) return nullptr;
    return &gUnits[unit - kFirstUnit];
}
}  // namespace

// ---------------------------------------------------------------------------- unit layer
std::FILE* unitStream(int unit) {
    Unit* u = unitAt(unit);
    return u ? u->stream : nullptr;
}

const char* unitFileName(int unit) {
    Unit* u = unitAt(unit);
    // The pointer reaches into the table's own string, so it holds only until the unit is freed or
    // given another file.
    return u ? u->name.c_str() : "";
}

// ---------------------------------------------------------------------------- table
void unitop(int request, int& unit, int& status) {
    // Requests 1 to 3 reset the table, take a unit and free one, and set status; 4 prints the
    // table and leaves status as it was.
    switch (request) {
    case 1:
        for (Unit& u : gUnits) {
            if (u.stream) std::fclose(u.stream);
            u = Unit();
        }
        status = 0;
        return;
    case 2:
        // The lowest free unit is handed out, marked in use but without a stream.
        for (int i = 0; i < kUnitCount; ++i) {
            if (!gUnits[i].inUse) {
                gUnits[i] = Unit();
                gUnits[i].inUse = true;
                unit = kFirstUnit + i;
                status = 0;
                return;
            }
        }
        errorRecord("UNITOP: Error, no more logical units available");
        {
            char line[80];
            std::snprintf(line, sizeof line, "        used=(%4d) free=(%04d)", kUnitCount, 0);
            errorRecord(line);
        }
        // ofile recognizes this code and adds a message of its own.
        status = 27;
        return;
    case 3: {
        Unit* u = unitAt(unit);
        if (!u) {
            char line[80];
            std::snprintf(line, sizeof line, "UNITOP: Error freeing unit (%3d), not in file table",
                          unit);
            errorRecord(line);
            status = 6;
            return;
        }
        // Closes what is still open, then empties the slot. Freeing an unused unit in range
        // succeeds too, and the caller's number becomes 0.
        if (u->stream) std::fclose(u->stream);
        *u = Unit();
        unit = 0;
        status = 0;
        return;
    }
    case 4: {
        writeStderrLine("Unit usage table in unitop");
        writeStderrLine("--------------------------");
        int used = 0;
        for (int i = 0; i < kUnitCount; ++i) {
            if (!gUnits[i].inUse) continue;
            ++used;
            std::string line(80, '\0');
            int length = std::snprintf(&line[0], line.size(), "%04d)", kFirstUnit + i);
            // Cuts the buffer to what was written, for instance "0012)"; otherwise the name would
            // be appended behind the null padding.
            line.resize(length > 0 ? length : 0);
            if (!gUnits[i].name.empty()) line += " " + textPrefix(gUnits[i].name, 76);
            writeStderrLine(line.c_str());
        }
        char line[80];
        std::snprintf(line, sizeof line, "# units in use = %04d", used);
        writeStderrLine(line);
        std::snprintf(line, sizeof line, "# units free   = %04d", kUnitCount - used);
        writeStderrLine(line);
        return;
    }
    default:
        status = 6;
        return;
    }
}

// ---------------------------------------------------------------------------- files
void ofile(const char* name, const char* access, int bigEndian, int formatted, int recordLength,
           int& unit, int ignored, int& status) {
    (void)ignored;
    status = 0;
    unitop(2, unit, status);
    if (status != 0) {
        char line[80];
        std::snprintf(line, sizeof line, "OFILE: Error return from unitop (%02d)", status);
        errorRecord(line);
        if (status == 27) errorRecord("OFILE: Max # file units exceeded");
        return;
    }
    std::string fileName = name ? std::string(name).substr(0, 256) : std::string();
    // Trailing blanks are dropped, as in a blank-padded name: "run.dat   " opens "run.dat". A null
    // name becomes empty.
    fileName.resize(stlen(fileName.c_str(), (int)fileName.size()));
    std::string keyword = access ? access : "";
    keyword.resize(stlen(keyword.c_str(), (int)keyword.size()));

    if (keywordIs(keyword, "READ", "read")) {
        gLastStatus = OpenStatus::Old;
        gLastAccess = OpenAccess::Sequential;
    } else if (keywordIs(keyword, "UPDATE", "update")) {
        gLastStatus = OpenStatus::Unknown;
        gLastAccess = OpenAccess::Sequential;
    } else if (keywordIs(keyword, "APPEND", "append")) {
        gLastStatus = OpenStatus::Unknown;
        gLastAccess = OpenAccess::Append;
    } else if (keywordIs(keyword, "NEW", "new")) {
        // The old file has to go first, because a New open refuses an existing one. The outcome of
        // the delete is ignored: if the file is still there, the open below reports it. The delete
        // briefly takes a second unit while this one is held.
        int ignoredStatus = 0;
        fdelet(fileName.c_str(), ignoredStatus);
        gLastStatus = OpenStatus::New;
        gLastAccess = OpenAccess::Sequential;
    }

    // A local copy, so that Direct is not remembered for a later call with an unknown keyword.
    OpenAccess accessMode = gLastAccess;
    if (!bigEndian) {
        if (recordLength <= 0) return;  // nothing to open: the unit stays allocated
        accessMode = OpenAccess::Direct;
    }
    Unit* u = unitAt(unit);
    status = openStream(fileName, gLastStatus, accessMode, u->stream);
    if (status != 0) {
        char line[80];
        std::snprintf(line, sizeof line, "OFILE: Error opening unit (%03d), iostat=(%03d)", unit,
                      status);
        errorRecord(line);
        // A separate status for the freeing keeps the open's error code for the caller, whose unit
        // becomes 0.
        int freeStatus = 0;
        unitop(3, unit, freeStatus);
        return;
    }
    u->name = fileName;
    u->formatted = formatted != 0;
    u->bigEndian = bigEndian != 0;
    u->recordLength = recordLength;
}

void cfile(int& unit, int& status) {
    Unit* u = unitAt(unit);
    status = 0;
    if (u && u->stream) {
        // Closed here and not left to unitop, which ignores the result: fclose writes out buffered
        // data, so a full disk may show only now.
        errno = 0;
        if (std::fclose(u->stream) != 0) {
            u->stream = nullptr;
            status = errno ? errno : EIO;
            return;
        }
        // Without this, unitop would close the same stream a second time.
        u->stream = nullptr;
    }
    unitop(3, unit, status);
}

void fexist(const char* name, int& status) {
    std::error_code error;
    bool exists = std::filesystem::exists(std::filesystem::path(name ? name : ""), error);
    // A missing file is an ordinary answer, status 1; any other error passes its code on, so 0
    // alone means the file exists.
    if (error && error != std::errc::no_such_file_or_directory) {
        status = error.value();
        return;
    }
    status = exists ? 0 : 1;
}

void fdelet(const char* name, int& status) {
    fexist(name, status);
    // A missing file ends here with status 1. A null name does too, since fexist takes it as
    // empty, so the calls below never receive null.
    if (status != 0) return;
    int unit = 0;
    unitop(2, unit, status);
    if (status != 0) return;
    Unit* u = unitAt(unit);
    // The unit is given back whatever happens, so a failed delete does not use it up.
    int freeStatus = 0;
    // The trial open comes before the removal: a file that cannot be opened for update is not
    // deleted.
    status = openStream(name, OpenStatus::Unknown, OpenAccess::Sequential, u->stream);
    if (status == 0) {
        errno = 0;
        int closed = std::fclose(u->stream);
        // The stream is gone even if fclose failed, and the unitop call at the end would otherwise
        // close it again.
        u->stream = nullptr;
        if (closed != 0) {
            status = errno ? errno : EIO;
        } else if (std::remove(name) != 0) {
            status = errno ? errno : EIO;
        }
    }
    unitop(3, unit, freeStatus);
}

int stlen(const char* text, int length) {
    if (!text || length <= 0) return 0;
    // Scans back from the end, so inner blanks are kept: "A B  " with length 5 gives 3. All length
    // characters must be readable, as a null character does not stop the scan.
    for (int i = length; i > 0; --i)
        if (text[i - 1] != ' ' && text[i - 1] != '\0') return i;
    return 0;
}

// A unit's file name reaches the terminal as letters, never as a control it obeys.
void writeStderrLine(const char* text) { platformWriteStandardErrorText(text ? text : ""); }
