// The commands of the AXES menu: line widths, label and caption sizes, the tick lattice,
// local coordinates, axis labels and captions, tick intervals and references, and the
// "Reset axes" check list. The axes themselves are drawn by the scene from these settings
// (viewer/scene/axes_drawing.h, axis_labels.h).
//
// Every change that shows is followed by a refresh: gFrameDrawn cleared and every model
// window drawn again.
#pragma once

// Width and size fields (the AXES menu's untyped fields): each opens its list of values
// (1..4 for widths, 1..6 for sizes), stores the choice and shows it in the field; a choice
// refreshes only when the element it changes is shown. No choice changes nothing.
void onAxesPixelWidth(int, double, const char*);
void onLabelsPixelWidth(int, double, const char*);
void onLatticePixelWidth(int, double, const char*);
void onLabelsSize(int, double, const char*);
void onCaptionPixelWidth(int, double, const char*);
void onCaptionSize(int, double, const char*);

// " Lattice": warns that the lattice of a rotated frame does not follow the slices.
void onLattice(int state);
// " Local mode": the model's X/Y minimum becomes the origin, or stops being it.
void onLocalMode(int state);
// " Labels": inside the model (main window zoom below 1) the labels cannot show: the toggle
// is shown off again with a beep and a message, while the setting stays on.
void onAxesLabels(int state);
// " X", " Y", " Z" captions: an empty caption is asked for first; no answer leaves it off.
void onCaptionX(int state);
void onCaptionY(int state);
void onCaptionZ(int state);
// " Edit axes' caption": a caption typed for the axis chosen, then shown.
void onEditAxesCaption();

// Tick intervals: a value not in (0, range of the axis] is refused with a beep and replaced
// by the nice fifth of the range (no longer counted as typed); nothing is redrawn then.
void onTickIntervalX(int, double value, const char*);
void onTickIntervalY(int, double value, const char*);
void onTickIntervalZ(int, double value, const char*);
void onTickReferenceX(int, double value, const char*);
void onTickReferenceY(int, double value, const char*);
void onTickReferenceZ(int, double value, const char*);

// " Reset axes": the sticky list of 19 rows, run until "No more resets"; the checked rows
// are reset in order. Returns nothing; the resets refresh and show AXES again.
void onResetAxes();
// Resets one row (ids 1..19) of "Reset axes"; 0 for other ids.
int resetAxesRow(int id);
// The longest caption kept.
constexpr int kMaxAxisCaption = 60;
