// The scattered-data model's life: its constructors and destructor, the load statuses and
// their texts, the units check, the preparation after loading (data box, local
// coordinates, Z scale, property levels), the columns added in the program, the line and
// pick-field lookups and the display reset.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "data/data_object.h"
#include "data/header_problems.h"
#include "data/held_files.h"
#include "data/field_def.h"
#include "data/file_types.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "scatter/text_helpers.h"
#include "data/input_file.h"

namespace {

// The largest number of pick-field names gathered.
constexpr size_t kMaxPickFields = 1024;

std::string baseNameOf(const ModelData& model) { return getBaseName(model.path); }

// "%s" of a status text: the base name fitted to the message box.
std::string withName(const ModelData& model, const char* before, const char* after) {
    // Only the name is shortened to fit; the texts round it are added afterwards, so they are
    // never cut. "~" in these texts is a line break: a model of wells.dat with the open error
    // gives "wells.dat:~Error: opening file."
    return scatterFitMessageText(baseNameOf(model)).insert(0, before) + after;
}

// 1 when the file exists / can be read.
int fileExists(const char* path) {
    // The error_code form of exists does not throw. A path that cannot be examined, for example
    // below a folder without search permission, counts as not there.
    std::error_code error;
    return std::filesystem::exists(path, error) ? 1 : 0;
}

int fileReadable(const char* path) {
    FILE* file = openInputFile(path, "rb");
    // A folder is taken as readable, so that the header reader says what it is.
    if (file == nullptr) return errno == EISDIR ? 1 : 0;
    std::fclose(file);
    return 1;
}

// Only the text is lowered, so the word has to be given in lower case or it is never found. The
// cast to unsigned char is needed because tolower is undefined for negative char values.
bool containsNoCase(const std::string& text, const char* word) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

// Why a file gave no header, as lines for the message box: the header reader's own text
// (which names the file and, for a bad line, its number), with the path cut to the base
// name and broken at blanks into lines that fit the box; empty when the reader said nothing.
std::string headerFailureLines(const ModelData& model, const std::string& reason) {
    std::string text = reason;
    const std::string name = baseNameOf(model);
    if (!model.path.empty() && model.path != name) {
        // The search goes on behind the name just put in, so replaced text is not looked at again
        // and the loop ends even if the name held the path.
        for (size_t at = text.find(model.path); at != std::string::npos; at = text.find(model.path, at + name.size()))
            text.replace(at, model.path.size(), name);
    }
    std::string lines;
    std::string line;
    size_t start = text.find_first_not_of(' ');
    // Words are added to the line for as long as scatterFitMessageText gives the longer line back
    // unchanged; a changed result means it no longer fits, and the word begins a new line. A
    // single word that is too long stays whole on its own line, because an empty line is never
    // broken off. Runs of blanks shrink to one.
    while (start != std::string::npos) {
        size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && scatterFitMessageText(longer) != longer) {
            lines += (lines.empty() ? "" : "~") + line;
            line = word;
        } else {
            line = longer;
        }
        start = end == std::string::npos ? end : text.find_first_not_of(' ', end);
    }
    if (!line.empty()) lines += (lines.empty() ? "" : "~") + line;
    return lines;
}

// The lines form a ring, so the walk begins behind the head and stops on reaching it again or at a
// sentinel. The next pointer is read after the visit, so a visitor may change the point's records
// but must not free or unlink the point itself.
template <class Visit>
void forEachPoint(DataLine* lines, Visit visit) {
    if (lines == nullptr) return;
    for (DataLine* line = lines->next; line != lines && !line->isSentinel(); line = line->next) {
        for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next)
            visit(*point);
    }
}

}  // namespace

// One pick shared by all models. It points into the pool of some model, which is why the
// destructor of that model has to empty it.
DataEditPick gDataEditPick;

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------

ModelData::ModelData() : Model(nullptr) {}

// Builds a model that starts without points: no records are read, and the columns follow from the
// file type alone. Types 25, 69 and 71 get a z column, 71 also a property column, and every other
// type just x and y. A null or empty name falls back to "z" or "p".
ModelData::ModelData(ModelData* list, const char* path, const char* zName, const char* propertyName,
                     std::string* message)
    : Model(path) {
    if (message != nullptr) message->clear();
    // Has to be set before computeBounds, which on the value 2 lays a zero box instead of
    // measuring points.
    editStatus = 2;
    header = newDataHeader();
    header->fixedFormat = 0;
    int kind = getFileType(path);
    fileKind = kind;
    addColumn(kRoleCoordinate, kCoordinateX, "x");
    addColumn(kRoleCoordinate, kCoordinateY, "y");
    if (kind == 25) {
        header->type = 25;
        addColumn(kRoleCoordinate, kCoordinateZ, zName != nullptr && *zName ? zName : "z");
    } else if (kind == 69) {
        header->type = 69;
        addColumn(kRoleCoordinate, kCoordinateZ, "tvdss (z)");
    } else if (kind == 71) {
        header->type = 71;
        addColumn(kRoleCoordinate, kCoordinateZ, zName != nullptr && *zName ? zName : "z");
        addColumn(kRoleProperty, 0, propertyName != nullptr && *propertyName ? propertyName : "p");
    }
    // The chosen z column serves only as a Z column.
    if (coordinates && coordinates->z != kNoColumn) {
        // Just the single z slot is emptied; the column stays listed in zColumns, so it is still
        // reached as one of the Z values.
        for (int column : coordinates->zColumns) {
            if (column == coordinates->z) coordinates->z = kNoColumn;
        }
    }
    initLines();
    computeBounds(list);
    createEditingParts(list);
}

// Loads a model from a file in fixed steps: file checks, header, column claims, units, records,
// box, editing parts. Any failure sets the status and text and returns at once, so a failed model
// has no display, edit state, default point or history. The caller must look at the status before
// using the model.
ModelData::ModelData(ModelData* list, const char* path, const char* requestedNames, int primary, const int* position,
                     std::string* message, int* status, int loadFlagValue)
    : Model(path) {
    int ignored = 0;
    // A null status is pointed at a local, so the code below can write it without testing. The
    // message has no such stand-by and is tested at each use.
    if (status == nullptr) status = &ignored;
    std::string warning;
    if (message != nullptr) message->clear();
    loadFlag = loadFlagValue;
    // Replaces the whole message with the text of the code. Details must therefore be appended
    // after this call, as the header failures below do, and warnings gathered earlier are dropped.
    auto fail = [&](int code) {
        *status = code;
        if (message != nullptr) *message = statusMessage(code);
    };
    if (path == nullptr || !fileExists(path)) {
        fail(kDataNoFile);
        return;
    }
    if (!fileReadable(path)) {
        fail(kDataNotReadable);
        return;
    }
    primaryFlag = primary;
    // Read through a data object, so that what the header reader left to say (an unknown
    // format, a bad field line) is said as every loaded file's header problems are.
    if (DataObject* object = openDataObject(path)) {
        // The header is moved into the model because the object is destroyed a few lines below. An
        // object that cannot be opened, or that has no header, leaves this member empty, and the
        // next test catches both.
        header = std::move(object->header);
        sayHeaderProblems(object);
        destroyDataObject(object);
    }
    if (!header) {
        // The reader's reason (a LAS header without its data section, a bad curve line, a
        // horizon table without grids ...) is what the user needs to mend the file.
        fail(kDataNoValidPoints);
        const std::string reason = headerFailureLines(*this, getErrorText());
        if (message != nullptr && !reason.empty()) *message += "~" + reason;
        return;
    }
    if (header->type == 59 && header->wrap) {
        // A wrapped LAS file spreads one depth step over several lines; read line by line,
        // its continuation lines would make points of the wrong values.
        fail(kDataNoValidPoints);
        if (message != nullptr) *message += "~" + headerFailureLines(*this, "Wrapped LAS data lines are not read.");
        return;
    }
    if (containsNoCase(header->description, "created with svvazizera")) {
        designMark = 1;
        editWarningPending = 1;
        saveWarningPending = 1;
    }
    // The warning collects remarks that do not stop the load. They reach the caller only at the
    // end of a successful load, joined with those about the records.
    int code = claimColumns(requestedNames, position, &warning);
    if (code != kDataOk) {
        fail(code);
        return;
    }
    // The check comes before the records are read, so a mismatch costs no reading. For four-corner
    // and vector models it is passed over whole, including its step of copying the Z units into
    // the header.
    if (!hasFourCornerOrVector()) {
        code = checkUnits();
        if (code != kDataOk) {
        fail(code);
        return;
    }
    }
    // From here to the end of the load each way out has to put the previous cursor back, or the
    // one set here would stay on the screen.
    int previousCursor = scatterSetCursorShape(21);
    code = readRecords();
    if (code != kDataOk) {
        scatterSetCursorShape(previousCursor);
        {
        fail(code);
        return;
    }
    }
    // Only a primary model must bring values. Any other model without them still loads with status
    // kDataOk and gets an empty box.
    if (primaryFlag && valueCount == 0) {
        scatterSetCursorShape(previousCursor);
        {
        fail(kDataNoValidPoints);
        return;
    }
    }
    computeBounds(list);
    createEditingParts(list);
    scatterSetCursorShape(previousCursor);
    *status = kDataOk;
    if (unevenRecords.count > 0) {
        // Taken as read (a missing value is no value, one past the columns is not read), but
        // a record that does not match its header is usually a fault of the file.
        std::string uneven = withName(*this, "", ":~Warning: line ") + std::to_string(unevenRecords.firstLine) +
                             " has " + std::to_string(unevenRecords.firstValues) + " values,~the header " +
                             std::to_string(unevenRecords.columns) + " columns.";
        if (unevenRecords.count > 1) {
            uneven += "~" + std::to_string(unevenRecords.count - 1) +
                      (unevenRecords.count == 2 ? " more line differs." : " more lines differ.");
        }
        warning += (warning.empty() ? "" : "~") + uneven;
    }
    if (timesBeyondRange.count > 0) {
        std::string beyond = withName(*this, "", ":~Warning: line ") + std::to_string(timesBeyondRange.firstLine) +
                             " has a time beyond~single precision: no time taken.";
        if (timesBeyondRange.count > 1) {
            beyond += "~" + std::to_string(timesBeyondRange.count - 1) +
                      (timesBeyondRange.count == 2 ? " more line has one." : " more lines have one.");
        }
        warning += (warning.empty() ? "" : "~") + beyond;
    }
    if (header->overlongLines > 0) {
        // The header line passed over may have named a column or a unit the records need.
        std::string passed = withName(*this, "", ":~Warning: header line ") + std::to_string(header->firstOverlongLine) +
                             " is longer~than a header line holds: passed over.";
        if (header->overlongLines > 1) {
            passed += "~" + std::to_string(header->overlongLines - 1) +
                      (header->overlongLines == 2 ? " more line is." : " more lines are.");
        }
        warning += (warning.empty() ? "" : "~") + passed;
    }
    if (coordinatesNotFinite.count > 0) {
        std::string left = withName(*this, "", ":~Warning: line ") + std::to_string(coordinatesNotFinite.firstLine) +
                           " has a coordinate~that is not finite: record left out.";
        if (coordinatesNotFinite.count > 1) {
            left += "~" + std::to_string(coordinatesNotFinite.count - 1) +
                    (coordinatesNotFinite.count == 2 ? " more line has one." : " more lines have one.");
        }
        warning += (warning.empty() ? "" : "~") + left;
    }
    // Written even when there is nothing to warn of, so an empty message together with kDataOk
    // means a load without remarks.
    if (message != nullptr) *message = warning;
}

// Shared by both constructors and called last, because the display and the default point take the
// number of Z values from the coordinate role. Without that role the default point has none. The
// default point is a plain pointer that this model owns and the destructor frees.
void ModelData::createEditingParts(ModelData* list) {
    display = std::make_unique<DataDisplay>(this, list);
    editState = std::make_unique<EditState>(this);
    int zCount = coordinates ? coordinates->zCount : 0;
    defaultPoint = DataPoint::create(this, zCount, 0, kRecordAll);
    editHistory = std::make_unique<EditHistory>(this);
}

// The parts are released by hand in the body because members such as the pool are destroyed only
// after it. The default point, the history and the lines thus go while the pool they draw on still
// exists.
ModelData::~ModelData() {
    // What it read is let go (held still when something else holds it).
    releaseHeldFileOwner(this);
    header.reset();
    coordinates.reset();
    property.reset();
    symbol.reset();
    time.reset();
    feature.reset();
    disk.reset();
    focalMechanism.reset();
    unclaimed.reset();
    wellDeviation.reset();
    fourCorner.reset();
    vector.reset();
    DataPoint::destroy(defaultPoint);
    defaultPoint = nullptr;
    display.reset();
    editState.reset();
    defaultSwitches.clear();
    changeSwitches.clear();
    editHistory.reset();
    lineIds.reset();
    featureIds.reset();
    faultBlocks.reset();
    freeLines();
    // Twins own each other: deleting either deletes both. The links are cut on both sides first,
    // otherwise the twin's destructor would come back and delete this model a second time. No one
    // may use a pointer to the twin after this.
    if (twin != nullptr) {
        ModelData* other = twin;
        twin = nullptr;
        other->twin = nullptr;
        delete other;
    }
    // A point belongs to the model whose pool it came from, so comparing pool addresses tells
    // whether the pick lies in this model. Picks in other models are kept.
    if (gDataEditPick.point != nullptr && gDataEditPick.point->pool() == &pool) gDataEditPick = DataEditPick();
}

// ---------------------------------------------------------------------------------------
// Statuses and the units check
// ---------------------------------------------------------------------------------------

std::string ModelData::statusMessage(int code) const {
    // The kinds are 1 for the XY units, 2 for the Z units, 3 for the projection and 4 for a
    // reversed Z, the same numbers checkUnits turns into statuses. Without the hook all four share
    // one general text.
    auto mismatch = [&](int kind) {
        if (gScatterHooks.unitMismatchMessage != nullptr) return gScatterHooks.unitMismatchMessage(path.c_str(), kind);
        return withName(*this, "", ":~Error: units do not match~primary model.");
    };
    switch (code) {
        case kDataNoZField: return withName(*this, "", ":~Error: no appropriate fields~to select for \"Z\".");
        case kDataNoFile: return withName(*this, "", ":~Error: file does not~exist.");
        case kDataNotReadable: return withName(*this, "", ":~Error: no read permission.");
        case kDataNoValidPoints: return withName(*this, "", ":~Error: no valid points read.");
        case kDataNoX: return withName(*this, "", ":~Error: missing required~\"X\" field.");
        case kDataNoY: return withName(*this, "", ":~Error: missing required~\"Y\" field.");
        case kDataOpenError: return withName(*this, "", ":~Error: opening file.");
        case kDataPdatWithoutZ: return withName(*this, "", ":~Error: missing required \"Z\"field for pdat file.");
        case kDataProjection: return mismatch(3);
        case kDataUnreadable: return withName(*this, "", ":~Error: could not be read.");
        case kDataNotWritable: return withName(*this, "", ":~Error: no write permission.");
        case kDataXyUnits: return mismatch(1);
        case kDataZReversed: return mismatch(4);
        case kDataZUnits: return mismatch(2);
        case kDataNoPropertyField: return withName(*this, "", ":~Warning: no appropriate field~to select for property.");
        case kDataNoMatchingProperty:
            return withName(*this, "", ":~Warning: no field name matching~current property.~Displayed without property.");
        // kDataOk ends here too, so a success has an empty text.
        default: return std::string();
    }
}

// Besides checking, this writes the units of the first Z column into the header's space. It does
// so for primary models as well, and before the comparison, which reads that space.
int ModelData::checkUnits() {
    if (header && coordinates && !coordinates->zColumns.empty()) {
        if (const FieldDef* first = column(coordinates->zColumns[0])) header->space.zUnits = first->units;
    }
    // A primary model is not compared with the reference. Without a header, a reference space or
    // the compatibility hook there is nothing to compare either, and the model passes.
    if (primaryFlag || !header) return kDataOk;
    const Space* reference = gScatterHooks.referenceSpace != nullptr ? gScatterHooks.referenceSpace() : nullptr;
    if (reference == nullptr || gScatterHooks.checkCompatibility == nullptr) return kDataOk;
    int kind = 0;
    if (gScatterHooks.checkCompatibility(header->space, *reference, &kind)) return kDataOk;
    scatterBeep();
    switch (kind) {
        case 2: return kDataZUnits;
        case 3: return kDataProjection;
        case 4: return kDataZReversed;
        // Takes kind 1 and any kind not named above, also 0 when the hook refuses without setting
        // one.
        default: return kDataXyUnits;
    }
}

// Counts positions rather than points: a point with three Z values outside the model box adds
// three, while a valid four-corner or vector record adds at most one, judged by its first corner
// or end. The message is written only when something is clipped and otherwise keeps its old text.
// Without the box hook the result is 0.
int ModelData::countClippedPoints(std::string* message) {
    int count = 0;
    auto outside = [](double x, double y, double z) {
        return gScatterHooks.isPointInModelBox != nullptr && !gScatterHooks.isPointInModelBox(x, y, z);
    };
    forEachPoint(lines, [&](DataPoint& point) {
        if (point.fourCorner != nullptr && point.fourCorner->valid) {
            const double* c = point.fourCorner->corners;
            // Stored places are relative to the origin, while the model box is asked in full
            // coordinates, so the origin is added back. With an origin of 500 a stored -20 is
            // tested as 480.
            if (outside(c[0] + origin[0], c[1] + origin[1], c[2] + origin[2])) ++count;
            return;
        }
        if (point.vector != nullptr && point.vector->valid) {
            const double* e = point.vector->ends;
            if (outside(e[0] + origin[0], e[1] + origin[1], e[2] + origin[2])) ++count;
            return;
        }
        PointCoordinates* record = point.coordinates;
        if (record == nullptr) return;
        for (int i = 0; i < record->zCount; ++i) {
            ZValue& value = record->zValues[i];
            // A missing Z value (the column's null) is no position, so it is never clipped;
            // the drawing's range-box marks pass it over the same way.
            if (value.missing) continue;
            // Moves the record's current Z value as a side effect: after the count it stands at
            // the last value that was not missing.
            record->current = i;
            if (outside(record->x + origin[0], record->y + origin[1], value.value + origin[2])) ++count;
        }
    });
    if (count > 0 && message != nullptr) {
        char tail[64];
        std::snprintf(tail, sizeof tail, ":~Warning: %d points clipped.", count);
        *message = withName(*this, "", tail);
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Preparation after loading
// ---------------------------------------------------------------------------------------

namespace {

// The margins that keep a flat data box from collapsing: d the data extents, s the scene's
// ranges, dataMax the data box's maxima.
void flatMargins(const double d[3], const double s[3], const double dataMax[3], double margin[3]) {
    // The axes are treated by which extents are zero, and a margin is added on both sides, so the
    // box grows by twice its value. An axis that no case touches keeps a margin of 0.
    margin[0] = margin[1] = margin[2] = 0.0;
    // A single place. Each axis takes 5% of the scene's range or, without one, 5% of the first
    // maximum that is not zero, starting with its own. For maxima 200, 0, 50 and no scene, x gets
    // 10 and y gets 2.5 from the 50. The Z margin is worked out again at the end, since d[2] is 0
    // here.
    if (d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0) {
        for (int axis = 0; axis < 3; ++axis) {
            if (s[axis] != 0.0) {
                margin[axis] = 0.05 * s[axis];
                continue;
            }
            margin[axis] = 1.0;
            for (int k = 0; k < 3; ++k) {
                double m = dataMax[(axis + k) % 3];
                if (m != 0.0) {
                    margin[axis] = std::fabs(0.05 * m);
                    break;
                }
            }
        }
    } else if (d[0] == 0.0 && d[1] == 0.0) {
        // A vertical column of points: d[2] cannot be 0 here, as the case above would have taken
        // it. Without a scene the margin is half the height, so a height of 80 gives 40 on each
        // side and a box as wide as it is high.
        margin[0] = s[0] != 0.0 ? 0.05 * s[0] : std::fabs(d[2]) / 2.0;
        margin[1] = s[1] != 0.0 ? 0.05 * s[1] : std::fabs(d[2]) / 2.0;
    } else if (d[0] <= 0.04 * d[1]) {
        // A strip narrow in x is widened by a fiftieth of its length on each side. With d[1] =
        // 1000 and d[0] = 0 the margin is 20 and the width becomes 40, which is the 4% limit of
        // the test. The next case does the same for y.
        margin[0] = d[1] / 50.0;
    } else if (d[1] <= 0.04 * d[0]) {
        margin[1] = d[0] / 50.0;
    }
    // Comes after the x and y margins because the fallback needs them: a fiftieth of the diagonal
    // of the widened base. Extents of 300 and 400 without margins give 500 / 50 = 10.
    if (d[2] == 0.0) {
        if (s[2] != 0.0) {
            margin[2] = 0.05 * s[2];
        } else {
            double wy = 2.0 * margin[1] + d[1];
            double wx = 2.0 * margin[0] + d[0];
            margin[2] = std::sqrt(wy * wy + wx * wx) / 50.0;
        }
    }
}

}  // namespace

// Measures the box, widens it where it is flat, and then makes the points local to its centre. The
// points must hold full coordinates on entry, because the origin is taken off them in place.
void ModelData::computeDataBox() {
    // Three minima followed by three maxima, started the wrong way round so that the first real
    // value replaces both.
    double box[6] = {1e31, 1e31, 1e31, -1e31, -1e31, -1e31};
    bool any = false;
    // A box gathered during reading saves a walk over all points. It serves once: the flag is
    // cleared so that a later call measures the points as they then are.
    if (readBoxValid_) {
        std::copy(readBox_, readBox_ + 6, box);
        any = readBoxAny_;
        readBoxValid_ = false;
    } else {
        forEachPoint(lines, [&](DataPoint& point) {
            if (point.fourCorner != nullptr && point.fourCorner->valid) {
                point.fourCorner->extendBounds(box);
                any = true;
                return;
            }
            if (point.vector != nullptr && point.vector->valid) {
                point.vector->extendBounds(box);
                any = true;
                return;
            }
            if (point.coordinates != nullptr && point.coordinates->extendBounds(box)) any = true;
        });
    }
    emptyBox = any ? 0 : 1;
    if (!any) {
        // No value at all: an empty box at 0 that unions and extents leave out.
        for (double& value : box) value = 0.0;
    }
    double extents[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    // Margins are looked for only when some extent is exactly zero. A box that is merely thin,
    // with no zero extent, keeps its measured size.
    double margin[3] = {0.0, 0.0, 0.0};
    if (!any) {
        // Nothing to grow.
    } else if (extents[0] == 0.0 || extents[1] == 0.0 || extents[2] == 0.0) {
        // A primary model makes the scene: it has none of its own to take margins from.
        double scene[3] = {0.0, 0.0, 0.0};
        double sceneMin[3], sceneMax[3];
        if (!primaryFlag && gScatterHooks.sceneBox != nullptr && gScatterHooks.sceneBox(sceneMin, sceneMax)) {
            for (int axis = 0; axis < 3; ++axis) scene[axis] = sceneMax[axis] - sceneMin[axis];
        }
        double dataMax[3] = {box[3], box[4], box[5]};
        flatMargins(extents, scene, dataMax, margin);
    }
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = box[axis] - margin[axis];
        maximum[axis] = box[axis + 3] + margin[axis];
        // The centre is taken after the margins, so the normalized box is symmetric about 0.
        // Limits of 100 and 300 give an origin of 200 and a normalized range of -100 to 100, and a
        // point at 120 is stored as -80.
        origin[axis] = (minimum[axis] + maximum[axis]) / 2.0;
        double half = (maximum[axis] - minimum[axis]) / 2.0;
        normalizedMinimum[axis] = -half;
        normalizedMaximum[axis] = half;
    }
    // Every real coordinate becomes local; nulls and missing values stay as they are, so
    // that writing a point back adds the origin to real places only.
    forEachPoint(lines, [&](DataPoint& point) {
        if (point.fourCorner != nullptr && point.fourCorner->valid) {
            point.fourCorner->toLocal(*this, point);
            return;
        }
        if (point.vector != nullptr && point.vector->valid) {
            point.vector->toLocal(*this, point);
            return;
        }
        PointCoordinates* record = point.coordinates;
        if (record == nullptr) return;
        if (!isNullValue(record->x)) record->x -= origin[0];
        if (!isNullValue(record->y)) record->y -= origin[1];
        if (!isNullValue(record->z)) record->z -= origin[2];
        // The Z values carry their own missing flag and are tested by it, whereas x, y and z above
        // are tested for the null value.
        for (int i = 0; i < record->zCount; ++i) {
            ZValue& value = record->zValues[i];
            if (!value.missing) value.value -= origin[2];
        }
    });
}

void ModelData::computeBounds(ModelData* /*list*/) {
    // Status 2 is the model built without reading. It gets a zero box marked empty, and no points
    // are measured or moved.
    if (editStatus != 2) {
        computeDataBox();
    } else {
        emptyBox = 1;
        for (int axis = 0; axis < 3; ++axis) {
            minimum[axis] = maximum[axis] = origin[axis] = 0.0;
            normalizedMinimum[axis] = normalizedMaximum[axis] = 0.0;
        }
    }
    // The exaggeration is worked out from the whole scene when there is one and this model is not
    // primary, so that it suits what is shown together; otherwise from the model's own box.
    // Without the hook the Z scale is 1.
    double extents[3] = {maximum[0] - minimum[0], maximum[1] - minimum[1], maximum[2] - minimum[2]};
    double sceneMin[3], sceneMax[3];
    if (!primaryFlag && gScatterHooks.sceneBox != nullptr && gScatterHooks.sceneBox(sceneMin, sceneMax)) {
        for (int axis = 0; axis < 3; ++axis) extents[axis] = sceneMax[axis] - sceneMin[axis];
    }
    scale[2] = gScatterHooks.autoZExaggeration != nullptr
                   ? static_cast<float>(gScatterHooks.autoZExaggeration(extents[0], extents[1], extents[2]))
                   : 1.0f;
    if (fileKind == 71 && property) property->initLevels();
    if (time && time->hasColumn()) time->analyzeTimes();
    // Both lists have the same length, 35 entries plus one for each unclaimed column, so 3
    // unclaimed columns give 38. The columns must be claimed before this runs, and running it
    // again sets every switch back to 0.
    size_t switches = 35 + static_cast<size_t>(unclaimedCount());
    defaultSwitches.assign(switches, 0);
    changeSwitches.assign(switches, 0);
}

// ---------------------------------------------------------------------------------------
// Columns added in the program
// ---------------------------------------------------------------------------------------

void ModelData::addColumn(int roleKind, int slot, const char* name) {
    // Each case follows one pattern: make the role if it is missing, give it the column, then give
    // a record to every point that lacks one. Points that already have a record keep it, so a
    // repeated call loses no values.
    if (!header) header = newDataHeader();
    switch (roleKind) {
        case kRoleCoordinate: {
            if (!coordinates) coordinates = std::make_unique<CoordinateRole>(this);
            // A slot outside the coordinate range or one already taken is left alone, and the name
            // given is ignored.
            if (slot < kCoordinateX || slot > kCoordinateLineid || coordinates->slotColumn(slot) != kNoColumn) break;
            coordinates->setField(slot, name, 0);
            if (slot == kCoordinateZ) {
                // Has to run after the slot is filled and before zCount is read below, as it
                // rebuilds the Z columns from the slot.
                coordinates->applyZFields(nullptr, nullptr);
                const Space* reference =
                    gScatterHooks.referenceSpace != nullptr ? gScatterHooks.referenceSpace() : nullptr;
                // The header takes over the reference space first, so the new z column gets the
                // units of the scene. Without a reference it gets those the header already has.
                if (reference != nullptr) SpaceCopy(&header->space, reference);
                if (FieldDef* z = column(coordinates->z)) z->units = header->space.zUnits;
            }
            int zCount = coordinates->zCount;
            forEachPoint(lines, [&](DataPoint& point) {
                if (point.coordinates == nullptr) {
                    // The new record has room for at most one Z value, and that value is flagged
                    // missing so that the box, the clipping count and the move to local
                    // coordinates pass it over.
                    point.coordinates = PointCoordinates::make(&pool, zCount > 0 ? 1 : 0);
                    for (int i = 0; i < point.coordinates->zCount; ++i) point.coordinates->zValues[i].missing = 1;
                }
            });
            break;
        }
        case kRoleFeature:
            if (!feature) {
                feature = std::make_unique<FeatureRole>(this);
                const auto giveFeature = [&](DataPoint& point) {
                    if (point.feature == nullptr) point.feature = makeInPool<PointFeature>(&pool);
                };
                forEachPoint(lines, giveFeature);
                // The points the edit history keeps come back into the model on an undo or a
                // redo: they need a feature record as much as the points of the lines.
                if (editHistory) editHistory->forEachKeptPoint(giveFeature);
            }
            if (slot == 0 && feature->colorColumn == kNoColumn) feature->addColumn(0, name);
            if (slot == 1 && feature->nameColumn == kNoColumn) feature->addColumn(1, name);
            break;
        case kRoleProperty:
            if (!property) property = std::make_unique<PropertyRole>(this);
            if (property->column == kNoColumn) property->addColumn(0, name);
            forEachPoint(lines, [&](DataPoint& point) {
                if (point.property == nullptr) point.property = makeInPool<PointProperty>(&pool);
            });
            break;
        case kRoleSymbol:
            if (!symbol) symbol = std::make_unique<SymbolRole>(this);
            symbol->addColumn(slot, name);
            forEachPoint(lines, [&](DataPoint& point) {
                if (point.symbol == nullptr) point.symbol = makeInPool<PointSymbol>(&pool);
            });
            break;
        case kRoleTime:
            if (!time) time = std::make_unique<TimeRole>(this);
            if (time->column == kNoColumn) time->column = appendColumn(name, -1, 12);
            forEachPoint(lines, [&](DataPoint& point) {
                if (point.time == nullptr) point.time = makeInPool<PointTime>(&pool);
            });
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------

DataLine* ModelData::findLine(const char* name) const {
    if (name == nullptr || lines == nullptr) return nullptr;
    DataLine* caseless = nullptr;
    for (DataLine* line = lines->next; line != lines && !line->isSentinel(); line = line->next) {
        const char* lineName = line->name.get();
        if (lineName == nullptr) continue;
        if (std::strcmp(lineName, name) == 0) return line;
        if (caseless == nullptr && strcasecmp(lineName, name) == 0) caseless = line;
    }
    return caseless;
}

// Cuts the name at its first "(" and drops the blanks before it: "Depth (m)" gives "Depth", and
// "(m)" gives an empty text. A name without "(" comes back unchanged, trailing blanks included.
std::string ModelData::baseFieldName(const FieldDef* field) {
    if (field == nullptr) return std::string();
    const std::string& name = field->name;
    size_t open = name.find('(');
    if (open == std::string::npos) return name;
    size_t end = open;
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '\t')) --end;
    return name.substr(0, end);
}

// ---------------------------------------------------------------------------------------
// Pick fields
// ---------------------------------------------------------------------------------------

namespace {

// Visits every column with a pick switch in the gathering order: (column, switch).
template <class Visit>
void forEachPickSwitch(ModelData& model, bool withFocalMechanisms, Visit visit) {
    // The switch is handed over by reference, so the same walk serves for reading and for setting.
    // A column index may be unset, which is why the visitors test the field for null. The x, y and
    // z switches take part only when the column came from the file.
    if (CoordinateRole* c = model.coordinates.get()) {
        if (c->xFromFile) visit(c->x, c->pickX);
        if (c->yFromFile) visit(c->y, c->pickY);
        if (c->zFromFile) visit(c->z, c->pickZ);
        visit(c->lineid, c->pickLineid);
        for (size_t i = 0; i < c->zColumns.size() && i < c->zPicks.size(); ++i) visit(c->zColumns[i], c->zPicks[i]);
    }
    auto glyphs = [&](auto* role) {
        if (role == nullptr) return;
        for (int i = 0; i < role->kSlots; ++i) visit(role->columns[i], role->picks[i]);
    };
    glyphs(model.disk.get());
    if (withFocalMechanisms) glyphs(model.focalMechanism.get());
    glyphs(model.fourCorner.get());
    if (FeatureRole* f = model.feature.get()) {
        visit(f->colorColumn, f->pickColor);
        visit(f->nameColumn, f->pickName);
    }
    if (PropertyRole* p = model.property.get()) visit(p->column, p->pickShown);
    if (SymbolRole* s = model.symbol.get()) {
        for (int slot = 0; slot < kSymbolSlotCount; ++slot) visit(s->columns[slot], s->picks[slot]);
    }
    if (TimeRole* t = model.time.get()) visit(t->column, t->pick);
    glyphs(model.vector.get());
    glyphs(model.wellDeviation.get());
    if (UnclaimedFields* u = model.unclaimed.get()) {
        // The flags may be fewer than the columns; the new ones start switched off. Without this
        // the loop below would read past their end.
        if (u->flags.size() < u->columns.size()) u->flags.resize(u->columns.size(), 0);
        for (size_t i = 0; i < u->columns.size(); ++i) visit(u->columns[i], u->flags[i]);
    }
}

bool focalMechanismsShown(const ModelData& model) {
    // In a list headed by another model the whole list decides, so one model with focal mechanisms
    // brings in the switches of the others. The head itself, or a model outside a list, goes by
    // its own axes.
    ModelData* head = model.listHead();
    return head != nullptr && head != &model ? head->anyHasFocalMechanisms() != 0
                                             : model.focalMechanism && model.focalMechanism->hasAllAxes();
}

}  // namespace

std::vector<std::string> ModelData::pickFieldNames() const {
    std::vector<std::string> names;
    // The walk hands out writable switches and so needs a model that is not const. No switch is
    // changed here; the walk may only lengthen the unclaimed flags.
    ModelData& self = const_cast<ModelData&>(*this);
    forEachPickSwitch(self, focalMechanismsShown(*this), [&](int columnIndex, int& pick) {
        const FieldDef* field = column(columnIndex);
        // The limit applies in gathering order, before the sorting, so the names beyond it are
        // those of the roles visited last.
        if (field == nullptr || !pick || names.size() >= kMaxPickFields) return;
        names.push_back(field->name);
    });
    // Stable, so names that differ only in case stay in gathering order. Equal names are not
    // merged.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

void ModelData::setPickFields(const std::vector<std::string>& names) {
    forEachPickSwitch(*this, focalMechanismsShown(*this), [&](int columnIndex, int& pick) {
        const FieldDef* field = column(columnIndex);
        if (field == nullptr) return;
        // Each visited switch is cleared first, so the list replaces the earlier choice and an
        // empty list switches all of them off. Fields sharing a name are switched on together, and
        // names without a field are ignored. Focal mechanism switches keep their state while those
        // are not shown.
        pick = 0;
        for (const std::string& name : names) {
            if (strcasecmp(name.c_str(), field->name.c_str()) == 0) {
                pick = 1;
                break;
            }
        }
    });
}

// ---------------------------------------------------------------------------------------
// Display reset and colours
// ---------------------------------------------------------------------------------------

void ModelData::resetDisplay() {
    editMode = 0;
    // Each of the three lists may be absent. The pick switches and the columns are not touched by
    // the reset.
    for (IdList* list : {lineIds.get(), featureIds.get(), faultBlocks.get()}) {
        if (list != nullptr) list->showAll(1);
    }
    if (display) display->reset();
    if (editState) editState->reset();
    changeRequests = 255;
}

void ModelData::restoreColors() {
    if (display) display->invalidate();
    forEachPoint(lines, [](DataPoint& point) {
        PointCoordinates* record = point.coordinates;
        if (record == nullptr) return;
        for (int i = 0; i < record->zCount; ++i) {
            ZValue& value = record->zValues[i];
            // The highlight record holds the colour from before the highlight, so a value without
            // one has nothing to restore. The colour is copied before the record is dropped, and a
            // second call then finds nothing to do.
            if (!value.highlightRecord) continue;
            std::memcpy(value.color, value.highlightRecord->color, sizeof value.color);
            value.highlighted = 0;
            value.highlightRecord.reset();
        }
    });
}

// ---------------------------------------------------------------------------------------
// The display record and the edit state
// ---------------------------------------------------------------------------------------

DataDisplay::DataDisplay(ModelData* model, ModelData* list) : owner(model) {
    int zCount = model != nullptr && model->coordinates ? model->coordinates->zCount : 0;
    // At least one ordering key is kept, even for a model without Z values.
    if (zCount < 1) zCount = 1;
    int next = 0;
    bool empty = list == nullptr || list->count() == 0;
    if (!empty) next = list->nextOrderingKey();
    for (int i = 0; i < zCount; ++i) orderingKeys.push_back(empty ? i : next);
    // The unit ratio is worked out from the first Z column, so it needs a model that has one.
    // Whether dip and dip azimuth columns exist is passed along, and any warning is posted as a
    // message without stopping the construction.
    if (model != nullptr && model->header && model->coordinates && model->coordinates->zCount > 0) {
        std::string warning;
        int dip = model->symbol && model->symbol->columns[kSlotDip] != kNoColumn ? 1 : 0;
        int dipAzimuth = model->symbol && model->symbol->columns[kSlotDipazm] != kNoColumn ? 1 : 0;
        unitRatio = zUnitRatio(model->header->space, model->column(model->coordinates->zColumns[0]), dip, dipAzimuth,
                               &warning);
        if (!warning.empty()) scatterPostMessage(0, warning, 3);
    }
    reset();
}

// Puts back the view settings and the highlight only. The ordering keys and the unit ratio come
// from the constructor and outlast a reset.
void DataDisplay::reset() {
    pointSizeFactor = 1.0f;
    linesShown = 1;
    tubeCaps = 0;
    pointDisplay = 0;
    dipDisplay = 0;
    chooseColorMode();
    highlightLineId.reset();
    highlightSegment = -1;
    highlightColor[0] = highlightColor[1] = highlightColor[2] = 255;
}

void DataDisplay::setHighlightLineId(const char* name) { highlightLineId.set(name); }

// Lets go of the current line without freeing it, as the line belongs to the model.
void EditState::reset() {
    currentLine = nullptr;
    lineState = 3;
    extensionValue = 1e20;
}
