// VRML 1.0 output of the main model window's scene.
//
// saveVrml writes one text file: the camera and the model's Z exaggeration, the axes box,
// whatever the data and annotation renderers write during one capture redraw, and the shown
// polygons of the faces model as indexed face sets (one per surface, colour and normal
// kind, with shared vertices). Renderers take part in the capture through gVrmlCapture and
// the writers below, in coordinates relative to the model centre and without the Z
// exaggeration (which the file applies as a Scale node).
//
// The file is written beside its target under a temporary name and moved into place only
// when every write succeeded (and, when gzip is on the program path, after gzip compressed
// it into the target's name with ".gz"); a failure leaves the target as it was. Main thread
// only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Face;
struct Surf;
struct Vol;

// The output stream; open only inside saveVrml (between vrmlOpen and vrmlClose).
extern FILE* gVrmlFile;
// 1 only during the capture redraw: renderers that see it write their geometry through the
// writers below as well as drawing it.
extern int gVrmlCapture;

// What the annotation owner tells the Info node: the planar or draped annotation file when
// one is loaded and shown ("" for none). Null: none.
struct VrmlSources {
    std::string (*shownAnnotationFile)() = nullptr;
};
extern VrmlSources gVrmlSources;

// ---- the file ------------------------------------------------------------------------------

// Writes the whole file for path ($NAME variables expanded). Returns 1 when the file (or its
// compressed form) is in place; 0 when the user cancelled or something failed, each with its
// message posted.
int saveVrml(const char* path);
// The target is the one file written, writtenVrmlPath (path, compress).
// Checks the target (writable, overwrite asked), opens the temporary file and writes the
// header, the Info node and the opening Separator. 1 opened; 0 cancelled or failed.
int vrmlOpen(const char* path, int compress);
// The one file a save of path writes, by the menu or a script alike: with compression the
// name given when it ends in ".gz" (in any letter case, as every typed extension is taken),
// else that name with ".gz" appended; without, the name given, less a ".gz" it ends in (a
// ".gz" name holds gzip's output only).
std::string writtenVrmlPath(const char* path, int compress);
// Closes the Separator and the file, compresses it when asked and moves it into place.
// 1 done; 0 when a write, gzip or the move failed (no partial file is left).
int vrmlClose(const char* path, int compress);
// The camera block and the axes box.
void vrmlWriteCamera();
void vrmlWriteAxes();

// ---- writers of the capture ----------------------------------------------------------------

// A material node, unless the colour (components 0..255) is the last one written.
void vrmlWriteDiffuseMaterial(int red, int green, int blue);
void vrmlWriteEmissiveMaterial(int red, int green, int blue);
// A cube symbol of edge size around (x, y, z) in the colour.
void vrmlWriteCube(double x, double y, double z, double size, const int colour[3]);
// One line segment in the colour (emissive).
void vrmlWriteLineSegment(double x1, double y1, double z1, double x2, double y2, double z2, const int colour[3]);

// A polyline or filled area of the annotation: its palette colour index (1..72) and points.
// The colour written is rgb when it is given (0..255 each: the colour the annotation is drawn
// in), else the palette colour of the index.
struct VrmlPolyline {
    int colorIndex = 1;
    int rgb[3] = {-1, -1, -1};
    std::vector<double> x, y;
};
// The annotation's lines and areas at height (world Z); with side set the areas lie just
// above the height and the lower copy at it, else at it and just below.
void vrmlWriteAnnotation(const std::vector<VrmlPolyline>& lines, const std::vector<VrmlPolyline>& areas,
                         double height, int side);

// ---- the faces model -----------------------------------------------------------------------

// The user value of vrmlWriteFacesPolygon: the flags of the first and the finishing call and
// the model's 4 x 4 transform (row-major).
struct VrmlFacesWalk {
    int first = 1;
    int finished = 0;
    double transform[16] = {};
};
// The triangle callback of the faces traversal (FaceVisitVolumes): collects triangles into
// face batches and writes a batch whenever the surface, colour or normal kind changes. The
// call with finished set writes and frees the last batch. Returns 0.
int vrmlWriteFacesPolygon(Face* model, Surf* surface, Vol* volume, char* polygon, const uint32_t* vertices,
                          const uint16_t* edges, void* user);
// Writes "# Faces file" and every shown triangle of the model (the traversal above).
void vrmlWriteFacesModel(Face* model);
