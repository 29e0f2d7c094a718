// The annotation command language: the body of an annotation file read into a tree.
//
// After its header and attribute block, an annotation file holds command lines (SRFLNE,
// SRFPLY, SRFSYM, SRFPST, SRFTXT, LABEL, the SET* commands, GROUP ... ENDGRP, SETATR,
// VERSION, SYMBOLLINE) each followed by its coordinate lines. `loadAnnotation` turns the
// body into a list of `AnnotationNode` records (lines, polygons, symbols, texts) with
// children (labels, polygon rings and outlines, grouped items), each styled by an
// `AnnotationAttributes` set; sets the commands need are found in, or added to, the
// object's attribute list.
//
// No problem stops the reading: each is listed under "Annotation problem(s):" and the whole
// list is left as the last warning (code -7) of the data-file library's error store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "annotation/annotation_attributes.h"
#include "data/field_def.h"

// ---- The tree ---------------------------------------------------------------------------

// The coordinates of one axis of a node. Most nodes of a big file are texts at one place, so
// one value is kept inline and only longer lists take memory of their own, of their exact
// size once read; the interface is the part of a vector the readers and plotters use.
class AnnotationCoordinates {
public:
    using value_type = double;
    using iterator = double*;
    using const_iterator = const double*;

    AnnotationCoordinates() = default;
    AnnotationCoordinates(std::initializer_list<double> values) { assign(values.begin(), values.end()); }
    AnnotationCoordinates(const std::vector<double>& values) { assign(values.begin(), values.end()); }
    AnnotationCoordinates(const AnnotationCoordinates& other) { assign(other.begin(), other.end()); }
    AnnotationCoordinates(AnnotationCoordinates&& other) noexcept { steal(other); }
    AnnotationCoordinates& operator=(const AnnotationCoordinates& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    AnnotationCoordinates& operator=(AnnotationCoordinates&& other) noexcept {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    AnnotationCoordinates& operator=(const std::vector<double>& values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~AnnotationCoordinates() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* data() { return onHeap() ? heap_ : &one_; }
    const double* data() const { return onHeap() ? heap_ : &one_; }
    double* begin() { return data(); }
    double* end() { return data() + size_; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size_; }
    double& operator[](size_t i) { return data()[i]; }
    const double& operator[](size_t i) const { return data()[i]; }
    double& front() { return data()[0]; }
    double& back() { return data()[size_ - 1]; }
    const double& front() const { return data()[0]; }
    const double& back() const { return data()[size_ - 1]; }

    void push_back(double value) {
        if (size_ == capacity_) grow(capacity_ < 4 ? 4 : capacity_ * 2);
        data()[size_++] = value;
    }
    template <class Iterator>
    void assign(Iterator first, Iterator last) {
        const auto count = static_cast<size_t>(std::distance(first, last));
        if (count > capacity_) {
            release();
            grow(static_cast<uint32_t>(count));
        }
        std::copy(first, last, data());
        size_ = static_cast<uint32_t>(count);
    }
    void resize(size_t count) {
        if (count > capacity_) grow(static_cast<uint32_t>(count));
        for (size_t i = size_; i < count; ++i) data()[i] = 0.0;
        size_ = static_cast<uint32_t>(count);
    }
    void reserve(size_t count) { grow(static_cast<uint32_t>(count)); }
    void clear() { size_ = 0; }
    // Gives back what is held beyond the values, in place (a single value goes inline).
    void shrink_to_fit() {
        if (!onHeap() || size_ == capacity_) return;
        if (size_ <= 1) {
            const double value = size_ == 1 ? heap_[0] : 0.0;
            std::free(heap_);
            one_ = value;
            capacity_ = 1;
            return;
        }
        if (void* values = std::realloc(heap_, size_ * sizeof(double))) {
            heap_ = static_cast<double*>(values);
            capacity_ = size_;
        }
    }

private:
    bool onHeap() const { return capacity_ > 1; }
    void release() {
        if (onHeap()) std::free(heap_);
        one_ = 0;
        size_ = 0;
        capacity_ = 1;
    }
    void steal(AnnotationCoordinates& other) {
        if (other.onHeap()) heap_ = other.heap_;
        else one_ = other.one_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.one_ = 0;
        other.size_ = 0;
        other.capacity_ = 1;
    }
    // Room for at least `capacity` values, keeping those held.
    void grow(uint32_t capacity) {
        if (capacity <= capacity_) return;
        if (onHeap()) {
            void* values = std::realloc(heap_, capacity * sizeof(double));
            if (values == nullptr) throw std::bad_alloc();
            heap_ = static_cast<double*>(values);
        } else {
            auto* values = static_cast<double*>(std::malloc(capacity * sizeof(double)));
            if (values == nullptr) throw std::bad_alloc();
            values[0] = one_;
            heap_ = values;
        }
        capacity_ = capacity;
    }

    union {
        double one_ = 0;  // the value, while at most one is held
        double* heap_;    // the values, when more room was asked for
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = 1;
};

struct AnnotationNode {
    AnnotationNode* parent = nullptr;            // group parent, labelled node, polygon; null at the top
    AnnotationAttributes* attributes = nullptr;  // its type says what the node is
    AnnotationCoordinates x, y;                  // model coordinates; an x of 1e20 separates rings
    float angle = 0;                             // text angle in degrees; 1e20: along its line
    std::optional<std::string> text;             // a text's text, or a line's label written along it
    AnnotationNode* children = nullptr;          // first child
    AnnotationNode* next = nullptr;              // next sibling

    // Number of points; 0 for a text placed by its parent.
    int count() const { return static_cast<int>(x.size()); }
};

// Frees a sibling list and everything below it (without recursion, so that no tree can
// exhaust the stack). Null is ignored.
void freeStringTree(AnnotationNode* tree);

// Calls visit(node) for every node of the sibling list and below, parents before children,
// without recursion.
template <class Visit>
void forEachAnnotationNode(AnnotationNode* tree, Visit visit);

// ---- Settings of the SET* commands ------------------------------------------------------

// Indices of `AnnotationSettings::value`; ints are kept as floats.
enum : int {
    kSetTextAngle = 0,          // SETANG
    kSetStyleHeight1 = 1,       // 1..6: character height of text style 1..6 (SETCHR); minus the style until set
    kSetBoundaryWidth = 7,      // polygon boundary width (SETPBD 3rd); -1 not set
    kSetTextSpacing = 8,        // SETTXT 3rd
    kSetLineWidth = 9,          // SETWID; -1 not set
    kSetRegularWidth = 10,      // line default width
    kSetBoldWidth = 11,         // bold-line default width
    kSetArrowKind = 12,         // SETAHD: arrowhead kind for negative line codes, 0 or 1
    kSetBoundaryPattern = 13,   // SETPBD 1st
    kSetBoundaryBold = 14,      // SETPBD 1st
    kSetBoundaryPen = 15,       // SETPBD 2nd; -1 not set
    kSetRegularPen = 16,        // SETPEN 1st: lines, polygons and symbols
    kSetBoldPen = 17,           // SETPEN 2nd
    kSetTextPen = 18,           // SETPEN 3rd
    kSetFont = 19,              // SETTXT 1st
    kSetTextStyle = 20,         // SETTXT 2nd: the style 1..6 whose height texts use
    kSetTextWeight = 21,        // SETTXT 4th
    kAnnotationSettingCount = 22
};

struct AnnotationSettings {
    float value[kAnnotationSettingCount] = {};
    int integer(int index) const { return static_cast<int>(value[index]); }
    // The height of the current text style (negative: minus the style until SETCHR sets it).
    float currentTextHeight() const { return value[integer(kSetTextStyle)]; }
};

// ---- Commands ---------------------------------------------------------------------------

enum : int {
    kAnnGroup = 1,
    kAnnEndGroup = 2,
    kAnnPagLine = 3,
    kAnnPagText = 4,
    kAnnRemark = 5,
    kAnnSetArrowHead = 6,
    kAnnSetAngle = 7,
    kAnnSetCharHeight = 8,
    kAnnSetBoundary = 9,
    kAnnSetPen = 10,
    kAnnSetText = 11,
    kAnnSetWidth = 12,
    kAnnSetZero = 13,
    kAnnLegendGel = 14,
    kAnnLegendLlg = 15,
    kAnnLegendLll = 16,
    kAnnSurfaceLine = 17,
    kAnnSurfacePolygon = 18,
    kAnnSurfacePost = 19,
    kAnnSurfaceSymbol = 20,
    kAnnSymbolLine = 21,
    kAnnSurfaceText = 22,
    kAnnSymbolKey = 23,
    kAnnViewLine = 24,
    kAnnSetAttributes = 25,
    kAnnVersion = 26,
    kAnnLabel = 27,
    kAnnLegendFirst = 28,  // LGDBOX; the twelve LGD commands are 28..39
    kAnnLegendLast = 39
};

// The command code of a word (case ignored); -1 for a blank or unknown word.
int lookupAnnotationCommand(const char* word);

// The pattern and the boldness of an old line code (the code's absolute value): bold for 2,
// 7 and 9; pattern n - 1 for 2..6, 5 for 7, 6 for 8 and 9, n - 3 for 10..12, else n.
int oldLineCodePattern(int code);
bool oldLineCodeIsBold(int code);

// ---- Loading ----------------------------------------------------------------------------

// Reads an annotation body from the stream and returns its tree (null when the body makes no
// node). fixedFormat is the header's flag (1 fixed columns, 0 free format); xField and
// yField the header's coordinate fields; attributes the object's list, extended in place;
// commandVersion receives the VERSION command's number (8.0 without one); path names the
// file in messages; firstChar is the character that ended the attribute block (0 for none).
// Lines beginning with '#' are skipped, so a file may be read from its start.
AnnotationNode* loadAnnotation(FILE* stream, int fixedFormat, const FieldDef* xField, const FieldDef* yField,
                               AnnotationAttributes** attributes, double* commandVersion, const char* path,
                               int firstChar);

// The deepest GROUP nesting read; a deeper GROUP is reported and ignored.
constexpr int kMaxGroupDepth = 256;

// ---- Template definitions ---------------------------------------------------------------

template <class Visit>
void forEachAnnotationNode(AnnotationNode* tree, Visit visit) {
    std::vector<AnnotationNode*> pending;
    for (AnnotationNode* node = tree; node != nullptr; node = node->next) pending.push_back(node);
    // Visit in list order: reverse so that the back of the vector is the first node.
    std::vector<AnnotationNode*> stack(pending.rbegin(), pending.rend());
    while (!stack.empty()) {
        AnnotationNode* node = stack.back();
        stack.pop_back();
        visit(node);
        pending.clear();
        for (AnnotationNode* child = node->children; child != nullptr; child = child->next) pending.push_back(child);
        stack.insert(stack.end(), pending.rbegin(), pending.rend());
    }
}
