// The start banner and the maker's logo.
//
// Before the first model is loaded the main model window shows the banner: the logo, a
// raised box with the product title, version and build date, and six numbered instructions
// for the file-selection menus. The logo is also one of the overlay boxes of a model window
// (kind 2), shown by the vue setting logo: 0 off, 1 the offices label, 2 the software label.
// Main thread only; draws into the current GL context.
#pragma once

#include <string>

// The logo's colours besides the background and foreground colours.
constexpr int kLogoPurple[3] = {120, 10, 170};
constexpr int kLogoTeal[3] = {0, 140, 118};
// The maker's name and the two second lines of the logo.
extern const char* const kLogoMakerName;
extern const char* const kLogoOfficesLine;
extern const char* const kLogoSoftwareLine;

// The banner on the main model window: black background and white foreground the first
// time, the logo (offices label), the title box and the instructions; swapped when the
// window is double-buffered (not while drawing off-screen).
void drawBanner();
// The title box and the instructions, in a virtual overlay of 970 x 1024 units.
void drawBannerText();
// The instruction lines of the banner: the narrower table for work areas under 1280 pixels.
const char* const* bannerInstructionLines(bool narrow, int* count);
// A grey box with a 3-unit relief frame (dark bottom and right, light left and top).
void drawRaisedBox(int top, int right, int bottom, int left);
// Width and height of the logo box in pixels for the logo kind.
void measureLogoText(int kind, int* width, int* height);
// The logo in the 2D overlay of window id (-1: the current model window), into its front
// buffer when toFront is set. The logo box is overlay box 2 (viewer/scene/overlay_boxes.h):
// its size is measured on the first draw and kept in its base width and height.
void drawLogo(int toFront, int windowId);
