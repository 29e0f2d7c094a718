// An annotation costs the program a small multiple of its file, in a real quarry run: a
// surface text whose list goes on for a million more lines inside the model's box (each line
// a place of the same text, all one point or all different) is drawn in the first picture
// without the program growing by more than a few times the file, where every place used to
// become a copy of the text's strokes (gigabytes, and no picture); places the box's edge cuts
// cost what places inside cost.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader =
    "# Type: annotation data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
    "# Units: unknown\n# End:\n";
// Places more than the test waits for under a loaded machine.
constexpr int kRunWaitMs = 90000;

// Runs quarry on the model and the annotation in dir until its first picture (the vue file
// that -vo asks for) and gives its peak resident size; 0 when there was no picture in time or
// the peak passed limit first (the run is stopped then).
size_t peakUntilFirstPicture(const fs::path& dir, const std::string& annotation, size_t limit, std::string* said) {
    testsupport::QuarryProcess quarry;
    if (!quarry.start(dir, "SV_MODELWIN_GEOM=600x600+0+0", "\"model.faces " + annotation + "\" -vo out.vue")) return 0;
    size_t peak = 0;
    bool pictured = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        peak = std::max(peak, testsupport::peakResidentBytes(dir));
        if (peak > limit) break;
        if (testsupport::vueFileWord(dir / "out.vue", "annotation") == "1") {
            pictured = true;
            break;
        }
        if (quarry.waitForEnd(0) != -2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    peak = std::max(peak, testsupport::peakResidentBytes(dir));
    *said = quarry.errors().substr(0, 2000);
    quarry.stop();
    fs::remove(dir / "out.vue");
    return pictured && peak <= limit ? peak : 0;
}

// The places of a surface text or symbol: a million lines of one point, or a million points
// all different inside the model's box, each place then drawing the text or the symbol (its
// strokes are kept once and each further place as their move, a place the box edge cuts
// included). times: the bound in files above the run with the one-line text.
struct PlacesCase {
    const char* name;
    const char* head;  // the command and its first place
    std::string (*line)(int i);
    size_t times;
};

}  // namespace

TEST(AnnotationSize, AMillionPlacesOfOneSurfaceTextCostAFewTimesTheirFile) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));  // its box: 0..1000 across
    std::ofstream(dir / "one.ann") << kHeader << "SRFTXT 5 0\n400 600 \"Quarry demo field\"\n";
    std::string said;
    const size_t one = peakUntilFirstPicture(dir, "one.ann", size_t{4} << 30, &said);
    ASSERT_GT(one, 0u) << "no picture with the one-line text: " << said;
    // One point: a million double pairs held as the file gives them, twice that while their
    // list grows, about six times a file of such short lines; eight is the bound. A thousand
    // by a thousand points: the pairs, their floats, the set that finds repeated places and a
    // move per place, about twelve and a half times the file; sixteen is the bound.
    const PlacesCase cases[] = {
        {"one point", "SRFTXT 5 0\n400 600 \"Quarry demo field\"\n", [](int) { return std::string("1 2\n"); }, 8},
        {"a thousand by a thousand points", "SRFTXT 5 0\n400 600 \"5\"\n",
         [](int i) { return std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\n"; }, 16},
        {"a symbol at a thousand by a thousand points", "SETCHR 3 0.15\nSRFSYM 7 3 6 45\n400 600\n",
         [](int i) { return std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\n"; }, 16},
    };
    for (const PlacesCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream many(dir / "many.ann");
            many << kHeader << c.head;
            for (int i = 0; i < 1000000; ++i) many << c.line(i);
        }
        const size_t fileBytes = fs::file_size(dir / "many.ann");
        const size_t limit = one + c.times * fileBytes;
        const size_t many = peakUntilFirstPicture(dir, "many.ann", limit, &said);
        EXPECT_GT(many, 0u) << "no picture within the bound of " << (limit >> 20) << " MB (the one-line text: "
                            << (one >> 20) << " MB; the file: " << (fileBytes >> 20) << " MB): " << said;
    }
}

// A text some 66 wide centred on fifty thousand points a few units inside the box's west
// edge, which cuts every place: each is a move of the text, clipped where it is drawn, and
// costs what the same places further inside cost, where a cut place used to keep its own
// strokes (kilobytes each).
TEST(AnnotationSize, PlacesTheBoxEdgeCutsCostWhatPlacesInsideCost) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));  // its box: 0..1000 across
    auto write = [&](const char* name, double west) {
        std::ofstream file(dir / name);
        file << kHeader << "SRFTXT 5 0\n";
        for (int i = 0; i < 50000; ++i) {
            file << west + (i % 50) * 0.1 << " " << i / 50 << (i == 0 ? " \"Quarry demo field\"\n" : "\n");
        }
    };
    write("inside.ann", 528.0);
    write("cut.ann", 28.0);  // 0 to 5 of the text's 33 west of its point beyond the edge
    std::string said;
    const size_t inside = peakUntilFirstPicture(dir, "inside.ann", size_t{4} << 30, &said);
    ASSERT_GT(inside, 0u) << "no picture with the places inside: " << said;
    const size_t limit = inside + (size_t{16} << 20);
    const size_t cut = peakUntilFirstPicture(dir, "cut.ann", limit, &said);
    EXPECT_GT(cut, 0u) << "no picture within " << (limit >> 20) << " MB (the places inside: " << (inside >> 20)
                       << " MB): " << said;
}
