// A slider drag in the menu window beside full draws of the same menu, in the same run: 50
// drag steps (the value from the pointer's position, then the track and the value box drawn
// into the front buffer) against 50 whole draws of the menu. A drag redraws only its slider,
// so it should cost a fifth of the full draws or less. Needs a display (run under Xvfb:
// xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_menu_drag).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_windows.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

namespace {

constexpr int kMenu = 11;
constexpr int kSteps = 50;

void drain() {
    PlatformMessage message;
    while (platformPeekMessage(message, true)) {
    }
}

// A menu of the size the real ones have: buttons, toggles, radios, sliders, a dial, fields.
int buildBenchMenu() {
    const std::vector<std::string> none;
    menuSetTitle(kMenu, "LIGHTING ( ^3 )");
    for (int i = 0; i < 6; ++i) {
        menuAddButton(kMenu, 55, 840 - 30 * i, 63, " A button", "F1", kMenuKeyShown, 0, kVkF1 + i, "", "", nullptr,
                      1, 1);
        menuAddToggle(kMenu, 195, 840 - 30 * i, 203, " Toggle", "", 0, 0, 0, i % 2, "", "", "", "", nullptr, 1, 1);
    }
    menuAddRadio(kMenu, 0, 39, 640, 63, " One", "", 0, 0, 0, 1, "", "", nullptr, 1, 1);
    menuAddRadio(kMenu, 0, 180, 640, 204, " Two", "", 0, 0, 0, 0, "", "", nullptr, 1, 1);
    menuAddSlider(kMenu, 40, 560, " Ambience", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.05, 0.0, none, -1, -1, 0, 0, -1, nullptr,
                  "", "", 1, 1);
    menuAddSlider(kMenu, 40, 480, " Specularity", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.05, 0.5, none, -1, -1, 0, 0, -1,
                  nullptr, "", "", 1, 1);
    menuAddRangeSlider(kMenu, -1, 40, 400, " Range", 0, 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.05, 0.2, 0.8, none, -1, -1, 0,
                       0, 0, 1, nullptr, nullptr, "", "", "", "", 1, 1);
    const char* const compass[4] = {"E", "N", "W", "S"};
    menuAddDial(kMenu, 85, 260, 36, " Azimuth", compass, 180, 0, 5.0f, 270.0f, nullptr, "", "", 1, 1);
    menuAddDial(kMenu, 233, 260, 36, " Inclination", compass, 270, 90, 5.0f, 30.0f, nullptr, "", "", 1, 1);
    menuAddValueField(kMenu, 22, 120, 63, " Intensity", "", 0, 0, 0, kFieldFloat, 0, 1.0, nullptr, nullptr, 1, 1, 0,
                      1, 1, 1, 1, 0);
    return menuAddSeparator(kMenu, 160);
}

// The main model and menu windows, made once for the run, with the menu on show.
bool setUpMenu() {
    static bool ready = false;
    if (ready) return true;
    // The memory policy of the program's start-up.
    platformKeepFreedMemory(size_t(512) << 20);
    if (!openBenchWindows("bench_menu_drag", "600x500+0+0", "310x1024+970+0")) return false;
    resetFonts(1);
    gMenuBuilders[kMenu] = buildBenchMenu;
    resetMenuPanelCounters();
    clearMenuSelection();
    setMenuColors();
    connectMenuSystem();
    initMenu(kMenu, 0);
    showMenu(kMenu, 0);
    drain();
    ready = true;
    return true;
}

// 50 pointer positions along the track and back.
int pointerOffset(int step) { return (step * 9) % 219; }

void BM_SliderDrag50Steps(benchmark::State& state) {
    if (!setUpMenu()) {
        state.SkipWithError("no display");
        return;
    }
    MenuSlider& slider = gMenuPanels[kMenu].sliders[0];
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            // The pointer is read as the drag reads it; the offset stands for where it is.
            benchmark::DoNotOptimize(getCursorPosition(0));
            const int offset = pointerOffset(step);
            slider.handlePosition = offset;
            sliderValueAtPixel(kMenu, 0, offset, kMenuKindSlider, 0);
            menuRedrawSliderWithValues(0, kMenuKindSlider, 1);
        }
        drain();
    }
}
BENCHMARK(BM_SliderDrag50Steps)->Unit(benchmark::kMillisecond);

void BM_FullMenuDraw50(benchmark::State& state) {
    if (!setUpMenu()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) drawMenu(kMenuWindowId, 0);
        drain();
    }
}
BENCHMARK(BM_FullMenuDraw50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
