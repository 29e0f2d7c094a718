// The viewer's side of the scattered-data library's hooks (scatter/scatter_hooks.h): the
// active edit file, the beep, the prompt line and typed answers (the menu system's
// promptText), the pointer and the text widths of the bitmap fonts. The selection lists are
// connected once the menu system's pop-up and scrolling lists run; until then every list
// answers "No more selections".
#pragma once

// Installs the viewer's functions in gScatterHooks. Called once at start-up.
void installScatterHooks();
