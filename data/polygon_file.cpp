// Polygon and traverse files: the polygon object, its lazy loading in the three record
// layouts, and the loops that hand each polyline to a callback.
#include "data/polygon_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "data/field_def.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "data/input_file.h"

// ---- The polygon state --------------------------------------------------------------------

namespace {

// One row per polyline: index k means the same polyline in pointCounts, x and y, and in whichever
// of the name, id or value vectors the layout fills. The slots hand out the addresses of these
// vectors, so the struct must stay where it is while a caller may hold them.
struct PolygonState {
    int count = 0;  // polylines; 0 means not loaded yet
    std::vector<int> pointCounts;
    std::vector<std::vector<double>> x, y;
    std::vector<std::vector<float>> xFloat, yFloat;  // remade at each float request
    std::vector<std::string> firstNames, secondNames;  // polygon-record files
    std::vector<std::string> ids;                      // id-grouped files
    std::vector<double> values;                        // polygon-record files (default 1.0)
};

// The cast is unchecked: it holds for objects that went through installPolygonSlots and have not
// been destroyed.
PolygonState* stateOf(DataObject* object) { return static_cast<PolygonState*>(object->state); }

enum class Layout { PolygonRecords, IdGroups, Segments };

// Asked of the header's type when the layout is chosen and of the object's kind when
// forEachPolygon picks its code, so a type added here changes both.
bool isPolygonRecordType(int type) { return type == 68 || type == 73 || type == 103; }

// The last field of the header whose name matches, or null.
const FieldDef* findField(const DataHeader& header, const char* name) {
    const FieldDef* found = nullptr;
    // There is no break after a match, so with two fields of one name the later one is used. The
    // pointer leads into header.fields and holds as long as that vector is not changed.
    for (const FieldDef& field : header.fields)
        if (fieldNameMatches(field.name.c_str(), name)) found = &field;
    return found;
}

// Reads a line without its line end; End at the end of the file, TooLong (the line not kept
// whole) for a line longer than any record.
InputLine readLine(std::FILE* file, std::string& line) { return readBoundedLine(file, line, kLongestRecordLine); }

// An empty line is blank too. The cast matters for bytes above 127: as a negative char they would
// be undefined input to isspace.
bool isBlankLine(const std::string& line) {
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// ---- Loading ------------------------------------------------------------------------------

// Builds the polylines of the file in `state`; false with the last error set.
class PolygonLoader {
public:
    // Keeps references to the object's header and to state, so both must outlive the loader; the
    // path is copied.
    PolygonLoader(const DataObject& object, PolygonState& state)
        : header_(*object.header), path_(object.path.value_or("")), state_(state) {}

    // The layout and its fields are settled before the file is opened, so a header without the
    // needed fields fails without touching the records. On failure state may hold some polylines
    // already, and the caller must throw it away.
    bool load() {
        if (!chooseLayout()) return false;
        std::FILE* file = openInputFile(path_, "rb");
        if (file == nullptr) {
            setError(kErrCannotOpen, "Unable to open %s for reading", path_.c_str());
            return false;
        }
        const bool ok = readRecords(file);
        std::fclose(file);
        if (!ok) return false;
        // No following record ends the last polyline of a file, so it is closed here; without this
        // the last one would be lost.
        closePolyline();
        // What is required is a polygon line, not a point: a file with polygon lines but no points
        // loads with a count of 0. The other two layouts also accept a file without records.
        if (layout_ == Layout::PolygonRecords && !sawPolygonLine_) {
            setError(kErrNotFound, "Could not find first polygon record in %s", path_.c_str());
            return false;
        }
        state_.count = int(state_.pointCounts.size());
        return true;
    }

private:
    bool chooseLayout() {
        // One of the four names is enough, and it outranks the file type. A header with x1, y1 and
        // x2 but no y2 is therefore refused for the missing y2, even if it also has x and y.
        const bool segments = findField(header_, "x1") || findField(header_, "y1") ||
                              findField(header_, "x2") || findField(header_, "y2");
        std::vector<const char*> required;
        if (segments) {
            layout_ = Layout::Segments;
            required = {"x1", "y1", "x2", "y2"};
        } else if (isPolygonRecordType(header_.type)) {
            layout_ = Layout::PolygonRecords;
            required = {"x", "y"};
        } else {
            layout_ = Layout::IdGroups;
            required = {"x", "y"};
        }
        for (const char* name : required) {
            const FieldDef* field = findField(header_, name);
            if (field == nullptr) {
                setError(kErrMissingField, "Missing required field `%s' in %s", name, path_.c_str());
                return false;
            }
            // The order of required becomes the index used by the line readers: fields_[0] and [1]
            // are x and y, or for segments [0] to [3] are x1, y1, x2, y2.
            fields_.push_back(field);
        }
        if (layout_ == Layout::IdGroups) {
            // The names are tried in order of preference: a header with both traverse and linnum
            // is grouped by traverse.
            const FieldDef* id = findField(header_, "fltnum");
            if (id == nullptr) id = findField(header_, "traverse");
            if (id == nullptr) id = findField(header_, "linnum");
            if (id == nullptr) {
                setError(kErrMissingField, "Missing required field `%s' in %s", "fltnum/traverse/linnum",
                         path_.c_str());
                return false;
            }
            idField_ = id;
        }
        return true;
    }

    bool readRecords(std::FILE* file) {
        std::string line;
        int lineNumber = 0;
        for (InputLine read; (read = readLine(file, line)) != InputLine::End;) {
            // Header and '#' lines are counted as well, so the number in an error message is the
            // line's place in the whole file.
            lineNumber += 1;
            // Tested before the '#' test, so an overlong comment line fails the load too.
            if (read == InputLine::TooLong) {
                setError(kErrGeneral, "Line %d of %s is longer than %zu characters, more than a record holds",
                         lineNumber, path_.c_str(), kLongestRecordLine);
                return false;
            }
            // Just the first column is looked at: a '#' after a blank goes on to the layout's line
            // reader.
            if (!line.empty() && line[0] == '#') continue;
            bool ok = true;
            switch (layout_) {
            case Layout::PolygonRecords: ok = polygonRecordLine(line, lineNumber); break;
            case Layout::IdGroups: ok = idGroupLine(line, lineNumber); break;
            case Layout::Segments: ok = segmentLine(line, lineNumber); break;
            }
            if (!ok) return false;
        }
        return true;
    }

    bool polygonRecordLine(std::string& line, int lineNumber) {
        // This must come before the keyword is cut out: on a line of blanks, first would be npos
        // and substr would throw.
        if (isBlankLine(line)) return true;
        const size_t first = line.find_first_not_of(" \t\r\n");
        const size_t end = line.find_first_of(" \t\r\n", first);
        const std::string keyword = line.substr(first, end == std::string::npos ? std::string::npos : end - first);
        if (isEqualNoCase(keyword.c_str(), "polygon")) {
            // Ends the previous polygon while the pending names and value are still its own;
            // closing after they are set below would give it the new polygon's.
            closePolyline();
            sawPolygonLine_ = true;
            inPolygon_ = true;
            // Example: the line polygon "North Block" B7 2.5 gives the names North Block and B7
            // and the value 2.5; polygon A gives A, an empty second name and 1.0. The names are
            // copied into strings before this buffer goes.
            std::string rest = end == std::string::npos ? std::string() : line.substr(end);
            Tokenizer tokenizer;
            tokenizer.start(rest.data());
            const char* firstName = tokenizer.next();
            const char* secondName = firstName ? tokenizer.next() : nullptr;
            const char* valueText = secondName ? tokenizer.next() : nullptr;
            double value = 1.0;
            // A third token that is no number does not fail the load: the value goes back to 1.0,
            // whatever the failed parse left in it.
            if (valueText != nullptr && !parseDouble(valueText, &value)) value = 1.0;
            pendingFirstName_ = firstName ? firstName : "";
            pendingSecondName_ = secondName ? secondName : "";
            pendingValue_ = value;
            return true;
        }
        // Point lines before the first polygon line belong to no polygon.
        if (!inPolygon_) return true;
        double x = 0, y = 0;
        // Within a polygon, a line that is neither blank nor a polygon line must give both
        // coordinates; one that does not stops the whole load.
        if (!readFieldsAsDoubles(line.c_str(), header_.fixedFormat, {{fields_[0], &x}, {fields_[1], &y}})) {
            setError(kErrGeneral, "Error reading polygon coordinates in %s, line: %d", path_.c_str(), lineNumber);
            return false;
        }
        addPoint(x, y);
        return true;
    }

    bool idGroupLine(const std::string& line, int lineNumber) {
        double x = 0, y = 0;
        std::string id;
        const bool read = readFieldsAsDoubles(line.c_str(), header_.fixedFormat, {{fields_[0], &x}, {fields_[1], &y}}) &&
                          readFieldsAsStrings(line.c_str(), header_.fixedFormat, {{idField_, &id}});
        if (!read) {
            // Blankness is looked at after the read has failed. Such a line is passed over without
            // ending the group, so points of the same id on both sides of it stay one polyline.
            if (isBlankLine(line)) return true;
            setError(kErrGeneral, "Error reading X,Y coordinates from file %s, line: %d", path_.c_str(), lineNumber);
            return false;
        }
        // Ids are compared as text and with the previous point's alone: 1, 1, 2, 1 gives three
        // polylines with the ids 1, 2, 1, and "7" and "07" are different ids.
        if (!open_ || id != currentId_) {
            // Must run before pendingId_ changes, since closing stores pendingId_ with the
            // polyline that ends.
            closePolyline();
            currentId_ = id;
            pendingId_ = id;
        }
        addPoint(x, y);
        return true;
    }

    bool segmentLine(const std::string& line, int lineNumber) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!readFieldsAsDoubles(line.c_str(), header_.fixedFormat,
                                 {{fields_[0], &x1}, {fields_[1], &y1}, {fields_[2], &x2}, {fields_[3], &y2}})) {
            if (isBlankLine(line)) return true;
            setError(kErrGeneral, "Error reading file %s, line: %d", path_.c_str(), lineNumber);
            return false;
        }
        // Example: (0,0)-(1,0), (1,0)-(1,1), (5,5)-(6,5) gives one polyline of three points and
        // one of two. The open_ test is needed because lastX_ and lastY_ begin as 0: without it a
        // first segment starting at the origin would seem to extend something and lose its start
        // point.
        const bool extends = open_ && isNearlyEqualFloat(x1, lastX_, 1) && isNearlyEqualFloat(y1, lastY_, 1);
        if (!extends) {
            closePolyline();
            addPoint(x1, y1);
        }
        // An extending segment adds its end alone, so the shared vertex is not stored twice.
        addPoint(x2, y2);
        return true;
    }

    void addPoint(double x, double y) {
        // A polyline opens with its first point, not with its polygon line or id, which is why a
        // polygon line without points leaves nothing to close.
        if (!open_) {
            open_ = true;
            x_.clear();
            y_.clear();
        }
        x_.push_back(x);
        y_.push_back(y);
        lastX_ = x;
        lastY_ = y;
    }

    // Ends the open polyline; a polygon without points is not kept.
    void closePolyline() {
        // Makes a second call harmless. The pending names of a polygon that got no points are
        // simply overwritten by the next polygon line.
        if (!open_) return;
        open_ = false;
        if (x_.empty()) return;
        // The size is taken before the vectors are moved away. The clear calls afterwards matter
        // as well, since a moved-from vector has unspecified content.
        state_.pointCounts.push_back(int(x_.size()));
        state_.x.push_back(std::move(x_));
        state_.y.push_back(std::move(y_));
        x_.clear();
        y_.clear();
        // Pushed together with the points, so these vectors keep the same length and order as
        // pointCounts. Segments have neither names nor ids.
        if (layout_ == Layout::PolygonRecords) {
            state_.firstNames.push_back(pendingFirstName_);
            state_.secondNames.push_back(pendingSecondName_);
            state_.values.push_back(pendingValue_);
        } else if (layout_ == Layout::IdGroups) {
            state_.ids.push_back(pendingId_);
        }
    }

    const DataHeader& header_;
    std::string path_;
    PolygonState& state_;
    Layout layout_ = Layout::IdGroups;
    // Pointers into header_.fields, not owned.
    std::vector<const FieldDef*> fields_;
    const FieldDef* idField_ = nullptr;
    bool open_ = false, inPolygon_ = false, sawPolygonLine_ = false;
    std::vector<double> x_, y_;
    double lastX_ = 0, lastY_ = 0;
    std::string currentId_, pendingId_, pendingFirstName_, pendingSecondName_;
    double pendingValue_ = 1.0;
};

// Loads the object's polylines on the first query; the count, or -1.
int ensureLoaded(DataObject* object) {
    PolygonState* state = stateOf(object);
    // The count doubles as the loaded flag. A file that loads without polylines leaves it at 0 and
    // returns 0, so the next query reads the file again.
    if (state->count > 0) return state->count;
    // Also reached by an object from makePolygonObject that was given no polylines, as it has no
    // path to load from.
    if (object->header == nullptr || !object->path) {
        setError(kErrNotFound, "No polygons to read");
        return -1;
    }
    // Filled apart from the object's state and moved in after success, so a load that fails
    // halfway leaves no partial polylines behind.
    PolygonState loaded;
    PolygonLoader loader(*object, loaded);
    if (!loader.load()) return -1;
    *state = std::move(loaded);
    return state->count;
}

// Remakes the 32-bit copies of the coordinates.
void makeFloatCopies(PolygonState& state) {
    // Rebuilds the rows, so pointers into the rows of an earlier float request no longer hold; the
    // addresses of xFloat and yFloat themselves stay the same.
    state.xFloat.assign(state.x.size(), {});
    state.yFloat.assign(state.y.size(), {});
    for (size_t k = 0; k < state.x.size(); ++k) {
        state.xFloat[k].assign(state.x[k].begin(), state.x[k].end());
        state.yFloat[k].assign(state.y[k].begin(), state.y[k].end());
    }
}

// ---- The slots ----------------------------------------------------------------------------

int polygonXYRange(DataObject* object, double* xMin, double* xMax, double* yMin, double* yMax) {
    if (ensureLoaded(object) < 0) return -1;
    const PolygonState& state = *stateOf(object);
    // The limits start inverted. When no point counts, the result is still 0 with lows of 1e20 and
    // highs of -1e20, so a caller can tell an empty range by xMin > xMax.
    double lowX = kNullValue, highX = -kNullValue, lowY = kNullValue, highY = -kNullValue;
    for (size_t k = 0; k < state.x.size(); ++k) {
        for (size_t p = 0; p < state.x[k].size(); ++p) {
            if (isNullValue(state.x[k][p])) continue;
            lowX = std::min(lowX, state.x[k][p]);
            highX = std::max(highX, state.x[k][p]);
            lowY = std::min(lowY, state.y[k][p]);
            highY = std::max(highY, state.y[k][p]);
        }
    }
    if (xMin) *xMin = lowX;
    if (xMax) *xMax = highX;
    if (yMin) *yMin = lowY;
    if (yMax) *yMax = highY;
    return 0;
}

int polygonCount(DataObject* object, const std::vector<std::string>** ids) {
    const int count = ensureLoaded(object);
    if (count < 0) return -1;
    // Layouts without ids give a null pointer here, not an empty vector.
    if (ids) *ids = stateOf(object)->ids.empty() ? nullptr : &stateOf(object)->ids;
    return count;
}

int polygonVectorValues(DataObject* object, const std::vector<int>** pointCounts,
                        const std::vector<std::vector<float>>** x, const std::vector<std::vector<float>>** y) {
    const int count = ensureLoaded(object);
    if (count < 0) return -1;
    PolygonState& state = *stateOf(object);
    // Done on each call, so a caller that needs the coordinates repeatedly should keep the result
    // or use the double slot, which copies nothing.
    makeFloatCopies(state);
    if (pointCounts) *pointCounts = &state.pointCounts;
    if (x) *x = &state.xFloat;
    if (y) *y = &state.yFloat;
    return count;
}

// Hands out the stored vectors themselves; they belong to the object and go with it.
int polygonVectorValuesD(DataObject* object, const std::vector<int>** pointCounts,
                         const std::vector<std::vector<double>>** x, const std::vector<std::vector<double>>** y) {
    const int count = ensureLoaded(object);
    if (count < 0) return -1;
    PolygonState& state = *stateOf(object);
    if (pointCounts) *pointCounts = &state.pointCounts;
    if (x) *x = &state.x;
    if (y) *y = &state.y;
    return count;
}

// The per-polygon names and values beside a vector slot's result (count, or -1).
int withNames(DataObject* object, int count, const std::vector<std::string>** firstNames,
              const std::vector<std::string>** secondNames, const std::vector<double>** values) {
    // A count of -1 from the vector slot passes through with the name outputs untouched. For
    // layouts other than polygon records the vectors given are empty although count is above 0, so
    // their size must be checked before indexing by polyline.
    if (count < 0) return -1;
    PolygonState& state = *stateOf(object);
    if (firstNames) *firstNames = &state.firstNames;
    if (secondNames) *secondNames = &state.secondNames;
    if (values) *values = &state.values;
    return count;
}

int polygonPolygonValues(DataObject* object, const std::vector<int>** pointCounts,
                         const std::vector<std::vector<float>>** x, const std::vector<std::vector<float>>** y,
                         const std::vector<std::string>** firstNames, const std::vector<std::string>** secondNames,
                         const std::vector<double>** values) {
    return withNames(object, polygonVectorValues(object, pointCounts, x, y), firstNames, secondNames, values);
}

int polygonPolygonValuesD(DataObject* object, const std::vector<int>** pointCounts,
                          const std::vector<std::vector<double>>** x, const std::vector<std::vector<double>>** y,
                          const std::vector<std::string>** firstNames, const std::vector<std::string>** secondNames,
                          const std::vector<double>** values) {
    return withNames(object, polygonVectorValuesD(object, pointCounts, x, y), firstNames, secondNames, values);
}

int destroyPolygonObject(DataObject* object) {
    if (object == nullptr) return 0;
    // The state is freed before the base routine takes the object over, as it cannot be reached
    // from here afterwards. Deleting a null state does nothing.
    delete stateOf(object);
    object->state = nullptr;
    return destroyDataObjectBase(object);
}

void installPolygonSlots(DataObject* object) {
    // To be called once per object: a second call would drop the first state without freeing it.
    object->state = new PolygonState;
    object->getXYRange = polygonXYRange;
    object->count = polygonCount;
    object->vectorValues = polygonVectorValues;
    object->vectorValuesD = polygonVectorValuesD;
    object->polygonValues = polygonPolygonValues;
    object->polygonValuesD = polygonPolygonValuesD;
    object->destroy = destroyPolygonObject;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

DataObject* openPolygonObject(const char* path) {
    DataObject* object = openDataObject(path);
    if (object == nullptr) return nullptr;
    installPolygonSlots(object);
    return object;
}

DataObject* openPolygonFile(const char* path) { return openPolygonObject(path); }

DataObject* makePolygonObject(const std::vector<GridPolygon>& polylines) {
    DataObject* object = _svObjInit(nullptr, "", 0, nullptr);
    if (object == nullptr) return nullptr;
    // Without a path ensureLoaded refuses to load, so it does not try to open a file named "".
    object->path.reset();
    installPolygonSlots(object);
    PolygonState& state = *stateOf(object);
    for (const GridPolygon& polyline : polylines) {
        // Coordinates without a partner are dropped: 5 x and 4 y give 4 points.
        const size_t points = std::min(polyline.x.size(), polyline.y.size());
        state.pointCounts.push_back(int(points));
        state.x.emplace_back(polyline.x.begin(), polyline.x.begin() + long(points));
        state.y.emplace_back(polyline.y.begin(), polyline.y.begin() + long(points));
    }
    // Set by hand because no load runs: a count above 0 makes ensureLoaded return at once, without
    // needing a header.
    state.count = int(polylines.size());
    return object;
}

// ---- Loops over the polylines -------------------------------------------------------------

int forEachPolygon(DataObject* object, double dx, double dy, PolygonCallback callback, void* context) {
    if (object == nullptr) return -1;
    // Loading comes before the kind is looked at, so a kind that gets no calls still returns -1
    // when its file cannot be loaded.
    if (ensureLoaded(object) < 0) return -1;
    int code = 0;
    if (isPolygonRecordType(object->kind))
        code = -4;
    else if (object->kind == 96 || object->kind == 101)
        code = -2;
    else
        return 0;
    const PolygonState& state = *stateOf(object);
    std::vector<float> x, y;
    for (size_t k = 0; k < state.x.size(); ++k) {
        x.clear();
        y.clear();
        for (size_t p = 0; p < state.x[k].size(); ++p) {
            const double px = state.x[k][p], py = state.y[k][p];
            if (code == -4 && (isNullValue(px) || isNullValue(py))) {
                x.push_back(float(kNullValue));
                y.push_back(float(kNullValue));
            } else {
                // Subtracted in double and narrowed afterwards. With px = 4500000.25 and dx =
                // 4500000 this gives 0.25; as a float px would already have become 4500000 and the
                // result 0.
                x.push_back(float(px - dx));
                y.push_back(float(py - dy));
            }
        }
        // The arrays are reused for the next polyline, so the callback must copy what it wants to
        // keep. A polyline without points is still reported, with a count of 0.
        callback(code, x.data(), y.data(), int(x.size()), context);
    }
    return 0;
}

int forEachPolygonInFile(const char* path, double dx, double dy, PolygonCallback callback, void* context) {
    if (path == nullptr) return 0;
    DataObject* object = openPolygonObject(path);
    if (object == nullptr) return -1;
    // The callbacks have all returned before the object is destroyed, and the result is held
    // across that.
    const int result = forEachPolygon(object, dx, dy, callback, context);
    destroyDataObject(object);
    return result;
}
