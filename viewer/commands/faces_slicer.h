// The faces-file slicer: an unsliced faces file is cut into a sliced one by the suite's
// companion program sv_slice, run as a child process, and the result is read as the faces
// model.
//
// The slicer's output goes to a file of a unique name in the temporary directory, created
// by this program before each run (so that no other user can put a file or a link there
// first, and no earlier slice is mistaken for a new one) and removed when the faces model
// is freed. The slicer is looked for in the
// program's own directory and on PATH, started with an argument vector, and its run counts
// as a success only when it exits with status 0 and leaves a readable, non-empty output.
// Main thread only; the program waits for the slicer.
#pragma once

#include <string>

struct Face;

// Where the current faces model came from, when an unsliced file is involved.
struct FacesSliceState {
    std::string unslicedSource;  // the unsliced faces file ("" none)
    std::string modelPath;       // the loaded file's own path when it names its unsliced source
    int settled = 0;             // arbitrary slicing: the model is the slicer's output of the
                                 // unsliced source, or that file itself (slicing declined/disabled)
    int hasPlainVolumes = 0;     // the model has fault-block or zone volumes
};
extern FacesSliceState gSliceState;

// Set while a slicing slider is dragged: the slicer does not run and reports success.
extern int gSlicingSuppressed;

// Slicer status.
enum : int { kSliceDone = 0, kSlicerNotFound = 1, kSliceOutputNotWritable = 2, kSliceFailed = 3 };

// Slices the unsliced file into the output file: with fullRange the whole model, otherwise
// at the current cut planes (and chair planes in chair mode). Returns 1 on success, else 0
// with *status 1 (no slicer program; nothing posted), 2 (no output file could be made) or
// 3 (the slicer could not run, failed or left no readable output; its output is removed).
int runFacesSlicer(const char* unslicedPath, int fullRange, int* status);
// Slices the unsliced source at the current cut planes and reads the result as the faces
// model in place of the shown one (the frozen flag follows chair freeze in chair mode).
// Returns 1 on success (at once while slicing is suppressed); 0 when the slicer is missing
// (said on the prompt line), failed, or its output could not be read: the shown model and
// every cut stay as they were.
int sliceAndReloadFaces();
// The output file of the last slicing run ("" before the first).
const std::string& slicerOutputPath();
// Removes the output file (when one was made) and forgets it.
void removeSlicerOutput();
// The load-time question after a failed slice (beeps first). Status 1: "sv_slice not found"
// and the load fails. Status 2 or 3: the user is asked whether to proceed; an answer that is
// given and does not begin with 'n' keeps the unsliced model (arbitrary slicing on, load
// succeeds); an empty answer or 'n' frees the faces model and its container, forgets the
// unsliced source and fails the load. *loadFailed receives 1 when the load fails.
void confirmSliceFailure(int status, int* loadFailed);
// Frees the faces model and its container and removes the slicer's output file.
void freeFacesModel();
// Whether any volume of the model is a fault block or a zone (type 0 or 1); also stored in
// *flag when given.
int hasPlainVolumes(const Face* model, int* flag);

// The typed answer to the slice-failure question. Without a source installed the question
// goes to a yes/no box (answered no in the non-interactive mode). Returns 1 with the answer,
// 0 when none was given.
using SliceAnswerSource = int (*)(const std::string& question, std::string* answer);
void setSliceAnswerSource(SliceAnswerSource source);
