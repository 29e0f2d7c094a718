// The annotation command language: bodies, the trees and the problems they give.
#include <gtest/gtest.h>

#include <functional>

#include "annotation_test_support.h"

using annotation_test::OpenedAnnotation;
using annotation_test::describeTree;
using annotation_test::withFile;
using tools::AnnotationFileBuilder;

namespace {

// A body without header or block: its line numbers are the file's.
AnnotationFileBuilder body() { return AnnotationFileBuilder().withoutHeader(); }

// The kind defaults as the viewer sets them before it reads a file: line width 0.01, colour 1,
// pattern 1, priority 50 (the bold line keeps its width 0.03).
void viewerDefaults() {
    // The reset goes first, so the line values below are laid over fresh defaults while the other
    // kinds keep theirs.
    resetAnnotationKindDefaults();
    setAnnotationKindDefaults(kAttrLine, 0.01, 1, 1, 50);
}

// The kind defaults outlive a single test, so they are set before each one and reset after it. The
// scratch folder belongs to the fixture object, which gtest makes anew for each test, so file
// names may repeat between tests.
class AnnotationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { viewerDefaults(); }
    void TearDown() override { resetAnnotationKindDefaults(); }
    testsupport::ScratchDir dir;
};

// The first node of the sibling list whose text or type letter matches, searched depth first.
const AnnotationNode* findText(const AnnotationNode* node, const std::string& text) {
    // Only text is compared. A node without text cannot match, but its children are still
    // searched. A node's whole subtree comes before its next sibling, and null means that no node
    // has the text.
    for (; node != nullptr; node = node->next) {
        if (node->text && *node->text == text) return node;
        if (const AnnotationNode* found = findText(node->children, text)) return found;
    }
    return nullptr;
}

TEST_F(AnnotationCommandsTest, BodiesGiveTheirTreesAndProblems) {
    // One annotation body with what reading it must give. In the tree strings the letter tells
    // lines, polygons, outlines, symbols and texts apart, the number after L, P, S or O is the
    // count of points, and brackets hold the children. So "L2[T2/0:A]" is a line of two points
    // with the text A below it. In this table texts under lines show as T2, under polygons as T3,
    // under symbols as T4 and at the top level as T1.
    struct Case {
        const char* name;
        AnnotationFileBuilder file;
        const char* tree;      // null: not compared
        // The mark {file} stands for the path of the opened file, which withFile puts in before
        // the comparison.
        const char* problems;  // "" for none
        // Looks at what the tree string leaves out, such as attributes, angles and parents. It may
        // be null when there is nothing more to test.
        std::function<void(const AnnotationNode*)> check;
    };
    const Case cases[] = {
        {"SRFLNE 3 0 1 with labels A then B",
         body().line("SRFLNE 3 0 1").point(0, 0, "A").point(1, 1, "A").point(2, 0, "B").point(3, 1, "B"),
         "L2[T2/0:A] L2[T2/0:B]", "",
         [](const AnnotationNode* tree) {
             // Four points labelled A, A, B, B make two lines of two points, because a change of
             // label starts a new line.
             const AnnotationAttributes* line = tree->attributes;
             // The command's line code 3 is translated to pattern 2, by the same table that
             // LookupAndOldLineCodes tests.
             EXPECT_EQ(line->pattern, 2);
             EXPECT_EQ(line->endArrowType, 0);
             EXPECT_EQ(line->color, 1);
             EXPECT_FLOAT_EQ(line->size, 0.01f) << "the regular width";
             // Both lines come from one command and point to the same attribute record, so the two
             // pointers are compared and not just the values.
             EXPECT_EQ(tree->next->attributes, line);
             const AnnotationNode* label = tree->children;
             EXPECT_EQ(label->parent, tree);
             EXPECT_EQ(label->attributes->anchor, 5);
             EXPECT_EQ(label->attributes->position, 6);
             EXPECT_EQ(label->attributes->visibility, 1);
             EXPECT_FLOAT_EQ(label->attributes->size, -2.0f) << "style 2 before SETCHR";
             EXPECT_FLOAT_EQ(label->attributes->priority, 50.0f) << "the line's priority";
             // No angle was given for this label. Compare the case with LABEL 30 below, where the
             // node carries 30.
             EXPECT_EQ(label->angle, 1e20f);
         }},
        {"a line label of a point without label keeps the list going",
         body().line("SRFLNE 3 0 0").point(0, 0, "A").point(1, 1).point(2, 0, "A").line("SRFLNE 3 0 0").point(5, 5),
         "L3[T2/0:A] L1", "",
         [](const AnnotationNode* tree) { EXPECT_EQ(tree->children->attributes->visibility, 0); }},
        {"a negative line code after SETAHD 1",
         body().line("SETAHD 1").line("SRFLNE -3 0 1").point(0, 0).point(1, 1),
         "L2", "",
         [](const AnnotationNode* tree) {
             // The sign of the code asks for the arrow and does not touch the pattern: -3 gives
             // pattern 2 just as 3 does.
             EXPECT_EQ(tree->attributes->endArrowType, 2);
             EXPECT_EQ(tree->attributes->pattern, 2);
         }},
        {"SRFLNE with one argument writes it along the line, then a group",
         body().line("GROUP").line("SETPEN 4 6 3").line("SRFLNE \"Main road\"").point(0, 0).point(4, 0)
             .line("LABEL 30").line("mid").line("ENDGRP").line("SRFSYM").point(9, 9),
         "L2:Main road[T2/0:mid] S1", "",
         [](const AnnotationNode* tree) {
             const AnnotationNode* label = tree->children;
             // The LABEL text inside the group hangs below the line, the group's first member, and
             // takes its angle from the command.
             EXPECT_EQ(label->parent, tree);
             EXPECT_EQ(label->angle, 30.0f);
             // ENDGRP closed the group, so the symbol after it is a sibling of the line and has no
             // parent.
             EXPECT_EQ(tree->next->parent, nullptr);
         }},
        {"SRFPLY over points with two null separators",
         body().line("SRFPLY").point(0, 0).point(10, 0).point(10, 10).point(0, 10).nullPoint().point(1, 1)
             .point(2, 1).point(2, 2).nullPoint().point(5, 5).point(6, 5).point(6, 6),
         "P4[P3[O0] P3[O0] O0]", "",
         [](const AnnotationNode* tree) {
             // The twelve entries are 4 points, a separator, 3 points, a separator and 3 points.
             // The first ring becomes the parent, the later ones its child polygons, and each of
             // the three has an outline node without points of its own.
             const AnnotationNode* ring = tree->children;
             EXPECT_EQ(ring->parent, tree);
             // The first point after the first separator is (1, 1), so the separator itself is not
             // kept as a point.
             EXPECT_EQ(ring->x[0], 1);
             // The third ring ends with (6, 6), which shows that its last point is not lost at the
             // end of the file.
             EXPECT_EQ(ring->next->x[2], 6);
             EXPECT_EQ(ring->attributes->type, kAttrPolygon);
             EXPECT_FLOAT_EQ(ring->attributes->priority, 30.0f);
             EXPECT_NE(ring->attributes, tree->attributes) << "rings use the default polygon set";
             // The parent's children are ring, ring, outline, so two steps of next lead from the
             // first ring to the parent's own outline.
             EXPECT_EQ(ring->children->attributes, tree->children->next->next->attributes) << "one outline set";
         }},
        {"SRFPLY with three arguments and a label",
         body().line("SETPBD 7 5 0.04").line("SRFPLY 12 0.5 1").point(0, 0, "Lake").point(4, 0).point(4, 4),
         "P3[O0 T3/0:Lake]", "",
         [](const AnnotationNode* tree) {
             // The first two arguments of SRFPLY, 12 and 0.5, become the pattern and the size of
             // the fill.
             EXPECT_EQ(tree->attributes->pattern, 12);
             EXPECT_FLOAT_EQ(tree->attributes->size, 0.5f);
             const AnnotationAttributes* outline = tree->children->attributes;
             // The outline's record is marked as belonging to polygons, which sets it apart from
             // the one an ordinary line would use.
             EXPECT_EQ(outline->kind, kAttrPolygon);
             EXPECT_EQ(outline->color, 5) << "the boundary pen";
             // SETPBD 7 5 0.04 gives code, pen and width. Code 7 counts as bold, but the width
             // given here is the one that stays.
             EXPECT_EQ(outline->pattern, 5) << "old code 7";
             EXPECT_FLOAT_EQ(outline->size, 0.04f);
             const AnnotationAttributes* label = tree->children->next->attributes;
             EXPECT_EQ(label->anchor, 1);
             EXPECT_EQ(label->position, 9);
         }},
        {"a GROUP over SRFPLY moves line labels to the outline",
         body().line("GROUP").line("SRFPLY").point(0, 0).point(4, 0).point(4, 4).line("LABEL 0 1").line("shore")
             .line("LABEL 0 0").line("\"Lake Ann\"").line("ENDGRP"),
         "P3[O0[T2/0:shore] T3/0:Lake Ann]", "",
         [](const AnnotationNode* tree) {
             // The two labels differ in the second argument of LABEL: with 1 the text "shore" goes
             // below the outline, with 0 the text "Lake Ann" goes below the polygon. The quotes
             // keep the two words of the latter together.
             const AnnotationNode* outline = tree->children;
             EXPECT_EQ(outline->children->parent, outline);
             // The outline and the area label are siblings, and both have the polygon as their
             // parent.
             EXPECT_EQ(outline->next->parent, tree);
         }},
        {"SRFSYM with four arguments",
         body().line("SETCHR 3 0.15").line("SRFSYM 7 3 6 45").point(1, 2, "W-1").point(3, 4, "W-2"),
         "S1[T4/0:W-1] S1[T4/0:W-2]", "",
         [](const AnnotationNode* tree) {
             // Of the arguments 7 3 6 45 the first becomes the symbol's pattern, the third the
             // label's position and the fourth its angle. Each labelled point becomes a symbol
             // node with its own text.
             EXPECT_EQ(tree->attributes->pattern, 7);
             // The size comes from the second argument of SETCHR. Where that command is missing or
             // refused the size is -2, as other cases here show.
             EXPECT_FLOAT_EQ(tree->attributes->size, 0.15f);
             const AnnotationNode* label = tree->children;
             EXPECT_EQ(label->attributes->position, 6);
             EXPECT_EQ(label->angle, 45.0f);
         }},
        {"SRFPST with a blank fifth argument",
         body().line("SETANG 15").line("SRFPST 10 20 5 first \"\" third").line("SRFPST 1 2 3"),
         "S1[T4/0:first\n \nthird] S1", "",
         [](const AnnotationNode* tree) {
             // The first three arguments are x, y and the symbol. The remaining ones are joined
             // into one text with a line for each, and the blank one becomes a single space so
             // that its row is not lost.
             EXPECT_EQ(tree->x[0], 10);
             EXPECT_EQ(tree->y[0], 20);
             EXPECT_EQ(tree->attributes->pattern, 5);
             // The angle was set earlier by SETANG, since SRFPST has no argument for it.
             EXPECT_EQ(tree->children->angle, 15.0f);
             EXPECT_EQ(tree->children->attributes->position, 2);
         }},
        {"texts in and out of groups",
         body().line("SRFTXT 3 30").point(1, 2, "Hello").line("LABEL").line("free").line("GROUP").line("SRFSYM")
             .point(5, 5).line("LABEL").line("well").line("ENDGRP").line("SRFTXT").point(7, 8, "two words"),
         "T1/1:Hello T1/0:free S1[T4/0:well] T1/1:two words", "",
         [](const AnnotationNode* tree) {
             // The arguments 3 30 are the anchor and the angle of a text placed at its own point.
             EXPECT_EQ(tree->attributes->anchor, 3);
             EXPECT_EQ(tree->angle, 30.0f);
             // The free LABEL outside a group makes a text without points. It does not take over
             // the 30 degrees of the SRFTXT before it.
             EXPECT_EQ(tree->next->angle, 0.0f);
             EXPECT_EQ(tree->next->attributes->kind, kAttrText);
         }},
        {"SETATR without a name and with an unknown one",
         body().line("SETATR").line("SETATR nope"),
         "",
         "Annotation problem(s):\nError: `setatr' found without an attribute set name, file {file}, line 1\n"
         "Error: `setatr' found with an unrecognized attribute set name `nope', file {file}, line 2",
         nullptr},
        {"SETCHR 7 0.2 changes nothing",
         body().line("SETCHR 7 0.2").line("SETCHR 2 -1").line("SRFPST 0 0 1"),
         "S1",
         "Annotation problem(s):\nInvalid argument to SETCHR command.  Command ignored. (file {file}, line 1).\n"
         "Invalid 2nd argument to SETCHR command.  Command ignored. (file {file}, line 2).",
         [](const AnnotationNode* tree) { EXPECT_FLOAT_EQ(tree->attributes->size, -2.0f); }},
        {"wrong argument counts and bad arguments",
         body().line("SRFPLY 1 2").line("setpen 1 x 3").line("SRFLNE 13 0 1").point(0, 0).line("SRFTXT 5 0 7"),
         "",
         "Annotation problem(s):\nAnnotation command `SRFPLY' with wrong no. of args: file {file}, line 1\n"
         "Invalid 2nd argument to setpen command.  Command ignored. (file {file}, line 2).\n"
         "Invalid 1st argument to SRFLNE command.  Command ignored. (file {file}, line 3).\n"
         "Annotation command `SRFTXT' with wrong no. of args: file {file}, line 5",
         nullptr},
        {"VERSION 9",
         body().line("VERSION 9").line("SRFSYM").point(1, 1),
         "S1", "Annotation problem(s):\nWarning: annotation version 9 is newer than this program (8).", nullptr},
        {"each unsupported command reported once",
         body().line("PAGLNE").line("SETZER 1").line("SRFLLL").line("SRFGEL").line("SYMKEY").line("SYMKEY")
             .line("VUELNE").line("LGDBOX").line("lgdtxt").line("REMARK anything").line("WHATEVER 1 2"),
         "",
         "Annotation problem(s):\nPAGLNE, PAGTXT, and SETZER commands are unsupported in Terravox.\n"
         "SRFLLL, SRFGEL, and SRFLLG are legend commands in Terravox.\n"
         "SYMKEY commands are not supported in Terravox.\n"
         "VUELNE commands are not supported in Terravox.\n"
         "LGDxxx commands belong in legend files, not annotation.",
         nullptr},
        {"an unclosed GROUP is reported once",
         body().line("GROUP").line("SRFLNE").point(0, 0).line("GROUP").line("SRFSYM").point(1, 1),
         "L1[S1]", "Annotation problem(s):\nEnd of file found while inside GROUP (file {file})", nullptr},
        {"ENDGRP at the top level ends the reading",
         body().line("SRFSYM").point(1, 1).line("ENDGRP").line("SRFSYM").point(2, 2),
         "S1", "", nullptr},
        {"old line codes: bold, patterns and pens",
         body().line("SETPEN 4 6 1").line("SRFLNE 2 0 1").point(0, 0).line("SRFLNE 7 0 1").point(0, 0)
             .line("SRFLNE 9 0 1").point(0, 0).line("SRFLNE 8 0 1").point(0, 0).line("SRFLNE 12 0 1").point(0, 0)
             .line("SETWID 0.5").line("SRFLNE 1 0 1").point(0, 0),
         "L1 L1 L1 L1 L1 L1", "",
         [](const AnnotationNode* tree) {
             // The body gives codes 2, 7, 9, 8 and 12, then code 1 after SETWID 0.5. Bold codes
             // take the second pen of SETPEN, 6, and the bold width; the others take pen 4 and the
             // regular width. Codes 9 and 8 share pattern 6 and differ only in pen and width.
             struct Want {
                 int pattern;
                 int pen;
                 float width;
             };
             const Want wants[] = {{1, 6, 0.03f}, {5, 6, 0.03f}, {6, 6, 0.03f}, {6, 4, 0.01f}, {9, 4, 0.01f},
                                   {1, 4, 0.5f}};
             for (const Want& want : wants) {
                 // Stops this check when the tree has fewer lines than expected, before the null
                 // node is read.
                 ASSERT_NE(tree, nullptr);
                 EXPECT_EQ(tree->attributes->pattern, want.pattern);
                 EXPECT_EQ(tree->attributes->color, want.pen);
                 EXPECT_FLOAT_EQ(tree->attributes->size, want.width);
                 tree = tree->next;
             }
         }},
        {"a text line of any length is read whole",
         body().line("SRFTXT 5 0").point(1, 1, std::string(20000, 'w')).line("SRFSYM").point(2, 2),
         nullptr, "", [](const AnnotationNode* tree) {
             ASSERT_NE(tree, nullptr);
             // The text is read through the optional below, so its presence has to be certain
             // first.
             ASSERT_TRUE(tree->text.has_value());
             EXPECT_EQ(tree->text->size(), 20000u);
             // The command after the long line must still be understood, so no rest of that line
             // may be left to be read as a command.
             EXPECT_EQ(describeTree(tree->next), "S1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedAnnotation file;
        // Each case writes the same file name again. A file that does not open ends the whole
        // test, not only its case.
        ASSERT_TRUE(file.open(dir, "body.ann", c.file)) << getErrorText();
        const AnnotationNode* tree = file.tree();
        if (c.tree != nullptr) {
            EXPECT_EQ(describeTree(tree), c.tree);
        }
        EXPECT_EQ(file.treeWarning, withFile(c.problems, file.path));
        if (c.check) c.check(tree);
        // Commands of one case must not reach the next, so each starts from the defaults that
        // SetUp gave the first.
        viewerDefaults();
    }
}

TEST_F(AnnotationCommandsTest, SetatrChoosesTheCurrentSetByTypeAndKind) {
    AnnotationFileBuilder file;
    // Each "attributes" entry starts a new set and the entries after it describe that set. The
    // type together with the kind decides which objects use it: "shore" is a line set for polygons
    // and "names" a text set for lines. Four SETATR commands in a row therefore do not replace one
    // another.
    file.attribute("attributes", "road").attribute("type", "line").attribute("color", "9")
        .attribute("attributes", "shore").attribute("type", "line").attribute("kind", "polygon")
        .attribute("attributes", "names").attribute("type", "text").attribute("kind", "line")
        .attribute("attributes", "wells").attribute("type", "symbol").attribute("pattern", "4")
        .line("SETATR road").line("SETATR shore").line("SETATR names").line("SETATR wells")
        .line("SRFLNE").point(0, 0).point(1, 0)
        .line("SRFPLY").point(0, 0).point(2, 0).point(2, 2)
        .line("GROUP").line("SRFSYM").point(3, 3).line("ENDGRP")
        .line("GROUP").line("SRFLNE").point(5, 5).line("LABEL").line("along").line("ENDGRP");
    OpenedAnnotation opened;
    ASSERT_TRUE(opened.open(dir, "setatr.ann", file));
    const AnnotationNode* tree = opened.tree();
    EXPECT_EQ(describeTree(tree), "L2 P3[O0] S1 L1[T2/0:along]");
    EXPECT_EQ(opened.treeWarning, "");
    EXPECT_EQ(*tree->attributes->name, "road");
    // The polygon's outline takes the line set made for polygons and not "road", though both are
    // of type line.
    EXPECT_EQ(*tree->next->children->attributes->name, "shore");
    EXPECT_EQ(*tree->next->next->attributes->name, "wells");
    // The label of the last line is found by its text, and its set is the text set made for lines.
    EXPECT_EQ(*findText(tree, "along")->attributes->name, "names");
}

TEST_F(AnnotationCommandsTest, LabelsInFixedColumnsAndFreeFormat) {
    // The same content is written in both layouts and must give the same tree.
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed" : "free");
        AnnotationFileBuilder file(fixed);
        // The label "Ridge A" holds a space and must be compared whole, so that the first two
        // points stay one line and B starts another. The unquoted "plain words" after LABEL ends
        // at its space, hence "plain" in the tree below.
        file.line("SRFLNE 3 0 1").point(100.5, 200, "Ridge A").point(300, 400.25, "Ridge A").point(5, 6, "B")
            .line("SRFTXT 5 0").point(7, 8, "x").line("LABEL").line("plain words");
        OpenedAnnotation opened;
        ASSERT_TRUE(opened.open(dir, fixed ? "fixed.ann" : "free.ann", file)) << getErrorText();
        const AnnotationNode* tree = opened.tree();
        EXPECT_EQ(describeTree(tree), "L2[T2/0:Ridge A] L1[T2/0:B] T1/1:x T1/0:plain");
        // The chosen coordinates have exact binary values, so equality is tested without a
        // tolerance.
        EXPECT_EQ(tree->x[0], 100.5);
        EXPECT_EQ(tree->y[1], 400.25);
    }
}

TEST_F(AnnotationCommandsTest, DeeplyNestedGroupsAreCutAt256Levels) {
    AnnotationFileBuilder file = body();
    // None of these groups is closed, which is why the message about the end of the file is
    // expected as well.
    for (int level = 0; level < 300; ++level) file.line("GROUP").line("SRFSYM").point(level, level);
    OpenedAnnotation opened;
    ASSERT_TRUE(opened.open(dir, "deep.ann", file));
    const AnnotationNode* node = opened.tree();
    int depth = 0;
    // Follows the first child at each level, so depth counts the steps down from the top symbol.
    while (node != nullptr && node->children != nullptr) {
        node = node->children;
        ++depth;
    }
    EXPECT_EQ(depth, 256);
    // Each level takes three lines; the GROUP lines from 769 on (depth 256) are refused, each reported.
    const std::string& warning = opened.treeWarning;
    EXPECT_NE(warning.find(withFile("GROUP nested too deeply (file {file}, line 769)", opened.path)), std::string::npos)
        << warning.substr(0, 300);
    EXPECT_NE(warning.find(withFile("End of file found while inside GROUP (file {file})", opened.path)),
              std::string::npos);
    size_t reports = 0;
    // Counts the reports by searching on from one character after the last hit.
    for (size_t at = warning.find("nested too deeply"); at != std::string::npos;
         at = warning.find("nested too deeply", at + 1))
        ++reports;
    // Of 300 GROUP lines the first 256 are accepted, so 300 - 256 = 44 are refused.
    EXPECT_EQ(reports, 44u);
}

TEST(AnnotationTree, AVeryDeepTreeIsFreedWithoutRecursion) {
    AnnotationNode* root = new AnnotationNode;
    AnnotationNode* node = root;
    // Builds one chain of children by hand, far deeper than a function calling itself once per
    // level could follow on a usual stack.
    for (int i = 0; i < 300000; ++i) {
        node->children = new AnnotationNode;
        node->children->parent = node;
        node = node->children;
    }
    int visited = 0;
    forEachAnnotationNode(root, [&visited](AnnotationNode*) { ++visited; });
    // The root counts too, hence one more than the number of children made.
    EXPECT_EQ(visited, 300001);
    // The tree was made with new and has no other owner, so this call both tests the freeing and
    // releases the nodes.
    freeStringTree(root);
}

TEST(AnnotationCommandTable, LookupAndOldLineCodes) {
    // Command names are matched without regard to case, and only as a whole: SRFLNEX does not
    // count as SRFLNE.
    EXPECT_EQ(lookupAnnotationCommand("group"), kAnnGroup);
    EXPECT_EQ(lookupAnnotationCommand("SymbolLine"), kAnnSymbolLine);
    EXPECT_EQ(lookupAnnotationCommand("LGDZFL"), 39);
    EXPECT_EQ(lookupAnnotationCommand("LGDBOX"), 28);
    EXPECT_EQ(lookupAnnotationCommand("VERSION"), kAnnVersion);
    EXPECT_EQ(lookupAnnotationCommand("SRFLNEX"), -1);
    EXPECT_EQ(lookupAnnotationCommand(" "), -1);
    // The place in the array is the old code and the value its pattern. Several codes share a
    // pattern, for example 6 and 7 both give 5, since one of them is the bold form.
    const int patterns[13] = {0, 1, 1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9};
    for (int code = 0; code <= 12; ++code) {
        EXPECT_EQ(oldLineCodePattern(code), patterns[code]) << code;
        // Negative codes occur in files to ask for an arrow, so they must find the same pattern.
        EXPECT_EQ(oldLineCodePattern(-code), patterns[code]) << -code;
        EXPECT_EQ(oldLineCodeIsBold(code), code == 2 || code == 7 || code == 9) << code;
    }
}

}  // namespace

// A node's coordinates hold one value inline and longer lists on their own: every count keeps
// its values through growth, trimming, copies and moves.
TEST(AnnotationCoordinatesTest, KeepTheirValuesAtEveryCount) {
    // 0 and 1 fit the inline storage, 2 is the first count beyond it, and 9 and 1000 need the list
    // to grow repeatedly.
    for (int count : {0, 1, 2, 9, 1000}) {
        SCOPED_TRACE(count);
        AnnotationCoordinates values;
        // Steps of one half are exact in binary, so the values can be compared for equality after
        // each copy.
        for (int i = 0; i < count; ++i) values.push_back(0.5 * i - 3);
        values.shrink_to_fit();
        AnnotationCoordinates copy(values);
        AnnotationCoordinates moved(std::move(copy));
        AnnotationCoordinates assigned;
        // Gives the target something to lose: the assignment must replace the 42 and not add to
        // it, also when the source is empty.
        assigned.push_back(42);
        assigned = moved;
        ASSERT_EQ(moved.size(), static_cast<size_t>(count));
        ASSERT_EQ(assigned.size(), static_cast<size_t>(count));
        // Reads the source of the move on purpose, since being empty after a move is part of what
        // the class has to keep.
        EXPECT_TRUE(copy.empty());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(values[i], 0.5 * i - 3);
            EXPECT_EQ(moved[i], 0.5 * i - 3);
            EXPECT_EQ(assigned[i], 0.5 * i - 3);
        }
        // Growing after a move shows that the moved storage is still usable. The two added values
        // must be zero.
        moved.resize(count + 2);
        EXPECT_EQ(moved.back(), 0.0);
        // With count 0 the first element is one of the new zeros, so there is no -3 to look for.
        if (count > 0) {
            EXPECT_EQ(moved.front(), -3.0);
        }
    }
}
