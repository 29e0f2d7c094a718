// The commands of the 3D CURSOR and 3D CURSOR OPTIONS menus: moving and switching the
// cursor, its planes, snapping, marks and scale-bar intervals, and its look (pixel width,
// marker size and colours, the options reset).
//
// Each command checks what it needs (a beep and a message when it fails, nothing changed),
// changes its setting, redraws the model windows when the cursor is shown, and keeps the
// menu elements showing the setting in step. Main thread only.
#pragma once

// The location sliders: X and Y take world coordinates (local ones in local mode), Z world.
void setCursorX(double value);
void setCursorY(double value);
void setCursorZ(double value);
void onCursorPlanes(int state);
void onSubdivideCursor3d(int state);
void onSurfaceSnap(int state);
// Moves the cursor to the mark picked last, else to the picked data point.
void onPickedPointSnap();
void onMark1(int state);
void onMark2(int state);
// The scale-bar intervals: positive and at most the XY (Z) range; a refused value leaves
// the field showing the interval in force.
void onCursorIntervalXY(int intValue, double value, const char* text);
void onCursorIntervalZ(int intValue, double value, const char* text);
void onAutomaticIntervals(int state);
// With automatic intervals on, the XY and Z interval fields show the intervals in force
// (the menu drawn again when it is on show and a value changed).
void refreshCursorTickFields();

void onScalebarMarkersWhite(int state);
// A pop-up of the widths 1 to 6.
void onCursor3dPixelWidth(int intValue, double value, const char* text);
void onScalebarMarkerSize(int intValue, double value, const char* text);
// One colour component (0..255) of the X, Y, Z or gap scale bar.
void setScalebarRedX(int value, double, const char*);
void setScalebarGreenX(int value, double, const char*);
void setScalebarBlueX(int value, double, const char*);
void setScalebarRedY(int value, double, const char*);
void setScalebarGreenY(int value, double, const char*);
void setScalebarBlueY(int value, double, const char*);
void setScalebarRedZ(int value, double, const char*);
void setScalebarGreenZ(int value, double, const char*);
void setScalebarBlueZ(int value, double, const char*);
void setScalebarRedGap(int value, double, const char*);
void setScalebarGreenGap(int value, double, const char*);
void setScalebarBlueGap(int value, double, const char*);
// The "Reset cursor options" check list; nothing is reset when it is left by a press outside.
void onResetCursorOptions();

// The options' reset values.
constexpr int kCursorPixelWidthReset = 4;
constexpr double kScalebarMarkerSizeReset = 1.0;
extern const int kScalebarColorReset[4][3];
// The settings behind the eight rows of the reset list, in their order, back to their reset
// values (row 0 shading .. 7 gap colour).
void resetCursorOption(int row);
