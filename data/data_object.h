// The data object: an opened data file together with a table of operations (method slots)
// that its kind fills in.
//
// `_svObjInit` reads the file's header and fills every slot with a default; the constructor
// of a particular kind (the polygon object, the annotation object) then stores its own state
// in the object and replaces the slots it implements. Callers use the slots without knowing
// the kind. A slot that the kind does not implement is a programming error: its stub sets
// error -13 "Bug: Call to non-existent method <slot>", writes the same text to standard
// error and returns -1; the object stays usable.
//
// Every slot takes the object first and returns an int: a count, or 0 for success, -1 for
// failure. Kinds that keep state install their own `destroy`, which frees that state and
// then calls destroyDataObjectBase.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/data_header.h"

struct DataObject;

// ---- Slot types -------------------------------------------------------------------------

// x minimum, x maximum, y minimum, y maximum (each may be null).
using DataRangeXYMethod = int (*)(DataObject* object, double* xMin, double* xMax, double* yMin, double* yMax);
// minimum and maximum (each may be null); the annotation object gives its two versions.
using DataRangeMethod = int (*)(DataObject* object, double* low, double* high);
// Number of lines or polygons, with the per-line ids where the kind has them.
using DataCountMethod = int (*)(DataObject* object, const std::vector<std::string>** ids);
// Range of the numbered property field.
using DataFieldRangeMethod = int (*)(DataObject* object, int field, double* low, double* high);
// A unit code of the object.
using DataUnitsMethod = int (*)(DataObject* object);
// A unit code of the numbered property field.
using DataFieldUnitsMethod = int (*)(DataObject* object, int field);
// A structure the kind owns (annotation: its attribute list or its tree), handed out
// through an untyped pointer because this library knows none of the kinds' records.
using DataStructureMethod = int (*)(DataObject* object, void** structure);
// Per-polyline point counts and coordinate arrays (each output may be null); the arrays are
// owned by the object.
using DataVectorsMethod = int (*)(DataObject* object, const std::vector<int>** pointCounts,
                                  const std::vector<std::vector<float>>** x, const std::vector<std::vector<float>>** y);
using DataVectorsDMethod = int (*)(DataObject* object, const std::vector<int>** pointCounts,
                                   const std::vector<std::vector<double>>** x,
                                   const std::vector<std::vector<double>>** y);
// As the vector slots, plus each polygon's first name, second name and value.
using DataPolygonsMethod = int (*)(DataObject* object, const std::vector<int>** pointCounts,
                                   const std::vector<std::vector<float>>** x, const std::vector<std::vector<float>>** y,
                                   const std::vector<std::string>** firstNames,
                                   const std::vector<std::string>** secondNames, const std::vector<double>** values);
using DataPolygonsDMethod = int (*)(DataObject* object, const std::vector<int>** pointCounts,
                                    const std::vector<std::vector<double>>** x,
                                    const std::vector<std::vector<double>>** y,
                                    const std::vector<std::string>** firstNames,
                                    const std::vector<std::string>** secondNames, const std::vector<double>** values);
// Releases the object and everything it holds.
using DataDestroyMethod = int (*)(DataObject* object);
// Slots that no kind of this program implements; their further arguments are left to a
// kind that would.
using DataOpenMethod = int (*)(DataObject* object, ...);

// ---- The object -------------------------------------------------------------------------

struct DataObject {
    std::optional<std::string> path;         // the file's path as given
    int kind = 0;                             // file-type code of the header; 0 without one
    int reserved = 0;
    DataHeaderPtr header;                     // null when no header was read
    std::optional<std::string> messages;      // what reading the header left in the store
    void* state = nullptr;                    // the kind's own state, owned by the kind
    int stateWord = 0;                        // a word for the kind's use

    // The method slots, in their fixed order.
    DataRangeXYMethod getXYRange = nullptr;
    DataRangeMethod getZRange = nullptr;
    DataCountMethod count = nullptr;          // no default: only kinds that implement it may be asked
    DataFieldRangeMethod getPRange = nullptr;
    DataUnitsMethod getXYUnits = nullptr;
    DataUnitsMethod getZUnits = nullptr;
    DataFieldUnitsMethod getPUnits = nullptr;
    DataStructureMethod gridValues = nullptr;
    DataOpenMethod pointValues = nullptr;
    DataOpenMethod pointValuesDF = nullptr;
    DataOpenMethod pointValuesD = nullptr;
    DataVectorsMethod vectorValues = nullptr;
    DataVectorsDMethod vectorValuesD = nullptr;
    DataPolygonsMethod polygonValues = nullptr;
    DataPolygonsDMethod polygonValuesD = nullptr;
    DataStructureMethod structure = nullptr;
    DataOpenMethod setField = nullptr;
    DataOpenMethod getField = nullptr;
    DataDestroyMethod destroy = nullptr;
    DataOpenMethod jointPointValuesD = nullptr;
    DataOpenMethod setJointField = nullptr;
};

// ---- Construction -----------------------------------------------------------------------

// Creates a data object and reads its header. With a stream, the header is read from it
// with the given file-type code (path, when given, names it in messages); firstDataChar,
// when given, receives the first character after a text header instead of it being pushed
// back. Without a stream: a null path is refused with error -13 "_svObjInit: File name
// required"; an empty path reads no header; otherwise the named file's header is read.
// Clears the error store first. Null on failure, with the reader's error left in the store.
// The object's messages keep the warning or error text the header reader left.
DataObject* _svObjInit(FILE* stream, const char* path, int fileType, int* firstDataChar);
// _svObjInit of a named file, without type code or first character.
DataObject* openDataObject(const char* path);

// Frees the path, header and messages texts and the object (not the kind's state); the
// default destroy slot, and the last step of every kind's own destroy. Null is ignored.
int destroyDataObjectBase(DataObject* object);
// Calls the object's destroy slot; null is ignored.
void destroyDataObject(DataObject* object);
