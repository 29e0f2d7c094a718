// The commands of the VIEW and SCREEN menus and of POST DATA's vertical faults, polygons,
// well displays and data query program.
//
// The view commands change the view parameters through the setters of view_params.h, which
// keep a side-by-side stereo partner in step, redraw, keep the VIEW menu's dials and fields
// in step and post short messages.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- VIEW

// The dials: the azimuth dial delivers the azimuth, the inclination dial the inclination.
void onAzimuthDial(float azimuth);
void onInclinationDial(float inclination);
// Typed look-point coordinates (the Z field in the displayed, depth-mirrored sense).
void onLookPointX(int, double value, const char*);
void onLookPointY(int, double value, const char*);
void onLookPointZ(int, double value, const char*);
void onLookPointToCursor();
void onResetLookPoint();
// Typed Z exaggeration (shown times the XY-to-Z unit ratio); 0 or less is refused with a
// beep and the field shows the current value again.
void onZExaggeration(int, double value, const char*);
// Exaggeration times or over 1.25.
void onStretch();
void onFlatten();
// The zoom of the window of the last input event times or over 0.85.
void onZoomIn();
void onZoomOut();
void onPerspective(int state);
// " Reset attributes": the "Reset attributes" list, run until "No more resets" is chosen (a
// click outside or on the separator resets nothing), then the checked rows reset from the
// last to the first; "   All program attributes" (restoreLoadedState) is performed alone.
void onResetAttributes();
// The rows the user checked, ids from 20 down to 1; none when the list was left.
std::vector<int> chooseResetRows();
// Ctrl+Home: the state computed at load time (restoreLoadedState), the font set by the
// screen, every window and the current menu drawn again.
void onResetAllAttributes();
void onReadVue();
void onSaveVue();
// " Clone view": a clone window with the main window's view or the top planar view
// (refused in side-by-side stereo).
void onCloneView();
// The arrow keys (window of the last input event): Left and Right the azimuth up and down by
// the azimuth dial's arrow step, wrapped into [0, 360); Up and Down the inclination down and
// up by the inclination dial's step, stopping at -90 and 90 with a message (at the limit
// already, only a beep).
void rotateViewLeftKey();
void rotateViewRightKey();
void tiltViewUpKey();
void tiltViewDownKey();
// Ctrl with an arrow key: the look point turns by 2.5 degrees (perspective; the matching
// angle in orthographic projection) around the eye, which stays put; Ctrl+Left and +Right
// turn the sight line sideways, Ctrl+Up and +Down up and down. The command then keeps
// reading input: each further arrow press shifts again, the release of Ctrl ends it.
void shiftLookPointOnce(int keyCode);
void shiftLookPointRight();
void shiftLookPointLeft();
void shiftLookPointDown();
void shiftLookPointUp();
void dragViewCtrl();
void dragViewShift();
void dragViewAlt();
// The move modes of a plain drag (gMoveMode): Ctrl+` the wireframe (0) or nothing (3),
// Alt+` the scattered data (1) or nothing, Shift+` the full model (2) or nothing.
void toggleWireframeMove();
void toggleFullModelMove();
void toggleScatteredDataMove();

// ---------------------------------------------------------------- SCREEN

// " Color key display" of the event window: a list of "Turn off" and the kinds that apply
// (none with one kind: the key switches on or off); the kind already shown changes nothing.
void onColorKeyDisplay();
// " Edit color key": the 17 info lines checked on or off; "Reset to defaults" acts at once
// and stays even when the list is left by a click outside.
void onEditColorKey();
void onSliceMarkersDisplay(int state);
// 1 when chair mode is on for the faces model or the loaded 3D grid (what chair markers need).
int isAnyChairModeOn();
void onChairMarkersActive(int state);
void onEditTitles();
void onAutoRemoveInfoBoxes(int state);
void onSelectScreenAnnotation();
void onScreenAnnotationDisplay(int state);
void onSaveScreenAnnotation();
void onDoubleBufferMode(int state);
void onPushWindows();
void onPopWindows();
void onGetPreviousFrame();
// " Deferred mode": frames are refused until it ends or " Redraw" lifts it for one frame
// (which also puts a pending full-screen change into effect).
void onDeferredMode(int state);
void onRedraw();
void onLineAntialiasing(int state);
void onChooseLogo();
// The logo of a kind (0 off, 1 offices label, 2 software label) shown or taken away, its
// box with it, through later loads too. The vue reader's "logo".
void showLogo(int kind);
void onSingleBufferKey();
// Whether a screen annotation file is named.
int isScreenAnnotationFileNamed();

// ---------------------------------------------------------------- POST DATA overlays

void onSelectVerticalFaultFile();
void onFaults(int state);
void onFaultCurtain(int state);
void onSelectPolygonFile();
void onPolygons(int state);
void onPolygonCurtain(int state);
void onSelectWellDisplayFile();
void onSaveWellDisplayFile();
void onWellDisplay(int state);
// The file chosen in " Select vertical fault file" (polygonFile 0) or " Select polygon
// file" (1): the loaded file chosen again is taken away, another one loaded and shown.
void takeOverlayFileChoice(int polygonFile, const std::string& chosen);
// Whether a vertical-fault or a polygon file is chosen.
int isVerticalFaultFileChosen();
int isPolygonFileChosen();

// ---- data query programs (gDisplaySettings.queryproglist): kept, chosen and written to vue
// files, never started.

// The path of the active program ("" for none): the first selected one after a choice.
extern std::string gActiveQueryProgram;
// " Select data query program": the list with a check per program (choosing one makes it
// the only selected and active one, or none when it was unchecked), then "Select new program
// name"; with an empty list the name is asked at once.
void onSelectQueryProgram();
// Asks for a program name: a known path is selected (already active: a message), an unknown
// one appended; either way it becomes the only selected and the active program.
void promptQueryProgram();
// Empties the list (1); appends one; sets the selected flag of the program named name
// (exact), or of every program for a null name (1 when found); counts; the first selected.
int clearQueryPrograms();
void addQueryProgram(const std::string& name, const std::string& path, int selected);
int selectQueryProgram(const char* name, int value);
int countQueryPrograms();
int selectedQueryProgram(std::string* name, std::string* path);
