// The program's models, kept by file name for the life of the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/model_types.h"

struct ModelListEntry {
    std::string name;                      // file name as the folder search reported it
    std::unique_ptr<Model3DS> model;       // null only when it could not be allocated
    std::unique_ptr<ModelListEntry> next;  // the entry added before this one
};

// The head is the most recently added entry.
struct ModelList {
    std::unique_ptr<ModelListEntry> head;
};

extern ModelList modelList;

// How every model of the library is loaded from now on, at start-up and
// while the viewer runs; the classic loaders' options until it is called.
void useLoadOptions(const ModelLoadOptions& options);
const ModelLoadOptions& loadOptions();

// Loads every *.3ds file of the `data` folder below the current directory,
// printing the loader's line and then "[3DS] Model '<name>' stored" for each.
void loadModelLibrary();
// Puts a new entry at the head of the list; the entry owns `model`.
void addModel(Model3DS* model, const std::string& name);

// While the viewer runs; `name` is the file's name in data/ as the folder
// reports it, and a current GL context is needed.
//
// Loads a model file found after start-up as start-up does (the loader's
// lines, then the "stored" line) and records its display lists, so that the
// first frame showing it draws it. Returns the model, null when it could not
// be allocated.
Model3DS* loadNewModel(const std::string& name);
// Loads the file again for the entry of that name. A version that loads
// takes the old one's place: the same Model3DS object, so every pointer to
// it draws the new version, with its lists recorded and the old lists and
// textures deleted; its "stored" line follows the loader's lines. A version
// that fails leaves the old one as it was, after the loader's error line.
// Returns whether the model was replaced.
bool reloadModel(const std::string& name);
// Takes the entry of that name out of the list and deletes its model with
// its lists and textures. Returns whether there was one.
bool removeModel(const std::string& name);
// The names of the entries whose models named the map file `mapName` of
// data/ (ASCII case ignored), or with the modern maps took it in place of a
// missing map, most recent first.
std::vector<std::string> modelsNamingMap(const std::string& mapName);
// The model of the first entry named `name` or `name` + ".3ds", ignoring
// ASCII case; null when there is none.
Model3DS* findModel(const std::string& name);
// Draws the named model at the current modelview matrix; -1 means no
// override texture. Does nothing when the name is unknown.
void drawModelByName(const std::string& name, int texture);

// Many lookups at once: the answers of findModel for the list as it is now,
// each found without walking the list.
class ModelIndex {
public:
    explicit ModelIndex(const ModelList& list);
    Model3DS* find(const std::string& name) const;

private:
    struct Entry {
        std::size_t position;  // in the list, from the head
        Model3DS* model;
    };
    std::unordered_map<std::string, Entry> byLowerCaseName_;  // the first entry of each name
};
