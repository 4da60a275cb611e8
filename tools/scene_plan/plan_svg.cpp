#include "tools/scene_plan/plan_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sstream>

namespace plan {

namespace {

// The picture: a square plan of the ground round the origin, the table of
// placements below it.
constexpr double kWidth = 800.0;
constexpr double kPlanTop = 44.0;
constexpr double kRowHeight = 17.0;
constexpr double kBuiltInHalf = 160.0;  // lengths in world units are drawn for this plan size
constexpr std::size_t kNameColumn = 24;

// A number with at most one decimal, without "-0".
std::string num(double v) {
    double r = std::round(v * 10.0) / 10.0;
    if (r == 0.0) r = 0.0;
    char text[48];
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

// Text as the picture shows it: printable ASCII, the rest as '?', and the
// three characters XML gives a meaning escaped.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
    }
    return out;
}

// A model name cut to fit its column.
std::string columnName(const std::string& name) {
    return name.size() <= kNameColumn ? name : name.substr(0, kNameColumn - 3) + "...";
}

struct Point {
    double x, z;
};

Point apply(const Matrix& m, double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// Degrees the model's own +z is turned about y, to a tenth, in (-180, 180].
double turned(const Matrix& m) {
    const double degrees = std::round(turnOf(m) * 10.0) / 10.0;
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

// The model's ground outline placed by `m`.
std::vector<Point> outline(const Matrix& m, const Box& box) {
    return {apply(m, box.minX, 0, box.minZ), apply(m, box.maxX, 0, box.minZ), apply(m, box.maxX, 0, box.maxZ),
            apply(m, box.minX, 0, box.maxZ)};
}

std::string shapeStyle(const Style& style) {
    return std::string("fill=\"") + style.fill + "\" stroke=\"" + style.stroke + "\" stroke-width=\"1\"";
}

class Svg {
public:
    explicit Svg(double worldHalf) : half(worldHalf), scale(kWidth / (2.0 * worldHalf)) {}

    const double half;
    const double scale;
    std::ostringstream out;

    // Plan coordinates: x to the right, z downwards, as seen from above (+y).
    double px(double x) const { return kWidth / 2.0 + x * scale; }
    double pz(double z) const { return kPlanTop + kWidth / 2.0 + z * scale; }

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
            << escaped(content) << "</text>\n";
    }

    // A short arrow from the model's origin along its own +z.
    void facingArrow(const Matrix& m, double length) {
        const Point from = apply(m, 0, 0, 0);
        const Point to = apply(m, 0, 0, length);
        line(px(from.x), pz(from.z), px(to.x), pz(to.z), "class=\"facing\" marker-end=\"url(#tip)\"");
        circle(px(from.x), pz(from.z), 2.2, "class=\"origin\"");
    }

    // Where a model without an outline has its origin.
    void cross(const Matrix& m) {
        const Point at = apply(m, 0, 0, 0);
        const std::string style = "stroke=\"#b00020\" stroke-width=\"2.5\"";
        line(px(at.x) - 6, pz(at.z) - 6, px(at.x) + 6, pz(at.z) + 6, style);
        line(px(at.x) - 6, pz(at.z) + 6, px(at.x) + 6, pz(at.z) - 6, style);
    }

    // The piece's number in a white disc.
    void label(double x, double y, int number) {
        circle(x, y, 7.5, "fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#111\" stroke-width=\"0.8\"");
        text(x, y, std::to_string(number), "class=\"label\"");
    }
};

double area(const Piece& piece) {
    return piece.box ? (piece.box->maxX - piece.box->minX) * (piece.box->maxZ - piece.box->minZ) : 0.0;
}

// Every outline: in a framed plan the largest first, under the others.
void drawOutlines(Svg& svg, const PlanInput& plan) {
    std::vector<std::size_t> order(plan.pieces.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (plan.framed) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return area(plan.pieces[a]) > area(plan.pieces[b]); });
    }
    for (const std::size_t i : order) {
        const Piece& p = plan.pieces[i];
        if (p.box) svg.polygon(outline(p.matrix, *p.box), shapeStyle(*p.style));
    }
}

// The length along the car's heading from (x, z) to its stop circle; none
// when it starts outside the circle.
std::optional<double> wayToStop(const PlanInput& plan) {
    const Matrix& m = plan.car.piece.matrix;
    const double length = std::hypot(m[8], m[10]);
    if (length == 0.0) return std::nullopt;
    const double dx = m[8] / length, dz = m[10] / length;
    const double along = plan.car.x * dx + plan.car.z * dz;
    const double rest = plan.car.stop * plan.car.stop - (plan.car.x * plan.car.x + plan.car.z * plan.car.z);
    if (rest < 0.0) return std::nullopt;
    return -along + std::sqrt(along * along + rest);
}

std::string tableRow(const std::string& number, const Piece& piece) {
    const Point at = apply(piece.matrix, 0, 0, 0);
    const std::string position = triple(at.x, piece.matrix[13], at.z);
    char row[160];
    std::snprintf(row, sizeof row, "%-3s %-24s %-20s %s", number.c_str(), columnName(piece.model).c_str(),
                  position.c_str(), facingAxis(turned(piece.matrix)).c_str());
    return row;
}

}  // namespace

void fitPlan(PlanInput& plan, double reach) {
    const double wanted = std::max(reach, 1.0) * 1.07;
    // A step of 1, 2 or 5 times a power of ten that puts two to five ticks
    // on each side; the edge on a fifth of a step.
    double step = std::pow(10.0, std::floor(std::log10(wanted / 5.0)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (wanted / (step * factor) < 5.0) {
            step *= factor;
            break;
        }
    }
    plan.tickStep = step;
    plan.worldHalf = std::ceil(wanted / (step / 5.0)) * (step / 5.0);
}

std::string planSvg(const PlanInput& plan) {
    Svg svg(plan.worldHalf);
    const auto px = [&](double x) { return svg.px(x); };
    const auto pz = [&](double z) { return svg.pz(z); };
    const double unit = plan.worldHalf / kBuiltInHalf;  // world lengths of arrows grow with the plan
    const int rows = static_cast<int>(plan.pieces.size());
    const int perColumn = (rows + 2) / 2;  // the car closes the second column
    const double tableTop = kPlanTop + kWidth + 24.0;
    const double height = tableTop + (perColumn + 1) * kRowHeight + 44.0 + 17.0 * static_cast<double>(plan.notes.size());

    svg.out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(kWidth) << "\" height=\"" << num(height)
            << "\" viewBox=\"0 0 " << num(kWidth) << ' ' << num(height) << "\" font-family=\"DejaVu Sans, sans-serif\">\n"
            << "<defs><marker id=\"tip\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"5\" markerHeight=\"5\" "
               "orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#111\"/></marker>";
    if (plan.framed) {
        svg.out << "<clipPath id=\"plan\"><rect x=\"0\" y=\"" << num(kPlanTop) << "\" width=\"" << num(kWidth)
                << "\" height=\"" << num(kWidth) << "\"/></clipPath>";
    }
    svg.out << "</defs>\n"
            << "<style>text{font-size:13px;fill:#111} .small{font-size:11.5px} .mono{font-family:DejaVu Sans Mono,monospace;"
               "font-size:11.5px} .facing{stroke:#111;stroke-width:1.2} .origin{fill:#111} .label{font-size:10.5px;"
               "font-weight:bold;text-anchor:middle;dominant-baseline:central}</style>\n"
            << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg.text(10, 18, plan.title, "font-weight=\"bold\"");
    svg.text(10, 36, plan.subtitle, "class=\"small\"");
    if (plan.framed) svg.out << "<g clip-path=\"url(#plan)\">\n";

    // The ground, axes and scale.
    const double half = plan.worldHalf;
    svg.out << "<rect x=\"0\" y=\"" << num(kPlanTop) << "\" width=\"" << num(kWidth) << "\" height=\"" << num(kWidth)
            << "\" fill=\"#e4eed5\"/>\n";
    // Outlines that may be as large as the plan (a terrain) lie under the
    // axes, rulers and circles.
    if (plan.framed) drawOutlines(svg, plan);
    svg.line(px(-half), pz(0), px(half) - 2, pz(0), "stroke=\"#9aab88\" marker-end=\"url(#tip)\"");
    svg.line(px(0), pz(-half), px(0), pz(half) - 2, "stroke=\"#9aab88\" marker-end=\"url(#tip)\"");
    svg.text(px(half) - 24, pz(0) - 7, "+x", "font-weight=\"bold\"");
    svg.text(px(0) - 22, pz(half) - 24, "+z", "font-weight=\"bold\"");
    // Rulers along the bottom and left edges, clear of the pieces.
    const double bottom = pz(half), left = px(-half);
    const int ticks = static_cast<int>(std::floor(0.95 * half / plan.tickStep));
    for (int k = -ticks; k <= ticks; ++k) {
        const double tick = k * plan.tickStep;
        const bool first = k == -ticks, last = k == ticks;
        svg.line(px(tick), bottom, px(tick), bottom - 8, "stroke=\"#55624a\"");
        svg.text(px(tick) + (last ? -3 : 3), bottom - 10, first ? "x " + num(tick) : num(tick),
                 last ? "class=\"small\" fill=\"#55624a\" text-anchor=\"end\"" : "class=\"small\" fill=\"#55624a\"");
        svg.line(left, pz(tick), left + 8, pz(tick), "stroke=\"#55624a\"");
        svg.text(left + 11, pz(tick) + 4, first ? "z " + num(tick) : num(tick), "class=\"small\" fill=\"#55624a\"");
    }
    const double bar = plan.tickStep * svg.scale;
    const double barY = pz(-half) + 28, barLeft = px(half) - 12 - bar;
    svg.line(barLeft, barY, barLeft + bar, barY, "stroke=\"#111\" stroke-width=\"3\"");
    svg.line(barLeft, barY - 5, barLeft, barY + 5, "stroke=\"#111\"");
    svg.line(barLeft + bar, barY - 5, barLeft + bar, barY + 5, "stroke=\"#111\"");
    svg.text(barLeft, barY - 9, num(plan.tickStep) + " units");

    // The walk area and the car's stop circle.
    const double walkRim = std::max(plan.walkRadius - 1.0, 0.0);
    const double walkAt = walkRim * svg.scale * 0.71;
    svg.circle(px(0), pz(0), walkRim * svg.scale, "fill=\"none\" stroke=\"#2e7d32\" stroke-width=\"2\" stroke-dasharray=\"9 5\"");
    svg.text(px(0) + walkAt + 8, pz(0) + walkAt + 2, "walk circle,", "fill=\"#2e7d32\"");
    svg.text(px(0) + walkAt + 8, pz(0) + walkAt + 18, "radius " + num(walkRim), "fill=\"#2e7d32\"");
    const double stop = plan.car.stop;
    svg.circle(px(0), pz(0), stop * svg.scale, "fill=\"none\" stroke=\"#e06a00\" stroke-width=\"2\" stroke-dasharray=\"4 4\"");
    svg.text(px(0) - stop * svg.scale * 0.71 - 150, pz(0) - stop * svg.scale * 0.71 - 6,
             "car's stop circle, radius " + num(stop), "fill=\"#b35300\"");

    // Then the outlines, the squares kept free, and origins and numbers on top.
    if (!plan.framed) drawOutlines(svg, plan);
    for (const KeepOut& k : plan.keepOuts) {
        svg.polygon({{k.x1, k.z1}, {k.x2, k.z1}, {k.x2, k.z2}, {k.x1, k.z2}},
                    "fill=\"none\" stroke=\"#1f4e8c\" stroke-width=\"2\" stroke-dasharray=\"6 3\"");
    }
    for (int i = 0; i < rows; ++i) {
        const Piece& p = plan.pieces[static_cast<std::size_t>(i)];
        if (p.box) {
            const Point centre = apply(p.matrix, (p.box->minX + p.box->maxX) / 2, 0, (p.box->minZ + p.box->maxZ) / 2);
            svg.facingArrow(p.matrix, 6.0 * unit);
            svg.label(px(centre.x), pz(centre.z), i + 1);
        } else if (p.cross) {
            const Point at = apply(p.matrix, 0, 0, 0);
            svg.cross(p.matrix);
            svg.facingArrow(p.matrix, 6.0 * unit);
            svg.label(px(at.x) + 13, pz(at.z) - 13, i + 1);
        }
    }

    // The car at its start, drawn where the frame draws it, and its way to the stop circle.
    const Piece& car = plan.car.piece;
    const Point carFrom = apply(car.matrix, 0, 0, 0);
    if (const auto way = wayToStop(plan)) {
        const Point carTo = apply(car.matrix, 0, 0, *way);
        svg.line(px(carFrom.x), pz(carFrom.z), px(carTo.x), pz(carTo.z),
                 "stroke=\"#e3001b\" stroke-width=\"1.5\" stroke-dasharray=\"2 4\" marker-end=\"url(#tip)\"");
    }
    if (car.box) {
        svg.polygon(outline(car.matrix, *car.box), shapeStyle(*car.style));
    } else {
        svg.cross(car.matrix);
    }
    svg.text(px(carFrom.x) + 20, pz(carFrom.z) + 4, "car (" + columnName(car.model) + ") starts here",
             "font-weight=\"bold\" fill=\"#b00015\"");

    // Where the eye starts, and the way it looks.
    const auto& eye = plan.eye;
    const double lookX = std::sin(eye.yaw) * 14.0 * unit, lookZ = -std::cos(eye.yaw) * 14.0 * unit;
    svg.line(px(eye.x), pz(eye.z), px(eye.x + lookX), pz(eye.z + lookZ),
             "stroke=\"#6a1b9a\" stroke-width=\"2\" marker-end=\"url(#tip)\"");
    svg.circle(px(eye.x), pz(eye.z), 4, "fill=\"#6a1b9a\"");
    svg.text(px(eye.x) - 4, pz(eye.z) + 38, "eye starts", "fill=\"#6a1b9a\" font-weight=\"bold\"");
    if (plan.framed) svg.out << "</g>\n";

    // The table: every placed model with its position and facing.
    for (const double x : {10.0, 410.0}) {
        svg.text(x, tableTop, "#   model                    position (x, y, z)   +z to",
                 "class=\"mono\" font-weight=\"bold\" xml:space=\"preserve\"");
    }
    const std::string rowStyle = "class=\"mono\" xml:space=\"preserve\"";
    // An inline style: the style sheet's text colour outranks a fill attribute.
    const std::string crossRowStyle = rowStyle + " style=\"fill:#b00020\"";
    for (int i = 0; i < rows; ++i) {
        const Piece& p = plan.pieces[static_cast<std::size_t>(i)];
        const double x = i < perColumn ? 10.0 : 410.0;
        svg.text(x, tableTop + kRowHeight * (1 + i % perColumn), tableRow(std::to_string(i + 1), p),
                 p.cross ? crossRowStyle : rowStyle);
    }
    svg.text(410, tableTop + kRowHeight * std::max(1, 1 + rows - perColumn), tableRow("car", car),
             car.cross ? crossRowStyle : rowStyle);

    double noteY = tableTop + kRowHeight * (perColumn + 1) + 14.0;
    double keyX = 10.0;
    for (const Style* style : plan.key) {
        svg.out << "<rect x=\"" << num(keyX) << "\" y=\"" << num(noteY - 10) << "\" width=\"18\" height=\"11\" fill=\""
                << style->fill << "\" stroke=\"#333\" stroke-width=\"0.8\"/>\n";
        svg.text(keyX + 23, noteY, style->what, "class=\"small\"");
        keyX += 33.0 + 7.0 * static_cast<double>(std::string(style->what).size());
    }
    noteY += 20.0;
    for (const std::string& note : plan.notes) {
        svg.text(10, noteY, note, "class=\"small\"");
        noteY += 17.0;
    }
    svg.out << "</svg>\n";
    return svg.out.str();
}

}  // namespace plan
