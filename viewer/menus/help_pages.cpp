// The help pages' texts, by topic number (0 .. 355).
#include "viewer/menus/help_pages.h"

#include <cstdio>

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
    int topic;
    const char* lines[kHelpPageLines];
};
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

// The lines of the topic from the table (topic 6 names the program).
std::vector<std::string> pageOf(int topic) {
    std::vector<std::string> lines;
    if (topic < 0 || topic >= kHelpTopicCount) return lines;
    for (const FullPage& page : kFullPages) {
        if (page.topic != topic) continue;
        for (const char* line : page.lines) {
            if (line == nullptr) break;
            if (topic != 6) {
                lines.emplace_back(line);
                continue;
            }
            char text[160];
            std::snprintf(text, sizeof text, line, kProgramTitle);
            lines.emplace_back(text);
        }
        return lines;
    }
    if (kFirstLines[topic] != nullptr) lines.emplace_back(kFirstLines[topic]);
    return lines;
}

// One block's lookup: the topic's lines when the block holds it, else none.
std::vector<std::string> pageInBlock(int topic, int first, int last) {
    if (topic < first || topic > last) return {};
    return pageOf(topic);
}

}  // namespace

std::vector<std::string> fillHelpTopics1(int topic) { return pageInBlock(topic, 0, 75); }
std::vector<std::string> fillHelpTopics2(int topic) { return pageInBlock(topic, 76, 150); }
std::vector<std::string> fillHelpTopics3(int topic) { return pageInBlock(topic, 151, 240); }
std::vector<std::string> fillHelpTopics4(int topic) { return pageInBlock(topic, 241, kHelpTopicCount - 1); }

std::vector<std::string> helpPageLines(int topic) {
    if (topic < 76) return fillHelpTopics1(topic);
    if (topic < 151) return fillHelpTopics2(topic);
    if (topic >= 241) return fillHelpTopics4(topic);
    return fillHelpTopics3(topic);
}
