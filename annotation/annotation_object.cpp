// The annotation data object: creation, the lazily read tree and the slots.
#include "annotation/annotation_object.h"

#include <algorithm>
#include <cmath>

#include "annotation/text_routines.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/input_file.h"

// ---- Reading the tree -------------------------------------------------------------------

namespace {

AnnotationState* stateOf(DataObject* object) { return static_cast<AnnotationState*>(object->state); }

// Reads the tree on first use: from the object's stream, or from the file opened anew. 0, or
// -1 with error -12 when the file cannot be opened.
int ensureTree(DataObject* object) {
    AnnotationState* state = stateOf(object);
    // The flag is tested instead of the tree pointer, so a load that yields a null tree is not
    // repeated.
    if (state->treeRead) return 0;
    const char* path = object->path ? object->path->c_str() : nullptr;
    FILE* stream = state->stream;
    if (stream == nullptr) {
        stream = openInputFile(path, "r");
        if (stream == nullptr) {
            setError(kErrCannotOpen, "Cannot open %s: %s", path, getErrnoText());
            return -1;
        }
    }
    // The address of the attribute list head goes in as well, so loading the tree may change the
    // list that was read at creation.
    state->tree = loadAnnotation(stream, object->header->fixedFormat, state->xField, state->yField,
                                 &state->attributes, &state->commandVersion, path, state->firstBodyChar);
    state->treeRead = true;
    // Only a stream opened here is closed; one handed in at creation is left open for whoever
    // supplied it.
    if (stream != state->stream) std::fclose(stream);
    return 0;
}

// ---- Slots ------------------------------------------------------------------------------

int annotationXYRange(DataObject* object, double* xMin, double* xMax, double* yMin, double* yMax) {
    // The limits start inverted, so the first point replaces both ends. For x values 3, null, 7
    // the result is 3 to 7. If no point counts, the inverted limits are what the caller receives.
    double range[4] = {kNullValue, -kNullValue, kNullValue, -kNullValue};
    AnnotationState* state = stateOf(object);
    int result = -1;
    if (ensureTree(object) == 0 && state->tree != nullptr) {
        // Success means that a tree exists, even if none of its nodes has a usable point.
        result = 0;
        forEachAnnotationNode(state->tree, [&range](AnnotationNode* node) {
            for (size_t i = 0; i < node->x.size(); ++i) {
                // A null x drops the whole point, so its y does not widen the range either.
                if (isNullValue(node->x[i])) continue;
                range[0] = std::min(range[0], node->x[i]);
                range[1] = std::max(range[1], node->x[i]);
                range[2] = std::min(range[2], node->y[i]);
                range[3] = std::max(range[3], node->y[i]);
            }
        });
    }
    if (xMin != nullptr) *xMin = range[0];
    if (xMax != nullptr) *xMax = range[1];
    if (yMin != nullptr) *yMin = range[2];
    if (yMax != nullptr) *yMax = range[3];
    return result;
}

// This slot carries the two format versions instead of z values. It does not read the tree, and
// the command version is filled in by that read, so call a slot that loads the tree first.
int annotationZRange(DataObject* object, double* low, double* high) {
    AnnotationState* state = stateOf(object);
    if (low != nullptr) *low = state->attributeVersion;
    if (high != nullptr) *high = state->commandVersion;
    return 0;
}

// Hands out the state's own list without copying it: annotationDestroy frees it, so the caller
// must not.
int annotationGridValues(DataObject* object, void** structure) {
    if (structure != nullptr) *structure = stateOf(object)->attributes;
    return 0;
}

// Reads the tree if needed and lends it to the caller; it stays owned by the state and ends with
// the object.
int annotationStructure(DataObject* object, void** structure) {
    int result = ensureTree(object);
    if (structure != nullptr) *structure = stateOf(object)->tree;
    return result;
}

// Also used by createAnnotationObject to undo a partly built object. The annotation state goes
// first, then the base object; a null object counts as success.
int annotationDestroy(DataObject* object) {
    if (object == nullptr) return 0;
    if (AnnotationState* state = stateOf(object)) {
        freeAttributeList(state->attributes);
        freeStringTree(state->tree);
        delete state;
        object->state = nullptr;
    }
    return destroyDataObjectBase(object);
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------

DataObject* createAnnotationObject(FILE* stream, const char* path, AnnotationFileSettings* settings,
                                   ColorDefinitions* colors) {
    int firstChar = 0;
    DataObject* object = stream != nullptr ? _svObjInit(stream, path, kAnnotationFileType, &firstChar)
                                           : openDataObject(path);
    if (object == nullptr) return nullptr;

    const FieldDef* xField = nullptr;
    const FieldDef* yField = nullptr;
    if (object->header != nullptr) {
        // The pointers kept here refer to elements of the header's own field list, so that list
        // must not be changed or reallocated while the object lives. If several fields match, the
        // last one wins.
        for (const FieldDef& field : object->header->fields) {
            if (fieldNameMatches(field.name.c_str(), "x")) xField = &field;
            else if (fieldNameMatches(field.name.c_str(), "y")) yField = &field;
        }
    }
    if (xField == nullptr || yField == nullptr) {
        // No annotation state is attached yet, so only the base object is destroyed. When both
        // fields are missing, the message names x.
        destroyDataObjectBase(object);
        setError(kErrMissingField, "Missing field `%s'", xField == nullptr ? "x" : "y");
        return nullptr;
    }

    auto* state = new AnnotationState;
    state->xField = xField;
    state->yField = yField;
    state->stream = stream;
    object->state = state;
    // Installed before the remaining steps that can fail; the other slots follow only once the
    // attribute block has been read.
    object->destroy = annotationDestroy;

    // A file opened by path is read again from its start: the header's lines are skipped by
    // the block reader as lines before the first set.
    FILE* blockStream = stream;
    if (blockStream == nullptr) {
        blockStream = openInputFile(path, "r");
        if (blockStream == nullptr) {
            // The error is recorded before the cleanup, which could otherwise overwrite errno.
            setError(kErrCannotOpen, "Cannot open %s: %s", path, getErrnoText());
            annotationDestroy(object);
            return nullptr;
        }
    }
    state->attributes = readAttributeBlock(blockStream, path, stream != nullptr ? firstChar : 0, settings,
                                           &state->attributeVersion, colors, &state->firstBodyChar);
    if (stream == nullptr) {
        std::fclose(blockStream);
        // ensureTree will reopen the file and read it from the start, so no character is carried
        // over. With a caller's stream the value is kept, because reading continues where the
        // attribute block ended.
        state->firstBodyChar = 0;
    }
    // Failure is detected through the error code, not through the returned list, which
    // annotationDestroy releases here.
    if (getErrorCode() != 0) {
        annotationDestroy(object);
        return nullptr;
    }
    object->getXYRange = annotationXYRange;
    object->getZRange = annotationZRange;
    object->gridValues = annotationGridValues;
    object->structure = annotationStructure;
    return object;
}

AnnotationState* getAnnotationState(DataObject* object) {
    // The destroy slot serves as the type tag: only objects created here carry this function, so
    // the cast in stateOf is valid for them.
    if (object == nullptr || object->destroy != annotationDestroy) return nullptr;
    return stateOf(object);
}

double defaultAnnotationScale(double unitFactor, double xExtent, double yExtent) {
    // The cast truncates: a unit factor of 2.54 gives 30.48 and so 30 parts, while 1 gives 12. The
    // larger extent is then divided, so one scale serves both axes.
    const int parts = static_cast<int>(12 * unitFactor);
    return getNiceInterval(std::max(xExtent, yExtent), parts);
}
