// Writer of annotation files (.ann) for tests and demo data: the "#"-line data header (through
// the data-file library's putHeader), an attribute block, and body lines (commands and
// coordinate lines in free or fixed-column format).
#pragma once

#include <string>
#include <vector>

namespace tools {

class AnnotationFileBuilder {
public:
    // Free format: coordinate lines "x y [label]". Fixed format: x in columns 1-12, y in 13-24
    // and the label after a blank.
    explicit AnnotationFileBuilder(bool fixedFormat = false);

    // The header's coordinate field names ("x" and "y" unless changed).
    AnnotationFileBuilder& fieldNames(const std::string& xName, const std::string& yName);
    // Leaves the header out (the file begins with the attribute block).
    AnnotationFileBuilder& withoutHeader();
    // One attribute-block line "# keyword: value" (value may be empty: "# keyword").
    AnnotationFileBuilder& attribute(const std::string& keyword, const std::string& value = "");
    // One attribute-block line written as "#" followed by the text.
    AnnotationFileBuilder& attributeLine(const std::string& text);
    // One body line as given (a command with its arguments, or any text).
    AnnotationFileBuilder& line(const std::string& text);
    // One coordinate line; a label with blanks is written in double quotes.
    AnnotationFileBuilder& point(double x, double y, const std::string& label = "");
    // The coordinate line of a null point (1e20), which separates polygon rings.
    AnnotationFileBuilder& nullPoint();

    bool fixedFormat() const { return fixedFormat_; }
    // The whole file.
    std::string build() const;
    // Writes the file; false on any failure.
    bool write(const std::string& path) const;

private:
    bool fixedFormat_;
    bool withHeader_ = true;
    std::string xName_ = "x";
    std::string yName_ = "y";
    std::vector<std::string> attributeLines_;
    std::vector<std::string> bodyLines_;
};

// A sample annotation file over the box x0..x1, y0..y1: named attribute sets, a labelled
// line, a polygon with a hole and a label, symbols, posted symbols, free texts and a group.
AnnotationFileBuilder sampleAnnotationFile(bool fixedFormat, double x0, double y0, double x1, double y1);
// One unstyled straight line from (x0, y0) to (x1, y1) in colour 1, which the file defines as
// pure green: the line takes the viewer's default line width.
AnnotationFileBuilder lineAnnotationFile(double x0, double y0, double x1, double y1);

// The demo's annotation over the box x0..x1, y0..y1: two faults labelled along their lines,
// a hatched lease with a hole and a dotted one with their labels, wells as symbols with their
// names, and free texts.
AnnotationFileBuilder demoAnnotationFile(double x0, double y0, double x1, double y1);
// The demo's screen annotation: a heading over a line in a box, at the bottom of the window
// beside the 3D cursor's coordinates box.
std::string demoScreenAnnotationText();

}  // namespace tools
