// The help pages of the menu elements: a short page for the part under the pointer, shown in
// the menu window's status box when the middle button is pressed on it.
#pragma once

// Shows the help page of the element part in gMenuHit of the current menu; partState is its
// part state, with 8 for any part of a two-handle slider's track and 17 for a three-handle
// slider's. The page replaces what the status box showed: its first line centred, the
// others starting where it does, in font 1 (font 5 on work areas narrower than 1280
// pixels). A topic without a page leaves the box empty. Nothing while the menu panel is
// hidden. The page stays the box's content until a message or prompt is drawn there.
void showElementHelp(int partState);
// Draws the help page that is the status box's content again, after a full drawing of the
// menu window cleared the box (a repaint); false when the box holds no help page.
bool repeatShownHelpPage();
// The status box no longer holds a help page: a message or prompt took its place, or the
// menu was drawn without its message.
void forgetShownHelpPage();
// The help topic of the part in gMenuHit for the part state: the element's own topic, or the
// fixed topics of slider arrows (74), value boxes (75 stepped, 76 continuous), dial arrows
// (132) and dial value boxes (133); -1 for none.
int helpTopicOfElement(int partState);
// The baseline (design units) of line `line` (0 first) of a page of lineCount lines: the
// first at 930, 940, 945, 952, 954, 962 or 966 for 1 .. 7 lines, each next 14 lower.
int helpPageBaseline(int lineCount, int line);
