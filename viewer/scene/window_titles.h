// The main and sub titles over the main model window (overlay boxes 7 and 8).
//
// Not built yet: titles need the screen annotation, so there is never a title to draw and
// moving a title box changes nothing. Main thread only.
#pragma once

// Draws title 0 (main) or 1 (sub) with its font, colour and position when it has a text.
void drawTitle(int which);
// After the title's box was dragged to (boxX, boxY) (window pixels, y up): the title is set
// again with centring off, its anchor keeping its offset from the box, 8 pixels further
// right, and the box takes the new anchor as its position.
void moveTitleWithBox(int which, int boxX, int boxY);
