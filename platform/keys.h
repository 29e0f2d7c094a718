// Virtual-key codes: the key numbers that the viewer's keyboard tables use.
//
// Letters are their upper-case ASCII codes ('A'..'Z'), digits their ASCII codes ('0'..'9').
// The keypad's keys give kVkNumpad0..9 and the operators while Num Lock is on; with Num Lock
// off its digits give the navigation keys (Home, arrows, Page Up...) and 5 gives kVkClear.
#pragma once

enum VirtualKey : int {
    kVkBack = 8, kVkTab = 9, kVkClear = 12, kVkReturn = 13,
    kVkShift = 16, kVkControl = 17, kVkMenu = 18 /* Alt */, kVkPause = 19, kVkCapital = 20,
    kVkEscape = 27, kVkSpace = 32,
    kVkPrior = 33 /* Page Up */, kVkNext = 34 /* Page Down */, kVkEnd = 35, kVkHome = 36,
    kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40,
    kVkSelect = 41, kVkPrint = 42, kVkExecute = 43, kVkSnapshot = 44 /* Print Screen */,
    kVkInsert = 45, kVkDelete = 46, kVkHelp = 47,
    kVk0 = 48, kVk9 = 57, kVkA = 65, kVkZ = 90,
    kVkLWin = 91, kVkRWin = 92, kVkApps = 93,
    kVkNumpad0 = 96, kVkNumpad9 = 105,
    kVkMultiply = 106, kVkAdd = 107, kVkSeparator = 108, kVkSubtract = 109,
    kVkDecimal = 110, kVkDivide = 111,
    kVkF1 = 112, kVkF10 = 121, kVkF12 = 123, kVkF24 = 135,
    kVkNumLock = 144, kVkScroll = 145,
    kVkOem1 = 186 /* ; */, kVkOemPlus = 187 /* = */, kVkOemComma = 188, kVkOemMinus = 189,
    kVkOemPeriod = 190, kVkOem2 = 191 /* / */, kVkOem3 = 192 /* ` */,
    kVkOem4 = 219 /* [ */, kVkOem5 = 220 /* \ */, kVkOem6 = 221 /* ] */, kVkOem7 = 222 /* ' */
};
