// The main and sub titles over the main model window, drawn inside the title overlay boxes 7
// (main) and 8 (sub). They are set from the model's titles and the vue files, follow their
// boxes when the user drags them, and are typed in place with " Edit titles". Positions are
// window pixels, y counted up from the bottom. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/screen_annotation.h"

// Title records: 0 main, 1 sub.
extern ScreenText gTitles[2];

// What setTitle takes.
struct TitleSpec {
    int which = 0;
    std::string text;
    int font = 13;
    int centred = 1;
    int x = -1, y = 0;
    int color[3] = {255, 255, 255};
    int boxFlag = 1;
    int boxColor[3] = {0, 0, 0};
};

// Stores the text when it is not blank (trailing blanks ignored): 0; otherwise clears the
// title: 1.
int setTitleText(int which, const std::string& text);
// Sets a title and its overlay box: the box's width in pixels, or 1 when the text was blank
// (the title cleared and its box hidden). A centred title is centred in the main window;
// x is at least 1.
int setTitle(const TitleSpec& request);
// Both titles (as asked) in the default style: font 13, centred, at rows 991 (main) and 947
// (sub) of the 1024-row screen scaled to the main window, foreground colour on a box of the
// background colour. The width setTitle gave last.
int setMainAndSubTitles(int setMain, int setSub, const std::string& mainText, const std::string& subText);
// Places both titles again for the main window's present size: a centred title by the
// default rule of setMainAndSubTitles (centred, on its scaled row lowered to show whole, the
// sub title under the main title), a title the user placed at its x y. Called whenever a
// title's text changes and whenever the main window changes size.
void placeTitlesInWindow();
// Sets title which (0 main, 1 sub) to text in its current style: centred (on its row y), or
// at x y. A blank text clears the title. Returns what setTitle returns.
int placeTitle(int which, const std::string& text, int centred, int x, int y);
// Draws title 0 or 1 inside its box when the current window is the main window or its stereo
// partner and the title has a text.
void drawTitle(int which);
// Lets the user type the title in place (Backspace, printable keys, Return ends; at most 259
// characters, a beep for more).
void editTitles(int which);
// After the title's box was dragged to (boxX, boxY): the title is set again with centring
// off, keeping its offset from the box, and the box takes the new place.
void moveTitleWithBox(int which, int boxX, int boxY);
// The titles and boxes of a picture drawn off-screen at another size or in other fonts than
// the main window (image output), laid out again while the picture is drawn: the main
// window's record has the picture's size and the fonts are the picture's when it is made
// (the window was windowWidth x windowHeight). A centred title is placed by the default rule
// for the picture, a title the user placed keeps its distance from the top and left edges;
// both distances, and the default rows' distance from the top, grow by magnification (how
// many times the window's the picture's fonts are), so that the main title stays under the
// top edge and apart from the sub title. Every other box stands at the picture's edges it
// stands at in the window (placeBoxInPicture), its distances from them grown by
// magnification, and the colour key and the time box are laid out grown by it
// (layoutMagnification). Boxes apart in the window stay apart in the picture, and inside it. When the value goes the window's titles and boxes are back exactly
// as they were, whatever drawing the picture did to them.
class TitlesForPicture {
public:
    TitlesForPicture(int windowWidth, int windowHeight, int magnification);
    ~TitlesForPicture();
    TitlesForPicture(const TitlesForPicture&) = delete;
    TitlesForPicture& operator=(const TitlesForPicture&) = delete;

private:
    friend void placeBoxInPicture(OverlayBox& box, const WindowRecord& record);
    friend void keepApartInPicture(TitlesForPicture& layout, OverlayBox& box, const OverlayBox& inWindow,
                                   const WindowRecord& record);
    // A box laid out in the picture so far: its rectangle in the window and in the picture.
    struct Placed {
        const OverlayBox* box;
        int windowX, windowY, windowWidth, windowHeight;
        int x, y, width, height;
    };
    std::vector<Placed> placed_;
    ScreenText titles_[2];
    OverlayBox boxes_[kOverlayBoxCount];
    OverlayBox infoBox_;
    int windowWidth_ = 0, windowHeight_ = 0;
    int magnification_ = 1, outerMagnification_ = 1;
    TitlesForPicture* outer_ = nullptr;
};

// How many times the window's the fonts of the picture being drawn are while a
// TitlesForPicture lives; 1 otherwise. The colour key's panel scale and the time box's
// layout grow by it.
int layoutMagnification();
// While a TitlesForPicture lives, a box of the main window (an overlay box other than the
// titles, or its info box), already sized for the picture, is put at the picture's edges it
// stands at in the window: at the left (bottom) edge, or at the right (top) edge when it is
// nearer that one, as far from it as in the window times the magnification, and inside the
// picture. A picture narrower or lower than the window brings boxes nearer: one that would
// then meet a box (or title) already laid out that it stands apart from in the window is
// moved beside it, on the side it has in the window where that side has room, so that the
// two stay apart. The drawers call it before they keep the box inside; nothing happens
// otherwise.
void placeBoxInPicture(OverlayBox& box, const WindowRecord& record);
