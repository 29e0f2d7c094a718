// Numbered polygon sets and the set difference PSpolyNot.
//
// The annotation drawing cuts label boxes and child polygons out of filled polygons through
// these sets. A set is a singly linked list of polygon records kept under a non-negative
// integer handle (and one scratch set under the reserved handle -999). A numbered set never
// reads as missing: reading an empty slot puts an empty record there. Every other negative
// handle, and a handle of 2^20 or more, is refused (the call fails and leaves the last error). Everything runs on the main
// thread over global state that lives for the whole run.
//
// Before the first set operation the caller sets the library's null value: setpnl(1e20, 1e15)
// (pol/pol.h). A result polygon of PSpolyNot may hold holes: its outer ring, then for each
// hole one null point (x and y equal to the null value) and the hole's ring; every ring
// repeats its first point at its end.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------------------- records
struct PolygonRecord {
    std::string firstName;   // label of the polygon ("" = none)
    std::string secondName;  // second label
    double value = 1.0;      // attribute value
    std::vector<double> x;   // x coordinates; x.size() is the capacity
    std::vector<double> y;
    int count = 0;           // vertices in use (0 = a record without vertices)
    PolygonRecord* next = nullptr;

    int capacity() const { return (int)x.size(); }

    // A new empty record: with arrays of 100 vertices each, or without arrays.
    static PolygonRecord* create(bool withArrays);
    // A new record holding copies of n coordinates (capacity max(n, 1)), no names, value 1.
    static PolygonRecord* fromArrays(const double* x, const double* y, int n);
    // A copy (capacity max(count, 1)); with names it keeps both names and the value, else
    // it has no names and value 1.
    static PolygonRecord* copy(const PolygonRecord* record, bool withNames);
    // A copy of the whole list from head.
    static PolygonRecord* copyList(const PolygonRecord* head, bool withNames);
    // Frees one record (its arrays and names).
    static void free(PolygonRecord* record);
    // Frees from head to the end of the list.
    static void freeList(PolygonRecord* head);
};

// ---------------------------------------------------------------------------- sets
struct PolygonSet {
    static constexpr int kScratch = -999;

    // A new handle: the lowest empty slot of the table (the table grows when all are used),
    // holding one empty record with 100-vertex arrays. Sets the library's message level 0.
    static int create();
    // The head record of the set, never null for a valid handle: an empty slot receives an
    // empty record. Null (with the last error set) for a refused handle.
    static PolygonRecord* get(int handle);
    // Frees the whole set; a later get creates a new empty record. 0, or -1 when refused.
    static int free(int handle);
    // Adds a copy of the n points as a new record. prepend != 0: at the head of the set (a set
    // holding only its single empty record loses that record); prepend == 0: the set is freed
    // first and holds only the new record. 0, or -1 when refused.
    static int addPolygon(const double* x, const double* y, int n, int handle, int prepend);
    // 1 when no record of the set has vertices (also for a refused handle), else 0.
    static int isEmpty(int handle);
    // Puts a list into the slot, freeing what it held; a null list becomes one empty record.
    // 0, or -1 when refused (the list then stays the caller's).
    static int store(PolygonRecord* list, int handle);
    // The largest vertex count in a list (0 for null).
    static int maxVertexCount(const PolygonRecord* list);
    // Starts an iteration over the set (iterations nest). A refused handle iterates nothing.
    static void beginIteration(int handle);
    // The next record with vertices of the innermost iteration: copies of its coordinates in
    // x and y, its count in n, and 1; or 0 with x, y empty and n 0 when none is left.
    static int nextPolygon(std::vector<double>& x, std::vector<double>& y, int& n);
    // Ends the innermost iteration.
    static void endIteration();
    // Unlinks and frees every record with vertices whose area is below minimumArea (nothing
    // when minimumArea <= 0). The list head may change (to null when all go).
    static void dropSmall(PolygonRecord*& list, double minimumArea);
};

// Set A minus every polygon of set B into set R, dropping result polygons whose area is below
// minimumArea. The result covers the region of A minus the union of B; which records hold it,
// their order and the first point of each ring are not fixed (boxes that touch nothing are
// cut out of each polygon of A at once, the others one after another). 0 on success; -1 on failure with the last error "POL error (not - %d) alloc:
// %d" (the library's code and the work array's size), R keeping what it held. A and B come
// back as they were. Work and output arrays, the point capacity and the intersection list of
// one edge grow as the library asks (each retry doubles one), up to a memory cap.
int PSpolyNot(int setA, int setB, int setR, double minimumArea);

// The largest work array, output array and start table PSpolyNot grows to (in elements).
constexpr long long kPolMaxWorkInts = 1LL << 27;
constexpr long long kPolMaxOutputPoints = 1LL << 25;
constexpr long long kPolMaxOutputPolygons = 1LL << 22;
