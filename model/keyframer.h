// The keyframer section of a model file (chunk 0xB000), read for where it
// places meshes at its first frame: each node's first position, rotation and
// scale keys, its pivot and its parent. Meshes that several object nodes name
// get one placement per node. Animation is not read. No GL.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/model_types.h"

namespace keyframer {

constexpr std::uint16_t kNoParent = 0xFFFF;
constexpr std::uint16_t kObjectNode = 0xB002;

// One node as read; values the file leaves out keep these defaults.
struct Node {
    std::uint16_t kind = kObjectNode;  // the node chunk's id (object, camera, light, ...)
    std::string name;                  // the mesh it places; "$$$DUMMY" for an empty node
    std::string instance;              // the instance name, when the file gives one
    std::uint16_t id = 0;              // its node-id chunk, else its place among the nodes
    std::uint16_t parent = kNoParent;  // the parent's id
    std::array<float, 3> pivot{0.0f, 0.0f, 0.0f};
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};  // angle in radians, then the axis
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
};

// The nodes of a keyframer section: `contents` is the chunk without its
// header. Chunks and tracks cut short keep what whole values they hold.
std::vector<Node> readNodes(std::span<const unsigned char> contents);

// What the nodes say about the model's meshes (file order, as in `meshes`).
struct Placing {
    // False when the first node of some mesh does not reproduce that mesh's
    // stored vertices (those its batches draw: the check and the placing
    // read the batches, not the arrays as read, which may be let go by
    // then), or a node naming a mesh cannot be placed (its parents
    // make a cycle or nest too deeply, its mesh matrix has no inverse).
    bool trusted = false;
    // Per mesh: a placement per node for meshes that several nodes name, in
    // model axes, applied to the stored vertices; otherwise empty.
    std::vector<std::vector<Matrix4>> placements;
};
Placing place(const Model3DS& model, const std::vector<Node>& nodes);

// Reads the keyframer and, when it is trusted, fills the meshes'
// `placements` and widens the model's bounds by the placed copies.
void applyKeyframer(Model3DS& model, std::span<const unsigned char> contents);

}  // namespace keyframer
