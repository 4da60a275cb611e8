#include "tools/scene_plan/placement.h"

#include <cmath>
#include <numbers>

namespace plan {

Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix translated(const Matrix& m, float x, float y, float z) {
    Matrix r = m;
    for (int row = 0; row < 4; ++row) r[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return r;
}

Matrix rotatedAboutY(const Matrix& m, float degrees) {
    const double a = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const auto c = static_cast<float>(std::cos(a));
    const auto s = static_cast<float>(std::sin(a));
    // The rotation's columns: x -> (c, 0, -s), z -> (s, 0, c); y stays.
    Matrix r = m;
    for (int row = 0; row < 4; ++row) {
        r[row] = m[row] * c - m[8 + row] * s;
        r[8 + row] = m[row] * s + m[8 + row] * c;
    }
    return r;
}

Replay replay(std::span<const layout::Row> rows) {
    using layout::Op;
    Replay result;
    std::vector<Matrix> stack{identity()};
    auto popOnce = [&](const char* where) {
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
                case Op::Translate: stack.back() = translated(stack.back(), op.x, op.y, op.z); break;
                case Op::Rotate: stack.back() = rotatedAboutY(stack.back(), op.x); break;
            }
        }
        result.placements.push_back({row.model, stack.back()});
    }
    popOnce("at the end of the table");
    if (stack.size() != 1 && result.problem.empty()) {
        result.problem = std::to_string(stack.size() - 1) + " push(es) left open at the end of the table";
    }
    return result;
}

}  // namespace plan
