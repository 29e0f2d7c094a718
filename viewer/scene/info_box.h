// The info box of a model window: its colour key and status lines.
//
// The box sits in a corner of the window (its OverlayBox in the WindowRecord, dragged with
// the middle button) and shows, as the window's 17 switches choose (viewer/scene/color_key.h):
// the key's title, the active property and its units, the key's coloured bars with their
// frames, the property's shown range and the labels, the primary and active-edit file
// names, the units, the Z exaggeration, the view angles, the front and chair cut positions
// and the orientation triad. The box is drawn in panel units (window pixels divided by the
// panel scale), y up from the window's bottom. Texts that change rarely are cached until
// their change flag of the frame (gChangeFlags) is raised. Main thread only.
#pragma once

#include <functional>
#include <string>

// Draws the info box of the current model window for key type keyType. With toFront and a
// window id, that window is made current and the box goes into its front buffer. Nothing
// in a main window too small for info boxes.
void drawInfoBox(int keyType, int toFront, int windowId);

// Moves the info box (colour key) of the model window record so that its lower-left corner
// stands at (x, y), window pixels; a coordinate below 0 is left as it is. The box's base takes
// the place, so that a rescale keeps it. In side-by-side stereo the main window and its
// partner show one key, each eye its own: both stand at the place.
struct WindowRecord;
void placeInfoBox(WindowRecord& record, int x, int y);

// A file label: prefix and name; with borders on it is shortened (never below 10
// characters) until 10 + its width / scaleX + 10 fits the box width, and then ends in "...".
// widthInPixels measures a text in the font it is drawn in.
std::string fitFileLabel(const std::string& prefix, const std::string& name, bool borders,
                         const std::function<int(const std::string&)>& widthInPixels, float scaleX);

// The text of an axis's front cut (chair false) or chair cut that the box last showed; ""
// before it showed one.
const std::string& infoBoxCutLabel(int axis, bool chair);
// Forgets every cached text (tests; a new model).
void clearInfoLabelCache();
