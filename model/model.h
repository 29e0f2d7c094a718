// The model base class of the scene and its ring lists.
//
// Every model file the viewer keeps as an object (3D grids, well display files, data
// files) is a Model. It lives in this library so that the data-model libraries built on it
// (scattered data) derive from it without reaching into the viewer. A Model records the
// file it came from (path as given, absolute directory, full path, file kind, primary type,
// modification time), two flags, per-axis scale factors and the model's box. Models of one
// kind are kept in a ring list: a holder object heads it and an end sentinel (a Model
// without path) closes it:
//
//     holder -> first -> ... -> last -> sentinel -> holder
//
// Every entry and the sentinel have the holder as owner. Iterate from holder->next while
// the entry is not holder->previous (the sentinel). Deleting a linked model unlinks it.
#pragma once

#include <cstdint>
#include <string>

class Model {
public:
    // ---- construction ----------------------------------------------------------------------

    // A model of the file at path (null or "" gives an empty model whose path, directory,
    // full path, kind, type and time stamp are all empty or zero). The new model is its own
    // owner, next and previous.
    explicit Model(const char* path = nullptr);
    // Unlinks the model from its ring (when linked) and frees its strings.
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Replaces path, directory and full path as the constructor makes them (null clears
    // them); kind, primary type and time stamp are left as they are.
    void setPath(const char* path);
    // 1 when path names this model's file (isSamePath with the full path: the same file
    // however spelled, letter case counting) and the file's modification time either cannot
    // be read or equals the time stamp; else 0.
    int isSameFile(const char* path) const;

    // Where the model's file is, whatever the current directory has become since: the full
    // path ("" for an empty model). Reads and writes of the file go here; path stays as given
    // for what names the file to peers and in written views.
    const std::string& filePath() const { return fullPath; }

    // ---- the list (called on the holder unless said otherwise) -------------------------------

    // Makes this object the holder of an empty list with a new end sentinel.
    void initList();
    // Deletes the sentinel and every entry (from the last to the first) and then the holder.
    // A null holder does nothing.
    static void destroyList(Model* holder);
    // Links entry in before the sentinel and makes this holder its owner; returns entry.
    Model* append(Model* entry);
    // Called on an entry: links newEntry in before this one, with this one's owner.
    Model* insertBefore(Model* newEntry);
    // Number of entries between the holder and the sentinel.
    int count() const;
    // The entry at index n from 0 (a negative n gives the first entry); null at or past count.
    Model* nth(int n) const;
    // The first entry whose file name names (isSamePath with its full path; a bare name is
    // taken in the current directory). Entries without a full path are skipped. Null for a
    // null name or none.
    Model* findByFileName(const char* name) const;
    // The sentinel of this holder's list (its previous object).
    Model* sentinel() const { return previous; }
    // Unlinks this object from whatever ring it is in; it becomes a ring of one.
    void unlink();

    // ---- fields ----------------------------------------------------------------------------

    std::string path;       // as given; "" for none
    std::string directory;  // absolute directory of the path
    std::string fullPath;   // directory, '/', base name
    int fileKind = 0;       // file-type code of the extension
    int primaryType = 0;    // 1 2D grid, 6 3D grid, 38 faces, else 25 scattered data
    uint32_t timeStamp = 0; // low 32 bits of the modification time; 0 when unknown
    int primaryFlag = 0;    // the primary model of the current file-cycle entry
    int shownFlag = 1;      // the model is drawn
    float scale[3] = {1.0f, 1.0f, 1.0f};
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {1.0, 1.0, 1.0};
    double normalizedMinimum[3] = {-0.5, -0.5, -0.5};
    double normalizedMaximum[3] = {0.5, 0.5, 0.5};
    Model* owner;
    Model* next;
    Model* previous;
};

// The full path a model of that path would have: the absolute directory of the path's
// directory part (the current directory when it has none), '/', the base name.
std::string makeModelFullPath(const char* path);
