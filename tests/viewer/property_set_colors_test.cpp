// Start-up of the colour tables: maker default files from the installation's etc directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "color/color_tables.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"

namespace fs = std::filesystem;

// Writes one feature colour file into a throwaway home directory, points SVHOME at it, runs
// initSceneColorTables and checks which tables came from the file and which stayed built in.
TEST(SceneColorTables, MakerFilesComeFromTheSvhomeEtcDirectory) {
    std::random_device seed;
    fs::path home = fs::temp_directory_path() / ("quarry-svhome-" + std::to_string(seed()));
    fs::create_directories(home / "etc");
    std::ofstream(home / "etc" / "qli.fclr") << "# maker feature colours\n12 34 56\n";
    const char* old = std::getenv("SVHOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("SVHOME", home.string().c_str(), 1);

    // A name other than "defaults", so the later check proves that start-up replaced it.
    gColorTableFiles.feature = "mine.fclr";
    initSceneColorTables();
    EXPECT_EQ((home / "etc").string() + "/", getColorEtcDirectory());
    EXPECT_EQ("defaults", gColorTableFiles.feature);
    EXPECT_EQ((RgbColor{12, 34, 56}), gFeatureColorTable[0]);
    EXPECT_EQ((RgbColor{0, 0, 0}), gFeatureColorTable[1]) << "a maker file's missing entries are black";
    EXPECT_EQ((RgbColor{99, 189, 69}), gZoneColorTable[0]) << "kinds without a maker file keep the built-in table";
    EXPECT_EQ((RgbColor{53, 3, 77}), gPropertySetState.colorTable[0]);

    if (old) {
        setenv("SVHOME", saved.c_str(), 1);
    } else {
        unsetenv("SVHOME");
    }
    // The colour globals outlive the test, so the built-in state is reloaded before the directory
    // goes.
    setColorEtcDirectory(nullptr);
    loadDefaultColorTables();
    std::error_code error;
    // The overload with an error code does not throw when removal fails.
    fs::remove_all(home, error);
}
