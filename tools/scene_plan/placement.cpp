/*
 * Computes where each layout row puts its model by running the row's operations on a stack of 4x4
 * matrices. Each operation multiplies the top matrix on the right, so it acts in the axes the
 * earlier ones left behind. The arithmetic is written once for both precisions, and the two public
 * replays differ only in the number type they choose.
 */
#include "tools/scene_plan/placement.h"

#include <cmath>
#include <numbers>

namespace plan {

template <typename T>
MatrixOf<T> identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

template <typename T>
MatrixOf<T> translated(const MatrixOf<T>& m, T x, T y, T z) {
    MatrixOf<T> r = m;
    // The new origin is m applied to (x, y, z), so after a quarter turn a shift along x moves the
    // model along world z.
    for (int row = 0; row < 4; ++row) r[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return r;
}

template <typename T>
MatrixOf<T> rotatedAboutY(const MatrixOf<T>& m, T degrees) {
    const double a = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const auto c = static_cast<T>(std::cos(a));
    const auto s = static_cast<T>(std::sin(a));
    // The rotation's columns: x -> (c, 0, -s), z -> (s, 0, c); y stays.
    MatrixOf<T> r = m;
    for (int row = 0; row < 4; ++row) {
        // Both columns are computed from m, as the second needs the old first one. At 90 degrees c
        // is 0 and s is 1, so the z column becomes the old x column.
        r[row] = m[row] * c - m[8 + row] * s;
        r[8 + row] = m[row] * s + m[8 + row] * c;
    }
    return r;
}

// The template bodies are visible only here, so other files can link just these instantiations.
template MatrixOf<float> identity<float>();
template MatrixOf<double> identity<double>();
template MatrixOf<float> translated<float>(const MatrixOf<float>&, float, float, float);
template MatrixOf<double> translated<double>(const MatrixOf<double>&, double, double, double);
template MatrixOf<float> rotatedAboutY<float>(const MatrixOf<float>&, float);
template MatrixOf<double> rotatedAboutY<double>(const MatrixOf<double>&, double);

namespace {

template <typename T>
ReplayOf<T> replayIn(std::span<const layout::Row> rows) {
    using layout::Op;
    ReplayOf<T> result;
    std::vector<MatrixOf<T>> stack{identity<T>()};
    auto popOnce = [&](const char* where) {
        // The bottom matrix stays, which keeps stack.back() valid for later rows; the first
        // problem found is the one reported.
        if (stack.size() == 1) {
            if (result.problem.empty()) result.problem = std::string("pop of an empty stack ") + where;
            return;
        }
        stack.pop_back();
    };
    for (const layout::Row& row : rows) {
        for (const Op& op : row.ops) {
            switch (op.kind) {
                case Op::Push: stack.push_back(stack.back()); break;
                case Op::Pop: popOnce((std::string("before ") + row.model).c_str()); break;
                case Op::Translate: stack.back() = translated<T>(stack.back(), op.x, op.y, op.z); break;
                case Op::Rotate: stack.back() = rotatedAboutY<T>(stack.back(), op.x); break;
            }
        }
        result.placements.push_back({row.model, stack.back()});
    }
    // A balanced table therefore ends with exactly one push still open for this pop.
    popOnce("at the end of the table");
    if (stack.size() != 1 && result.problem.empty()) {
        result.problem = std::to_string(stack.size() - 1) + " push(es) left open at the end of the table";
    }
    return result;
}

}  // namespace

Replay replay(std::span<const layout::Row> rows) { return replayIn<float>(rows); }

ReplayOf<double> replayPrecise(std::span<const layout::Row> rows) { return replayIn<double>(rows); }

}  // namespace plan
