// The annotation data object: an annotation file (.ann, file type 14) opened as a data object
// of the data-file library.
//
// At creation the object reads the file's header, checks that it defines the fields x and
// y, and reads the attribute block; the command body is read only when the tree or its XY
// range is first asked for, and at most once. Slots filled (the others keep the data-file
// library's defaults):
//   getXYRange(object, xMin, xMax, yMin, yMax): the extent of every point of the tree whose x
//       is not null (1e20 and -1e20 when none); -1 when there is no tree, else 0.
//   getZRange(object, low, high): the attribute version and the command version; 0.
//   gridValues(object, structure): the attribute list (AnnotationAttributes*); 0.
//   structure(object, structure): the tree (AnnotationNode*, null when empty); 0, or -1 when
//       the file cannot be opened to read it.
//   destroy(object): frees the attribute list, the tree, the state and the object.
#pragma once

#include <cstdio>

#include "annotation/annotation_attributes.h"
#include "annotation/annotation_commands.h"
#include "data/data_object.h"

// The file type of annotation files.
constexpr int kAnnotationFileType = 14;

// The object's private state.
struct AnnotationState {
    const FieldDef* xField = nullptr;           // the header's field named x
    const FieldDef* yField = nullptr;           // the header's field named y
    AnnotationAttributes* attributes = nullptr; // the attribute list; the commands prepend to it
    double attributeVersion = 8.0;
    AnnotationNode* tree = nullptr;             // null until read (and for an empty body)
    bool treeRead = false;
    double commandVersion = 8.0;
    FILE* stream = nullptr;                     // the stream the object was created on, or null
    int firstBodyChar = 0;                      // what ended the attribute block on that stream
};

// Opens an annotation file as a data object: on the stream (read from its position; path, when
// given, names it in messages) or, without one, from the path. settings and colors receive
// what the attribute block says about the file (either may be null; colour definitions are
// stored only when colors is given). Null on failure with the last error set: the header
// reader's error, -4 "Missing field `x'" (or `y'), or -12 "Cannot open %s: %s". Attribute
// problems are left as the last warning.
DataObject* createAnnotationObject(FILE* stream, const char* path, AnnotationFileSettings* settings,
                                   ColorDefinitions* colors);

// The object's state (null for an object of another kind).
AnnotationState* getAnnotationState(DataObject* object);

// The plot scale for a file that gives none: the nice interval of the larger extent divided
// into 12 x unitFactor parts (cut to a whole number; 12 for inches, 30 for centimetres).
double defaultAnnotationScale(double unitFactor, double xExtent, double yExtent);
