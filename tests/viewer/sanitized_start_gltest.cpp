// The program built with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test
// builds it beside the build, with only the quarry target) starts the way a user starts
// it, loads a small model, draws it and ends with Esc typed through the X server: the
// sanitizers, the leak check at the end among them, report nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

TEST(SanitizedStart, LoadsDrawsAndEndsWithoutAReport) {
    ASSERT_TRUE(fs::exists(QUARRY_SANITIZED_BINARY))
        << QUARRY_SANITIZED_BINARY << " is missing: scripts/test builds it (quarry_build_sanitized in scripts/lib.sh)";
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::QuarryProcess quarry;
    const std::string suppressions = std::string(QUARRY_SOURCE_DIR) + "/tests/support/lsan.supp";
    ASSERT_TRUE(quarry.start(dir,
                             "SV_MODELWIN_GEOM=900x800+0+0 ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 "
                             "UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=" +
                                 testsupport::quoted(suppressions),
                             "model.faces -vo v.vue", QUARRY_SANITIZED_BINARY));
    // The vue file is written after the first frame is drawn.
    const bool drawn = testsupport::waitUntil(
        [&] { return testsupport::vueFileWord(dir / "v.vue", "azimuth") != "" || quarry.waitForEnd(0) != -2; },
        testsupport::kStartWaitMs);
    ASSERT_TRUE(drawn && fs::exists(dir / "v.vue")) << "no frame was drawn\n" << quarry.errors();
    user.moveTo(450, 400);
    user.tapKey("Escape");
    const int status = quarry.waitForEnd(testsupport::kStartWaitMs);
    const std::string errors = quarry.errors();
    EXPECT_EQ(status, 0) << errors;
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY:"})
        EXPECT_EQ(errors.find(report), std::string::npos) << "a sanitizer report:\n" << errors;
}
