// The data object: construction, the default slots and the missing-method stubs.
#include "data/data_object.h"

#include <cstdio>

#include "data/sv_error.h"

// ---- Missing-method stubs -----------------------------------------------------------------

namespace {

// The stubs share this so that the stored error and standard error carry the same text. The -1 is
// the failure value slots return, so a caller that checks results needs no special case.
int reportMissingMethod(const char* slot) {
    setError(kErrInternal, "Bug: Call to non-existent method %s", slot);
    std::fprintf(stderr, "Bug: Call to non-existent method %s\n", slot);
    return -1;
}

// Each stub repeats the signature of its slot type exactly, which lets installDefaultSlots assign
// it without a cast.
int missingGetXYRange(DataObject*, double*, double*, double*, double*) { return reportMissingMethod("getXYRange"); }
int missingGetZRange(DataObject*, double*, double*) { return reportMissingMethod("getZRange"); }
int missingGetPRange(DataObject*, int, double*, double*) { return reportMissingMethod("getPRange"); }
int missingGetZUnits(DataObject*) { return reportMissingMethod("getZUnits"); }
int missingGetPUnits(DataObject*, int) { return reportMissingMethod("getPUnits"); }
int missingGridValues(DataObject*, void**) { return reportMissingMethod("gridValues"); }
// The arguments after the object are never read, so a call with any list of them ends in the same
// error.
int missingPointValues(DataObject*, ...) { return reportMissingMethod("pointValues"); }
int missingPointValuesDF(DataObject*, ...) { return reportMissingMethod("pointValuesDF"); }
int missingPointValuesD(DataObject*, ...) { return reportMissingMethod("pointValuesD"); }
int missingVectorValues(DataObject*, const std::vector<int>**, const std::vector<std::vector<float>>**,
                        const std::vector<std::vector<float>>**) {
    return reportMissingMethod("vectorValues");
}
int missingVectorValuesD(DataObject*, const std::vector<int>**, const std::vector<std::vector<double>>**,
                         const std::vector<std::vector<double>>**) {
    return reportMissingMethod("vectorValuesD");
}
int missingPolygonValues(DataObject*, const std::vector<int>**, const std::vector<std::vector<float>>**,
                         const std::vector<std::vector<float>>**, const std::vector<std::string>**,
                         const std::vector<std::string>**, const std::vector<double>**) {
    return reportMissingMethod("polygonValues");
}
int missingPolygonValuesD(DataObject*, const std::vector<int>**, const std::vector<std::vector<double>>**,
                          const std::vector<std::vector<double>>**, const std::vector<std::string>**,
                          const std::vector<std::string>**, const std::vector<double>**) {
    return reportMissingMethod("polygonValuesD");
}
int missingStructure(DataObject*, void**) { return reportMissingMethod("structure"); }
int missingSetField(DataObject*, ...) { return reportMissingMethod("setField"); }
int missingGetField(DataObject*, ...) { return reportMissingMethod("getField"); }
int missingJointPointValuesD(DataObject*, ...) { return reportMissingMethod("jointPointValuesD"); }
int missingSetJointField(DataObject*, ...) { return reportMissingMethod("setJointField"); }

// ---- Default slots ------------------------------------------------------------------------

int defaultGetXYUnits(DataObject* object) {
    // An object opened with an empty path has no header, so -1 stands for units not known.
    if (object == nullptr || object->header == nullptr) return -1;
    return object->header->space.xyUnits;
}

// Overwrites the slots without looking at them, so it must run before a kind stores its own
// methods; run afterwards, it would undo them.
void installDefaultSlots(DataObject* object) {
    object->getXYRange = missingGetXYRange;
    object->getZRange = missingGetZRange;
    // Stays null rather than getting a stub, so a call through it on a kind that has not set it is
    // a call through a null pointer.
    object->count = nullptr;
    object->getPRange = missingGetPRange;
    object->getXYUnits = defaultGetXYUnits;
    object->getZUnits = missingGetZUnits;
    object->getPUnits = missingGetPUnits;
    object->gridValues = missingGridValues;
    object->pointValues = missingPointValues;
    object->pointValuesDF = missingPointValuesDF;
    object->pointValuesD = missingPointValuesD;
    object->vectorValues = missingVectorValues;
    object->vectorValuesD = missingVectorValuesD;
    object->polygonValues = missingPolygonValues;
    object->polygonValuesD = missingPolygonValuesD;
    object->structure = missingStructure;
    object->setField = missingSetField;
    object->getField = missingGetField;
    // Enough for an object without state; a kind that sets the state pointer has to replace this
    // slot to free it.
    object->destroy = destroyDataObjectBase;
    object->jointPointValuesD = missingJointPointValuesD;
    object->setJointField = missingSetJointField;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

DataObject* _svObjInit(FILE* stream, const char* path, int fileType, int* firstDataChar) {
    // Must come before the header is read: the message test further down would otherwise copy an
    // older, unrelated warning into this object.
    clearErrors();
    if (stream == nullptr && path == nullptr) {
        setError(kErrInternal, "_svObjInit: File name required");
        return nullptr;
    }
    DataHeaderPtr header;
    // Standard input is chosen by the reader's own flag, while another open stream is handed over
    // itself. In both cases path may be null.
    if (stream == stdin) {
        header = readDataHeader(true, path, fileType, firstDataChar);
        if (header == nullptr) return nullptr;
    } else if (stream != nullptr) {
        header = readDataHeaderFromStream(stream, path, fileType, firstDataChar);
        if (header == nullptr) return nullptr;
    } else if (*path != '\0') {
        // Without firstDataChar only the path is passed on, so fileType has no influence. An empty
        // path skips this branch and leaves the header null, which is not a failure.
        header = firstDataChar != nullptr ? readDataHeader(false, path, fileType, firstDataChar) : openDataHeader(path);
        if (header == nullptr) return nullptr;
    }
    // Allocated only after the header was read, so the early returns above have nothing to free.
    auto* object = new DataObject;
    if (path != nullptr) object->path = path;
    // The type has to be taken before the header is moved on the next line; after the move the
    // local pointer is null and kind would be 0.
    object->kind = header != nullptr ? header->type : 0;
    object->header = std::move(header);
    // Failed reads have already returned, so for an object with a header this is a warning that
    // did not stop the reading.
    if (getMessageCode() != 0) object->messages = getMessageText();
    installDefaultSlots(object);
    return object;
}

DataObject* openDataObject(const char* path) { return _svObjInit(nullptr, path, 0, nullptr); }

int destroyDataObjectBase(DataObject* object) {
    // The path, header and messages go with their members' destructors. The state is a plain void
    // pointer, which delete does not follow, so the kind must have freed it by now.
    delete object;
    return 0;
}

void destroyDataObject(DataObject* object) {
    // Goes through the slot so that a kind's own destroy runs first. The pointer is dangling
    // afterwards and the caller must drop it.
    if (object != nullptr && object->destroy != nullptr) object->destroy(object);
}
