// Helpers of the annotation tests: generated files in a scratch directory, opened as
// annotation objects, and a compact text form of a tree.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "annotation/annotation_object.h"
#include "data/sv_error.h"
#include "support/scratch_dir.h"
#include "tools/lib/annotation_writer.h"

namespace annotation_test {

// Replaces every "{file}" in the text by the path.
inline std::string withFile(std::string text, const std::string& path) {
    for (size_t at = text.find("{file}"); at != std::string::npos; at = text.find("{file}", at + path.size()))
        text.replace(at, 6, path);
    return text;
}

// One letter per node type: T text, L line, O polygon outline (line of kind 3), P polygon,
// S symbol; then the point count, a text's kind and text, and the children in brackets.
//   L2[T2/0:A]   a line of 2 points with a line label (kind 2, no points) "A"
inline std::string describeTree(const AnnotationNode* node) {
    std::string text;
    for (; node != nullptr; node = node->next) {
        if (!text.empty()) text += ' ';
        const AnnotationAttributes* set = node->attributes;
        const int type = set != nullptr ? set->type : 0;
        switch (type) {
        case kAttrText: text += "T" + std::to_string(set->kind) + "/"; break;
        case kAttrLine: text += set->kind == kAttrPolygon ? "O" : "L"; break;
        case kAttrPolygon: text += "P"; break;
        case kAttrSymbol: text += "S"; break;
        default: text += "?"; break;
        }
        text += std::to_string(node->count());
        if (node->text) text += ":" + *node->text;
        if (node->children != nullptr) text += "[" + describeTree(node->children) + "]";
    }
    return text;
}

// The last warning's text, or "" when there is none.
inline std::string lastWarning() { return getMessageCode() != 0 ? getMessageText() : std::string(); }

// An annotation object of a generated file, destroyed with the fixture.
class OpenedAnnotation {
public:
    OpenedAnnotation() = default;
    OpenedAnnotation(const OpenedAnnotation&) = delete;
    OpenedAnnotation& operator=(const OpenedAnnotation&) = delete;
    ~OpenedAnnotation() { destroyDataObject(object); }

    // Writes the file under the name and opens it; false when either fails.
    bool open(const testsupport::ScratchDir& dir, const std::string& name, const tools::AnnotationFileBuilder& file) {
        path = dir.file(name);
        if (!file.write(path)) return false;
        object = createAnnotationObject(nullptr, path.c_str(), &settings, &colors);
        warningAfterOpen = lastWarning();
        return object != nullptr;
    }
    // The tree (read on first use); the warning it left is kept in treeWarning.
    AnnotationNode* tree() {
        void* structure = nullptr;
        treeResult = object->structure(object, &structure);
        treeWarning = lastWarning();
        return static_cast<AnnotationNode*>(structure);
    }
    AnnotationAttributes* attributes() {
        void* structure = nullptr;
        object->gridValues(object, &structure);
        return static_cast<AnnotationAttributes*>(structure);
    }

    std::string path;
    DataObject* object = nullptr;
    AnnotationFileSettings settings;
    ColorDefinitions colors;
    std::string warningAfterOpen;
    std::string treeWarning;
    int treeResult = 0;
};

}  // namespace annotation_test
