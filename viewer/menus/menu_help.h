// The help pages of the menu elements: a short page for the part under the pointer, shown in
// the menu window's status box when the middle button is pressed on it.
#pragma once

// Shows the help page of the element part in gMenuHit of the current menu; partState is its
// part state, with 8 for any part of a two-handle slider's track and 17 for a three-handle
// slider's. Nothing while the menu panel is hidden.
//
// Not built yet: the pages come with the help texts, and until then nothing is shown.
void showElementHelp(int partState);
