/*
 * Collects annotation lines through chained calls and turns them into one text at the end.
 * Attribute lines and body lines go to two separate lists, so build() can put the header first,
 * then the attributes, then the body, whatever order the calls to the two lists came in. Within a
 * list the order of calls is the order in the file. The ready-made annotations fill a builder from
 * a coordinate box and return it, so a caller can still add lines before build() or write(). The
 * screen annotation stands apart as fixed text in pixels.
 */
#include "tools/lib/annotation_writer.h"

#include <cstdio>

#include "data/data_header.h"
#include "data/header_writer.h"
#include "tools/lib/datafile_writer.h"

namespace tools {

namespace {

// The header lines putHeader writes for an annotation file with the two coordinate fields.
std::string annotationHeader(bool fixedFormat, const std::string& xName, const std::string& yName) {
    // The field definitions name x first and y second, the order in which point() writes the two
    // numbers. fixedFormat must be the builder's own flag, or the header would announce a layout
    // the body does not have.
    DataHeaderPtr header = newDataHeader();
    header->type = 14;
    header->description = "generated annotation";
    header->fixedFormat = fixedFormat ? 1 : 0;
    addFieldDef(*header, xName, 1, -1);
    addFieldDef(*header, yName, 2, -1);
    std::string text;
    // putHeader writes to a FILE*, so the lines go through a temporary file and are read back as
    // text.
    FILE* memory = std::tmpfile();
    if (memory == nullptr) return text;
    if (putHeader(memory, *header) == 0) {
        // The position stands at the end after writing, and a stream open for both needs a
        // repositioning call between writing and reading.
        std::rewind(memory);
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, memory)) > 0) text.append(buffer, read);
    }
    // Closing also removes the file, as tmpfile() promises. A failed putHeader reaches this too
    // and gives empty text.
    std::fclose(memory);
    return text;
}

// Ten significant digits without trailing zeros: 0.5 gives "0.5" and 1e20 gives "1e+20". The
// longest results, such as "-1.234567891e-308", have 17 characters, far below the buffer's size.
std::string formatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace

AnnotationFileBuilder::AnnotationFileBuilder(bool fixedFormat) : fixedFormat_(fixedFormat) {}

// The names go into the header alone, so after withoutHeader() they have no effect on the text.
AnnotationFileBuilder& AnnotationFileBuilder::fieldNames(const std::string& xName, const std::string& yName) {
    xName_ = xName;
    yName_ = yName;
    return *this;
}

AnnotationFileBuilder& AnnotationFileBuilder::withoutHeader() {
    withHeader_ = false;
    return *this;
}

AnnotationFileBuilder& AnnotationFileBuilder::attribute(const std::string& keyword, const std::string& value) {
    attributeLines_.push_back(value.empty() ? "# " + keyword : "# " + keyword + ": " + value);
    return *this;
}

// Unlike attribute(), this puts no blank after the "#", so the caller decides the spacing and can
// write lines that do not follow the keyword pattern.
AnnotationFileBuilder& AnnotationFileBuilder::attributeLine(const std::string& text) {
    attributeLines_.push_back("#" + text);
    return *this;
}

// The text is stored without a line end, since build() adds one. Nothing is quoted here: a text
// that needs double quotes must bring them along.
AnnotationFileBuilder& AnnotationFileBuilder::line(const std::string& text) {
    bodyLines_.push_back(text);
    return *this;
}

AnnotationFileBuilder& AnnotationFileBuilder::point(double x, double y, const std::string& label) {
    // Blanks, tabs and commas call for quotes: "W-1" stays bare, while "North ridge" is quoted. An
    // empty label stays empty and is left out below.
    std::string quoted = label.find_first_of(" \t,") != std::string::npos ? "\"" + label + "\"" : label;
    std::string text;
    if (fixedFormat_) {
        char columns[64];
        // Right-aligned in 12 columns: 2.5 becomes nine blanks and "2.5". The width pads but does
        // not cut, so a number must fit in 12 characters to keep y in columns 13-24.
        // "-1234567.891" just fits.
        std::snprintf(columns, sizeof columns, "%12s%12s", formatNumber(x).c_str(), formatNumber(y).c_str());
        text = columns;
        // The blank takes column 25, so the label begins in column 26.
        if (!quoted.empty()) text += " " + quoted;
    } else {
        text = formatNumber(x) + " " + formatNumber(y);
        if (!quoted.empty()) text += " " + quoted;
    }
    bodyLines_.push_back(text);
    return *this;
}

// Going through point() keeps the null line in the builder's format: "1e+20 1e+20" in free format,
// two padded columns in fixed format.
AnnotationFileBuilder& AnnotationFileBuilder::nullPoint() { return point(1e20, 1e20); }

// Builds the text anew from the lists and leaves them alone, so it may be called repeatedly and
// lines may be added in between.
std::string AnnotationFileBuilder::build() const {
    std::string text = withHeader_ ? annotationHeader(fixedFormat_, xName_, yName_) : std::string();
    for (const std::string& line : attributeLines_) text += line + "\n";
    for (const std::string& line : bodyLines_) text += line + "\n";
    return text;
}

bool AnnotationFileBuilder::write(const std::string& path) const { return writeTextFile(path, build()); }

AnnotationFileBuilder lineAnnotationFile(double x0, double y0, double x1, double y1) {
    AnnotationFileBuilder file;
    file.attribute("version_of_attributes", "8.0").attribute("color_def", "1: 0/255/0").line("SRFLNE");
    file.point(x0, y0).point(x1, y1);
    return file;
}

AnnotationFileBuilder sampleAnnotationFile(bool fixedFormat, double x0, double y0, double x1, double y1) {
    // px and py turn fractions of the box into coordinates: with x0 = 100 and x1 = 300, px(0.1) is
    // 120. The annotation thus scales with the box given.
    const double w = x1 - x0, h = y1 - y0;
    auto px = [&](double f) { return x0 + f * w; };
    auto py = [&](double f) { return y0 + f * h; };
    AnnotationFileBuilder file(fixedFormat);
    // Order matters here, because "type" occurs once after "road" and once after "roadname", and
    // just its position ties it to one of them.
    file.attribute("version_of_attributes", "8.0")
        .attribute("plotting_units", "inches")
        .attribute("color_def", "9: 0x20/128/0300")
        .attribute("attributes", "road")
        .attribute("type", "line")
        .attribute("color", "9")
        .attribute("pattern", "2")
        .attribute("width", "0.02")
        .attribute("attributes", "roadname")
        .attribute("type", "text")
        .attribute("kind", "line")
        .attribute("font", "helvetica")
        .attribute("size", "0.12")
        .attribute("end_attributes");
    // The polygon's outer ring runs from 0.3 to 0.7 across, and the ring after the null point from
    // 0.45 to 0.55, so it lies inside as the hole. SRFPST carries its position in the command
    // line, which is why it calls formatNumber itself instead of point().
    file.line("REMARK generated sample annotation")
        .line("SETATR road")
        .line("SRFLNE")
        .point(px(0.1), py(0.1))
        .point(px(0.5), py(0.3))
        .point(px(0.9), py(0.2))
        .line("SETCHR 2 0.1")
        .line("SRFLNE 3 0 1")
        .point(px(0.1), py(0.9), "North ridge")
        .point(px(0.9), py(0.9), "North ridge")
        .point(px(0.1), py(0.8), "South ridge")
        .point(px(0.9), py(0.8), "South ridge")
        .line("SRFPLY 5 0.5 1")
        .point(px(0.3), py(0.4), "Lake")
        .point(px(0.7), py(0.4))
        .point(px(0.7), py(0.7))
        .point(px(0.3), py(0.7))
        .nullPoint()
        .point(px(0.45), py(0.5))
        .point(px(0.55), py(0.5))
        .point(px(0.55), py(0.6))
        .point(px(0.45), py(0.6))
        .line("SRFSYM 3 2 6 0")
        .point(px(0.2), py(0.6), "W-1")
        .point(px(0.8), py(0.6), "W-2")
        .line("SRFPST " + formatNumber(px(0.5)) + " " + formatNumber(py(0.15)) + " 7 Camp \"2 tents\"")
        .line("GROUP")
        .line("SRFLNE")
        .point(px(0.2), py(0.3))
        .point(px(0.4), py(0.25))
        .line("LABEL")
        .line("\"creek\"")
        .line("ENDGRP")
        .line("SRFTXT 5 0")
        .point(px(0.5), py(0.95), "Sample area");
    return file;
}

AnnotationFileBuilder demoAnnotationFile(double x0, double y0, double x1, double y1) {
    // The same fractions of the box as in sampleAnnotationFile, but the builder below is in free
    // format with no choice.
    const double w = x1 - x0, h = y1 - y0;
    auto px = [&](double f) { return x0 + f * w; };
    auto py = [&](double f) { return y0 + f * h; };
    AnnotationFileBuilder file;
    // The names "fault" and "faultname" must match the SETATR lines of the body.
    file.attribute("version_of_attributes", "8.0")
        .attribute("plotting_units", "inches")
        .attribute("color_def", "1: 255/255/255")
        .attribute("color_def", "2: 255/60/40")
        .attribute("color_def", "3: 40/200/255")
        .attribute("color_def", "4: 255/220/0")
        .attribute("attributes", "fault")
        .attribute("type", "line")
        .attribute("color", "2")
        .attribute("width", "0.03")
        .attribute("attributes", "faultname")
        .attribute("type", "text")
        .attribute("kind", "line")
        .attribute("color", "2")
        .attribute("size", "0.15")
        .attribute("follow_line", "yes")
        .attribute("position", "5")
        .attribute("end_attributes");
    // Two faults with their names along them, in gaps of the lines.
    file.line("SETATR fault").line("SETATR faultname").line("GROUP").line("SRFLNE")
        .point(px(0.05), py(0.2))
        .point(px(0.35), py(0.3))
        .point(px(0.65), py(0.25))
        .point(px(0.95), py(0.4))
        .line("LABEL")
        .line("\"Main fault\"")
        .line("ENDGRP")
        .line("GROUP")
        .line("SRFLNE")
        .point(px(0.1), py(0.85))
        .point(px(0.5), py(0.75))
        .point(px(0.9), py(0.8))
        .line("LABEL")
        .line("\"North fault\"")
        .line("ENDGRP");
    // A hatched lease with a hole and its label, and a dotted one.
    file.line("SETPEN 3 3 1")
        .line("SRFPLY 3 1 1")
        .point(px(0.15), py(0.4), "Lease A")
        .point(px(0.45), py(0.4))
        .point(px(0.45), py(0.65))
        .point(px(0.15), py(0.65))
        .nullPoint()
        .point(px(0.25), py(0.45))
        .point(px(0.32), py(0.45))
        .point(px(0.32), py(0.52))
        .point(px(0.25), py(0.52))
        .line("SETPEN 4 4 1")
        .line("SRFPLY 6 1 1")
        .point(px(0.55), py(0.45), "Lease B")
        .point(px(0.85), py(0.45))
        .point(px(0.85), py(0.65))
        .point(px(0.55), py(0.65));
    // Wells as symbols with their names, and free texts.
    file.line("SETPEN 1 1 1")
        .line("SETCHR 1 0.15")
        .line("SRFSYM 3 1 6 0")
        .point(px(0.3), py(0.15), "W-1")
        .point(px(0.7), py(0.12), "W-2")
        .point(px(0.6), py(0.9), "W-3")
        .line("SETCHR 2 0.25")
        .line("SETTXT 1 2 0.5 1")
        .line("SRFTXT 5 0")
        .point(px(0.5), py(0.96), "Quarry demo field")
        .line("SETCHR 3 0.14")
        .line("SETTXT 1 3 0.5 1")
        .line("SRFTXT 1 0")
        .point(px(0.05), py(0.05), "Scale 1:100000");
    return file;
}

// The heading at 565 and the line from 560 to 850 lie within the rectangle from 550 to 860. With
// the limits named below, that leaves 25 pixels to the coordinates box and 110 to the window's
// edge, so a longer heading needs a wider rectangle.
std::string demoScreenAnnotationText() {
    // At the bottom of the window, right of the 3D cursor's coordinates box (which ends 525
    // pixels in on a 1280 x 1024 screen) and left of the right edge of the demo's 970-pixel
    // window, below the model: the first picture draws nothing else there.
    return "# The demo's screen annotation: a heading over a line, in a box beside the 3D cursor's box.\n"
           "rgbcolor\t255 255 255\n"
           "txtpos\t\t565 60\n"
           "txtstr\t\t\"Quarry demo: faces model with annotation\"\n"
           "rgbcolor\t255 220 0\n"
           "rectangle\t550 20 860 100\n"
           "linewidth\t2\n"
           "line\t\t560 45 850 45\n";
}

}  // namespace tools
