// Annotation drawn through the plotting kernel, the annotation device, labels along lines and
// ear clipping: what the kernel hands a device for small trees, and the geometry behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <numeric>
#include <random>
#include <string>

#include "annotation/annotation_device.h"
#include "annotation/annotation_drawing.h"
#include "annotation/ear_clipping.h"
#include "annotation/line_labels.h"
#include "annotation_test_support.h"
#include "data/file_types.h"
#include "krtdev/krtdev.h"
#include "pol/polygon_set.h"
#include "support/recording_device.h"

using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// ---- a plot over a model box, as the viewer sets it up ----------------------------------------

// A map frame over x0..x1, y0..y1 at `scale` model units per plotting unit.
void setUpPlot(double x0, double x1, double y0, double y1, double scale, float measure = 1.0f) {
    beginPlotToStdout();
    krtSetrpl(1, 0);
    krtSetPlotFile(nullptr);
    krtSetnul(1, 1e20f, 1e16f);
    // The measure is set before the page size, and only when it differs from 1. One test passes
    // 2.54 to see sizes multiplied by it.
    if (measure != 1.0f) krtSetmsr(measure);
    // The page is the model box divided by the scale: 1000 model units at 100 per unit give a page
    // 10 units wide. Expected lengths and areas below are in these units.
    const float px = static_cast<float>((x1 - x0) / scale), py = static_cast<float>((y1 - y0) / scale);
    krtSetpag(px, py, 0, 0);
    krtSetwin(px, py, 0, 0);
    krtSetxyg(2, static_cast<float>(x0), static_cast<float>(x1), 2, static_cast<float>(y0), static_cast<float>(y1));
    krtSetprp(1, 1, 1, 1);
    krtSetvue(3, 35, 65);
    // The view gets a small 2 by 2 grid with heights from 0 to 1. The grid and its work space are
    // shared state of the drawing code, not locals of this function.
    AnnotationPlotGrid& g = gAnnotationPlotGrid;
    g.elevations[0] = 0;
    g.elevations[1] = 0;
    g.elevations[2] = 1;
    g.elevations[3] = 1;
    krtMshvue(g.elevations, 2, 2, g.work, 1);
    nulmap();
}

// A tree built by hand: nodes own their attribute records.
struct Tree {
    // The vectors own the records and nodes, while the nodes refer to each other by plain
    // pointers. Growth of a vector moves only the owning pointers, so the addresses handed out
    // stay valid as long as the Tree lives. Such nodes must not be passed to a function that frees
    // a tree.
    std::vector<std::unique_ptr<AnnotationAttributes>> sets;
    std::vector<std::unique_ptr<AnnotationNode>> nodes;

    // Makes a visible record with plain values for whatever a test does not care about. Tests
    // change single fields through the returned pointer before they draw.
    AnnotationAttributes* set(int type, int color, float size, int pattern, float priority = 50) {
        sets.push_back(std::make_unique<AnnotationAttributes>());
        AnnotationAttributes* s = sets.back().get();
        s->type = type;
        s->color = static_cast<int16_t>(color);
        s->size = size;
        s->pattern = static_cast<int16_t>(pattern);
        s->priority = priority;
        s->visibility = 1;
        s->font = 1;
        s->weight = 1;
        s->anchor = 1;
        s->position = 5;
        s->spacing = 0.5f;
        return s;
    }
    AnnotationNode* node(AnnotationAttributes* s, std::vector<double> x, std::vector<double> y, AnnotationNode* parent,
                         const char* text = nullptr) {
        nodes.push_back(std::make_unique<AnnotationNode>());
        AnnotationNode* n = nodes.back().get();
        n->attributes = s;
        n->x = std::move(x);
        n->y = std::move(y);
        n->parent = parent;
        if (text != nullptr) n->text = std::string(text);
        // The node is appended after the parent's last child, so children stand in the order in
        // which a test makes them. A node without a parent is not chained to anything here; link
        // does that.
        if (parent != nullptr) {
            AnnotationNode** slot = &parent->children;
            while (*slot != nullptr) slot = &(*slot)->next;
            *slot = n;
        }
        return n;
    }
    // Joins top-level nodes in the order given. The next pointer of the last one is left as it is,
    // which is null for a fresh node.
    static void link(std::initializer_list<AnnotationNode*> siblings) {
        AnnotationNode* previous = nullptr;
        for (AnnotationNode* n : siblings) {
            if (previous != nullptr) previous->next = n;
            previous = n;
        }
    }
};

double totalLength(const std::vector<DeviceCall>& calls) {
    double sum = 0;
    for (const DeviceCall& c : calls) sum += c.length();
    return sum;
}

// Each area is taken without its sign, so fill pieces of opposite winding add up and do not
// cancel.
double totalArea(const std::vector<DeviceCall>& calls) {
    double sum = 0;
    for (const DeviceCall& c : calls) sum += std::fabs(c.signedArea());
    return sum;
}

class DrawAnnotationTest : public ::testing::Test {
protected:
    // The plot is open before a test body starts, and TearDown closes it. A test that needs other
    // settings has to close this one first.
    void SetUp() override { setUpPlot(0, 1000, 0, 1000, 100); }
    void TearDown() override { endplt(); }
    Tree tree;
};

// ---- drawAnnotation ------------------------------------------------------------------------------

TEST_F(DrawAnnotationTest, PrioritiesDrawSmallestFirstAndNeverTheUnset) {
    // The nodes are chained with priorities 70, 1e20 and 30, so neither the order of the list nor
    // its reverse would give the expected result by chance.
    AnnotationNode* late = tree.node(tree.set(kAttrLine, 3, 0.01f, 1, 70), {100, 900}, {100, 100}, nullptr);
    AnnotationNode* never = tree.node(tree.set(kAttrLine, 7, 0.01f, 1, 1e20f), {100, 900}, {500, 500}, nullptr);
    AnnotationNode* early = tree.node(tree.set(kAttrLine, 5, 0.01f, 1, 30), {100, 900}, {900, 900}, nullptr);
    Tree::link({late, never, early});
    RecordingDevice device;
    // Drawing starts from the first sibling and follows the chain, so the whole list is passed
    // through its head.
    drawAnnotation(late, 100, 100, nullptr);
    std::vector<int> pens;
    for (const DeviceCall& c : device.ofOps({1, 2})) {
        // Runs of the same pen are reduced to one entry, because one line may reach the device in
        // several calls.
        if (pens.empty() || pens.back() != c.regularPen) pens.push_back(c.regularPen);
    }
    // Priority 30 with pen 5 comes before 70 with pen 3. Pen 7, whose priority is 1e20, must not
    // appear at all.
    EXPECT_EQ(pens, (std::vector<int>{5, 3}));
}

TEST_F(DrawAnnotationTest, AHiddenNodesChildrenAreStillDrawn) {
    AnnotationAttributes* hidden = tree.set(kAttrLine, 3, 0.01f, 1);
    // Only the parent is hidden. Its pen 3 must be missing from the calls while the child's pen 6
    // is there.
    hidden->visibility = 0;
    AnnotationNode* line = tree.node(hidden, {100, 900}, {100, 100}, nullptr);
    tree.node(tree.set(kAttrLine, 6, 0.01f, 1), {100, 900}, {600, 600}, line);
    RecordingDevice device;
    drawAnnotation(line, 100, 100, nullptr);
    const auto lines = device.ofOps({1, 2});
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(lines.empty());
    for (const DeviceCall& c : lines) EXPECT_EQ(c.regularPen, 6);
}

TEST_F(DrawAnnotationTest, StyleSizesBecomeStyleHeightsTimesTheMeasure) {
    // The fixture's plot has measure 1, so it is closed and opened again with 2.54. TearDown then
    // closes this second one.
    endplt();
    setUpPlot(0, 1000, 0, 1000, 100, 2.54f);
    // A negative size is the number of a style and not a height, here style 3 for the text and 6
    // for the symbol.
    AnnotationAttributes* text = tree.set(kAttrText, 1, -3, 0);
    AnnotationAttributes* symbol = tree.set(kAttrSymbol, 1, -6, 2);
    AnnotationNode* a = tree.node(text, {500}, {500}, nullptr, "A");
    AnnotationNode* s = tree.node(symbol, {300}, {300}, nullptr);
    Tree::link({a, s});
    RecordingDevice device;
    drawAnnotation(a, 100, 100, nullptr);
    // Drawing writes the height back into the attribute record, which is why the record is read
    // here and not the device. Style 3 becomes 0.14 x 2.54 = 0.3556 and style 6 becomes 0.35 x
    // 2.54 = 0.889.
    EXPECT_FLOAT_EQ(text->size, static_cast<float>(0.14 * 2.54));
    EXPECT_FLOAT_EQ(symbol->size, static_cast<float>(0.35 * 2.54));
}

TEST_F(DrawAnnotationTest, AnOutlineIsClosedOnlyWhenItsRingIsOpen) {
    for (bool open : {true, false}) {
        Tree t;
        std::vector<double> x = {200, 600, 600, 200}, y = {200, 200, 600, 600};
        // The closed form repeats the first point at the end. Both forms describe the same square.
        if (!open) {
            x.push_back(200);
            y.push_back(200);
        }
        AnnotationNode* polygon = t.node(t.set(kAttrPolygon, 2, 0, 0), x, y, nullptr);
        // The outline has no points of its own and follows those of its polygon.
        t.node(t.set(kAttrLine, 4, 0.01f, 1), {}, {}, polygon);
        RecordingDevice device;
        drawAnnotation(polygon, 100, 100, nullptr);
        // 1600 model units of outline are 16 plotting units: the kernel's inches here.
        EXPECT_NEAR(totalLength(device.ofOps({1, 2})), 16.0, 0.05) << (open ? "open" : "closed");
    }
}

TEST_F(DrawAnnotationTest, AFilledPolygonLeavesItsLabelsBoxUnfilled) {
    // Pattern -1 asks for a filled area, which reaches the device as operation 7.
    AnnotationNode* plain = tree.node(tree.set(kAttrPolygon, 2, 0, -1), {100, 900, 900, 100}, {100, 100, 900, 900}, nullptr);
    RecordingDevice whole;
    drawAnnotation(plain, 100, 100, nullptr);
    const double full = totalArea(whole.ofOps({7}));
    // The square is 800 model units wide, so 8 x 8 = 64 square units on the page.
    EXPECT_NEAR(full, 64.0, 0.5);

    Tree labelled;
    AnnotationNode* polygon =
        labelled.node(labelled.set(kAttrPolygon, 2, 0, -1), {100, 900, 900, 100}, {100, 100, 900, 900}, nullptr);
    AnnotationAttributes* label = labelled.set(kAttrText, 1, 0.5f, 0);
    // Anchor 5 puts the label's centre on its point, which the test of the point (5, 5) below
    // relies on.
    label->anchor = 5;
    labelled.node(label, {500}, {500}, polygon, "LAKE");
    RecordingDevice cut;
    drawAnnotation(polygon, 100, 100, nullptr);
    const double area = totalArea(cut.ofOps({7}));
    // The two bounds only require that a hole of a plausible size was cut, from 0.5 to 20 square
    // units, so they do not depend on the exact widths of the letters.
    EXPECT_LT(area, full - 0.5);
    EXPECT_GT(area, full - 20.0);
    // No fill covers the label's centre.
    for (const DeviceCall& c : cut.ofOps({7})) {
        bool inside = false;
        // Counts how many edges lie to the right of (5, 5), the page position of the model point
        // (500, 500). An odd count means inside.
        for (int i = 0, j = c.count - 1; i < c.count; j = i++) {
            // The first half also keeps the division below from having a zero divisor: a level
            // edge has both ends on the same side and is skipped.
            if ((c.y[i] > 5.0f) != (c.y[j] > 5.0f) &&
                5.0f < (c.x[j] - c.x[i]) * (5.0f - c.y[i]) / (c.y[j] - c.y[i]) + c.x[i]) {
                inside = !inside;
            }
        }
        EXPECT_FALSE(inside);
    }
}

TEST_F(DrawAnnotationTest, AThreeLineSymbolTextDrawsThreeRows) {
    AnnotationNode* symbol = tree.node(tree.set(kAttrSymbol, 2, 0.2f, 1), {500}, {500}, nullptr);
    AnnotationAttributes* set = tree.set(kAttrText, 4, 0.3f, 0);
    set->spacing = 1.0f;
    // The text has no point of its own, as its place comes from the symbol above it. Line breaks
    // separate the rows.
    tree.node(set, {}, {}, symbol, "AAA\nBBB\nCCC");
    RecordingDevice device;
    drawAnnotation(symbol, 100, 100, nullptr);
    // Text strokes in the text's pen, spread over three rows of 0.3 plus spacing.
    float low = 1e9f, high = -1e9f;
    int strokes = 0;
    for (const DeviceCall& c : device.ofOps({1, 2})) {
        // The symbol is drawn in pen 2, so this leaves the strokes of the text alone.
        if (c.regularPen != 4) continue;
        ++strokes;
        for (int i = 0; i < c.count; ++i) {
            low = std::min(low, c.y[i]);
            high = std::max(high, c.y[i]);
        }
    }
    ASSERT_GT(strokes, 9);
    // Three rows on top of each other without any spacing would reach 0.9. The lower bound is 1.2
    // and the upper 1.98, so both missing and excessive spacing are noticed.
    EXPECT_GT(high - low, 3 * 0.3f + 0.3f);
    EXPECT_LT(high - low, 3 * 0.3f * 2.2f);
}

TEST_F(DrawAnnotationTest, HiddenPolygonLabelsAreSilentAndMissingOnesReported) {
    AnnotationAttributes* hiddenSet = tree.set(kAttrPolygon, 2, 0, -1);
    hiddenSet->visibility = 0;
    AnnotationNode* hidden = tree.node(hiddenSet, {100, 400, 400, 100}, {100, 100, 400, 400}, nullptr);
    // The label itself is visible. It stays away because its polygon is hidden, and this is an
    // expected state that must give no message.
    tree.node(tree.set(kAttrText, 3, 0.3f, 0), {}, {}, hidden, "HIDDEN");
    testing::internal::CaptureStderr();
    RecordingDevice device;
    drawAnnotation(hidden, 100, 100, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Operation 7 is looked at as well, so that neither a stroke nor a fill may come through.
    EXPECT_TRUE(device.ofOps({1, 2, 7}).empty());

    // A visible polygon's label that never went through the cut: reported.
    Tree other;
    AnnotationNode* polygon = other.node(other.set(kAttrPolygon, 2, 0, 0), {100, 400, 400, 100}, {100, 100, 400, 400}, nullptr);
    AnnotationNode* label = other.node(other.set(kAttrText, 3, 0.3f, 0), {}, {}, polygon, "LOST");
    testing::internal::CaptureStderr();
    // The drawing starts at the label and not at the polygon. The step that places polygon labels
    // has then not seen it, which brings out the message.
    drawAnnotation(label, 100, 100, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quarry: Error: annotation label `LOST' not found on list.\n");
}

TEST_F(DrawAnnotationTest, ALineWhoseGapLabelsCannotBePlacedIsDrawnWhole) {
    // 200 model units are 2 units on the page, much shorter than the text at a height of 0.5.
    AnnotationNode* line = tree.node(tree.set(kAttrLine, 3, 0.01f, 1), {100, 300}, {500, 500}, nullptr);
    AnnotationAttributes* set = tree.set(kAttrText, 4, 0.5f, 0);
    // A label that follows its line at position 5 normally sits in a gap cut out of the line.
    set->followLine = 1;
    set->position = 5;
    // Far longer than the 2-unit line: no gap, no text.
    tree.node(set, {}, {}, line, "A LABEL FAR TOO LONG FOR ITS LINE");
    RecordingDevice device;
    drawAnnotation(line, 100, 100, nullptr);
    double drawn = 0;
    for (const DeviceCall& c : device.ofOps({1, 2})) {
        // Only the line's own pen counts. A gap left open for the label that did not fit would
        // make the sum smaller than 2.
        if (c.regularPen == 3) drawn += c.length();
    }
    EXPECT_NEAR(drawn, 2.0, 0.01);
}

TEST_F(DrawAnnotationTest, TheDumpNamesFilesItCannotWriteAndGoesOn) {
    // Polygon sets are handled by number and not owned by an object, so each one made in a test
    // has to be freed by hand at its end.
    const int set = PolygonSet::create();
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    PolygonSet::addPolygon(x, y, 3, set, 0);
    testsupport::ScratchDir dir;
    const std::string good = dir.file("poly.txt");
    EXPECT_EQ(writePolygonSetFile(good.c_str(), set, nullptr), 0);
    std::ifstream in(good);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds a heading with the point count of the contour left out and the three corners
    // only; the first corner is not repeated to close the ring.
    EXPECT_EQ(text, "POLYGON \"\" \"\" 1\n 0 0\n 1 0\n 0 1\n");
    // The folder "missing" does not exist, so the file cannot be opened. The function returns -1
    // and leaves its reason in the error text.
    EXPECT_EQ(writePolygonSetFile(dir.file("missing/poly.txt").c_str(), set, nullptr), -1);
    EXPECT_NE(std::string(getErrorText()).find("Cannot write to file '"), std::string::npos);
    PolygonSet::free(set);
}

// With DERADERU "poly" a failed cut writes its two sets to the first free dump names of the
// working folder: a name another user took with a link (pointing at a file not there yet) is
// passed over (the numbers count on across both sets), and nothing is made where the link
// points.
TEST_F(DrawAnnotationTest, TheDumpPassesOverANameTakenByALink) {
    const int parent = PolygonSet::create(), hole = PolygonSet::create();
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    PolygonSet::addPolygon(x, y, 3, parent, 0);
    PolygonSet::addPolygon(x, y, 3, hole, 0);
    testsupport::ScratchDir dir;
    const std::string extension = getFileTypeExtension(73);
    const std::string planted = dir.file("elsewhere.txt");
    // The link points at a file that does not exist. A test of existence that follows links would
    // call the name free, though it is taken.
    ASSERT_EQ(symlink(planted.c_str(), dir.file("parent0" + extension).c_str()), 0);
    const std::filesystem::path start = std::filesystem::current_path();
    // The dump goes to the working folder, so the test moves there. Nothing between here and the
    // way back may end the test early, or later tests would run in a folder about to be deleted.
    std::filesystem::current_path(dir.path());
    const char* debug = std::getenv("DERADERU");
    // The value is copied because the pointer from getenv may no longer be good after setenv.
    const std::string previous = debug != nullptr ? debug : "";
    setenv("DERADERU", "poly", 1);
    testing::internal::CaptureStderr();
    dumpPolygonSetsOnError(8, "parent", parent, "hole", hole);
    const std::string said = testing::internal::GetCapturedStderr();
    // A variable that was not set before is removed again, since an empty value is not the same as
    // none.
    if (debug != nullptr) setenv("DERADERU", previous.c_str(), 1);
    else unsetenv("DERADERU");
    std::filesystem::current_path(start);
    // This looks through the link at its target, while the next test looks at the link itself: it
    // has to be there still, not replaced by a regular file.
    EXPECT_FALSE(std::filesystem::exists(planted)) << "nothing is written through the link";
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("parent0" + extension)));
    // The name parent0 is taken, so the first set goes to number 1. The second set goes on with 2
    // and does not start again at 0.
    for (const std::string name : {"parent1", "hole2"}) {
        std::ifstream in(dir.file(name + extension));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "POLYGON \"\" \"\" 1\n 0 0\n 1 0\n 0 1\n") << name;
    }
    EXPECT_NE(said.find("Polygons dumped to parent1" + extension + " and hole2" + extension + "."), std::string::npos)
        << said;
    PolygonSet::free(parent);
    PolygonSet::free(hole);
}

TEST_F(DrawAnnotationTest, AStrokeFontWithoutItsFileDrawsInSimplexAndUnknownSymbolsAreReportedOnce) {
    // Three texts in font 5 where no font files are: the built-in strokes, one message at most.
    testsupport::ScratchDir empty;
    // The font folder stays set in the kernel beyond this test, so the end of the test clears it
    // again.
    krtSetFontDir(empty.path().c_str());
    AnnotationAttributes* set = tree.set(kAttrText, 2, 0.3f, 0);
    set->font = 5;
    AnnotationNode* a = tree.node(set, {200}, {200}, nullptr, "ABC");
    AnnotationNode* b = tree.node(set, {200}, {500}, nullptr, "DEF");
    AnnotationNode* c = tree.node(set, {200}, {800}, nullptr, "GHI");
    Tree::link({a, b, c});
    testing::internal::CaptureStderr();
    RecordingDevice texts;
    drawAnnotation(a, 100, 100, nullptr);
    const std::string fontErrors = testing::internal::GetCapturedStderr();
    size_t messages = 0;
    for (size_t at = fontErrors.find("readfont"); at != std::string::npos; at = fontErrors.find("readfont", at + 1)) ++messages;
    // At most one and not exactly one, because what matters is that three texts do not bring three
    // messages.
    EXPECT_LE(messages, 1u) << fontErrors;
    EXPECT_GT(texts.ofOps({1, 2}).size(), 9u) << "the texts are drawn";

    // Symbols 1 to 72 are built in; 73 is reported, once however often it is drawn.
    Tree symbols;
    AnnotationNode* first = nullptr;
    AnnotationNode* previous = nullptr;
    for (int number = 1; number <= 73; ++number) {
        // Each node has two points, so number 73 is drawn twice within this one tree and must
        // still be reported a single time.
        AnnotationNode* node = symbols.node(symbols.set(kAttrSymbol, 1, 0.2f, number), {100.0 + 10 * number, 110.0 + 10 * number},
                                            {500, 520}, nullptr);
        // The nodes are chained by hand here because link takes a fixed list.
        if (previous != nullptr) previous->next = node;
        if (first == nullptr) first = node;
        previous = node;
    }
    testing::internal::CaptureStderr();
    RecordingDevice marks;
    drawAnnotation(first, 100, 100, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Symbol 73 is not defined.\n");
    EXPECT_GT(marks.ofOps({1, 2, 7}).size(), 72u);
    krtSetFontDir(nullptr);
}

// ---- labels along lines --------------------------------------------------------------------------

class LineLabelsTest : public DrawAnnotationTest {};

TEST_F(LineLabelsTest, ATextLongerThanItsLineIsNotPlaced) {
    // The line is 100 model units long, a single unit on the page, and cannot hold 13 letters at a
    // height of 0.3.
    const double x[2] = {0, 100}, y[2] = {500, 500};
    std::vector<double> cx, cy, angles;
    // On failure the result is -1 and no places are left in the output, so a caller does not draw
    // part of a label.
    EXPECT_EQ(placeCharactersAlongLine(x, y, 2, 50, 500, "MUCH TOO LONG", 0.3, 0.5, 1, 5, 0, 100, 100, cx, cy, angles), -1);
    EXPECT_TRUE(cx.empty());
}

TEST_F(LineLabelsTest, ALeftwardLineCarriesItsTextLeftToRight) {
    // The points run from right to left. Letters set in that direction would stand on their heads
    // at 180 degrees.
    const double x[2] = {900, 100}, y[2] = {500, 500};
    std::vector<double> cx, cy, angles;
    ASSERT_EQ(placeCharactersAlongLine(x, y, 2, 500, 500, "ABCD", 0.3, 0.5, 1, 5, 0, 100, 100, cx, cy, angles), 0);
    ASSERT_EQ(cx.size(), 4u);
    // Rising x together with angles of 0 shows that the text was turned round as a whole, not just
    // each letter.
    for (size_t i = 1; i < cx.size(); ++i) EXPECT_GT(cx[i], cx[i - 1]);
    for (double a : angles) EXPECT_NEAR(a, 0.0, 1e-9);
    // Centred on the label point.
    EXPECT_NEAR((cx.front() + cx.back()) / 2, 500, 20);
}

// A label along a line is drawn letter by letter whatever its reading: a UTF-8 label draws
// exactly as its Windows-1252 twin (bytes 0x80..0xBF whole letters there), and its marked
// letters draw otherwise than the same label unmarked.
TEST_F(LineLabelsTest, AUtf8LabelIsDrawnAsItsWindows1252Twin) {
    auto drawn = [](const char* text) {
        // A new tree and device for each text keep the runs independent, so the returned points
        // can be compared exactly.
        Tree tree;
        AnnotationNode* line = tree.node(tree.set(kAttrLine, 3, 0.01f, 1), {100, 900}, {500, 520}, nullptr);
        AnnotationAttributes* set = tree.set(kAttrText, 4, 0.3f, 0);
        set->followLine = 1;
        set->position = 8;
        tree.node(set, {500}, {510}, line, text);
        RecordingDevice device;
        drawAnnotation(line, 100, 100, nullptr);
        std::vector<std::vector<float>> points;
        // Keeps the x and y lists of each call one after the other, the line's own parts included.
        // Two labels give equal results only if the gaps and strokes agree as well.
        for (const DeviceCall& c : device.ofOps({1, 2, 7})) {
            points.push_back(c.x);
            points.push_back(c.y);
        }
        return points;
    };
    const auto windows1252 = drawn("Faille \xe9 \xfc \xf8 \xdf \xb0\xb5\xb1");
    const auto unmarked = drawn("Faille e u o s oun");
    ASSERT_GT(windows1252.size(), 20u) << "the line and its label are drawn";
    // Guards against a pass in which both readings drop the marks and draw plain letters.
    EXPECT_NE(windows1252, unmarked) << "the marked letters are drawn as such";
    EXPECT_EQ(drawn("Faille \xc3\xa9 \xc3\xbc \xc3\xb8 \xc3\x9f \xc2\xb0\xc2\xb5\xc2\xb1"), windows1252)
        << "the UTF-8 label draws as its Windows-1252 twin";

    // One place and angle per letter, in either reading.
    const double x[2] = {100, 900}, y[2] = {500, 500};
    std::vector<double> cx, cy, angles;
    ASSERT_EQ(placeCharactersAlongLine(x, y, 2, 500, 500, "\xc3\xa9t\xc3\xa9 \xc2\xb0", 0.3, 0.5, 1, 5, 0, 100, 100, cx,
                                       cy, angles),
              0);
    // The text has 8 bytes but 5 letters, and the space counts as one of them.
    EXPECT_EQ(cx.size(), 5u);
}

// A bold label widens by its letters, whatever its reading: a UTF-8 label measures as its
// Windows-1252 twin at every weight, so that its gap and its letters' places match.
TEST_F(LineLabelsTest, ABoldLabelWidensByItsLettersNotItsBytes) {
    // Both texts have 12 letters, while the UTF-8 one has 15 bytes. A width counted by bytes would
    // differ as soon as the weight is above 1.
    const std::string utf8 = "Faille \xc3\xa9 \xc3\xbc \xc2\xb0", windows1252 = "Faille \xe9 \xfc \xb0";
    for (int weight : {1, 3, 5}) {
        SCOPED_TRACE(weight);
        EXPECT_NEAR(measureText(utf8, 1, 0.3, weight), measureText(windows1252, 1, 0.3, weight), 1e-6);
    }
    // The weight adds (letters) x (weight - 1) x min(0.1 x height, 0.008).
    EXPECT_NEAR(measureText(utf8, 1, 0.3, 3) - measureText(utf8, 1, 0.3, 1), 12 * 2 * 0.008, 1e-5);
}

TEST_F(LineLabelsTest, OverlappingGapsMakeOneGapAndAGapAtTheStartLeavesNoLeadingPart) {
    AnnotationNode* line = tree.node(tree.set(kAttrLine, 3, 0.01f, 1), {0, 1000}, {500, 500}, nullptr);
    AnnotationAttributes* set = tree.set(kAttrText, 4, 0.3f, 0);
    set->followLine = 1;
    set->position = 5;
    tree.node(set, {400}, {500}, line, "AB");
    // The two label points are only 0.8 page units apart, so that their gaps run into each other.
    // Cut one by one, they could leave a stray piece of line between the labels.
    tree.node(set, {480}, {500}, line, "AB");
    std::vector<LinePart> parts = splitLineAroundLabels(line, 100, 100);
    // One part ends before the first label and the other starts after the second. The outer ends
    // must stay exactly at the ends of the line.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_DOUBLE_EQ(parts[0].x.front(), 0.0);
    EXPECT_LT(parts[0].x.back(), 400);
    EXPECT_GT(parts[1].x.front(), 480);
    EXPECT_DOUBLE_EQ(parts[1].x.back(), 1000.0);

    Tree start;
    AnnotationNode* line2 = start.node(start.set(kAttrLine, 3, 0.01f, 1), {0, 1000}, {500, 500}, nullptr);
    AnnotationAttributes* set2 = start.set(kAttrText, 4, 0.3f, 0);
    set2->followLine = 1;
    set2->position = 6;
    // The label stands at the first point of the line, so its gap begins there and nothing is left
    // in front of it.
    start.node(set2, {0}, {500}, line2, "AB");
    parts = splitLineAroundLabels(line2, 100, 100);
    // An empty or zero-length part before the gap must not be returned.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_GT(parts[0].x.front(), 0.0);
    EXPECT_DOUBLE_EQ(parts[0].x.back(), 1000.0);
}

TEST_F(LineLabelsTest, AZigZagStraightOnlyInItsLastThirdGetsItsLabelThere) {
    std::vector<double> x, y;
    // Thirteen points zigzag from x = 0 to 300 with a height of 40. The last one has an even
    // number and so lies at y = 0, where the straight run begins without a bend.
    for (int i = 0; i <= 12; ++i) {
        x.push_back(i * 25.0);
        y.push_back(i % 2 == 0 ? 0.0 : 40.0);
    }
    // The last third: one straight run eastward.
    for (int i = 1; i <= 6; ++i) {
        x.push_back(300 + i * 25.0);
        y.push_back(0);
    }
    int segment = -1;
    double sx = 0, sy = 0;
    ASSERT_EQ(findStraightestLabelSpot(x.data(), y.data(), static_cast<int>(x.size()), 0, x[0], y[0], 0.04, 1.0, 100,
                                       100, &segment, &sx, &sy),
              1);
    // Point 12 is at x = 300, the start of the straight run. The search begins at the first point
    // of the line and has to pass over the whole zigzag.
    EXPECT_GE(segment, 12);
    EXPECT_GT(sx, 300);
    // The run lies on y = 0, so a spot on it has exactly this value.
    EXPECT_DOUBLE_EQ(sy, 0.0);
}

// ---- the device ------------------------------------------------------------------------------

TEST(AnnotationDeviceTest, WidthsAndFrames) {
    // The expected counts rise with each started hundredth: 0.03 gives 3 and 0.031 already 4. Zero
    // and a width that is not a number still give one pixel, so that no line vanishes.
    const struct {
        float width;
        int pixels;
    } table[] = {{0, 1}, {0.01f, 1}, {0.015f, 2}, {0.02f, 2}, {0.025f, 3}, {0.03f, 3}, {0.031f, 4}, {NAN, 1}};
    for (const auto& row : table) EXPECT_EQ(lineWidthToPixels(row.width), row.pixels) << row.width;

    // The device state is global. It is cleared at both ends of the test, so that neither older
    // nor these primitives are counted elsewhere.
    resetAnnotationPrimitives();
    AnnotationDeviceState& d = gAnnotationDevice;
    d.recording = true;
    int op = 3, unit = 20, count = 2, dimension = 1000;
    float x[2] = {0, 1}, y[2] = {0, 1};
    // Operation 3 is sent before any line, while recording is on.
    annotationDeviceCallback(op, unit, count, dimension, x, y);
    int pens[2] = {4, 9};
    // The first pen is used for operation 1 and the second for operation 2, as the colours 4 and 9
    // below show.
    qlspen(pens[0], pens[1]);
    // With width 0 the operation decides the thickness, and operation 2 then gives 3 pixels. A set
    // width takes over: 0.015 gives 2.
    krtSetLineWidth(0);
    op = 2;
    annotationDeviceCallback(op, unit, count, dimension, x, y);
    krtSetLineWidth(0.015f);
    op = 1;
    annotationDeviceCallback(op, unit, count, dimension, x, y);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].pixelWidth, 3);
    EXPECT_EQ(d.lines[0].color, 9);
    EXPECT_EQ(d.lines[1].pixelWidth, 2);
    EXPECT_EQ(d.lines[1].color, 4);
    for (int frameOp : {3, 4}) {
        op = frameOp;
        annotationDeviceCallback(op, unit, count, dimension, x, y);
    }
    // After operations 3 and 4 the device is no longer in a frame and its colour is back at 1, so
    // the pen of one plot does not colour the next.
    EXPECT_FALSE(d.started);
    EXPECT_EQ(d.color, 1);
    // Outside a plot of the tree nothing is kept.
    d.recording = false;
    op = 1;
    annotationDeviceCallback(op, unit, count, dimension, x, y);
    EXPECT_EQ(d.lines.size(), 2u);
    resetAnnotationPrimitives();
}

TEST(AnnotationDeviceTest, PagePointsBecomeModelPointsAndConcaveFillsConvexPieces) {
    resetAnnotationPrimitives();
    AnnotationDeviceState& d = gAnnotationDevice;
    d.recording = true;
    // The frame reaches from -500 to 500 and from -250 to 250: the minimum plus twice the half
    // range.
    d.frame.minimum[0] = -500;
    d.frame.minimum[1] = -250;
    d.frame.halfRange[0] = 500;
    d.frame.halfRange[1] = 250;
    int op = 6, unit = 20, count = 2, dimension = 1000;
    // Operation 6 hands over the page size, 10 by 5. With the frame above that is 1000 / 10 = 100
    // and 500 / 5 = 100 model units per inch.
    float page[2][2] = {{0, 10}, {0, 5}};
    annotationDeviceCallback(op, unit, count, dimension, page[0], page[1]);
    // An L-shaped hexagon in inches.
    float x[6] = {0, 4, 4, 2, 2, 0}, y[6] = {0, 0, 2, 2, 4, 4};
    op = 7;
    count = 6;
    annotationDeviceCallback(op, unit, count, dimension, x, y);
    // One convex piece cannot cover an L, so there must be at least two.
    ASSERT_GE(d.polygons.size(), 2u);
    double area = 0;
    for (const AnnotationPrimitive& p : d.polygons) {
        EXPECT_TRUE(p.convex);
        // The signed areas are added before the sign is dropped, so the pieces must also share one
        // winding to reach the full sum.
        for (int i = 0, j = p.count() - 1; i < p.count(); j = i++) area += (p.x[j] * p.y[i] - p.x[i] * p.y[j]) / 2.0;
    }
    // 12 square inches at 100 x 100 model units per inch.
    EXPECT_NEAR(std::fabs(area), 120000.0, 1.0);
    EXPECT_FLOAT_EQ(d.polygons[0].x[0] >= -500.0f ? 1.0f : 0.0f, 1.0f);
    d.recording = false;
    resetAnnotationPrimitives();
}

TEST(AnnotationPaletteTest, DefinitionsOrViewerColoursAndTheGreyOfIndexOne) {
    // The first red value is larger than a byte. Only its low byte is kept, so 0x120 is read back
    // as 0x20.
    const int32_t red[3] = {0x120, 10, 255}, green[3] = {1, 20, 255}, blue[3] = {2, 30, 255};
    uint8_t viewer[64][3] = {};
    viewer[0][0] = 200;
    buildAnnotationPalette(red, 2, green, blue, viewer);
    int r = 0, g = 0, b = 0;
    annotationColorOfIndex(r, g, b, 0);
    EXPECT_EQ(r, 0x20);
    annotationColorOfIndex(r, g, b, 1);
    // Without reversal index 1 is an ordinary entry of the palette, the second value of each
    // array.
    EXPECT_EQ(r, 10);
    // From here on index 1 is replaced by the foreground grey, while the palette itself stays
    // unchanged.
    gAnnotationColors.reverseBlackWhite = 1;
    gAnnotationColors.foregroundGrey = 0;
    annotationColorOfIndex(r, g, b, 1);
    EXPECT_EQ(r, 0);
    // Draping switches the replacement off again, so index 1 shows its own colour although the
    // reversal is still set.
    gAnnotationColors.draping = 1;
    annotationColorOfIndex(r, g, b, 1);
    EXPECT_EQ(r, 10);
    annotationColorOfIndex(r, g, b, 3);
    EXPECT_EQ(r, 0);  // beyond the palette: the grey
    // Clears the reversal and draping flags, which would otherwise decide the result for index 1
    // below.
    gAnnotationColors = AnnotationColors();
    buildAnnotationPalette(nullptr, -1, nullptr, nullptr, viewer);
    // Without definitions the palette has one entry more than the viewer's 64 colours. They are
    // shifted by one, so the viewer's colour 0 is read back at index 1.
    EXPECT_EQ(gAnnotationColors.palette.size(), 65u * 3);
    annotationColorOfIndex(r, g, b, 1);
    EXPECT_EQ(r, 200);
    // The colours are global too, so the test leaves them in their initial state.
    gAnnotationColors = AnnotationColors();
}

// ---- ear clipping ------------------------------------------------------------------------------

double pieceArea(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int>& vertices, int from,
                 int to) {
    // Signed area of one piece, whose vertices are the entries from `from` up to but not including
    // `to`.
    double area = 0;
    for (int i = from; i < to; ++i) {
        // The vertex numbers count from 1, hence the subtraction. After the last vertex the edge
        // goes back to the piece's first one, not to the start of the whole list.
        const int a = vertices[i] - 1, b = vertices[i + 1 < to ? i + 1 : from] - 1;
        area += x[a] * y[b] - x[b] * y[a];
    }
    return area / 2.0;
}

bool pieceIsConvex(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int>& vertices, int from,
                   int to) {
    // The convexity test takes floats, so the piece's corners are gathered and narrowed first.
    std::vector<float> px, py;
    for (int i = from; i < to; ++i) {
        px.push_back(static_cast<float>(x[vertices[i] - 1]));
        py.push_back(static_cast<float>(y[vertices[i] - 1]));
    }
    return isConvexPolygon(px.data(), py.data(), static_cast<int>(px.size()));
}

TEST(EarClippingTest, PiecesAreConvexAndCoverThePolygon) {
    struct Case {
        std::string name;
        std::vector<double> x, y;
        int pieces;  // expected count, or -1 for "any"
    };
    std::vector<Case> cases;
    cases.push_back({"triangle", {0, 1, 0}, {0, 0, 1}, 1});
    {
        // A ring that is already convex must come back as a single piece and not be cut into
        // triangles.
        Case octagon{"octagon", {}, {}, 1};
        for (int i = 0; i < 8; ++i) {
            octagon.x.push_back(std::cos(i * M_PI / 4));
            octagon.y.push_back(std::sin(i * M_PI / 4));
        }
        cases.push_back(octagon);
    }
    cases.push_back({"L hexagon", {0, 4, 4, 2, 2, 0}, {0, 0, 2, 2, 4, 4}, -1});
    cases.push_back({"L hexagon closed", {0, 4, 4, 2, 2, 0, 0}, {0, 0, 2, 2, 4, 4, 0}, -1});
    // The points (4, 0) and (2, 4) appear twice in a row, which gives edges of length zero within
    // the same L shape.
    cases.push_back({"duplicates", {0, 4, 4, 4, 2, 2, 2, 0}, {0, 0, 0, 2, 2, 4, 4, 4}, -1});
    {
        Case comb{"comb of 400 teeth", {}, {}, -1};
        comb.x.push_back(0);
        comb.y.push_back(0);
        comb.x.push_back(800);
        comb.y.push_back(0);
        // The teeth are added from right to left, so the ring stays counter-clockwise after the
        // base. Neighbouring teeth repeat the point between them: tooth 399 ends at (798, 1),
        // where tooth 398 begins. With the two base points this makes 1602 vertices.
        for (int t = 399; t >= 0; --t) {
            comb.x.insert(comb.x.end(), {2.0 * t + 2, 2.0 * t + 1.5, 2.0 * t + 0.5});
            comb.y.insert(comb.y.end(), {1, 10, 10});
            comb.x.push_back(2.0 * t);
            comb.y.push_back(1);
        }
        cases.push_back(comb);
    }
    // The clockwise L, whose lowest leftmost vertex has a vertical edge up to the next one.
    cases.push_back({"clockwise L", {0, 0, 1, 1, 2, 2}, {0, 2, 2, 1, 1, 0}, -1});
    // Every ring the other way round.
    const size_t counterClockwise = cases.size();
    for (size_t i = 0; i < counterClockwise; ++i) {
        // A copy and not a reference, since push_back may move the elements.
        Case reversed = cases[i];
        reversed.name += ", reversed";
        std::reverse(reversed.x.begin(), reversed.x.end());
        std::reverse(reversed.y.begin(), reversed.y.end());
        cases.push_back(reversed);
    }
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        std::vector<int> ends, vertices;
        // Piece k takes the vertices from ends[k - 1] up to but not including ends[k], so one call
        // gives all pieces in a single list.
        const int pieces = dvdconvx_wvt(c.x.data(), c.y.data(), n, n, ends, vertices);
        if (c.pieces >= 0) {
            EXPECT_EQ(pieces, c.pieces) << c.name;
        }
        double whole = 0;
        // The area of the whole ring, where j trails i by one and starts at the last vertex to
        // close it.
        for (int i = 0, j = n - 1; i < n; j = i++) whole += (c.x[j] * c.y[i] - c.x[i] * c.y[j]) / 2.0;
        double sum = 0;
        for (int k = 1; k <= pieces; ++k) {
            EXPECT_TRUE(pieceIsConvex(c.x, c.y, vertices, ends[k - 1], ends[k])) << c.name << " piece " << k;
            // Pieces that overlap or leave a part out change the sum. Together with the test of
            // convexity this covers the division without fixing how it is cut.
            sum += std::fabs(pieceArea(c.x, c.y, vertices, ends[k - 1], ends[k]));
        }
        EXPECT_NEAR(sum, std::fabs(whole), 1e-6 * std::max(1.0, std::fabs(whole))) << c.name;
    }
}

// Star-shaped polygons (every edge seen from the centre, at random angles and radii) on a
// grid of whole units, as a font's glyphs are, so that edges are often vertical (a vertical
// edge at the leftmost vertex is where the winding was misread), wound either way: the
// pieces are convex and their areas add up to the polygon's.
TEST(EarClippingTest, RandomStarShapedPolygonsOfBothWindingsAreCoveredExactly) {
    // The fixed seed gives the same polygons on every run of a given library, so a failure can be
    // looked at again.
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int wrong = 0;
    for (int polygon = 0; polygon < 3000; ++polygon) {
        // Gives 4 to 23 vertices, as the random value stays below 1.
        const int n = 4 + static_cast<int>(unit(random) * 20);
        // One vertex in each of n equal sectors: no two consecutive ones are half a turn
        // apart, so the centre sees every edge from inside.
        std::vector<double> angles;
        // Each angle keeps a tenth of a sector away from both borders, so neighbours are at most
        // 1.8 sectors apart. For n = 4 that is 162 degrees, still less than half a turn.
        for (int i = 0; i < n; ++i) angles.push_back((i + 0.1 + 0.8 * unit(random)) * 2.0 * M_PI / n);
        std::vector<double> x, y;
        for (double angle : angles) {
            const double radius = 20.0 + 100.0 * unit(random);
            x.push_back(std::round(radius * std::cos(angle)));
            y.push_back(std::round(radius * std::sin(angle)));
        }
        // Polygons with odd numbers are reversed, so both windings get 1500 each.
        const bool clockwise = polygon % 2 == 1;
        if (clockwise) {
            std::reverse(x.begin(), x.end());
            std::reverse(y.begin(), y.end());
        }
        double whole = 0;
        for (int i = 0, j = n - 1; i < n; j = i++) whole += (x[j] * y[i] - x[i] * y[j]) / 2.0;
        std::vector<int> ends, vertices;
        const int pieces = dvdconvx_wvt(x.data(), y.data(), n, n, ends, vertices);
        double sum = 0;
        bool convex = true;
        for (int k = 1; k <= pieces; ++k) {
            convex = convex && pieceIsConvex(x, y, vertices, ends[k - 1], ends[k]);
            sum += std::fabs(pieceArea(x, y, vertices, ends[k - 1], ends[k]));
        }
        // The corners are whole numbers and the pieces reuse them, so the tolerance can be much
        // tighter than in the test above.
        const bool covered = std::fabs(sum - std::fabs(whole)) <= 1e-9 * std::max(1.0, std::fabs(whole));
        if (!covered || !convex) {
            ++wrong;
            ADD_FAILURE() << "polygon " << polygon << (clockwise ? " (clockwise)" : "") << " of " << n
                          << " vertices: pieces cover " << sum << " of " << std::fabs(whole)
                          << (convex ? "" : ", a piece is not convex");
            // Five reports are enough to see a pattern. Without the limit a general error would
            // print up to 3000 of them.
            if (wrong >= 5) return;
        }
    }
}

TEST(EarClippingTest, ARepeatedClosingPointGivesTheSamePiecesAndAConvexRingOnePiece) {
    const std::vector<double> x = {0, 4, 4, 2, 2, 0}, y = {0, 0, 2, 2, 4, 4};
    std::vector<double> xc = x, yc = y;
    // Repeats the first corner as a seventh point, as closed rings do.
    xc.push_back(0);
    yc.push_back(0);
    std::vector<int> e1, v1, e2, v2;
    const int p1 = dvdconvx_wvt(x.data(), y.data(), 6, 6, e1, v1);
    const int p2 = dvdconvx_wvt(xc.data(), yc.data(), 7, 7, e2, v2);
    EXPECT_EQ(p1, p2);
    // Equal lists mean that the seventh point is never named as a vertex: corner 1 is used in its
    // place.
    EXPECT_EQ(v1, v2);
    const std::vector<double> sx = {0, 1, 1, 1, 0}, sy = {0, 0, 0, 1, 1};
    std::vector<int> e3, v3;
    EXPECT_EQ(dvdconvx_wvt(sx.data(), sy.data(), 5, 5, e3, v3), 1);
    // The square has the corner (1, 0) twice. Its single piece must hold four vertices, so the
    // repeated one is dropped.
    EXPECT_EQ(v3.size(), 4u);
}

}  // namespace
