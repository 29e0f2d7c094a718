// The information overlay boxes.
#include "viewer/commands/pick_boxes.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "color/color_tables.h"
#include "data/space.h"
#include "data/strings.h"
#include "model/faces.h"
#include "scatter/model_data.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/well_extension.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"

namespace {

// The look every information box shares, from the box's clamping to the end of its
// drawing: fill, frame, text colour and font; the front buffer when asked.
class BoxDrawing {
public:
    // The constructor leaves the overlay projection pushed and, for front drawing, the front
    // buffer selected. The destructor undoes both, so keep the object in a scope that ends as soon
    // as the drawing is done.
    BoxDrawing(OverlayBox& box, int toFront, int windowId) : box_(box), windowId_(windowId) {
        WindowRecord& record = *getWindowRecord(windowId);
        // Window -1 does not get front buffer drawing even when it is asked for, so the switch
        // here and the restore in the destructor are both skipped for it.
        front_ = toFront && windowId != -1;
        if (front_) {
            makeWindowCurrent(windowId);
            previous_ = switchToFrontBuffer(windowId, 1);
        }
        // Placing and clamping write to the caller's box and must come before the first fill,
        // because everything drawn afterwards reads its corner from that record. The box's size
        // has to be final before this point.
        placeBoxInPicture(box, record);
        box.clampToWindow(record);
        // With the projection spanning the window's width and height, one unit is one pixel, so
        // box coordinates can be used directly as window pixels from the lower-left corner.
        pushOverlayProjection(0.0f, static_cast<float>(record.width), 0.0f, static_cast<float>(record.height));
        const RgbColor& background = gBackgroundColors.background;
        const RgbColor& foreground = gBackgroundColors.foreground;
        setColorRgb(background.red, background.green, background.blue);
        fillRect(box.x, box.y, box.x + box.width, box.y + box.height);
        setColorRgb(foreground.red, foreground.green, foreground.blue);
        setLineWidth(1);
        drawRectOutline(box.x, box.y, box.x + box.width, box.y + box.height);
        // A second outline one pixel further in makes the frame two pixels thick while the line
        // width stays 1.
        drawRectOutline(box.x + 1, box.y + 1, box.x + box.width - 1, box.y + box.height - 1);
        // picture() counts on font 1 being selected when it starts and selects it again when it
        // ends.
        selectFont(1);
    }
    // Undoes the constructor's steps in reverse: the projection goes first, then the draw buffer
    // if it was switched. The flush sends the queued commands on, which front buffer drawing needs
    // because nothing here swaps buffers.
    ~BoxDrawing() {
        popOverlayProjection();
        if (front_) restoreDrawBuffer(windowId_, previous_);
        glFlush();
    }
    // A copy would run the destructor a second time and pop a projection that was pushed once.
    BoxDrawing(const BoxDrawing&) = delete;
    BoxDrawing& operator=(const BoxDrawing&) = delete;

    // Text with its baseline at (dx, dy) from the box's lower-left corner.
    void text(const char* line, int dx, int dy) const {
        drawGlText(line, static_cast<float>(box_.x + dx), static_cast<float>(box_.y + dy));
    }
    // A laid-out box's texts and rules.
    void picture(const BoxPicture& picture) const {
        // Fills are painted first so that rules and texts end up on top of them. The animation
        // scale relies on this to keep its ticks and outline visible over the bar.
        for (const BoxFill& fill : picture.fills) {
            setColorRgb(fill.rgb[0], fill.rgb[1], fill.rgb[2]);
            fillRect(box_.x + fill.x0, box_.y + fill.y0, box_.x + fill.x1, box_.y + fill.y1);
        }
        // The fills changed the current colour, so the foreground is set again for the rules and
        // texts. Without fills the constructor's colour still holds.
        if (!picture.fills.empty()) {
            const RgbColor& foreground = gBackgroundColors.foreground;
            setColorRgb(foreground.red, foreground.green, foreground.blue);
        }
        for (const BoxRule& rule : picture.rules) {
            drawLine2d(box_.x + rule.x0, box_.y + rule.y0, box_.x + rule.x1, box_.y + rule.y1);
        }
        // Tracks the selected font so that it is switched just where two neighbouring texts
        // differ, as between a volume and its raised exponent.
        int font = 1;
        for (const BoxText& item : picture.texts) {
            if (item.font != font) {
                font = item.font;
                selectFont(font);
            }
            text(item.text.c_str(), item.x, item.y);
        }
        // Puts font 1 back, so a later text() call on the same object draws in the font the
        // constructor promised.
        if (font != 1) selectFont(1);
    }

private:
    // Held by reference, so text() and picture() use the position as the constructor settled it.
    // The record must outlive the drawing.
    OverlayBox& box_;
    int windowId_;
    bool front_ = false;
    // What switchToFrontBuffer returned, to be handed back to restoreDrawBuffer. It has a meaning
    // only while front_ is true.
    int previous_ = 0;
};

// The draw functions below test this first and leave without touching the box record or the screen
// when the window is neither of the two.
bool drawsInto(int windowId) { return windowId == gMainWindowId || windowId == gStereoWindowId; }

}  // namespace

void drawStereoInfoBox(int toFront, int windowId) {
    if (!drawsInto(windowId)) return;
    OverlayBox& box = gOverlayBoxes[kBoxStereo];
    {
        // This box has no layout step: it is drawn at the size already stored in its record, with
        // two fixed baselines 50 and 20 pixels above the bottom edge.
        BoxDrawing drawing(box, toFront, windowId);
        char line[96];
        std::snprintf(line, sizeof line, "Stereo eye offset: %f", gStereo.getEyeSeparation());
        drawing.text(line, 20, 50);
        std::snprintf(line, sizeof line, "Stereo eye focus: %f", gStereo.getFocusOffset());
        drawing.text(line, 20, 20);
    }
    // The flag is cleared after the inner scope has closed, when the projection and draw buffer
    // are already restored.
    box.stale = 0;
}


// ---- shared pieces ----------------------------------------------------------------------------------

namespace {

// Widths in the font the text is drawn in, whichever font was selected last (a message shown
// in between leaves its own).
BoxTextMeasure screenMeasure() {
    return [](int font, const std::string& text) { return measureTextInFont(font, text); };
}

// Sizes the box's record to the laid-out picture, keeping the edges its kind keeps, and
// draws it.
void drawPicture(OverlayBox& box, const BoxPicture& picture, int toFront, int windowId) {
    // The size must be taken before BoxDrawing is built, since its constructor places, clamps and
    // fills the box from the record's width and height.
    box.takeSize(picture.width, picture.height);
    BoxDrawing drawing(box, toFront, windowId);
    drawing.picture(picture);
}

void addText(BoxPicture& picture, const std::string& text, int x, int y, int font = 1) {
    picture.texts.push_back(BoxText{text, x, y, font});
}

// Text centred on a column that starts at x and is width wide.
void addCentred(BoxPicture& picture, const BoxTextMeasure& measure, const std::string& text, int x, int width, int y) {
    // Half the spare width goes to the left of the text: with x 10, width 100 and a 40 pixel text
    // it starts at 10 + 30 = 40. A text wider than its column gives a negative share and sticks
    // out about equally on both sides.
    addText(picture, text, x + (width - measure(1, text)) / 2, y);
}

// The abbreviation of the chosen distance unit, "" when the units are not both known.
std::string chosenUnitAbbreviation() {
    const Space* space = gModelTransform.space();
    if (space == nullptr || !areModelUnitsKnown()) return std::string();
    // The depth flag is a bit stored along with the z unit code and has to be masked off before
    // the lookup. Codes of zero or below are passed on unchanged, because masking a negative
    // number could turn it into another code.
    const int z = space->zUnits > 0 ? (space->zUnits & ~kDepthUnitFlag) : space->zUnits;
    return getUnitAbbrev(gDisplaySettings.volumeunits == 1 ? z : space->xyUnits);
}

}  // namespace

bool BoxPicture::hasText(const std::string& text) const {
    // Compares whole texts, so a part of a longer line does not count as a match.
    return std::any_of(texts.begin(), texts.end(), [&](const BoxText& item) { return item.text == text; });
}

// The n levels are the borders of n + 1 ranges, and index picks one of them. With levels 10 and
// 20, index 0 gives "< 10", 1 gives "10 to 20" and 2 or more gives "> 20". A negative index or an
// empty list gives an empty text.
std::string propertyRangeText(int index, const std::vector<std::string>& levels) {
    const int n = static_cast<int>(levels.size());
    if (index < 0 || n == 0) return std::string();
    if (index == 0) return "< " + levels[0];
    if (index >= n) return "> " + levels[n - 1];
    return levels[index - 1] + " to " + levels[index];
}

std::string formatValueWithUnits(double volume, bool unitsKnown, double unitRatio, int zUnitsChosen,
                                 const char* xyAbbrev, const char* zAbbrev, double factor, bool allPrecision,
                                 char decimalMark, char thousandsMark, bool* cubed) {
    if (cubed != nullptr) *cubed = false;
    // A negative volume stands for one that is not known. The return comes after cubed has been
    // cleared, so no exponent is drawn beside the word.
    if (volume < 0.0) return "Unavailable";
    std::string unit = "(unknown units)";
    if (unitsKnown) {
        // The two conversions fit a volume counted in xy by xy by z units, with unitRatio as the
        // number of z units in one xy unit. With a ratio of 2, a volume of 1000 becomes 1000 * 2 *
        // 2 = 4000 cubic z units, or 1000 / 2 = 500 cubic xy units.
        if (zUnitsChosen == 1) {
            volume *= unitRatio * unitRatio;
            unit = zAbbrev != nullptr ? zAbbrev : " ";
        } else {
            volume /= unitRatio;
            unit = xyAbbrev != nullptr ? xyAbbrev : " ";
        }
        // The exponent is asked for just when there is a visible unit to carry it. A null or blank
        // abbreviation, like unknown units, leaves the flag false.
        if (cubed != nullptr) *cubed = unit.find_first_not_of(' ') != std::string::npos;
    }
    // The factor is applied whether or not the units are known, and after the unit conversion.
    volume *= factor;
    std::string number;
    if (allPrecision) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", volume);
        number = buffer;
    } else {
        number = formatReal(volume, 10);
    }
    // Numbers in exponent notation are left as they are, since grouping would put marks between
    // the digits and the exponent.
    if (number.find_first_of("eE") == std::string::npos) {
        const size_t point = number.find('.');
        if (point != std::string::npos) number[point] = decimalMark;
        const size_t digitsEnd = point != std::string::npos ? point : number.size();
        // A negative factor can still produce a minus sign here. Skipping it keeps "-123456" from
        // becoming "-,123,456".
        const size_t digitsStart = number[0] == '-' ? 1 : 0;
        std::string grouped;
        for (size_t i = digitsStart; i < digitsEnd; ++i) {
            // A mark goes in wherever the count of whole digits still to come is a multiple of
            // three, except before the first digit. For "1234567.5" that happens with 6 and 3
            // digits left, giving "1,234,567.5" when the marks are a comma and a point.
            if (i > digitsStart && (digitsEnd - i) % 3 == 0) grouped += thousandsMark;
            grouped += number[i];
        }
        // The tail from digitsEnd on already holds the replaced decimal mark and the fraction,
        // which are not grouped.
        number = number.substr(0, digitsStart) + grouped + number.substr(digitsEnd);
    }
    return number + " " + unit;
}

// ---- the 3D cursor box --------------------------------------------------------------------------------

BoxPicture layoutSurfaceQueryBox(const BoxTextMeasure& measure, int, int, bool resetWidths) {
    // These widths outlive the call and just grow until resetWidths clears them, so the columns do
    // not shift back and forth as the coordinates change. They make the layout depend on earlier
    // calls. The two unnamed size arguments are ignored, as the size follows from the contents.
    static int columnWidth[3] = {0, 0, 0};
    static int markLabelWidth = 0, lineLabelWidth = 0;
    if (resetWidths) {
        std::fill(columnWidth, columnWidth + 3, 0);
        markLabelWidth = lineLabelWidth = 0;
    }
    const DisplaySettings& d = gDisplaySettings;
    const bool mark1 = d.curs3dmark1 != 0, mark2 = d.curs3dmark2 != 0;
    const bool anyMark = mark1 || mark2;
    BoxPicture picture;

    // The coordinate rows: the cursor, then the marks that are set.
    std::vector<std::pair<std::string, const double*>> rows = {{"Current:", gCursor3dPosition}};
    if (mark1) rows.push_back({"Mark1:", d.curs3dmark1pos});
    if (mark2) rows.push_back({"Mark2:", d.curs3dmark2pos});
    std::vector<std::array<std::string, 3>> values;
    for (const auto& row : rows) {
        std::array<std::string, 3> texts;
        for (int axis = 0; axis < 3; ++axis) texts[axis] = formatReal(cursorShownCoordinate(axis, row.second[axis]), 8);
        values.push_back(texts);
    }
    static const char* const kHeadings[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        columnWidth[axis] = std::max(columnWidth[axis], measure(1, kHeadings[axis]));
        for (const auto& texts : values) columnWidth[axis] = std::max(columnWidth[axis], measure(1, texts[axis]));
    }
    if (anyMark) {
        for (const auto& row : rows) markLabelWidth = std::max(markLabelWidth, measure(1, row.first));
    }
    const std::string title = "3D  Cursor  Coordinates";
    // The 40 is the two gaps of 20 pixels between the three columns.
    int columnsWidth = columnWidth[0] + columnWidth[1] + columnWidth[2] + 40;
    const int titleWidth = measure(1, title);
    // A title wider than the columns spreads them by equal shares. With columns of 40 each the
    // total is 160; a title of 200 leaves 40 spare, so each column gains 13 and the total is 199.
    // The growth is kept in the static widths, and the next call finds 1 pixel spare and adds
    // nothing.
    if (titleWidth > columnsWidth) {
        const int spare = titleWidth - columnsWidth;
        for (int axis = 0; axis < 3; ++axis) columnWidth[axis] += spare / 3;
        columnsWidth = columnWidth[0] + columnWidth[1] + columnWidth[2] + 40;
    }
    // The label column takes up space just when a mark is set; without marks the coordinates start
    // at the 10 pixel margin and the cursor row has no label.
    const int left = anyMark ? 10 + markLabelWidth + 20 : 10;
    int columnX[3];
    columnX[0] = left;
    columnX[1] = columnX[0] + columnWidth[0] + 20;
    columnX[2] = columnX[1] + columnWidth[1] + 20;

    // The label lines below the coordinates: marks' values or the surface query.
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<int> lineOffsets;
    // Exactly one mark is set here. The angle pair is shared between the cases: plunge and bearing
    // with one mark, dip and dip azimuth of the plane with two. Each offset is a baseline measured
    // down from the box's top and belongs to the line with the same index.
    if (anyMark && !(mark1 && mark2)) {
        std::string distance = formatFloat(static_cast<float>(gCursorMarks.distance));
        const std::string unit = chosenUnitAbbreviation();
        if (!unit.empty()) distance += " " + unit;
        lines = {{"Mark distance:", distance},
                 {"Mark vector plunge:", formatFloat(gCursorMarks.angle[0])},
                 {"Mark vector bearing:", formatFloat(gCursorMarks.angle[1])}};
        lineOffsets = {-136, -156, -176};
    } else if (mark1 && mark2) {
        lines = {{"Marked plane dip:", formatFloat(gCursorMarks.angle[0])},
                 {"Marked plane dipazm:", formatFloat(gCursorMarks.angle[1])}};
        lineOffsets = {-156, -176};
    } else if (gSurfaceQuery.valid) {
        int offset = -112;
        static const char* const kTypeLabels[3] = {"Fault block:", "Zone:", "Property:"};
        for (int type = 0; type < 3; ++type) {
            // Types the faces model does not have are skipped without moving the offset, so the
            // remaining lines close up.
            if (gFacesModel == nullptr || FaceSetVolTypeCount(gFacesModel, type) == 0) continue;
            // Fault block and zone show the name found by the query, or nothing for a negative
            // index. The property's index is turned into a range text from the property set's
            // labels.
            std::string value = type < 2 ? (gSurfaceQuery.volumeIndex[type] >= 0 ? gSurfaceQuery.volumeName[type] : "")
                                         : propertyRangeText(gSurfaceQuery.volumeIndex[2], gPropertySetState.labels);
            lines.push_back({kTypeLabels[type], value});
            lineOffsets.push_back(offset);
            offset -= 17;
        }
        if (!gSurfaceQuery.surfaceName.empty()) {
            lines.push_back({"Surface:", gSurfaceQuery.surfaceName});
            lineOffsets.push_back(offset);
            offset -= 17;
        }
        // An extra 9 pixels set the dip lines apart. With all three types and a surface name the
        // lines stand at -112, -129, -146 and -163, the dips at -189 and -206, and the box becomes
        // 222 high.
        offset -= 9;
        lines.push_back({"Surface dip:", formatFloat(gSurfaceQuery.dip)});
        lineOffsets.push_back(offset);
        lines.push_back({"Surface dipazm:", formatFloat(gSurfaceQuery.dipAzimuth)});
        lineOffsets.push_back(offset - 17);
    }
    // Unlike the label width, the widest value is measured afresh in this call, so the value
    // column keeps its start while the box's right edge may still move.
    int widestValue = 0;
    for (const auto& line : lines) {
        lineLabelWidth = std::max(lineLabelWidth, measure(1, line.first));
        widestValue = std::max(widestValue, measure(1, line.second));
    }

    // Size: the columns, the title and the label lines, down to the lowest line.
    picture.width = std::max({columnX[2] + columnWidth[2] + 10, titleWidth + 20,
                              lines.empty() ? 0 : 10 + lineLabelWidth + 20 + widestValue + 10});
    int lowest = anyMark ? (mark1 && mark2 ? -126 : -106) : -84;
    // The offsets are listed from top to bottom, so the last one is the lowest. With no lines and
    // no marks the coordinates at -84 give a height of 100; with one or two marks the last line at
    // -176 gives 192.
    if (!lineOffsets.empty()) lowest = std::min(lowest, lineOffsets.back());
    picture.height = -lowest + 16;
    const int top = picture.height;

    addCentred(picture, measure, title, 0, picture.width, top - 25);
    for (int axis = 0; axis < 3; ++axis) {
        addCentred(picture, measure, kHeadings[axis], columnX[axis], columnWidth[axis], top - 53);
        // The rule under a heading is as long as the cursor's value below it, not as the heading
        // or the column.
        const int valueWidth = measure(1, values[0][axis]);
        const int ruleX = columnX[axis] + (columnWidth[axis] - valueWidth) / 2;
        picture.rules.push_back(BoxRule{ruleX, top - 65, ruleX + valueWidth, top - 65});
        addCentred(picture, measure, values[0][axis], columnX[axis], columnWidth[axis], top - 84);
    }
    if (anyMark) {
        addText(picture, "Current:", 10, top - 86);
        int offset = -106;
        for (size_t row = 1; row < rows.size(); ++row, offset -= 20) {
            addText(picture, rows[row].first, 10, top + offset);
            for (int axis = 0; axis < 3; ++axis) {
                addCentred(picture, measure, values[row][axis], columnX[axis], columnWidth[axis], top + offset);
            }
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        addText(picture, lines[i].first, 10, top + lineOffsets[i]);
        // An empty value keeps its label but adds no text item, so hasText finds nothing for it.
        if (!lines[i].second.empty()) addText(picture, lines[i].second, 10 + lineLabelWidth + 20, top + lineOffsets[i]);
    }
    return picture;
}

void drawSurfaceQueryBox(int windowId) {
    if (!drawsInto(windowId)) return;
    OverlayBox& box = gOverlayBoxes[kBoxSurfaceQuery];
    // The stale flag doubles as the order to forget the remembered column widths, so it must be
    // read here before it is cleared on the next line.
    const BoxPicture picture = layoutSurfaceQueryBox(screenMeasure(), box.width, box.height, box.stale != 0);
    box.stale = 0;
    drawPicture(box, picture, 0, windowId);
}

// ---- the volume box -------------------------------------------------------------------------------------

BoxPicture layoutVolumeBox(const BoxTextMeasure& measure, int width, int height, bool hasFaces, double facesVolume,
                           bool hasGrid, double gridVolume) {
    BoxPicture picture;
    picture.width = width;
    picture.height = height;
    const Space* space = gModelTransform.space();
    const bool known = areModelUnitsKnown();
    // Without a space, or with a z unit code of zero or below, -1 is looked up instead. Known
    // units also have their depth flag removed first.
    const int z = space != nullptr && space->zUnits > 0 ? (space->zUnits & ~kDepthUnitFlag) : -1;
    const char* xy = space != nullptr ? getUnitAbbrev(space->xyUnits) : " ";
    const char* zAbbrev = getUnitAbbrev(z);
    // The variable's presence alone switches full precision on; its value is not looked at.
    const bool allPrecision = std::getenv("SV_ALL_VOL_PRECISION") != nullptr;
    const DisplaySettings& d = gDisplaySettings;
    // The caller's flag is cleared at the start of each formatting, so one variable can serve both
    // rows without carrying the first row's exponent into the second.
    auto text = [&](double volume, bool& cubed) {
        return formatValueWithUnits(volume, known, getXyToZUnitRatio(), d.volumeunits, xy, zAbbrev,
                                    gModelSettings.volumefactor, allPrecision, d.decimalpt, d.kilomark, &cubed);
    };
    struct Row {
        const char* label;
        std::string value;
        bool cubed;
    };
    std::vector<Row> rows;
    bool cubed = false;
    if (hasFaces) {
        const std::string value = text(facesVolume, cubed);
        rows.push_back({"Faces:", value, cubed});
    }
    if (hasGrid) {
        const std::string value = text(gridVolume, cubed);
        rows.push_back({"3D Grid:", value, cubed});
    }
    // The exponent is a separate "3" in font 5, placed 3 pixels after the value and raised by 4,
    // so its width has to be counted into the line.
    const int exponentWidth = measure(5, "3");
    // Two volumes need labels to tell them apart and are set in columns at 40 and 20. A single
    // volume is centred without its label, and with none just the title is shown.
    if (rows.size() == 2) {
        const int labelWidth = std::max(measure(1, rows[0].label), measure(1, rows[1].label));
        int widest = 0;
        for (size_t i = 0; i < 2; ++i) {
            const int y = i == 0 ? 40 : 20;
            const int valueWidth = measure(1, rows[i].value);
            widest = std::max(widest, valueWidth + (rows[i].cubed ? 3 + exponentWidth : 0));
            addText(picture, rows[i].label, 10, y);
            addText(picture, rows[i].value, 10 + labelWidth + 20, y);
            if (rows[i].cubed) addText(picture, "3", 10 + labelWidth + 20 + valueWidth + 3, y + 4, 5);
        }
        picture.width = std::max(picture.width, 10 + labelWidth + 20 + widest + 30);
    } else if (rows.size() == 1) {
        const int valueWidth = measure(1, rows[0].value);
        const int full = valueWidth + (rows[0].cubed ? 3 + exponentWidth : 0);
        picture.width = std::max(picture.width, full + 30);
        // Value and exponent are centred as one piece. With a value of 100 and an exponent of 6
        // the whole is 109 wide; in a box of 180 it starts at 35 and the exponent stands at 35 +
        // 100 + 3 = 138.
        const int x = (picture.width - full) / 2;
        addText(picture, rows[0].value, x, 30);
        if (rows[0].cubed) addText(picture, "3", x + valueWidth + 3, 34, 5);
    }
    // The title comes last because the width it is centred in may have grown for the rows above.
    addCentred(picture, measure, "Volume", 0, picture.width, 70);
    return picture;
}

void drawVolumeBox(int toFront, int windowId) {
    if (!drawsInto(windowId)) return;
    OverlayBox& box = gOverlayBoxes[kBoxVolume];
    const int storedWidth = box.width;
    const bool hasFaces = gFacesModel != nullptr;
    const bool hasGrid = gGrid3dModel != nullptr;
    // The -1 is the negative volume that formats as "Unavailable". A missing model does not show
    // even that, because its flag keeps the row out.
    const double facesVolume = hasFaces ? gFacesDisplaySettings.enclosedVolume : -1.0;
    const double gridVolume = hasGrid ? gGrid3dModel->enclosedVolume : -1.0;
    const BoxPicture picture =
        layoutVolumeBox(screenMeasure(), box.width, box.height, hasFaces, facesVolume, hasGrid, gridVolume);
    {
        // The box widens for its text for this drawing only.
        box.width = picture.width;
        BoxDrawing drawing(box, toFront, windowId);
        drawing.picture(picture);
    }
    // The layout treats the width it is given as a minimum. If the widened value stayed in the
    // record, the box could not become narrower again for a shorter number.
    box.width = storedWidth;
}

// ---- the well extension box ---------------------------------------------------------------------------------

BoxPicture layoutWellExtensionBox(const BoxTextMeasure& measure, int width, int height) {
    BoxPicture picture;
    const WellExtensionState& w = gWellExtension;
    // Values within 1e15 of 1e20 count as missing and become empty texts. The tolerance is needed
    // for values that passed through a float, where 1e20 is off by about 2e12.
    auto isNull = [](double value) { return std::fabs(value - 1e20) <= 1e15; };
    auto real8 = [&](double value) { return isNull(value) ? std::string() : formatReal(value, 8); };
    auto asFloat = [&](double value) { return isNull(value) ? std::string() : formatFloat(static_cast<float>(value)); };
    std::string distance = asFloat(w.distance);
    const std::string unit = chosenUnitAbbreviation();
    // The unit is added just to a distance that exists, so a missing one stays empty instead of
    // showing a lone unit.
    if (!distance.empty() && !unit.empty()) distance += " " + unit;
    const std::pair<const char*, std::string> lines[9] = {
        {"Bit Location X:", real8(w.bit[0])},        {"Bit Location Y:", real8(w.bit[1])},
        {"Bit Location Z:", real8(w.bit[2])},        {"Target Location X:", real8(w.target[0])},
        {"Target Location Y:", real8(w.target[1])},  {"Target Location Z:", real8(w.target[2])},
        {"Rel Azimuth:", asFloat(w.relativeAzimuth)}, {"Rel Inclination:", asFloat(w.relativeInclination)},
        {"Distance:", distance}};
    int labelWidth = 0, valueWidth = 0;
    for (const auto& line : lines) {
        labelWidth = std::max(labelWidth, measure(1, line.first));
        valueWidth = std::max(valueWidth, measure(1, line.second));
    }
    // The 50 is the left margin of 15, the gap of 20 between label and value, and the right margin
    // of 15. The given width and height are lower limits.
    picture.width = std::max(width, labelWidth + valueWidth + 50);
    // Title baseline at 24, first row 30 below it, eight steps of 17 between nine rows, two group
    // gaps of 9 and a bottom margin of 15 make 223. Adding a line means changing this sum, the
    // array size and the loop.
    picture.height = std::max(height, 24 + 30 + 8 * 17 + 2 * 9 + 15);
    const int top = picture.height;
    const std::string title = "Well Extension";
    const int titleWidth = measure(1, title);
    const int titleX = (picture.width - titleWidth) / 2;
    addText(picture, title, titleX, top - 24);
    picture.rules.push_back(BoxRule{titleX - 3, top - 29, titleX + titleWidth + 3, top - 29});
    const int minusWidth = measure(1, "-");
    int y = top - 24 - 30;
    for (int i = 0; i < 9; ++i) {
        addText(picture, lines[i].first, 15, y);
        const std::string& value = lines[i].second;
        // A minus sign hangs to the left of the value column so that the digits line up. With
        // labels 100 wide and a minus of 6, "5" starts at 135 and "-5" at 129.
        if (!value.empty()) addText(picture, value, labelWidth + 35 - (value[0] == '-' ? minusWidth : 0), y);
        y -= 17;
        // The extra gap after every third row separates the bit location, the target location and
        // the relative values.
        if (i % 3 == 2) y -= 9;
    }
    return picture;
}

void drawWellExtensionBox(int windowId) {
    if (!drawsInto(windowId)) return;
    OverlayBox& box = gOverlayBoxes[kBoxWellExtension];
    const BoxPicture picture = layoutWellExtensionBox(screenMeasure(), box.width, box.height);
    drawPicture(box, picture, 0, windowId);
}

// ---- the data query box ----------------------------------------------------------------------------------

namespace {

// Appends the row of a column: its name with ":" and the text (a blank for none).
void addColumnRow(std::vector<DataQueryRow>& rows, const ModelData& model, int column,
                  const std::optional<std::string>& value) {
    const FieldDef* field = model.column(column);
    // A column without a field definition still gets its row, labelled with ":" alone. A missing
    // value becomes one blank, while a value that is present but empty stays empty.
    rows.push_back({(field != nullptr ? field->name : std::string()) + ":", value ? *value : std::string(" ")});
}

// The screen under a box kept in its text: the rectangle's corners, then its pixels.
std::string saveScreenUnder(int windowId, int x0, int y0, int x1, int y1) {
    unsigned char* pixels = saveScreenRect(windowId, x0, y0, x1, y1);
    if (pixels == nullptr) return std::string();
    // The corners are stored as raw ints in front of the pixels, so the text is binary data and
    // its length, not a terminating zero, marks its end.
    const int corners[4] = {x0, y0, x1, y1};
    std::string saved(reinterpret_cast<const char*>(corners), sizeof corners);
    // Both corners belong to the rectangle, hence the + 1, and a pixel takes 4 bytes. From (10,
    // 20) to (109, 69) that is 100 * 50 * 4 = 20000 bytes after the corners.
    saved.append(reinterpret_cast<const char*>(pixels), static_cast<size_t>(x1 - x0 + 1) * (y1 - y0 + 1) * 4);
    std::free(pixels);
    return saved;
}

// Puts the screen kept by saveScreenUnder back (nothing for an empty text) and forgets it.
void restoreSavedScreen(std::string& saved, int windowId) {
    int corners[4];
    // A text too short to hold the corners, such as the empty one left by a failed save, is
    // dropped before anything is read from it.
    if (saved.size() < sizeof corners) {
        saved.clear();
        return;
    }
    std::memcpy(corners, saved.data(), sizeof corners);
    const size_t bytes = static_cast<size_t>(corners[2] - corners[0] + 1) * (corners[3] - corners[1] + 1) * 4;
    // The pixel count recomputed from the corners must match what is stored, so a text of another
    // length is discarded instead of being read past its end.
    if (saved.size() == sizeof corners + bytes) {
        auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
        if (pixels != nullptr) {
            std::memcpy(pixels, saved.data() + sizeof corners, bytes);
            const WindowRecord& record = *getWindowRecord(windowId);
            restoreScreenRect(windowId, corners[0], corners[1], corners[2], corners[3], record.width, record.height,
                              pixels);
        }
    }
    // Cleared even when nothing could be put back, so the same pixels are not restored twice.
    saved.clear();
}

// Appends the rows of a role's slots that exist and are chosen for picking.
template <typename Role>
void addRoleRows(std::vector<DataQueryRow>& rows, const ModelData& model, const Role& role, const DataPoint& point) {
    // Role must offer kSlots, columns, picks and formatValue, with a slot number meaning the same
    // thing in all of them. Rows come out in slot order.
    for (int slot = 0; slot < Role::kSlots; ++slot) {
        if (role.columns[slot] == kNoColumn || !role.picks[slot]) continue;
        addColumnRow(rows, model, role.columns[slot], role.formatValue(point, slot));
    }
}

}  // namespace

// The order of the blocks is the order of the rows in the box. A role adds rows for columns that
// are assigned and, with one exception for z columns, chosen for picking; roles the model lacks
// add nothing.
std::vector<DataQueryRow> dataQueryRows(const ModelData& model, const DataPoint& point, int zIndex, bool focalShown) {
    std::vector<DataQueryRow> rows;
    if (model.vector) {
        const size_t before = rows.size();
        addRoleRows(rows, model, *model.vector, point);
        // Magnitude and direction are computed, not read from columns, so they have no pick flag
        // of their own. They appear when the vector role has listed at least one row and the point
        // carries a vector.
        if (rows.size() > before && point.vector != nullptr) {
            float direction[3];
            point.vector->direction(direction);
            char text[96];
            std::snprintf(text, sizeof text, "%.3f, %.3f, %.3f", direction[0], direction[1], direction[2]);
            rows.push_back({"magnitude:", formatFloat(static_cast<float>(point.vector->length()))});
            rows.push_back({"direction:", text});
        }
    }
    if (model.fourCorner) addRoleRows(rows, model, *model.fourCorner, point);
    if (const CoordinateRole* c = model.coordinates.get()) {
        // The coordinates a vector or cell file is given by the program are its glyph's
        // first corner again: only columns of the file itself are listed.
        if (c->x != kNoColumn && c->xFromFile && c->pickX) addColumnRow(rows, model, c->x, c->formatValue(point, 0));
        if (c->y != kNoColumn && c->yFromFile && c->pickY) addColumnRow(rows, model, c->y, c->formatValue(point, 1));
        // An index outside the z columns lists none of them. Plain models show the current z
        // column without looking at its pick flag; models with vectors or four corners need it to
        // come from the file and be chosen.
        if (zIndex >= 0 && zIndex < static_cast<int>(c->zColumns.size())) {
            const bool chosen = zIndex < static_cast<int>(c->zPicks.size()) && c->zPicks[zIndex] != 0;
            if (!model.hasFourCornerOrVector() || (c->zFromFile && chosen)) {
                addColumnRow(rows, model, c->zColumns[zIndex], c->formatZValue(point, zIndex));
            }
        }
        if (c->z != kNoColumn && c->zFromFile && c->pickZ) addColumnRow(rows, model, c->z, c->formatValue(point, 2));
    }
    if (model.property && model.property->column != kNoColumn && model.property->pickShown) {
        addColumnRow(rows, model, model.property->column, model.property->formatValue(point, 0));
    }
    if (const CoordinateRole* c = model.coordinates.get()) {
        // The line id belongs to the coordinate role as value 3, after x, y and z as 0 to 2, but
        // it is listed here so that it follows the property.
        if (c->lineid != kNoColumn && c->pickLineid) addColumnRow(rows, model, c->lineid, c->formatValue(point, 3));
    }
    if (const SymbolRole* symbol = model.symbol.get()) {
        for (int slot = 0; slot < kSymbolSlotCount; ++slot) {
            if (symbol->columns[slot] == kNoColumn || !symbol->picks[slot]) continue;
            addColumnRow(rows, model, symbol->columns[slot], symbol->formatValue(point, slot));
        }
    }
    if (const TimeRole* time = model.time.get()) {
        const int propertyColumn = model.property ? model.property->column : kNoColumn;
        // A time column that is also the property column is left to the property block, which
        // keeps it from appearing twice.
        if (time->column != kNoColumn && time->pick && time->column != propertyColumn) {
            addColumnRow(rows, model, time->column, time->formatValue(point, 0));
        }
    }
    if (const FeatureRole* feature = model.feature.get()) {
        if (feature->colorColumn != kNoColumn && feature->pickColor) {
            addColumnRow(rows, model, feature->colorColumn, feature->formatValue(point, 0));
        }
        if (feature->nameColumn != kNoColumn && feature->pickName) {
            addColumnRow(rows, model, feature->nameColumn, feature->formatValue(point, 1));
        }
    }
    if (model.disk) addRoleRows(rows, model, *model.disk, point);
    // The focal mechanism rows depend on the caller's focalShown as well as on their pick flags.
    if (model.focalMechanism && focalShown) addRoleRows(rows, model, *model.focalMechanism, point);
    if (model.wellDeviation) addRoleRows(rows, model, *model.wellDeviation, point);
    if (const UnclaimedFields* unclaimed = model.unclaimed.get()) {
        for (int i = 0; i < unclaimed->count(); ++i) {
            if (!unclaimed->flags[static_cast<size_t>(i)]) continue;
            addColumnRow(rows, model, unclaimed->columns[static_cast<size_t>(i)], unclaimed->formatValue(point, i));
        }
    }
    return rows;
}

BoxPicture layoutDataQueryBox(const BoxTextMeasure& measure, const std::string& fileName,
                              const std::vector<DataQueryRow>& rows) {
    BoxPicture picture;
    const std::string header = "File:   " + fileName;
    const int headerWidth = measure(1, header);
    int labelWidth = 0, valueWidth = 0;
    for (const DataQueryRow& row : rows) {
        labelWidth = std::max(labelWidth, measure(1, row.first));
        valueWidth = std::max(valueWidth, measure(1, row.second));
    }
    picture.width = std::max(headerWidth + 30, labelWidth + valueWidth + 50);
    // Each row adds 17 pixels to a base of 51, which leaves the last baseline 14 above the bottom.
    // Three rows give a height of 102 with baselines at 48, 31 and 14.
    picture.height = static_cast<int>(rows.size()) * 17 + 51;
    const int top = picture.height;
    addText(picture, header, 15, top - 24);
    picture.rules.push_back(BoxRule{15 - 12, top - 29, 15 + headerWidth + 18, top - 29});
    // The value column is measured from the right edge, so the widest value ends 15 pixels before
    // it. When a long file name widens the box, the extra space falls between labels and values.
    const int valueX = picture.width - valueWidth - 15;
    const int minusWidth = measure(1, "-");
    int y = top - 24 - 30;
    for (const DataQueryRow& row : rows) {
        addText(picture, row.first, 15, y);
        if (!row.second.empty()) {
            addText(picture, row.second, valueX - (row.second[0] == '-' ? minusWidth : 0), y);
        }
        y -= 17;
    }
    return picture;
}

void drawDataQueryBox(int toFront, int windowId) {
    if (!drawsInto(windowId)) return;
    const DataPoint* point = gDataEditPick.point;
    // The model is reached through the picked point's line and its owner, so a break anywhere in
    // that chain means there is nothing to draw.
    if (point == nullptr || point->line == nullptr || point->line->owner == nullptr) return;
    const ModelData& model = *point->line->owner;
    const int zIndex = point->coordinates != nullptr ? point->coordinates->current : 0;
    const bool focalShown = gDisplaySettings.eqplanes != 0 || gDisplaySettings.eqaxes != 0;
    const std::vector<DataQueryRow> rows = dataQueryRows(model, *point, zIndex, focalShown);
    // Just the part after the last slash is shown; a path without a slash is shown whole.
    const char* slash = std::strrchr(model.path.c_str(), '/');
    const BoxPicture picture =
        layoutDataQueryBox(screenMeasure(), slash != nullptr ? slash + 1 : model.path, rows);
    OverlayBox& box = gOverlayBoxes[kBoxDataQuery];
    const bool saveUnder = box.option != 0 && windowId != -1;
    // The box grows upwards and to the right from its lower-left corner.
    box.width = picture.width;
    box.height = picture.height;
    if (saveUnder) {
        // The old pixels must go back before the new ones are saved, or the previous box would be
        // saved as part of the background.
        restoreSavedScreen(box.text, windowId);
        // The box is placed and clamped here, ahead of BoxDrawing doing the same, because the
        // saved rectangle has to lie where the box will be drawn.
        placeBoxInPicture(box, *getWindowRecord(windowId));
        box.clampToWindow(*getWindowRecord(windowId));
        box.text = saveScreenUnder(windowId, box.x, box.y, box.x + box.width, box.y + box.height);
    }
    BoxDrawing drawing(box, toFront, windowId);
    drawing.picture(picture);
}

// ---- the time animation box ----------------------------------------------------------------------------

BoxPicture layoutAnimationInfoBox(const BoxTextMeasure& measure, int width, int height, float timeMin,
                                  float timeMax, bool running, float currentTime, int magnification) {
    // Positions are multiplied by k, while text widths are taken as measured. The given width and
    // height are passed through without scaling, so they must already suit the magnification.
    const int k = std::max(1, magnification);
    BoxPicture picture;
    picture.width = width;
    picture.height = height;
    addCentred(picture, measure, "Time Data Values", 0, picture.width, 90 * k);
    static const char* const kLabels[3] = {"Time Min", "Current", "Time Max"};
    static const int kColumns[3] = {55, 140, 225};
    int labelStart[3], labelEnd[3];
    for (int i = 0; i < 3; ++i) {
        const int labelWidth = measure(1, kLabels[i]);
        // The column numbers are the centres of the labels, and the values below are centred on
        // the same points.
        labelStart[i] = k * kColumns[i] - labelWidth / 2;
        labelEnd[i] = labelStart[i] + labelWidth;
        addText(picture, kLabels[i], labelStart[i], 62 * k);
        picture.rules.push_back(BoxRule{labelStart[i] - 3 * k, 53 * k, labelEnd[i] + 3 * k, 53 * k});
    }
    auto valueText = [&](int column, float value) {
        const std::string text = formatFloat(value);
        addText(picture, text, k * kColumns[column] - measure(4, text) / 2, 31 * k, 4);
    };
    valueText(0, timeMin);
    // The current time is shown just while the animation runs; its label stays in place either
    // way.
    if (running) valueText(1, currentTime);
    valueText(2, timeMax);

    // The scale: outline, a two-pixel base line, ticks at tenths, the bar up to the time.
    const int x0 = labelStart[0] - 3 * k, x1 = labelEnd[2] + 3 * k;
    const int inner = x1 - x0 - 2;
    picture.rules.push_back(BoxRule{x0, 10 * k, x1, 10 * k});
    picture.rules.push_back(BoxRule{x0, 10 * k + 1, x1, 10 * k + 1});
    picture.rules.push_back(BoxRule{x0, 20 * k, x1, 20 * k});
    picture.rules.push_back(BoxRule{x0, 10 * k, x0, 20 * k});
    picture.rules.push_back(BoxRule{x1, 10 * k, x1, 20 * k});
    for (int tick = 0; tick <= 10; ++tick) {
        // Multiplying before dividing keeps the integer rounding from adding up across ticks. With
        // x0 at 20 and x1 at 262, inner is 240 and the ticks run 21, 45, 69 and so on to 261.
        const int x = x0 + 1 + inner * tick / 10;
        picture.rules.push_back(BoxRule{x, 10 * k, x, 13 * k});
    }
    if (running) {
        // Equal limits would divide by zero, so they count as a full bar. The clamp keeps a time
        // outside the limits from drawing beyond the outline.
        double fraction = timeMax != timeMin ? (static_cast<double>(currentTime) - timeMin) / (timeMax - timeMin) : 1.0;
        fraction = std::clamp(fraction, 0.0, 1.0);
        // With the same scale, limits of 0 and 100 and a time of 25, the bar ends at 20 + 1 + 60 =
        // 81. A bar of no width is left out.
        const int barEnd = x0 + 1 + static_cast<int>(std::lround(fraction * inner));
        if (barEnd > x0 + 1) picture.fills.push_back(BoxFill{x0 + 1, 13 * k, barEnd, 19 * k, {190, 190, 190}});
    }
    return picture;
}

void drawAnimationInfoBox(int toFront, int windowId) {
    if (!drawsInto(windowId)) return;
    // The cast gives null both when no file is active and when the active one is not a ModelData,
    // so one test covers the two cases.
    const ModelData* model = dynamic_cast<const ModelData*>(gActiveEditFile);
    if (model == nullptr || !model->time || !model->time->hasColumn()) return;
    const TimeRole& time = *model->time;
    OverlayBox& box = gOverlayBoxes[kBoxAnimation];
    const BoxPicture picture = layoutAnimationInfoBox(screenMeasure(), box.width, box.height, time.timeMin, time.timeMax,
                                                      time.running != 0, time.currentTime, layoutMagnification());
    // The layout hands back the stored size unchanged, so this box is drawn without first taking a
    // new size.
    BoxDrawing drawing(box, toFront, windowId);
    drawing.picture(picture);
}
