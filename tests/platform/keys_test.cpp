// Key translation: every key the keyboard tables use gives its virtual-key number.
#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/keys.h"

// Runs a table of key names through platformVirtualKeyOfKeyName and compares each result with the
// expected code. The rows share no state, so their order does not matter.
TEST(VirtualKeys, TranslatesTheWholeKeyboardTable) {
    struct Case {
        // Matched as text, so a keypad digit needs its prefix: "9" expects 57, "Keypad 9" with Num
        // Lock on expects 105.
        const char* name;
        // Decides between digit and navigation codes on the keypad: "Keypad 7" expects 103 when
        // true, kVkHome when false.
        bool numLock;
        // Zero stands for a name with no translation, as the NoSuchKey row expects.
        int code;
    };
    // Left and right Shift share 16, and both Ctrl keys share 17, so a code does not identify one
    // physical key.
    const Case cases[] = {
        {"A", false, 65}, {"M", false, 77}, {"Z", false, 90}, {"0", false, 48}, {"9", false, 57},
        {"F1", false, 112}, {"F10", false, 121}, {"F12", false, 123},
        {"Keypad 0", true, 96}, {"Keypad 7", true, 103}, {"Keypad 9", true, 105},
        {"Keypad 7", false, kVkHome}, {"Keypad 8", false, kVkUp}, {"Keypad 9", false, kVkPrior},
        {"Keypad 4", false, kVkLeft}, {"Keypad 5", false, kVkClear}, {"Keypad 6", false, kVkRight},
        {"Keypad 1", false, kVkEnd}, {"Keypad 2", false, kVkDown}, {"Keypad 3", false, kVkNext},
        {"Keypad 0", false, kVkInsert}, {"Keypad .", false, kVkDelete}, {"Keypad .", true, kVkDecimal},
        {"Keypad +", false, kVkAdd}, {"Keypad -", false, kVkSubtract}, {"Keypad *", false, kVkMultiply},
        {"Keypad /", false, kVkDivide}, {"Keypad Enter", false, kVkReturn},
        {"Left", false, 37}, {"Up", false, 38}, {"Right", false, 39}, {"Down", false, 40},
        {"Home", false, 36}, {"End", false, 35}, {"PageUp", false, 33}, {"PageDown", false, 34},
        {"Insert", false, 45}, {"Delete", false, 46}, {"Escape", false, 27}, {"Return", false, 13},
        {"Space", false, 32}, {"PrintScreen", false, 44}, {"Pause", false, 19},
        {"Left Shift", false, 16}, {"Right Shift", false, 16}, {"Left Ctrl", false, 17},
        {"Right Ctrl", false, 17}, {"Left Alt", false, 18}, {"Backspace", false, 8}, {"Tab", false, 9},
        {"-", false, kVkOemMinus}, {"=", false, kVkOemPlus}, {"[", false, kVkOem4}, {"]", false, kVkOem6},
        {";", false, kVkOem1}, {",", false, kVkOemComma}, {".", false, kVkOemPeriod}, {"/", false, kVkOem2},
        {"NoSuchKey", false, 0},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row; the
        // message names the row.
        EXPECT_EQ(platformVirtualKeyOfKeyName(c.name, c.numLock), c.code)
            << "key \"" << c.name << "\" with Num Lock " << (c.numLock ? "on" : "off");
    }
}
