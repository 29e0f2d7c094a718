// Black-box runs of quarry on a property data file whose values reach beyond single precision
// (1e39): the property levels the program makes are numbers within that precision, so the
// view it writes names them and, read back as the file's own view, gives the same levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// The "plist" entry of a vue text with its continued lines, as written.
std::string levelList(const std::string& text) {
    const size_t at = text.find("\nplist");
    if (at == std::string::npos) return std::string();
    size_t end = at + 1;
    do {
        end = text.find('\n', end + 1);
    } while (end != std::string::npos && end > 0 && text[end - 1] == '\\');
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

}  // namespace

TEST(PropertyLevelsRange, LevelsOfValuesBeyondSinglePrecisionAreWrittenAndReadBack) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    {
        std::ofstream data(dir / "p.pdat");
        data << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                "# Field: 3 z meters\n# Field: 4 lineid non-numeric\n# Field: 5 p\n# Units: meters\n# End:\n";
        for (int i = 0; i < 10; ++i)
            data << 1000 + i * 60 << ' ' << 5000 + i * 20 << ' ' << -1000 - i * 40 << " A " << (i == 9 ? "1e39" : std::to_string(i)) << '\n';
    }
    auto run = [&](const std::string& output) {
        testsupport::QuarryProcess quarry;
        EXPECT_TRUE(quarry.start(dir, "", "p.pdat -vo " + output));
        std::string text;
        testsupport::waitUntil([&] { return (text = testsupport::readAll(dir / output)).find("bckgrndrgb") != std::string::npos; },
                               testsupport::kStartWaitMs);
        quarry.stop();
        return text;
    };
    const std::string first = levelList(run("first.vue"));
    ASSERT_FALSE(first.empty()) << "the property's levels are written";
    EXPECT_EQ(first.find("inf"), std::string::npos) << first;
    fs::copy_file(dir / "first.vue", dir / "p.dvue");
    EXPECT_EQ(levelList(run("second.vue")), first) << "the levels read back";
}
