// Stroke fonts: the built-in glyph tables (against the Hershey data they come from), the
// character routines and their precedence, bearing trims, and stroke-font files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/scratch_dir.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/glyph_table_writer.h"
#include "tools/lib/kernel_file_writer.h"

using namespace krttest;

namespace {

// ---------------------------------------------------------------------------- glyph tables
std::vector<int> glyphWords(const BuiltinGlyphSet& set, int entry) {
    const int start = set.index[2 * (entry - 1)], count = set.index[2 * (entry - 1) + 1];
    return std::vector<int>(set.words + start - 1, set.words + start - 1 + count);
}

TEST(GlyphTables, ReproduceTheTwoExampleGlyphs) {
    EXPECT_EQ(kBasicGlyphs.index[0], 1);
    EXPECT_EQ(glyphWords(kBasicGlyphs, 1),
              (std::vector<int>{-9, 9, 0, -12, -8, 9, -64, 0, 0, -12, 8, 9, -64, 0, -5, 2, 5, 2, -64, -64}));
    EXPECT_EQ(glyphWords(kPunctuationGlyphs, 1),
              (std::vector<int>{-5, 5, 0, -12, 0, 2, -64, 0, 0, 7, -1, 8, 0, 9, 1, 8, 0, 7, -64, -64}));
}

TEST(GlyphTables, IndexesRunWithoutGapsAndAddUpToTheWordCounts) {
    struct Set {
        const char* name;
        const BuiltinGlyphSet* set;
        const char* map;
        int blank;
        int longest;  // words of the longest glyph
        int words;    // data words of the whole set
    };
    // The longest glyphs and word totals the kernel's tables are documented with: basic 62 and
    // 1258 words, lower case 48 and 726, complex 130, duplex 144. Three figures differ, because
    // the tables are generated from the Hershey designs of the hershey-fonts data, whose
    // punctuation glyphs are not all those the documented totals were counted from: "@" is the
    // full 114-word design (documented longest punctuation glyph 82 words, total 654; ours 718),
    // and the complex and duplex sets, which hold the punctuation map too, total 4854 and 5296
    // words where 4834 and 5240 are documented. Every glyph still fits the text routines' 250
    // points (checked below).
    const Set sets[] = {{"basic", &kBasicGlyphs, kBasicCharacterMap, 47, 62, 1258},
                        {"lower case", &kLowerCaseGlyphs, kLowerCaseCharacterMap, 0, 48, 726},
                        {"punctuation", &kPunctuationGlyphs, kPunctuationCharacterMap, 0, 114, 718},
                        {"complex", &kComplexGlyphs, kExtendedCharacterMap, 47, 130, 4854},
                        {"duplex", &kDuplexGlyphs, kExtendedCharacterMap, 47, 144, 5296}};
    for (const Set& s : sets) {
        SCOPED_TRACE(s.name);
        const BuiltinGlyphSet& set = *s.set;
        EXPECT_EQ(set.glyphCount, int(std::string(s.map).size()));
        EXPECT_EQ(set.designHeight, 21.0f);
        EXPECT_EQ(set.baselineOffset, -9.0f);
        EXPECT_EQ(set.blankEntry, s.blank);
        int next = 1, longest = 0;
        for (int entry = 1; entry <= set.glyphCount; ++entry) {
            EXPECT_EQ(set.index[2 * (entry - 1)], next) << "entry " << entry;
            const std::vector<int> words = glyphWords(set, entry);
            ASSERT_GE(words.size(), 4u);
            EXPECT_EQ(words[words.size() - 2], -64);
            EXPECT_EQ(words.back(), -64);
            next += int(words.size());
            longest = std::max(longest, int(words.size()));
        }
        EXPECT_EQ(next - 1, set.wordCount);
        EXPECT_EQ(set.wordCount, s.words);
        EXPECT_EQ(longest, s.longest);
        // Every glyph fits the 250 points the text routines ask for (70 pairs at most).
        EXPECT_LE((longest - 4) / 2, 70);
    }
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GlyphTables, RegeneratedFromTheHersheyDataEqualTheCommittedTables) {
    std::string source, error;
    ASSERT_TRUE(tools::buildGlyphTableSource("/usr/share/hershey-fonts", &source, &error))
        << error << " (scripts/lib.sh installs hershey-fonts-data)";
    EXPECT_EQ(source, fileText(std::string(QUARRY_SOURCE_DIR) + "/krtdev/krt_glyph_tables.cpp"))
        << "run: quarry-gen glyph-tables /usr/share/hershey-fonts krtdev/krt_glyph_tables.cpp";
    // The acknowledgement ships with the installation.
    EXPECT_NE(fileText(std::string(QUARRY_SOURCE_DIR) + "/share/quarry/hershey-fonts.txt")
                  .find(tools::kHersheyAcknowledgement),
              std::string::npos);
    std::string unused;
    testsupport::ScratchDir empty;
    EXPECT_FALSE(tools::buildGlyphTableSource(empty.path(), &unused, &error));
    EXPECT_NE(error.find("rowmans.jhf"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------- characters
struct Glyph {
    std::vector<float> x, y;
    int np = 0;
    float w = 0;
};

using CharacterRoutine = void (*)(char, int, int, float, float, int, float*, float*, int&, float&);

// The points a character routine writes into room for 250, cut to the count it gives.
template <typename Call>
Glyph collect(Call call) {
    Glyph g;
    g.x.assign(250, 777.0f);
    g.y.assign(250, 777.0f);
    call(g.x.data(), g.y.data(), g.np, g.w);
    g.x.resize(size_t(std::max(g.np, 0)));
    g.y.resize(size_t(std::max(g.np, 0)));
    return g;
}

Glyph ask(CharacterRoutine routine, char c, int n, int i, float h, float a = 0) {
    return collect([&](float* x, float* y, int& np, float& w) { routine(c, n, i, h, a, 250, x, y, np, w); });
}

class FontsTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        startQuietPlot();
    }
    void writeFont(int font, const std::string& text) {
        char name[32];
        std::snprintf(name, sizeof name, "font%.2d.def", font);
        ASSERT_TRUE(tools::writeTextFile(dir.file(name), text));
    }
    testsupport::ScratchDir dir;
};

TEST_F(FontsTest, BasicCapitalIsPlacedOnTheBaselineAndScaled) {
    // 'A' in the middle of a string keeps its bearings: x - L, -y - b with s = h / 21.
    gKrtTextState.penUpMarker = -98765.0f;
    const Glyph a = ask(qlgchr, 'A', 3, 2, 42);
    const float m = -98765.0f;
    EXPECT_EQ(a.np, 8);
    EXPECT_EQ(a.x, (std::vector<float>{18, 2, m, 18, 34, m, 8, 28}));
    EXPECT_EQ(a.y[0], 42);
    EXPECT_EQ(a.y[1], 0);
    EXPECT_EQ(a.y[7], 14);
    EXPECT_EQ(a.w, 36);
    // Turned by 90 degrees, (u, v) becomes (-v, u).
    const Glyph turned = ask(qlgchr, 'A', 3, 2, 42, 90);
    EXPECT_NEAR(turned.x[0], -42, 1e-4);
    EXPECT_NEAR(turned.y[0], 18, 1e-4);
    EXPECT_EQ(turned.w, 36);
}

TEST_F(FontsTest, CharactersComeFromTheSetsOfTheCurrentFont) {
    struct Case {
        char c;
        int font;
        CharacterRoutine source;  // null: the basic blank
    };
    const Case cases[] = {
        {'A', 1, qlchar},  {'a', 1, qlxlcs}, {'!', 1, qlxpun}, {'^', 1, nullptr},
        {'A', 2, qlxdpx},  {'a', 2, qlxdpx}, {'!', 2, qlxdpx}, {'^', 2, nullptr},
        {'A', 3, qlxcpx},  {'a', 3, qlxcpx}, {'!', 3, qlxcpx}, {'^', 3, nullptr},
        {'A', 5, qlchar},  {'a', 5, qlxlcs}, {'!', 5, qlxpun}, {'^', 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.c + "' in font " + std::to_string(c.font));
        krtSetfnt(c.font);
        const Glyph got = ask(qlgchr, c.c, 4, 2, 21);
        if (c.source == nullptr) {
            EXPECT_EQ(got.np, 1);
            EXPECT_EQ(got.x[0], gKrtTextState.penUpMarker);
            EXPECT_EQ(got.w, 16.0f) << "the basic blank's advance";
            continue;
        }
        const Glyph expected = ask(c.source, c.c, 4, 2, 21);
        EXPECT_GT(expected.np, 1);
        EXPECT_EQ(got.np, expected.np);
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.w, expected.w);
    }
    // Sets that lack a character leave np 0 and the width alone.
    float w = 5;
    int np = 9;
    float x[4], y[4];
    qlxlcs('A', 1, 1, 21, 0, 4, x, y, np, w);
    EXPECT_EQ(np, 0);
    EXPECT_EQ(w, 5);
}

TEST_F(FontsTest, WidthOnlyTrimsAndTheOverride) {
    // h < 0: one point's worth of count, the width, no points written.
    for (CharacterRoutine routine : {qlchar, qlgchr}) {
        Glyph g;
        g.x.assign(4, 777);
        g.y.assign(4, 777);
        routine('A', 3, 2, -21, 0, 4, g.x.data(), g.y.data(), g.np, g.w);
        EXPECT_EQ(g.np, 1);
        EXPECT_EQ(g.w, 18);
        EXPECT_EQ(g.x[0], 777);
    }
    // 'I' is one vertical stroke between bearings -4 and 4: alone it has no width.
    EXPECT_EQ(ask(qlgchr, 'I', 1, 1, 21).w, 0);
    EXPECT_EQ(ask(qlgchr, 'I', 3, 2, 21).w, 8);
    EXPECT_EQ(ask(qlgchr, 'I', 3, 1, 21).w, 4) << "first character: left bearing trimmed";
    EXPECT_EQ(ask(qlgchr, 'I', 3, 3, 21).w, 4) << "last character: right bearing trimmed";
    float width = 0;
    qltxsz("I", 1, 21, width);
    EXPECT_EQ(width, 0);
    // setcnl puts the lone character in the middle of a 3-character label.
    krtSetcnl(1, 3, 2);
    EXPECT_EQ(ask(qlgchr, 'I', 1, 1, 21).w, 8);
    krtSetcnl(0, 0, 0);
    EXPECT_EQ(ask(qlgchr, 'I', 1, 1, 21).w, 0);
}

TEST_F(FontsTest, ALoadedFontWinsAndFallsBackWhereItIsSilent) {
    // Points over several lines, codes 0 and 128 skipped with their points.
    writeFont(5, tools::buildStrokeFontFile("test font", 10, -2,
                                            {{0, -1, 1, {{9, 9}, {9, 9}, {9, 9}}},
                                             {128, -1, 1, {{8, 8}}},
                                             {'A', -3, 3, {{-2, -5}, {2, -5}, {-64, 0}, {0, 0}, {0, 2}}},
                                             {'a', -2, 2, {{0, 0}, {1, 1}}}},
                                            1));
    krtSetFontDir(dir.path().c_str());
    krtSetfnt(5);
    gKrtTextState.penUpMarker = -98765.0f;
    const Glyph a = ask(qlgchr, 'A', 3, 2, 20);
    ASSERT_EQ(a.np, 5);
    EXPECT_EQ(a.x, (std::vector<float>{2, 10, -98765.0f, 6, 6}));  // s = 2: (x + 3) * 2
    EXPECT_EQ(a.y, (std::vector<float>{14, 14, 0, 4, 0}));        // (-y + 2) * 2
    EXPECT_EQ(a.w, 12);
    EXPECT_EQ(ask(qlgchr, 'a', 3, 2, 20).np, 2);
    // 'B' is not in the file: the basic set's.
    EXPECT_EQ(ask(qlgchr, 'B', 3, 2, 21).x, ask(qlchar, 'B', 3, 2, 21).x);
    // A loaded glyph longer than the capacity is cut at the capacity.
    float x[2], y[2];
    int np = 0;
    float w = 0;
    qlfchr('A', 3, 2, 20, 0, 2, x, y, np, w);
    EXPECT_EQ(np, 2);
    // The caller's n < 0 leaves everything untouched.
    np = 77;
    qlfchr('A', -1, 2, 20, 0, 2, x, y, np, w);
    EXPECT_EQ(np, 77);
}

TEST_F(FontsTest, AFilledFontStartsEachGlyphWithTheMarker) {
    writeFont(6, tools::buildStrokeFontFile("filled", -21, -9, {{'A', 0, 10, {{0, 0}, {10, 0}, {10, 9}}}}));
    krtSetFontDir(dir.path().c_str());
    krtSetfnt(6);
    gKrtTextState.penUpMarker = -98765.0f;
    const Glyph a = ask(qlgchr, 'A', 3, 2, 21);
    ASSERT_EQ(a.np, 4);
    EXPECT_EQ(a.x[0], -98765.0f);
    EXPECT_EQ(a.x[1], 0);
    EXPECT_EQ(a.y[1], 9);
}

TEST_F(FontsTest, ReadingStopsAtAFullStoreAndAtANegativeCount) {
    std::vector<std::pair<int, int>> many(2000, {1, 1});
    writeFont(7, tools::buildStrokeFontFile("big", 21, -9,
                                            {{'A', 0, 4, many}, {'B', 0, 4, many}, {'C', 0, 4, many}}));
    tools::StrokeFontGlyph broken{'B', 0, 4, {{1, 1}}, -3};
    writeFont(8, tools::buildStrokeFontFile("broken", 21, -9,
                                            {{'A', 0, 4, {{1, 1}, {2, 2}}}, broken, {'C', 0, 4, {{1, 1}, {2, 2}}}}));
    krtSetFontDir(dir.path().c_str());
    std::vector<std::string> errors = stderrLines([] { EXPECT_EQ(readfont(7), 0); });
    EXPECT_EQ(errors, (std::vector<std::string>{"readfont: Not enough room for all of font 7."}));
    krtSetfnt(7);
    EXPECT_EQ(ask(qlfchr, 'A', 3, 2, 21).np, 250) << "cut at the capacity";
    EXPECT_EQ(ask(qlfchr, 'B', 3, 2, 21).np, 250);
    EXPECT_EQ(ask(qlfchr, 'C', 3, 2, 21).np, 0) << "the glyph that did not fit";

    krtSetfnt(8);
    EXPECT_EQ(ask(qlfchr, 'A', 3, 2, 21).np, 2);
    EXPECT_EQ(ask(qlfchr, 'B', 3, 2, 21).np, 0);
    EXPECT_EQ(ask(qlfchr, 'C', 3, 2, 21).np, 0) << "the font ends at the negative count";
}

TEST_F(FontsTest, AMissingFontIsReportedOncePerChangeOnlyWithADirectory) {
    // Without a directory nothing is said, and the built-in sets serve.
    std::vector<std::string> errors = stderrLines([] {
        krtSetfnt(9);
        ask(qlgchr, 'a', 1, 1, 21);
        ask(qlgchr, 'a', 1, 1, 21);
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(readfont(9), 1);

    krtSetFontDir(dir.path().c_str());
    errors = stderrLines([] {
        for (int font : {11, 11, 12, 12, 11}) {
            krtSetfnt(font);
            EXPECT_EQ(ask(qlgchr, 'a', 1, 1, 21).np, ask(qlxlcs, 'a', 1, 1, 21).np);
            ask(qlgchr, 'b', 1, 1, 21);
        }
    });
    const std::string path11 = dir.file("font11.def"), path12 = dir.file("font12.def");
    EXPECT_EQ(errors, (std::vector<std::string>{"quarry: readfont: Unable to open font file " + path11 + ".",
                                                "quarry: readfont: Unable to open font file " + path12 + ".",
                                                "quarry: readfont: Unable to open font file " + path11 + "."}));
    // The directory's environment references are expanded.
    setenv("QRY_FONT_DIR", dir.path().c_str(), 1);
    writeFont(13, tools::buildStrokeFontFile("t", 21, -9, {{'Q', 0, 2, {{1, 1}}}}));
    krtSetFontDir("$QRY_FONT_DIR");
    krtSetfnt(13);
    EXPECT_EQ(ask(qlgchr, 'Q', 3, 2, 21).np, 1);
    EXPECT_EQ(ask(qlgchr, 'Q', 3, 2, 21).w, 2);
    unsetenv("QRY_FONT_DIR");
}

}  // namespace

// ---------------------------------------------------------------------------- beyond ASCII
Glyph askCode(unsigned int code, int n, int i, float h, float a = 0) {
    return collect([&](float* x, float* y, int& np, float& w) { qlgcod(code, n, i, h, a, 250, x, y, np, w); });
}

// A letter with a mark is its letter drawn as it is, then the mark: over its strokes, under
// its baseline or through its box; its advance is the letter's. In the simplex and the
// complex font alike.
TEST_F(FontsTest, ALetterWithAMarkIsItsLetterWithTheMarkPlacedByItsStrokes) {
    enum Place { Above, Below, Through };
    struct Case {
        unsigned int code;
        char letter;
        Place place;
    };
    const Case cases[] = {
        {0xE9, 'e', Above},   {0xC4, 'A', Above},   {0xF1, 'n', Above},  {0x159, 'r', Above}, {0x16F, 'u', Above},
        {0xC7, 'C', Below},   {0x105, 'a', Below},  {0xD8, 'O', Through}, {0x141, 'L', Through},
    };
    const float marker = gKrtTextState.penUpMarker;
    for (int font : {1, 3}) {
        krtSetfnt(font);
        for (const Case& c : cases) {
            SCOPED_TRACE("U+" + std::to_string(c.code) + " in font " + std::to_string(font));
            const Glyph letter = ask(qlgchr, c.letter, 4, 2, 21);
            const Glyph composed = askCode(c.code, 4, 2, 21);
            EXPECT_EQ(composed.w, letter.w);
            ASSERT_GT(composed.np, letter.np) << "no mark";
            EXPECT_EQ(std::vector<float>(composed.x.begin(), composed.x.begin() + letter.np), letter.x);
            EXPECT_EQ(std::vector<float>(composed.y.begin(), composed.y.begin() + letter.np), letter.y);
            float top = -1e9f, left = 1e9f, right = -1e9f;
            for (int k = 0; k < letter.np; ++k) {
                if (letter.x[size_t(k)] == marker) continue;
                top = std::max(top, letter.y[size_t(k)]);
                left = std::min(left, letter.x[size_t(k)]);
                right = std::max(right, letter.x[size_t(k)]);
            }
            int markPoints = 0;
            for (int k = letter.np; k < composed.np; ++k) {
                const float x = composed.x[size_t(k)], y = composed.y[size_t(k)];
                if (x == marker) continue;
                ++markPoints;
                if (c.place == Above) {
                    EXPECT_GT(y, top) << "a point of the mark is not over the letter";
                }
                if (c.place == Below) {
                    EXPECT_LE(y, 0.0f) << "a point of the mark is not under the baseline";
                }
                if (c.place == Through) {
                    EXPECT_GE(x, left - 4) << "the stroke reaches far beyond the letter";
                    EXPECT_LE(x, right + 5);
                    EXPECT_GE(y, -2);
                    EXPECT_LE(y, top + 2);
                }
                if (c.place != Through) {
                    EXPECT_GE(x, left - 3) << "the mark is not at its letter";
                    EXPECT_LE(x, right + 3) << "the mark is not at its letter";
                }
            }
            EXPECT_GE(markPoints, 2);
        }
    }
}

// An i with an accent loses its dot, so that the accent stands where the dot stood.
TEST_F(FontsTest, AnAccentedIDropsItsDot) {
    const float marker = gKrtTextState.penUpMarker;
    krtSetfnt(1);
    const Glyph dotted = ask(qlgchr, 'i', 4, 2, 21);
    const Glyph acute = askCode(0xED, 4, 2, 21);
    const Glyph dotless = askCode(0x131, 4, 2, 21);
    auto highest = [&](const Glyph& g) {
        float top = -1e9f;
        for (int k = 0; k < g.np; ++k)
            if (g.x[size_t(k)] != marker) top = std::max(top, g.y[size_t(k)]);
        return top;
    };
    EXPECT_GT(highest(dotted), 20.0f) << "the plain i has its dot";
    EXPECT_LT(highest(dotless), 15.0f) << "the dotless i is its stem alone";
    EXPECT_GT(highest(acute), highest(dotless) + 2) << "the accent stands over the stem";
    EXPECT_LE(highest(acute), 20.5f) << "the dot stayed under the accent";
    EXPECT_EQ(acute.w, dotted.w);
}

// A text measures and draws a character where it holds one, whichever way it is written: an
// accented letter in UTF-8 or as its one Windows-1252 byte is one letter of its letter's
// width, a character no font draws one blank, a ligature its letters, a superscript digit
// narrower than the digit and over the baseline.
TEST_F(FontsTest, ATextIsMeasuredCharacterByCharacter) {
    krtSetfnt(1);
    auto width = [](const std::string& text) {
        float w = 0;
        qltxsz(text.c_str(), int(text.size()), 21, w);
        return w;
    };
    EXPECT_EQ(width("East (m) \xc3\xa9"), width("East (m) e"));
    EXPECT_EQ(width("East (m) \xe9"), width("East (m) e"));
    EXPECT_EQ(width("a\xe4\xb8\xad" "b"), width("a b")) << "a character no font holds is one blank";
    EXPECT_EQ(width("\xc3\x86"), width("AE"));
    EXPECT_EQ(width("\xc3\x9f"), width("ss"));
    const Glyph two = ask(qlgchr, '2', 4, 2, 21);
    const Glyph squared = askCode(0xB2, 4, 2, 21);
    EXPECT_LT(squared.w, two.w);
    for (int k = 0; k < squared.np; ++k) {
        if (squared.x[size_t(k)] != gKrtTextState.penUpMarker) {
            EXPECT_GT(squared.y[size_t(k)], 5.0f);
        }
    }
    // Turned, a composed letter is the same strokes turned.
    const Glyph upright = askCode(0xE9, 4, 2, 21);
    const Glyph turned = askCode(0xE9, 4, 2, 21, 90);
    ASSERT_EQ(turned.np, upright.np);
    for (int k = 0; k < upright.np; ++k) {
        if (upright.x[size_t(k)] == gKrtTextState.penUpMarker) continue;
        EXPECT_NEAR(turned.x[size_t(k)], -upright.y[size_t(k)], 1e-3);
        EXPECT_NEAR(turned.y[size_t(k)], upright.x[size_t(k)], 1e-3);
    }
}
