// The help pages' texts, by topic number (0 .. 355).
#include "viewer/menus/help_pages.h"

#include <cstdio>
#include <sstream>

#include "viewer/shell/versions.h"

namespace {

// The first line of every page; null for the topics without a page.
const char* const kFirstLines[kHelpTopicCount] = {
    "The Manipulate menu controls:",  // 0
    "The Screen menu controls:",  // 1
    "The Color menu controls:",  // 2
    "The Post Data menu controls:",  // 3
    "The View menu controls:",  // 4
    "The File menu controls:",  // 5
    "Exit  the  %s  program.",  // 6 (the full page names the program)
    "The Main menu allows access",  // 7
    "Increase the current Z",  // 8
    "Decrease the current Z",  // 9
    "Move the user's eyepoint 15 %",  // 10
    "Move the user's eyepoint 15 %",  // 11
    "Reset the X, Y, and Z axis",  // 12
    "Allow the user to select from a",  // 13
    "Reset isosurfaces to the minimum",  // 14
    "This slider controls X - axis slicing.",  // 15
    "This slider controls Y - axis slicing.",  // 16
    "This slider controls Z - axis slicing.",  // 17
    "This dial controls the azimuth.",  // 18
    "This dial controls inclination.",  // 19
    "This slider controls isosurface",  // 20
    "Display only the isosurface levels",  // 21
    "Display only the isosurface levels",  // 22
    "Toggle planar annotation on/off,",  // 23
    "Create a vue file which contains",  // 24
    "Read a vue file and set the",  // 25
    "For mixed - unit model spaces,",  // 26
    "Toggle between displaying the",  // 27
    "Select or deselect field names for",  // 28
    "For mixed - unit model spaces,",  // 29
    "Push the 3D Ivevuz model and",  // 30
    "Pop the 3D Ivevuz model and",  // 31
    "Resize the 3D Ivevuz model",  // 32
    "Toggle the Color Key",  // 33
    "Adjust the level of the",  // 34
    "Toggle the data tick mark lattice",  // 35
    "Toggle the slice brackets on and",  // 36
    "A new display or sub title up to",  // 37
    "Save the currently displayed",  // 38
    "Enter the Color Editor, which",  // 39
    "Reverse the colors in the portion",  // 40
    "Specify a property color file to be",  // 41
    "If multiple display files have been",  // 42
    "If multiple display files have been",  // 43
    "If multiple display files have been",  // 44
    "If multiple display files have been",  // 45
    "The user may display out of",  // 46
    "The user may display out of",  // 47
    "The sequence of selected files",  // 48
    "The entire 3D Ivevuz model",  // 49
    "A portion of the 3D Ivevuz model",  // 50
    "The primary 3D model window will",  // 51
    "The primary 3D model window",  // 52
    "Specify the image file format to",  // 53
    "Save the current model window",  // 54
    "Allow user to sweep out a partial",  // 55
    "Clear the partial area box,",  // 56
    "The Output menu controls:",  // 57
    "Chair mode allows the user to",  // 58
    "Alternate between displaying",  // 59
    "The Zone menu controls:",  // 60
    "By default, the chair subsection",  // 61
    "Allow the user to change multiple",  // 62
    "Used in conjunction with deferred",  // 63
    "The user may choose whether to",  // 64
    "Any portion of the color key can",  // 65
    "When changing current slices by",  // 66
    "Toggles between the most recent",  // 67
    "Toggle between displaying",  // 68
    "Toggle the display of individual",  // 69
    "Toggle the display of Z color",  // 70
    "Toggle the enabling of chair",  // 71
    "Run a script from a file composed",  // 72
    "The Capture Data menu controls:",  // 73
    "The slider arrows change the",  // 74
    "Slider value boxes display current",  // 75
    "Slider value boxes display current",  // 76
    "The lookpoint is a location within",  // 77
    "The lookpoint is a location within",  // 78
    "The lookpoint is a location within",  // 79
    "The Edit Data menu controls:",  // 80
    "The Lighting menu controls:",  // 81
    "Set the current lookpoint position",  // 82
    "Reset the X, Y, and Z lookpoint",  // 83
    "Specify the minimum Z contour",  // 84
    "Specify the maximum Z contour",  // 85
    "Specify the Z color - filled contour",  // 86
    "Specify the distance outside of",  // 87
    "Specify the distance outside of",  // 88
    "Reset the X, Y, and Z clipping",  // 89
    "Select a single annotation file to",  // 90
    "Allan fault planes allow both",  // 91
    "Create tielines through selected",  // 92
    "This slider controls the X",  // 93
    "This slider controls the Y",  // 94
    "This slider controls the Z",  // 95
    "Toggle the 3D cursor display.",  // 96
    "Toggle three transparent planes",  // 97
    "Save the 3D cursor X, Y, and",  // 98
    "Specify and open a capture file.",  // 99
    "Save the relevant X, Y, Z, P, and",  // 100
    "Save the relevant X, Y, Z, P, and",  // 101
    "Save the X, Y, Z and P values,",  // 102
    "Toggle the instant volumetrics",  // 103
    "Specify the volume conversion",  // 104
    "Display the scattered data using",  // 105
    "Specify the material specularity,",  // 106
    "If a data file is the primary model,",  // 107
    "Specify the scene ambience, or",  // 108
    "Allow the user to specify",  // 109
    "Specify which zones are capable",  // 110
    "Specify whether the transparent",  // 111
    "Select a single scattered data file",  // 112
    "Toggle on/off scattered data using",  // 113
    "Create a new scattered data file.",  // 114
    "Create a new line by specifying",  // 115
    "Add either a single data point or",  // 116
    "End the creation of a new line.",  // 117
    "Assign a featureid and featurecol",  // 118
    "Insert new data point into a line",  // 119
    "Return to normal data picking,",  // 120
    "The user may save the displayed",  // 121
    "Specify the azimuth of the infinite",  // 122
    "Specify the inclination of the",  // 123
    "The Well Positioning menu controls:",  // 124
    "Display a popup menu which",  // 125
    "Toggles property interpolation on",  // 126
    "Toggle the display of individual",  // 127
    "Select the pixel width of the",  // 128
    "Toggle on and off the Z",  // 129
    "Clone a new 3D model window.",  // 130
    "Specify a scale factor for the",  // 131
    "The dial arrows change the",  // 132
    "Dial value boxes display current",  // 133
    "Toggle the buffer mode between",  // 134
    "Toggle between smooth shading",  // 135
    "Select which zones to display",  // 136
    "The 3D stereo menu controls:",  // 137
    "Select the pixel widths of the",  // 138
    "Select a single screen annotation",  // 139
    "Toggle the screen annotation on",  // 140
    "Toggle the data lines which join",  // 141
    "For sliced faces files, enables",  // 142
    "The Animation menu controls:",  // 143
    "Select a single vertical fault file",  // 144
    "Toggle the vertical fault file",  // 145
    "Toggle the vertical fault curtain",  // 146
    "Select a single polygon file to",  // 147
    "Toggle the polygon file display",  // 148
    "Run the data animation, which",  // 149
    "Specify the time increment for",  // 150
    "Specify the minimum number of",  // 151
    "Animate the time sequence as",  // 152
    "For automatic sequencing, the full",  // 153
    "The Transparency menu controls:",  // 154
    "This slider controls the intensity",  // 155
    "Specify the azimuth of the 2nd",  // 156
    "Specify the inclination of the",  // 157
    "Add or subtract a second light",  // 158
    "Close the previously specified",  // 159
    "Use the property or zone colors,",  // 160
    "Use the special fault color",  // 161
    "End the current line at the",  // 162
    "Delete a single data point or",  // 163
    "Move a single data point or entire",  // 164
    "Animate the time sequence with",  // 165
    "This slider controls the intensity",  // 166
    "Using a perspective projection",  // 167
    "Toggle the model's axes",  // 168
    "Toggle the model's axes",  // 169
    "Select the pixel widths of the",  // 170
    "Select the size of the model's",  // 171
    "If the user has previously",  // 172
    "If the user has previously",  // 173
    "If the user has previously",  // 174
    "Allow the user to add an X, Y,",  // 175
    "Select the pixel widths of the",  // 176
    "Select the size of the model's",  // 177
    "Allow the user to reset all the",  // 178
    "Specify the X axes tick mark",  // 179
    "Specify the Y axes tick mark",  // 180
    "Specify the Z axes tick mark",  // 181
    "Specify the X tick mark reference",  // 182
    "Specify the Y tick mark reference",  // 183
    "Specify the Z tick mark reference",  // 184
    "The Axes menu controls:",  // 185
    "Allow the user to specify",  // 186
    "Toggle the drawing of all interior",  // 187
    "Toggle local mode on / off.",  // 188
    "Specify the starting color level,",  // 189
    "Specify the color step from one",  // 190
    "Specify the starting color level,",  // 191
    "Specify the color step from one",  // 192
    "Toggle the display of the Time",  // 193
    "Create new tubes, edit existing",  // 194
    "Toggle whether displayed tubes",  // 195
    "Edit the color or pixel width of",  // 196
    "Calculate a well display from a",  // 197
    "Toggle the well display",  // 198
    "The Image menu controls:",  // 199
    "Toggle between applying chair",  // 200
    "Toggle the transparency of the",  // 201
    "This slider controls the location",  // 202
    "Click the left mouse button within",  // 203
    "Toggle the polygon curtain on",  // 204
    "Toggle line anti-aliasing on and",  // 205
    "Toggle the colors of specified",  // 206
    "Toggle between displaying the",  // 207
    "This slider controls property",  // 208
    "Display only the property levels",  // 209
    "Display only the property levels",  // 210
    "Allow the user to specify program",  // 211
    "The Allan Fault menu controls:",  // 212
    "Specify path and program name",  // 213
    "Reverse the background color",  // 214
    "Position the 3D cursor at the",  // 215
    "Toggle the display of the data",  // 216
    "If a previous script has been",  // 217
    "Toggle between the default style",  // 218
    "Extend a specified well from the",  // 219
    "Toggle the display of dip / dipazm",  // 220
    "Toggle the display of the",  // 221
    "Toggle the display of the",  // 222
    "Specify the interval used between",  // 223
    "Create a well path by interpolating",  // 224
    "Toggle between the original data",  // 225
    "Specify a dogleg severity which",  // 226
    "Toggle highlighting of interpolated",  // 227
    "Extend a specified well along the",  // 228
    "Specify vector extension distance",  // 229
    "Save the currently loaded faces",  // 230
    "Toggle the fault, zone, and / or",  // 231
    "Select the fault, zone, and / or",  // 232
    "Select the fault, zone, and / or",  // 233
    "Select an image registration file,",  // 234
    "Select a wellid or lineid from a",  // 235
    "Save the data point on the",  // 236
    "Toggle between displaying each",  // 237
    "The Earthquake Foci menu controls:",  // 238
    "Specify an image size (in pixels)",  // 239
    "Mark and unmark the 3D cursor",  // 240
    "Mark and unmark the 3D cursor",  // 241
    "Toggle data point clipping, which",  // 242
    "Toggle data point capping, which",  // 243
    "The Flow Vector menu controls:",  // 244
    "Select a flow vector 3D grid file.",  // 245
    "Toggle the flow vectors display",  // 246
    "Specify the X skip factor. Only",  // 247
    "Specify the Y skip factor. Only",  // 248
    "Specify the Z skip factor. Only",  // 249
    "Specify a scale factor to be",  // 250
    "Select the flow vector colors by",  // 251
    "Reset the flow vector skip",  // 252
    nullptr,  // 253
    "Start the well toolbox program.",  // 254
    "Specify the IP address and port",  // 255
    "After both machines' connections",  // 256
    "Toggle the transparency of the",  // 257
    "Toggle the transparency of the",  // 258
    "Toggle on and off the X",  // 259
    "Toggle on and off the Y",  // 260
    "Toggle on and off the Z",  // 261
    "This slider controls the location",  // 262
    "This slider controls the location",  // 263
    "Select a 3D grid file for planar",  // 264
    "Specify a scale factor applied to",  // 265
    "Toggle draped annotation on/off,",  // 266
    "Select a binary well display file",  // 267
    "Save a binary well display file",  // 268
    "Disconnect the socket connection",  // 269
    "Toggle the transparency of the",  // 270
    "Select a 3D grid for display in",  // 271
    "Select an indicator grid, which",  // 272
    "Select the rendering style for 3D",  // 273
    "Adjust the transparency of the",  // 274
    "Select whether X, Y, or Z planar",  // 275
    "With the delete / move operations,",  // 276
    nullptr,  // 277
    "Adjust the position of the 3D",  // 278
    "Adjust the position of the 3D",  // 279
    "Adjust the position of the 3D",  // 280
    "The 3D Grid menu controls:",  // 281
    "Toggle on / off the",  // 282
    "Specify a zone color file to be",  // 283
    "Specify a Z color file to be",  // 284
    "Specify a feature color file to be",  // 285
    "Specify a time color file to be",  // 286
    "Specify a property color file to",  // 287
    "Print the 3D Ivevuz version",  // 288
    nullptr,  // 289
    nullptr,  // 290
    "When a 3D grid is loaded as a",  // 291
    "Configure the Zone menu so",  // 292
    "Configure the Zone menu so",  // 293
    "This value box shows the model",  // 294
    "The 3D Cursor menu controls:",  // 295
    "Specify the 3D cursor scalebar",  // 296
    "Specify the 3D cursor scalebar",  // 297
    "Toggle between automatically",  // 298
    "Select the pixel width of the 3D",  // 299
    "Toggle between drawing the 3D",  // 300
    "Toggle between subdividing the",  // 301
    "Specify the pixel width of the",  // 302
    "Toggle the 3D cursor scalebar",  // 303
    "Specify a scale factor to apply to",  // 304
    "Display the 3D Cursor Options",  // 305
    "Specify the RGB color used for",  // 306
    "Specify the RGB color used for",  // 307
    "Specify the RGB color used for",  // 308
    "Specify the RGB color for the",  // 309
    nullptr,  // 310
    "Allow the user to specify",  // 311
    "Run a 3D grid animation, moving",  // 312
    "Pause a 3D grid animation with",  // 313
    "Select the 3D grid X planar",  // 314
    "Select the 3D grid Y planar",  // 315
    "Select the 3D grid Z planar",  // 316
    "When reaching the last slice in",  // 317
    "When reaching the last slice in",  // 318
    "Toggle the animation between",  // 319
    "Specify the minimum number of",  // 320
    "Toggle stereo3D mode on available",  // 321
    "For JPEG output, greater image",  // 322
    "Move from the current working",  // 323
    "Continuously update the specified",  // 324
    "Change values for special fields,",  // 325
    nullptr,  // 326
    "Undo the last data edit. The",  // 327
    "Selecting this allows consecutive",  // 328
    "Toggle between a continuous",  // 329
    "Specify the color step from one",  // 330
    "Specify the starting color level,",  // 331
    "When picking on an XYZ axis,",  // 332
    "Toggle between coloring the 3D",  // 333
    "Digitize single points or a line of",  // 334
    "Edit the P values list used in",  // 335
    "After interpolating a well, the user",  // 336
    "Select field on popup menu for",  // 337
    "Move the X, Y, or Z front slice",  // 338
    "Redo the last data edit that was",  // 339
    "Automatically disable the colorkey",  // 340
    "Specify a feature color file to be",  // 341
    "Undo or redo one or more data",  // 342
    "Redo all edits made to active",  // 343
    "Toggle the display of any data",  // 344
    "Select one data file as \"active\",",  // 345
    "When more than one property",  // 346
    "Decrease the distance between",  // 347
    "Increase the distance between",  // 348
    "Decrease the distance to the",  // 349
    "Increase the distance to the",  // 350
    "Reset the stereo eyepoint offset",  // 351
    "Toggle the display of the",  // 352
    "During data or 3D grid animation,",  // 353
    "Specify the base name to be",  // 354
    "Specify the starting index to be",  // 355
};

// The pages given in full, each a topic and its lines (at most seven).
struct FullPage {
    // The key pageOf searches for. The position in kFullPages means nothing, so topics may leave
    // gaps; the first entry with a matching number is the one used.
    int topic;
    // A page with fewer lines leaves the remaining pointers null, and pageOf stops at the first
    // null. A null placed between two lines would therefore hide everything after it. A page that
    // fills the array has no null and ends at the array's bound; one line more than that does not
    // compile.
    const char* lines[kHelpPageLines];
};
// These pages win over the other two tables, because pageOf searches here first. Their lines are
// shown as typed: runs of blanks and blanks at the end survive, since the text does not go through
// wordsOf. Any change to the spacing here is thus visible on the page. Topic 6 is the exception in
// one respect: its line is a printf format that receives the program name.
const FullPage kFullPages[] = {
    {0, {"The  Manipulate menu  controls:", "     1)  Primary/secondary model selection", "     2)  X, Y, and Z slicing", "     3)  Property isosurface levels", "     4)  Chair mode"}},
    {1, {"The  Screen  menu  controls:     ", "     1)  Color  key  display", "     2)  Screen  annotation", "     3)  Full  screen  mode", "     4)  Double  buffer  mode", "     5)  Deferred  mode", "     6)  Line  anti-aliasing"}},
    {2, {"The  Color  menu  controls:       ", "    1)  Color  editors", "    2)  Color  file  selection", "    3)  Scattered  data  colors", "    4)  Fault  face  color", "    5)  Fault  block  color", "    6)  Background  color"}},
    {3, {"The  Post  Data  menu  controls:     ", "    1)  Symbol display", "    2)  Data clipping", "    3)  Vertical  fault / polygon  display", "    4)  Annotation display", "    5)  Directed well display", "    6)  Data query program"}},
    {4, {"  The  View  menu  controls:              ", "1)  Azimuth, inclination, zoom, lookpt", "2)  Z  exaggeration", "3)  Perspective  projection", "4)  Reset  attributes", "5)  Read  and  save  vue  files", "6)  Clone  view"}},
    {5, {"The  File  menu  controls:         ", "     1)  Change  directory", "     2)  Forward  file  cycling", "     3)  Backward  file  cycling", "     4)  Random  file  access", "     5)  File  cycle  edit", "     6)  Synchronize  viewers"}},
    {6, {"Exit  the  %s  program."}},
    {7, {"The  Main  menu  allows  access", "to  all  the  submenus."}},
    {57, {"The  Output  menu  controls:     ", "     1) Image  size  options", "     2) Printer / file  output", "     3) Output  execution."}},
    {60, {"The  Zone  menu  controls:           ", "   1)  Primary/secondary model selection", "   2)  Property / zone  colors", "   3)  Zone / fault block display", "   4)  Z  color  filled  contours", "   5)  Zone  chair  mode", "   6)  Volume  outline  display"}},
    {73, {"The  Capture  Data  menu  controls:", "     1)  3D  cursor  capture", "     2)  Data  point  capture", "     3)  Polygon  capture", "     4)  Volumetrics", "     5)  VRML  capture"}},
    {74, {"The    slider    arrows    change    the", "position   of   the  handles  by  small", "increments.  The user  specifies  the", "slider    increment   by   clicking   on", "an   arrow   with   the   right    mouse", "button  and  entering  the  preferred", "arrow  change  amount."}},
    {75, {"Slider  value  boxes  display  current", "settings   of   slider   handles.   Enter", "direct   values   by   clicking  on  box", "with  the  left mouse  button.  Toggle", "between      data     and      increment", "values   by   clicking  on  a  box  with", "the  right  mouse  button."}},
    {76, {"Slider  value  boxes  display  current", "settings   of   slider   handles.   Enter", "direct   values   by   clicking    on    a", "box  with  the  left  mouse  button."}},
    {80, {"The  Edit  Data  menu  controls:", "    1)  Display / Create Data", "    2)  Add / Edit Data", "    3)  Tielines", "    4)  Data line tubes", "    5)  Save data file"}},
    {81, {"The  Lighting  menu  controls:       ", "     1)  Light azimuth and inclination", "     2)  Adding  a  second  light", "     3)  Scene ambience", "     4)  Material specularity", "     5)  Smooth  shading"}},
    {124, {"The Well Positioning menu controls:", "     1)  Well  extension", "     2)  Well  interpolation", "     3)  Well  positioning  toolbox"}},
    {132, {"The    dial     arrows     change     the", "position   of   the  handles  by  small", "increments.  The user  specifies  the", "dial  increment  by   clicking  on   an", "arrow     with     the     right     mouse", "button  and  entering  the  preferred", "arrow  change  amount."}},
    {133, {"Dial  value  boxes  display  current", "settings   of  a  dial  handle.   Enter", "a   direct   value   by    clicking   on", "the    box   with   the    left    mouse", "button."}},
    {137, {"The  3D stereo menu controls:", "       1)  Stereo3d toggle", "       2)  Stereo eye offset", "       3)  Stereo focus point", "       4)  Stereo reset", "       5)  Stereo info box"}},
    {143, {"The  Animation  menu  controls:", "     1)  Vue  file  scripting", "     2)  Data animation"}},
    {154, {"The  Transparency  menu  controls:   ", "     1)  Zone  transparency  display", "     2)  Prop / zone transparency color", "     3)  Transparency  level"}},
    {185, {"The  Axes  menu  controls:        ", "     1)  Axes & Labels display", "     2)  Tick mark lattice", "     3)  Local mode", "     3)  Axes tickmark interval", "     4)  Tickmark reference values", "     5)  Axes captions"}},
    {199, {"The  Image  menu  controls:          ", " 1) Image registration selection", " 2) Zone image draping", " 3) Planar image display", " 4) Transparent planar image display"}},
    {212, {"The  Allan  Fault  menu  controls:   ", "     1)  Allan  fault  plane  display", "     2)  Allan  property / zone  colors", "     3)  Allan  zone  removal", "     4)  Allan  property  display"}},
    {238, {"The  Earthquake Foci menu controls:", "     1)  Earthquake fault planes", "     2)  TNP axes display"}},
    {244, {"The  Flow Vector menu controls:", "     1)  Flow vector display", "     2)  Vector skip factors", "     3)  Vector scale factors", "     4)  Vector colors"}},
    {281, {"The  3D  Grid  menu  controls:     ", "    1)  3D / indicator  grid  selection", "    2)  3D  grid  render  style", "    3)  3D  grid  transparency", "    4)  3D  grid  planar  slices"}},
    {295, {"The  3D  Cursor  menu  controls:     ", "     1)  3D  cursor  location", "     2)  3D  cursor  snapping", "     3)  3D  cursor  marks", "     4)  3D  cursor  tickmark intervals"}},
};

// What the pages say after their first line, as running text: laid out at lookup into
// lines of about kHelpLineWidth characters, justified by runs of blanks.
struct FurtherText {
    // Joins the text to the entry of the same number in kFirstLines. A topic that also stands in
    // kFullPages would not have its text here shown, because the full page is returned before this
    // table is searched.
    int topic;
    // Running text that continues the sentence begun by the topic's first line, which is why many
    // entries start in lower case. Line breaks are not stored; layOutPage works them out. After
    // the first line there is room for six lines of 40 characters, and what goes beyond that is
    // cut off without a sign.
    const char* text;
};
// Where a text is split over several literals the compiler joins them directly, so each part but
// the last must end in a blank or two words would run together. Extra blanks do no harm, as the
// text is split into words again. A percent sign needs no doubling here, because these texts are
// not used as a format.
const FurtherText kFurtherTexts[] = {
    {8, "exaggeration of the model by a factor of 1.25."},
    {9, "exaggeration of the model by a factor of 1.25."},
    {10,
     "closer to (Zoom in) or farther from (Zoom out) the lookpoint, which enlarges "
     "or shrinks the model in the window."},
    {11,
     "closer to (Zoom in) or farther from (Zoom out) the lookpoint, which enlarges "
     "or shrinks the model in the window."},
    {12, "slices to the full extent of the model, so that the whole model is shown again."},
    {13,
     "list of view settings to reset to their values at start-up. Click the rows to "
     "reset, then \"No more resets\"."},
    {14, "and maximum values of the active property, so that every level is shown again."},
    {15,
     "Drag the handles to set the lowest and highest X of the part of the model "
     "shown; in chair mode the third handle places the chair."},
    {16,
     "Drag the handles to set the lowest and highest Y of the part of the model "
     "shown; in chair mode the third handle places the chair."},
    {17,
     "Drag the handles to set the lowest and highest Z of the part of the model "
     "shown; in chair mode the third handle places the chair."},
    {18,
     "Drag its pointer around the dial to turn the model about the vertical axis. "
     "The value box shows the azimuth in degrees."},
    {19,
     "Drag its pointer to tilt the model from a view from the side to a view from "
     "above. The value box shows the angle in degrees."},
    {20,
     "levels of the active property. The two handles set the lowest and highest "
     "property values shown."},
    {21, "inside the range set by the handles of the property level slider."},
    {22, "outside the range set by the handles of the property level slider."},
    {23, "drawn flat at its own elevation. An annotation file must be selected first."},
    {24,
     "the current view: angles, zoom, lookpoint, slices, colors and display "
     "settings. The file name is typed on the prompt line."},
    {25, "current view from its settings. What the file does not name is left as it is."},
    {26, "choose the units in which captured distances are reported."},
    {27,
     "slices of the 3D grid where they were placed and letting them follow the "
     "slices of the model."},
    {28,
     "picking and editing data points. The fields chosen are shown when a point is "
     "picked and asked for when one is edited."},
    {29, "choose the units in which computed volumes are reported."},
    {30, "menu windows behind every other window on the screen."},
    {31, "menu windows in front of every other window on the screen."},
    {32, "window to fill the whole screen. Press again to give the window its former size."},
    {33, "on and off in the information box of the model window."},
    {34,
     "transparent zones, from opaque to almost invisible. Only zones made capable of "
     "transparency change."},
    {35, "on and off. The lattice draws lines through the model box at the tick mark intervals."},
    {36, "off. The brackets mark the positions of the current slices on the box around the model."},
    {37,
     "a line long may be typed in place in the model window. Return ends it; drag a "
     "title's box with the middle button to move it."},
    {38, "screen annotation to its file, with the boxes moved or edited in the model window."},
    {39,
     "changes the colors of a color table by index or by value, with the RGB, CMY, "
     "HSV or HLS sliders."},
    {40, "of the color table in use, so that the lowest value takes the color of the highest."},
    {41, "used for the property colors of the model, chosen from a list of .pclr files."},
    {42, "given, load the next file of the cycle and reset the view to its values at start-up."},
    {43, "given, load the next file of the cycle and keep the current view."},
    {44,
     "given, load the previous file of the cycle and reset the view to its values at "
     "start-up."},
    {45, "given, load the previous file of the cycle and keep the current view."},
    {46,
     "sequence any file of the cycle, chosen from a list. The view is reset to its "
     "values at start-up."},
    {47, "sequence any file of the cycle, chosen from a list. The current view is kept."},
    {48, "may be edited: files are ticked into or out of the cycle in the file lists."},
    {49, "window is output, at the image size chosen."},
    {50, "window, swept out with the mouse, is output."},
    {51, "be written to an image file in the format chosen."},
    {52, "will be sent to the printer."},
    {53, "be used when the model window is written to a file."},
    {54, "to the printer or to the image file, as chosen above."},
    {55, "area of the model window with the left mouse button. Only that area is output."},
    {56, "so that the entire model window is output again."},
    {58,
     "cut a corner out of the model and see inside it on three faces. The third "
     "handles of the slicing sliders place the chair."},
    {59, "the chair as solid blocks and as the shells of its faces."},
    {61, "moves with the slices. Freeze keeps the chair in place while the slices change."},
    {62, "settings without a redraw after each one. Press \"Redraw\" to see them all at once."},
    {63, "mode: redraw the model windows with every change made since the last redraw."},
    {64,
     "show the color key in the information box of the model window, and which "
     "colors it shows."},
    {65, "be edited: its range, its labels and the number of entries shown."},
    {66,
     "dragging in the model window, show markers at the positions of the chair and "
     "the slices."},
    {67, "frame and the current one, so that two views may be compared."},
    {68, "property colors and zone colors on the faces of the model."},
    {69, "zones, chosen from a list of the zones of the model."},
    {70, "filled contours on the faces of the model, colored by elevation."},
    {71, "mode for single zones: the chair is then cut out of the zones chosen only."},
    {72, "of vue keywords, to animate the viewer or to build a view step by step."},
    {77,
     "the model about which it turns and toward which the eyepoint moves. Type its X "
     "coordinate here."},
    {78,
     "the model about which it turns and toward which the eyepoint moves. Type its Y "
     "coordinate here."},
    {79,
     "the model about which it turns and toward which the eyepoint moves. Type its Z "
     "coordinate here."},
    {82, "to the position of the 3D cursor."},
    {83, "coordinates to the centre of the model."},
    {84, "value: the elevation at which the filled Z contours begin."},
    {85, "value: the elevation at which the filled Z contours end."},
    {86, "interval: the step in elevation from one contour color to the next."},
    {87, "the X and Y slices within which data points are still shown."},
    {88, "the Z slices within which data points are still shown."},
    {89, "distances of the data points back to zero."},
    {90, "be displayed with the model, from a list of annotation files."},
    {91,
     "sides of a fault to be seen at once: the zones that meet the fault on either "
     "side are drawn on its plane."},
    {92, "data points with the suite's tie-line program."},
    {93, "position of the 3D cursor."},
    {94, "position of the 3D cursor."},
    {95, "position of the 3D cursor."},
    {96, "The cursor marks a point in the model; move it with the sliders or by picking."},
    {97, "through the 3D cursor, parallel to the faces of the model box."},
    {98, "Z position to the capture file."},
    {99, "Cursor positions, data points and polygons captured are written to it."},
    {100, "field values of the picked data point to the capture file."},
    {101, "field values of the data points within the slices to the capture file."},
    {102, "of the isosurface polygons to the capture file."},
    {103, "display: the volume of the part of the model shown is computed after every change."},
    {104,
     "factor by which the volumes computed are multiplied, for example to change "
     "their units."},
    {105, "one of the color modes offered: uniform, property, Z, feature or time colors."},
    {106, "the shine of the faces of the model under the lights."},
    {107, "resize the axes of the model to fit the data shown."},
    {108, "the light that reaches every face whatever its direction."},
    {109, "which lighting settings are reset to their values at start-up."},
    {110, "of transparency, from a list of the zones of the model."},
    {111, "zones are drawn in their property colors or in their zone colors."},
    {112, "to add to the data files shown."},
    {113, "points: each data point is drawn as its symbol."},
    {114, "Its name is typed on the prompt line; points and lines are then added with the mouse."},
    {115,
     "its points with the right mouse button in the model window. "
     "The right button picks in picking mode (Shift+` turns it on)."},
    {116, "a line of points to the active edit file."},
    {117, "The line keeps the points given so far."},
    {118, "to the picked data point or line. The right button picks in picking mode (Shift+` turns it on)."},
    {119,
     "between two of its points, picked with the mouse. "
     "The right button picks in picking mode (Shift+` turns it on)."},
    {120, "which ends the current edit operation."},
    {121, "data file with its edits, under its own name or a new one."},
    {122, "light source, in degrees."},
    {123, "infinite light source, in degrees."},
    {125, "offers the choices of this element. Click a row to choose it."},
    {126, "and off: with it the property colors are blended across the faces."},
    {127, "fault blocks, chosen from a list of the fault blocks of the model."},
    {128, "lines drawn, from a list of widths."},
    {129, "planar display on the model."},
    {130, "It shows the same model and can be turned and zoomed on its own."},
    {131, "data symbols: larger than 1 enlarges them, smaller shrinks them."},
    {134,
     "single and double buffering. Double buffering draws each frame out of sight "
     "and shows it complete."},
    {135, "and flat shading of the faces of the model."},
    {136, "with the registered image draped over them, from a list of the zones of the model."},
    {138, "lines drawn, from a list of widths."},
    {139, "file to be drawn over the model window, from a list of screen annotation files."},
    {140, "and off in the model window."},
    {141, "the data points of a line on and off."},
    {142, "slicing along any plane through the model, not only along its axes."},
    {144, "to be displayed with the model, from a list of vertical fault files."},
    {145, "display on and off."},
    {146, "display on and off: the faults are drawn as walls from top to bottom of the model."},
    {147, "be displayed with the model, from a list of polygon files."},
    {148, "display on and off."},
    {149, "shows the data points in the order of their times."},
    {150, "each step of the data animation."},
    {151, "seconds each frame of an animation is shown."},
    {152, "growing lines: each line is drawn up to the current time."},
    {153, "sequence of files in the cycle is run one after the other."},
    {155, "of the first light source."},
    {156, "light source, in degrees."},
    {157, "second light source, in degrees."},
    {158, "source, which lights the model from another direction."},
    {159, "capture file. Nothing more is written to it."},
    {160, "for the faces of the faults."},
    {161, "for the faces of the faults."},
    {162, "point picked, and begin a new one."},
    {163, "an entire line, picked with the mouse. The right button picks in picking mode (Shift+` turns it on)."},
    {164, "line, picked and dragged with the mouse. The right button picks in picking mode (Shift+` turns it on)."},
    {165, "only the points at the current time shown."},
    {166, "of the second light source."},
    {167, "makes near parts of the model larger than far ones, as the eye sees them."},
    {168, "display on and off."},
    {169, "labels on and off."},
    {170, "axes, from a list of widths."},
    {171, "axes labels, from a list of sizes."},
    {172, "typed an X axis caption, show it on the axis or hide it."},
    {173, "typed a Y axis caption, show it on the axis or hide it."},
    {174, "typed a Z axis caption, show it on the axis or hide it."},
    {175, "or Z caption to the axes of the model, typed on the prompt line."},
    {176, "axes' captions, from a list of widths."},
    {177, "axes' captions, from a list of sizes."},
    {178, "settings of this menu to their values at start-up."},
    {179, "interval, the distance between two tick marks along X."},
    {180, "interval, the distance between two tick marks along Y."},
    {181, "interval, the distance between two tick marks along Z."},
    {182, "value: the X at which a tick mark falls."},
    {183, "value: the Y at which a tick mark falls."},
    {184, "value: the Z at which a tick mark falls."},
    {186, "which axes settings are reset to their values at start-up."},
    {187, "faces of the model on and off."},
    {188, "In local mode coordinates are shown from the model's own origin."},
    {189, "the first color used from the color table."},
    {190, "level to the next in the color table."},
    {191, "the first color used for the Z contours."},
    {192, "Z contour to the next in the color table."},
    {193, "information box of the data animation on and off."},
    {194, "ones, toggle their display or delete them."},
    {195, "are closed at their ends."},
    {196, "the tubes chosen."},
    {197, "file of wells with the suite's well display generator."},
    {198, "on and off."},
    {200, "mode to the model alone or also to the data."},
    {201, "Z planar image on and off."},
    {202, "of the planar image."},
    {203, "the box and type a new Z exaggeration; Return ends it."},
    {204, "and off: the polygons are drawn as walls from top to bottom of the model."},
    {205, "off. Smooth lines take longer to draw."},
    {206, "zones on the Allan fault planes."},
    {207, "zones on the Allan fault planes or hiding them."},
    {208, "levels on the Allan fault planes."},
    {209, "inside the range set on the Allan fault planes."},
    {210, "outside the range set on the Allan fault planes."},
    {211, "which Allan fault settings are reset to their values at start-up."},
    {213, "of the data query program, from a list of programs."},
    {214, "between black and white."},
    {215, "point picked with the mouse."},
    {216, "point symbols on and off."},
    {217, "stopped, resume it at the line after the last one run."},
    {218, "of picking and snapping the 3D cursor to surfaces with their values shown."},
    {219, "last point of its path to the 3D cursor."},
    {220, "symbols as ellipses on and off."},
    {221, "fault planes of the earthquake foci on and off."},
    {222, "T, N and P axes of the earthquake foci on and off."},
    {223, "the points of an interpolated well path."},
    {224, "between the points of an existing well."},
    {225, "and the interpolated well path."},
    {226, "marks the points of a well to highlight."},
    {227, "points whose dogleg severity exceeds the cutoff."},
    {228, "direction of its last segment."},
    {229, "along the last segment of the well."},
    {230, "model as a VRML 1.0 file."},
    {231, "block outlines on and off."},
    {232, "block outline colors, from a list."},
    {233, "block outline widths, from a list."},
    {234, "which places images in the model's coordinates."},
    {235, "list of the ids of the active data file."},
    {236, "extended well to the data file."},
    {237, "fault block in its zone colors or in its own color."},
    {239, "for the output, typed on the prompt line."},
    {240, "position as the first mark."},
    {241, "position as the second mark."},
    {242, "hides data points outside the slices and their clipping distances."},
    {243, "draws the data points cut by the slices on the slice faces."},
    {245, "The file is chosen from a list."},
    {246, "on and off."},
    {247, "every n-th vector along X is drawn."},
    {248, "every n-th vector along Y is drawn."},
    {249, "every n-th vector along Z is drawn."},
    {250, "applied to the length of the flow vectors."},
    {251, "their length or in one color."},
    {252, "and scale factors to their values at start-up."},
    {254, "It reads the current view and answers with views that this viewer applies."},
    {255, "number of the other machine, and wait for it to connect."},
    {256, "are initialized, connect them so that each follows the other's view."},
    {257, "planar image on and off."},
    {258, "planar image on and off."},
    {259, "planar image on and off."},
    {260, "planar image on and off."},
    {261, "planar image on and off."},
    {262, "of the planar image."},
    {263, "of the Z planar image."},
    {264, "images, from a list of 3D grid files."},
    {265, "the images."},
    {266, "draped over the faces of the model. An annotation file must be selected first."},
    {267, "to be displayed with the model, from a list of .bwd files."},
    {268, "with the well display calculated."},
    {269, "to the other machine. Each viewer then goes its own way."},
    {270, "image on and off."},
    {271, "the model window, from a list of 3D grid files."},
    {272, "colors the 3D grid by its zones."},
    {273, "grids: cells, faces or planar slices."},
    {274, "3D grid, from opaque to almost invisible."},
    {275, "slices of the 3D grid are shown."},
    {276, "the whole line picked is deleted or moved, not only one point."},
    {278, "grid's X slice."},
    {279, "grid's Y slice."},
    {280, "grid's Z slice."},
    {282, "display of the element named."},
    {283, "used for the zone colors, from a list of .znclr files."},
    {284, "used for the Z colors, from a list of .zclr files."},
    {285, "used for the feature colors, from a list of .fclr files."},
    {286, "used for the time colors, from a list of .tclr files."},
    {287, "be used, from a list of .pclr files."},
    {288, "number."},
    {291, "secondary model, choose which model the menus work on."},
    {292, "that it works on the primary model."},
    {293, "that it works on the secondary model."},
    {294, "coordinate of the slider's position."},
    {296, "interval along X and Y."},
    {297, "interval along Z."},
    {298, "and manually chosen scalebar intervals."},
    {299, "cursor's lines, from a list of widths."},
    {300, "cursor as lines and as shaded bars."},
    {301, "3D cursor at its scalebar intervals."},
    {302, "3D cursor's lines."},
    {303, "on and off."},
    {304, "the scalebar markers."},
    {305, "menu."},
    {306, "the X scalebar: red, green and blue from 0 to 255."},
    {307, "the Y scalebar: red, green and blue from 0 to 255."},
    {308, "the Z scalebar: red, green and blue from 0 to 255."},
    {309, "gaps of the scalebars: red, green and blue from 0 to 255."},
    {311, "which 3D cursor options are reset to their values at start-up."},
    {312, "the slices through the 3D grid one after the other."},
    {313, "the current slice shown. Press again to go on."},
    {314, "slice for the animation."},
    {315, "slice for the animation."},
    {316, "slice for the animation."},
    {317, "the animation, start again at the first slice."},
    {318, "the animation, come back the other way."},
    {319, "moving from front to back and from back to front."},
    {320, "seconds each frame of the 3D grid animation is shown."},
    {321, "displays: the model is seen in depth through shutter glasses."},
    {322, "quality gives larger files. Type a value from 1 to 100."},
    {323,
     "directory to another one, chosen in the \"Directories\" list. \"Done\" ends "
     "the choice."},
    {324, "settings as they change."},
    {325,
     "such as lineid, wellid and featureid, of the picked data. "
     "The right button picks in picking mode (Shift+` turns it on)."},
    {327, "edit can then be redone."},
    {328, "points to be added without a prompt for each one."},
    {329, "and a stepped color scale."},
    {330, "color level to the next."},
    {331, "the first color used."},
    {332, "move the slice of that axis to the point picked."},
    {333, "cursor's scalebar markers white and in the scalebar colors."},
    {334,
     "points with the mouse, to be saved in the capture file. "
     "The right button picks in picking mode (Shift+` turns it on)."},
    {335, "faces models, typed on the prompt line."},
    {336, "may show the control data, the interpolated path or both."},
    {337, "which default values are typed, to be given to every new point."},
    {338, "to the position of the 3D cursor."},
    {339, "undone."},
    {340, "and information boxes when they would cover the model."},
    {341, "used for the uniform data colors, from a list of .fclr files."},
    {342, "edits at once, chosen from the list of edits made."},
    {343, "data file that were undone."},
    {344, "file on and off, chosen from a list."},
    {345, "the file that editing changes."},
    {346, "is loaded, choose the one that colors the model."},
    {347, "the eyes: less depth."},
    {348, "the eyes: more depth."},
    {349, "focus point: near parts stand out less."},
    {350, "focus point: near parts stand out more."},
    {351, "and focus point to their values at start-up."},
    {352, "stereo information box on and off."},
    {353, "write each frame to an image file."},
    {354, "used for the names of the animation's image files."},
    {355, "used for the first image file of the animation."},
};

// ---- layout of the further text -------------------------------------------------------------

constexpr size_t kHelpLineWidth = 40;
// The widest run of blanks a first line is spread by; it is then padded at its end.
constexpr size_t kFirstLineGap = 3;

// Returns null for a topic without further text, which pageOf takes as the sign to show the first
// line by itself. The pointer refers to a string literal, so it stays valid for the whole run and
// the caller has nothing to free.
const char* furtherTextOf(int topic) {
    // A plain scan from the front, so the search does not depend on the table being sorted. If a
    // topic were entered twice, the earlier text would be used and the later one ignored.
    for (const FurtherText& further : kFurtherTexts)
        if (further.topic == topic) return further.text;
    return nullptr;
}

// Splits at white space of any length, so leading, trailing and repeated blanks vanish and no
// empty word arises. A sign standing between blanks counts as a word: "This slider controls X -
// axis slicing." gives seven, with the hyphen as the fifth. An empty text gives an empty vector.
std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    // The extraction itself is the loop condition: it fails at the end of the text, so the last
    // word is stored once and the loop ends without adding another.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The shortest length the words can have on one line, with one blank in each gap. layOutPage uses
// it to decide whether another word still fits. For "display on and off." the letters make 16 and
// the three gaps 3, so the result is 19.
size_t singleSpacedLength(const std::vector<std::string>& words) {
    // The test for an empty list is needed because size() is unsigned: 0 - 1 would wrap round to a
    // huge length instead of giving -1.
    size_t length = words.empty() ? 0 : words.size() - 1;
    // The length is counted in bytes. That equals the number of characters for the plain ASCII
    // texts of the tables; a character that takes several bytes would count several times and make
    // its line come out short.
    for (const std::string& word : words) length += word.size();
    return length;
}

// The words with the blanks between them widened, the first gaps taking the odd ones, until
// the line is width long or each gap holds maxGap blanks.
std::string spreadWords(const std::vector<std::string>& words, size_t width, size_t maxGap) {
    // A single word has no gap, and the divisions by gaps below would divide by zero. It is
    // returned as it is, whatever the width, so it may be shorter or longer than the line. The
    // list must not be empty: size() - 1 would wrap and words[0] would not exist. layOutPage
    // passes on wrapped words only when it holds at least one.
    if (words.size() == 1) return words[0];
    const size_t gaps = words.size() - 1;
    // Counts everything except blanks, so punctuation is included. What is left of the width after
    // these letters is the number of blanks to share out among the gaps.
    size_t letters = 0;
    for (const std::string& word : words) letters += word.size();
    // If the letters alone reach the width, the subtraction would give zero or wrap round, as both
    // values are unsigned. One blank for each gap is taken instead, and the line then becomes
    // longer than the width rather than losing the space between its words.
    const size_t blanks = width > letters ? width - letters : gaps;
    std::string line = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        // The division gives each gap its equal share, and the remainder goes one blank at a time
        // to the gaps from the left. For "and maximum values of the active" there are 27 letters,
        // hence 13 blanks for five gaps: 13 / 5 = 2 with 3 left over, so the gaps are 3, 3, 3, 2
        // and 2, and the line is exactly 40 long.
        size_t gap = blanks / gaps + (i - 1 < blanks % gaps ? 1 : 0);
        // With fewer blanks than gaps some shares would be zero. Two blanks for three gaps give 1,
        // 1 and 0, and the last two words would run together. Raising the zero to one keeps them
        // apart at the price of a line longer than the width.
        if (gap < 1) gap = 1;
        // Blanks above the limit are dropped, not moved to other gaps, so the line may end short
        // of the width. "Increase the current Z" has 19 letters and 21 blanks for three gaps, 7
        // each; with a limit of 3 it becomes 19 + 9 = 28 characters long.
        if (gap > maxGap) gap = maxGap;
        // The gap goes in front of its word, so the line starts with a word and ends with one. Any
        // filling at the end is left to the caller.
        line.append(gap, ' ');
        line += words[i];
    }
    return line;
}

// The page of a first line and its further text: the first line spread and padded to the
// common width (so that centring it centres the block), the text wrapped into justified lines
// with its last line spaced by two blanks, at most seven lines in all.
std::vector<std::string> layOutPage(const char* firstLine, const char* further) {
    // Topic 8 shows the whole way. Its first line is spread and padded to 40, "exaggeration of the
    // model by a factor of" fills the second line exactly, and "1.25." is left for the third. The
    // page is built anew on each call and nothing is kept between calls.
    std::vector<std::string> lines;
    // The limit on the gaps matters for short first lines, which would be torn apart if they were
    // stretched to the full width. "Move the user's eyepoint 15 %" has 24 letters and 16 blanks
    // for five gaps. The first gap would get 4 and is held at 3 like the others, so the line is 39
    // long.
    std::string first = spreadWords(wordsOf(firstLine), kHelpLineWidth, kFirstLineGap);
    // Makes up what the limit on the gaps left open: 12 blanks for the 28 characters of topic 8,
    // one for the 39 of topic 10. The comparison also guards the unsigned subtraction, which would
    // wrap for a first line longer than the width; such a line is kept at its own length.
    if (first.size() < kHelpLineWidth) first.append(kHelpLineWidth - first.size(), ' ');
    lines.push_back(first);
    // Only the words of the text count from here on. Where the table breaks its literals has no
    // influence on where the page breaks its lines.
    std::vector<std::string> words = wordsOf(further);
    std::vector<std::string> current;
    // Greedy filling: each line takes as many words as fit with single blanks, and a word is not
    // divided. A word is added first and measured afterwards, so current may be one word too long
    // for a moment.
    for (const std::string& word : words) {
        current.push_back(word);
        // A line of exactly 40 still fits, as the test is for more than the width. In topic 8 the
        // words up to the second "of" make 40 and stay together; with "1.25." they would make 46.
        // The test on the size lets a word longer than the width stand on a line of its own;
        // without it the word would be taken out again and an empty list passed to spreadWords.
        if (current.size() > 1 && singleSpacedLength(current) > kHelpLineWidth) {
            // The word that did not fit is taken out before the line is spread, so that its
            // letters do not count towards this line.
            current.pop_back();
            // With the limit set to the whole width the gaps are in effect free, so a line of two
            // or more words comes out at exactly 40. The words are known to fit with single
            // blanks, hence there is at least one blank for every gap. For topic 12, "slices to
            // the full extent of the model," has 32 letters and 8 blanks for seven gaps: the first
            // gap gets 2, the others 1.
            lines.push_back(spreadWords(current, kHelpLineWidth, kHelpLineWidth));
            // The word taken out above opens the next line. Clearing the list without putting it
            // back would lose one word at every line break.
            current.assign(1, word);
        }
    }
    // The words after the last break have not been stored yet. The list is empty here only when
    // the further text has no words, and the page then consists of the first line alone.
    if (!current.empty()) {
        const size_t single = singleSpacedLength(current);
        // One more blank for each gap, and there is one gap less than words. "display on and off."
        // has four words and a single-spaced length of 19, so doubled is 19 + 4 - 1 = 22. For one
        // word both lengths are the same.
        const size_t doubled = single + current.size() - 1;
        // The last line is not stretched to the full width, which would pull a few words far
        // apart. Passing the exact length makes spreadWords put two blanks in every gap, or one
        // where two do not fit. The last line of topic 12, "so that the whole model is shown
        // again.", is 39 long with single blanks and would be 46 with double ones, so it stays
        // single-spaced.
        lines.push_back(spreadWords(current, doubled <= kHelpLineWidth ? doubled : single, 2));
    }
    // The surplus is cut from the end: a first line with seven wrapped lines makes eight, and the
    // last one is lost. The test before the call matters, because resize on a shorter page would
    // add empty lines to it.
    if (lines.size() > static_cast<size_t>(kHelpPageLines)) lines.resize(kHelpPageLines);
    return lines;
}

// The lines of the topic from the table (topic 6 names the program).
std::vector<std::string> pageOf(int topic) {
    // Looks in three places in a fixed order: a page given in full, then a first line with further
    // text, then the first line alone. An empty result means that there is no page for the topic,
    // and it is the only sign of this the caller gets.
    std::vector<std::string> lines;
    // Must come before the tables are used, because topic serves directly as the index into
    // kFirstLines below. A negative number or one past the last topic gives the empty page.
    if (topic < 0 || topic >= kHelpTopicCount) return lines;
    for (const FullPage& page : kFullPages) {
        if (page.topic != topic) continue;
        for (const char* line : page.lines) {
            // Ends a page with fewer lines than the array holds. Building a string from the null
            // pointer that follows the last line would be undefined.
            if (line == nullptr) break;
            // Other pages are copied without being read as a format, so a percent sign in them
            // stays an ordinary character. Every line of topic 6 goes through snprintf instead: a
            // line added there must double its percent signs and may use at most one %s, since one
            // string argument is passed.
            if (topic != 6) {
                lines.emplace_back(line);
                continue;
            }
            // Room for 159 characters and the terminating zero. The line has 21 characters besides
            // the name, which leaves 138 for the name.
            char text[160];
            // Bounded by the size of the buffer, so a longer program name would be cut, not
            // written past the end.
            std::snprintf(text, sizeof text, line, kProgramTitle);
            lines.emplace_back(text);
        }
        // Returning here keeps a full page from being mixed with the other tables. It also keeps
        // the entry of topic 6 in kFirstLines, with its bare %s, from being shown.
        return lines;
    }
    // The topics without a page, such as 253 and 277, end here with an empty result. The test also
    // protects layOutPage and the string built below, which both need a real pointer.
    if (kFirstLines[topic] == nullptr) return lines;
    // The first line is passed on as plain text, not as a format, so the percent sign in topics 10
    // and 11 comes out as it stands.
    if (const char* further = furtherTextOf(topic)) return layOutPage(kFirstLines[topic], further);
    // A topic that has a first line but no further text still gets a page of one line. It is
    // neither spread nor padded, so it keeps its own length instead of the common 40.
    lines.emplace_back(kFirstLines[topic]);
    return lines;
}

// One block's lookup: the topic's lines when the block holds it, else none.
std::vector<std::string> pageInBlock(int topic, int first, int last) {
    // Both bounds belong to the block. A topic of another block gives the same empty result as a
    // topic without a page, so the caller cannot tell the two cases apart from the result.
    if (topic < first || topic > last) return {};
    return pageOf(topic);
}

}  // namespace

// The four blocks join without gap or overlap: 0 to 75, 76 to 150, 151 to 240, and 241 to the last
// topic. The same limits stand as numbers in helpPageLines, so moving a border means changing both
// places. If only one were changed, the topics between the old and the new border would come back
// empty although they have a page.
std::vector<std::string> fillHelpTopics1(int topic) { return pageInBlock(topic, 0, 75); }
std::vector<std::string> fillHelpTopics2(int topic) { return pageInBlock(topic, 76, 150); }
std::vector<std::string> fillHelpTopics3(int topic) { return pageInBlock(topic, 151, 240); }
// The upper end follows kHelpTopicCount, so topics added at the end belong to this block without a
// change here. With the topics numbered 0 to 355 it is 355.
std::vector<std::string> fillHelpTopics4(int topic) { return pageInBlock(topic, 241, kHelpTopicCount - 1); }

// Picks the block by its limits and passes the topic on. No check for valid numbers is needed
// here: a negative topic goes to the first block and one past the end to the fourth, and both
// blocks answer with an empty page.
std::vector<std::string> helpPageLines(int topic) {
    if (topic < 76) return fillHelpTopics1(topic);
    if (topic < 151) return fillHelpTopics2(topic);
    // The fourth block is tested before the third, which takes whatever remains, 151 to 240. So
    // 150 goes to the second block, 151 and 240 to the third, and 241 to the fourth.
    if (topic >= 241) return fillHelpTopics4(topic);
    return fillHelpTopics3(topic);
}
