// A model's footprint on the ground, read from its 3DS file without GL: the
// x-z bounding box, in the model's own axes, of the vertices the viewer's
// loader reads (a file's vertex (x, y, z) is the model's (x, z, -y)). The
// walk follows the loader's (main, editor and triangle mesh chunks entered,
// vertex lists inside an object) over the same bounded ChunkStream, and takes
// nothing from a file it could not read to its end.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace plan {

struct Box {
    double minX = 0.0, minZ = 0.0, maxX = 0.0, maxZ = 0.0;
};

struct Footprint {
    enum class Status {
        Read,          // `box` holds the footprint
        CouldNotOpen,  // no such file, or not a regular file
        Empty,         // no bytes
        NotValid,      // not a 3DS main chunk
        Truncated,     // a chunk or list runs past the end of the file
        NoVertices,    // read to its end, without a vertex to place
    } status = Status::CouldNotOpen;
    Box box;  // meaningful when status is Read
};

// Over the bytes of one model file.
Footprint readFootprint(std::span<const unsigned char> bytes);
// Over the file at `path`, opened as the viewer opens it.
Footprint readFootprintFile(const std::string& path);

// "not a 3DS file" and the like, for a console line; empty for Read.
std::string describe(Footprint::Status status);

}  // namespace plan
