// The picture of a plan: the ground seen from above with each placed model's
// outline, the walk area, the eye's and the car's start, and a numbered table
// of the placements. What to draw is gathered first (plans.h), from the
// built-in layout or from a scene file; this draws it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/scene_plan/footprint.h"
#include "tools/scene_plan/placement.h"

namespace plan {

struct Style {
    const char* fill;
    const char* stroke;
    const char* what;  // in the key under the table
};

struct Piece {
    std::string model;       // as the table shows it
    Matrix matrix;           // the model's own axes in world axes
    std::optional<Box> box;  // its footprint; none: a cross at its origin, or nothing
    bool cross = false;      // without a box: a red cross and a red table row
    const Style* style = nullptr;
};

struct KeepOut {
    double x1, z1, x2, z2;
};

struct PlanInput {
    std::string title;
    std::string subtitle;
    // World units from the origin to the plan's edge, between ruler ticks.
    double worldHalf = 160.0;
    double tickStep = 50.0;
    // Outlines reaching past the plan are cut at its edge; the largest are
    // drawn first, under the others and under the axes and circles.
    bool framed = false;
    std::vector<Piece> pieces;  // numbered from 1 in this order
    double walkRadius = 0.0;
    std::vector<KeepOut> keepOuts;
    struct {
        double x, z, yaw;  // the camera's: looks along (sin yaw, -cos yaw)
    } eye{};
    struct {
        Piece piece;        // where its model is drawn
        double x, z;        // its position, which the stop circle bounds
        double stop;        // radius of the stop circle
        double speed;
    } car{};
    std::vector<const Style*> key;
    std::vector<std::string> notes;  // under the key, one a line
};

std::string planSvg(const PlanInput& plan);

// The ruler step and edge for a plan that shows everything within `reach`
// of the origin: 160 and 50 for the built-in scene's reach of 149.
void fitPlan(PlanInput& plan, double reach);

}  // namespace plan
