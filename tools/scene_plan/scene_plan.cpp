// scene_plan FILE.svg: draws the fixed scene seen from above, from the
// viewer's own layout table, car offset and walk area (app/scene_layout.h),
// with each piece's outline taken from the demo scene's model of that name.
// The output depends on nothing else, so docs/scene-plan.svg can be checked
// against a fresh run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/scene_layout.h"
#include "app/vehicle.h"
#include "tools/demo_scene/scene_models.h"
#include "tools/scene_plan/placement.h"

namespace {

// The picture: a square plan of the ground round the origin, the table of
// placements below it.
constexpr double kWidth = 800.0;
constexpr double kPlanTop = 44.0;
constexpr double kWorldHalf = 160.0;  // world units from the origin to the plan's edge
constexpr double kScale = kWidth / (2.0 * kWorldHalf);
constexpr double kRowHeight = 17.0;

// A number with at most one decimal, without "-0".
std::string num(double v) {
    double r = std::round(v * 10.0) / 10.0;
    if (r == 0.0) r = 0.0;
    char text[32];
    if (r == std::floor(r)) {
        std::snprintf(text, sizeof text, "%.0f", r);
    } else {
        std::snprintf(text, sizeof text, "%.1f", r);
    }
    return text;
}

// "(x, y, z)", built by appending: GCC 12 warns falsely on "(" + std::string.
std::string triple(double x, double y, double z) {
    std::string text("(");
    text.append(num(x)).append(", ").append(num(y)).append(", ").append(num(z)).append(")");
    return text;
}

// Plan coordinates: x to the right, z downwards, as seen from above (+y).
double px(double x) { return kWidth / 2.0 + x * kScale; }
double pz(double z) { return kPlanTop + kWidth / 2.0 + z * kScale; }

struct Point {
    double x, z;
};

Point apply(const plan::Matrix& m, double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// Degrees the model's own +z is turned about y, in (-180, 180].
double turned(const plan::Matrix& m) {
    double degrees = std::atan2(m[8], m[10]) * 180.0 / 3.14159265358979323846;
    degrees = std::round(degrees * 10.0) / 10.0;
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}

// The world axis the model's own +z points along, when it is one.
std::string facingAxis(double degrees) {
    if (degrees == 0.0) return "+z";
    if (degrees == 90.0) return "+x";
    if (degrees == 180.0) return "-z";
    if (degrees == -90.0) return "-x";
    return num(degrees) + " deg";
}

struct Box {
    double minX = std::numeric_limits<double>::max(), minZ = minX;
    double maxX = -minX, maxZ = -minX;
};

Box groundBox(const scene::Model& model) {
    Box box;
    for (const scene::Mesh& mesh : model.meshes) {
        for (const scene::Vec3& p : mesh.positions) {
            box.minX = std::min<double>(box.minX, p.x);
            box.maxX = std::max<double>(box.maxX, p.x);
            box.minZ = std::min<double>(box.minZ, p.z);
            box.maxZ = std::max<double>(box.maxZ, p.z);
        }
    }
    return box;
}

// How each kind of model is shown, and the demo model that gives its outline.
struct Kind {
    std::function<scene::Model()> demoModel;
    const char* fill;
    const char* stroke;
};

const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> table = {
        {"droga_prosta.3ds", {scene::straightRoadModel, "#77787a", "#404144"}},
        {"droga_przejscie.3ds", {scene::crossingModel, "#a6a8ad", "#404144"}},
        {"droga_skrzyzowanie.3ds", {scene::crossroadsModel, "#5d5e61", "#2a2b2d"}},
        {"droga_zakret.3ds", {scene::bendModel, "#5d5e61", "#2a2b2d"}},
        {"droga_koniec.3ds", {scene::roadEndModel, "#d0342c", "#7a1712"}},
        {"zbiornik1.3ds", {[] { return scene::tankModel(1); }, "#f2f2ec", "#1f4e8c"}},
        {"zbiornik2.3ds", {[] { return scene::tankModel(2); }, "#f2f2ec", "#1f4e8c"}},
        {"zbiornik3.3ds", {[] { return scene::tankModel(3); }, "#f2f2ec", "#1f4e8c"}},
        {layout::kCarModel, {scene::carModel, "#e3001b", "#5c0009"}},
    };
    return table;
}

class Svg {
public:
    std::ostringstream out;

    void polygon(const std::vector<Point>& points, const std::string& style) {
        out << "<polygon points=\"";
        for (std::size_t i = 0; i < points.size(); ++i) {
            out << (i ? " " : "") << num(px(points[i].x)) << ',' << num(pz(points[i].z));
        }
        out << "\" " << style << "/>\n";
    }
    void line(double x1, double y1, double x2, double y2, const std::string& style) {
        out << "<line x1=\"" << num(x1) << "\" y1=\"" << num(y1) << "\" x2=\"" << num(x2) << "\" y2=\"" << num(y2)
            << "\" " << style << "/>\n";
    }
    void circle(double cx, double cy, double r, const std::string& style) {
        out << "<circle cx=\"" << num(cx) << "\" cy=\"" << num(cy) << "\" r=\"" << num(r) << "\" " << style << "/>\n";
    }
    void text(double x, double y, const std::string& content, const std::string& style = "") {
        out << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\"" << (style.empty() ? "" : " ") << style << '>'
            << content << "</text>\n";
    }
};

// The model's ground outline (its demo model's x-z box) placed by `m`.
std::vector<Point> outline(const plan::Matrix& m, const Box& box, double y) {
    return {apply(m, box.minX, y, box.minZ), apply(m, box.maxX, y, box.minZ), apply(m, box.maxX, y, box.maxZ),
            apply(m, box.minX, y, box.maxZ)};
}

// A short arrow from the model's origin along its own +z.
void facingArrow(Svg& svg, const plan::Matrix& m, double length) {
    const Point from = apply(m, 0, 0, 0);
    const Point to = apply(m, 0, 0, length);
    svg.line(px(from.x), pz(from.z), px(to.x), pz(to.z), "class=\"facing\" marker-end=\"url(#tip)\"");
    svg.circle(px(from.x), pz(from.z), 2.2, "class=\"origin\"");
}

std::string planSvg(const plan::Replay& replay) {
    Svg svg;
    const int rows = static_cast<int>(replay.placements.size());
    const int perColumn = (rows + 2) / 2;  // the car and the eye close the second column
    const double tableTop = kPlanTop + kWidth + 24.0;
    const double height = tableTop + (perColumn + 1) * kRowHeight + 112.0;

    svg.out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(kWidth) << "\" height=\"" << num(height)
            << "\" viewBox=\"0 0 " << num(kWidth) << ' ' << num(height) << "\" font-family=\"DejaVu Sans, sans-serif\">\n"
            << "<defs><marker id=\"tip\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"5\" markerHeight=\"5\" "
               "orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#111\"/></marker></defs>\n"
            << "<style>text{font-size:13px;fill:#111} .small{font-size:11.5px} .mono{font-family:DejaVu Sans Mono,monospace;"
               "font-size:11.5px} .facing{stroke:#111;stroke-width:1.2} .origin{fill:#111} .label{font-size:10.5px;"
               "font-weight:bold;text-anchor:middle;dominant-baseline:central}</style>\n"
            << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg.text(10, 18, "Dolmira's scene seen from above (+y), x to the right, z downwards; units are model units",
             "font-weight=\"bold\"");
    svg.text(10, 36, "Made by build/scene_plan from the viewer's layout table (app/scene_layout.cpp); outlines are the "
                     "demo models'", "class=\"small\"");

    // The ground (the terrain reaches beyond the picture), axes and scale.
    svg.out << "<rect x=\"0\" y=\"" << num(kPlanTop) << "\" width=\"" << num(kWidth) << "\" height=\"" << num(kWidth)
            << "\" fill=\"#e4eed5\"/>\n";
    svg.line(px(-kWorldHalf), pz(0), px(kWorldHalf) - 2, pz(0), "stroke=\"#9aab88\" marker-end=\"url(#tip)\"");
    svg.line(px(0), pz(-kWorldHalf), px(0), pz(kWorldHalf) - 2, "stroke=\"#9aab88\" marker-end=\"url(#tip)\"");
    svg.text(px(kWorldHalf) - 24, pz(0) - 7, "+x", "font-weight=\"bold\"");
    svg.text(px(0) - 22, pz(kWorldHalf) - 24, "+z", "font-weight=\"bold\"");
    // Rulers along the bottom and left edges, clear of the pieces.
    const double bottom = pz(kWorldHalf), left = px(-kWorldHalf);
    for (int tick = -150; tick <= 150; tick += 50) {
        svg.line(px(tick), bottom, px(tick), bottom - 8, "stroke=\"#55624a\"");
        svg.text(px(tick) + (tick == 150 ? -3 : 3), bottom - 10, tick == -150 ? "x " + num(tick) : num(tick),
                 tick == 150 ? "class=\"small\" fill=\"#55624a\" text-anchor=\"end\"" : "class=\"small\" fill=\"#55624a\"");
        svg.line(left, pz(tick), left + 8, pz(tick), "stroke=\"#55624a\"");
        svg.text(left + 11, pz(tick) + 4, tick == -150 ? "z " + num(tick) : num(tick), "class=\"small\" fill=\"#55624a\"");
    }
    const double barY = pz(-kWorldHalf) + 28, barLeft = px(kWorldHalf) - 12 - 50 * kScale;
    svg.line(barLeft, barY, barLeft + 50 * kScale, barY, "stroke=\"#111\" stroke-width=\"3\"");
    svg.line(barLeft, barY - 5, barLeft, barY + 5, "stroke=\"#111\"");
    svg.line(barLeft + 50 * kScale, barY - 5, barLeft + 50 * kScale, barY + 5, "stroke=\"#111\"");
    svg.text(barLeft, barY - 9, "50 units");

    // The walk area and the car's stop circle.
    const double walkRim = layout::kWalkRadius - 1.0;
    svg.circle(px(0), pz(0), walkRim * kScale, "fill=\"none\" stroke=\"#2e7d32\" stroke-width=\"2\" stroke-dasharray=\"9 5\"");
    svg.text(px(0) + walkRim * kScale * 0.71 + 8, pz(0) + walkRim * kScale * 0.71 + 2, "walk circle,", "fill=\"#2e7d32\"");
    svg.text(px(0) + walkRim * kScale * 0.71 + 8, pz(0) + walkRim * kScale * 0.71 + 18, "radius " + num(walkRim),
             "fill=\"#2e7d32\"");
    svg.circle(px(0), pz(0), kStopRadius * kScale, "fill=\"none\" stroke=\"#e06a00\" stroke-width=\"2\" stroke-dasharray=\"4 4\"");
    svg.text(px(0) - kStopRadius * kScale * 0.71 - 150, pz(0) - kStopRadius * kScale * 0.71 - 6,
             "car's stop circle, radius " + num(kStopRadius), "fill=\"#b35300\"");

    // Pieces, in table order, numbered as in the table below.
    for (int i = 0; i < rows; ++i) {
        const plan::Placement& p = replay.placements[static_cast<std::size_t>(i)];
        const auto kind = kinds().find(p.model);
        if (kind == kinds().end()) continue;  // the terrain: the whole ground
        const Box box = groundBox(kind->second.demoModel());
        svg.polygon(outline(p.matrix, box, 0), std::string("fill=\"") + kind->second.fill + "\" stroke=\"" +
                                                   kind->second.stroke + "\" stroke-width=\"1\"");
    }
    for (const layout::KeptFree& square : layout::kKeptFree) {
        svg.polygon({{square.x1, square.z1}, {square.x2, square.z1}, {square.x2, square.z2}, {square.x1, square.z2}},
                    "fill=\"none\" stroke=\"#1f4e8c\" stroke-width=\"2\" stroke-dasharray=\"6 3\"");
    }
    for (int i = 0; i < rows; ++i) {
        const plan::Placement& p = replay.placements[static_cast<std::size_t>(i)];
        const auto kind = kinds().find(p.model);
        if (kind == kinds().end()) continue;
        const Box box = groundBox(kind->second.demoModel());
        const Point centre = apply(p.matrix, (box.minX + box.maxX) / 2, 0, (box.minZ + box.maxZ) / 2);
        facingArrow(svg, p.matrix, 6.0);
        svg.circle(px(centre.x), pz(centre.z), 7.5, "fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#111\" stroke-width=\"0.8\"");
        svg.text(px(centre.x), pz(centre.z), std::to_string(i + 1), "class=\"label\"");
    }

    // The car at its start, drawn where the frame draws it, and its way to the stop circle.
    const VehicleState start;
    plan::Matrix car = plan::translated(plan::identity(), layout::kCarOffsetX, layout::kCarOffsetY, layout::kCarOffsetZ);
    car = plan::rotatedAboutY(plan::translated(car, start.x, 0.0f, start.z), -start.heading);
    const Box carBox = groundBox(scene::carModel());
    const Point carTo = apply(car, 0, 0, std::sqrt(kStopRadius * kStopRadius - start.x * start.x) - start.z);
    const Point carFrom = apply(car, 0, 0, 0);
    svg.line(px(carFrom.x), pz(carFrom.z), px(carTo.x), pz(carTo.z),
             "stroke=\"#e3001b\" stroke-width=\"1.5\" stroke-dasharray=\"2 4\" marker-end=\"url(#tip)\"");
    svg.polygon(outline(car, carBox, 0), "fill=\"#e3001b\" stroke=\"#5c0009\" stroke-width=\"1\"");
    svg.text(px(carFrom.x) + 20, pz(carFrom.z) + 4, "car (" + std::string(layout::kCarModel) + ") starts here",
             "font-weight=\"bold\" fill=\"#b00015\"");

    // Where the eye starts, and the way it looks.
    initCamera();
    const CameraState& eye = camera;
    const double lookX = std::sin(eye.yaw) * 14.0, lookZ = -std::cos(eye.yaw) * 14.0;
    svg.line(px(eye.eyeX), pz(eye.eyeZ), px(eye.eyeX + lookX), pz(eye.eyeZ + lookZ),
             "stroke=\"#6a1b9a\" stroke-width=\"2\" marker-end=\"url(#tip)\"");
    svg.circle(px(eye.eyeX), pz(eye.eyeZ), 4, "fill=\"#6a1b9a\"");
    svg.text(px(eye.eyeX) - 4, pz(eye.eyeZ) + 38, "eye starts", "fill=\"#6a1b9a\" font-weight=\"bold\"");

    // The table: every placed model with its position and facing.
    for (const double x : {10.0, 410.0}) {
        svg.text(x, tableTop, "#   model                    position (x, y, z)   +z to",
                 "class=\"mono\" font-weight=\"bold\" xml:space=\"preserve\"");
    }
    char row[160];
    for (int i = 0; i < rows; ++i) {
        const plan::Placement& p = replay.placements[static_cast<std::size_t>(i)];
        const Point at = apply(p.matrix, 0, 0, 0);
        const double y = p.matrix[13];
        const std::string position = triple(at.x, y, at.z);
        std::snprintf(row, sizeof row, "%-3d %-24s %-20s %s", i + 1, p.model.c_str(), position.c_str(),
                      facingAxis(turned(p.matrix)).c_str());
        const double x = i < perColumn ? 10.0 : 410.0;
        svg.text(x, tableTop + kRowHeight * (1 + i % perColumn), row, "class=\"mono\" xml:space=\"preserve\"");
    }
    const std::string carPosition = triple(carFrom.x, car[13], carFrom.z);
    std::snprintf(row, sizeof row, "car %-24s %-20s %s", layout::kCarModel, carPosition.c_str(),
                  facingAxis(turned(car)).c_str());
    svg.text(410, tableTop + kRowHeight * (1 + rows - perColumn), row, "class=\"mono\" xml:space=\"preserve\"");

    double noteY = tableTop + kRowHeight * (perColumn + 1) + 14.0;
    const std::pair<const char*, const char*> key[] = {
        {"#77787a", "straight"}, {"#a6a8ad", "crossing"}, {"#5d5e61", "crossroads, bend"},
        {"#d0342c", "road end"}, {"#f2f2ec", "tank"}, {"#e3001b", "car"}};
    double keyX = 10.0;
    for (const auto& [fill, what] : key) {
        svg.out << "<rect x=\"" << num(keyX) << "\" y=\"" << num(noteY - 10) << "\" width=\"18\" height=\"11\" fill=\"" << fill
                << "\" stroke=\"#333\" stroke-width=\"0.8\"/>\n";
        svg.text(keyX + 23, noteY, what, "class=\"small\"");
        keyX += 33.0 + 7.0 * static_cast<double>(std::string(what).size());
    }
    noteY += 20.0;
    const std::vector<std::string> notes = {
        "Position: where the model's own origin goes (dot); arrow: its own +z. The terrain, land, is drawn at (0, 1, 0).",
        "Roads and tanks are drawn in the outlines of the demo models; the car is drawn at its position + " +
            triple(layout::kCarOffsetX, layout::kCarOffsetY, layout::kCarOffsetZ) + ", turned by its heading.",
        "The eye stays " + num(layout::kEyeHeight) + " above the ground, inside the walk circle and out of the "
            "dashed blue squares round the tanks.",
        "The car drives on from its start at " + num(start.speed) + " units a frame and stops once it is outside "
            "its stop circle.",
    };
    for (const std::string& note : notes) {
        svg.text(10, noteY, note, "class=\"small\"");
        noteY += 17.0;
    }
    svg.out << "</svg>\n";
    return svg.out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.svg\n", argv[0]);
        return 2;
    }
    const plan::Replay replay = plan::replay(layout::sceneRows());
    if (!replay.problem.empty()) {
        std::fprintf(stderr, "scene_plan: the layout table is unbalanced: %s\n", replay.problem.c_str());
        return 1;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << planSvg(replay);
    if (!file.flush()) {
        std::fprintf(stderr, "scene_plan: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
