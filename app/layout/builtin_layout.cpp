/*
 * Holds the fixed scene as a table of matrix operations with a model per row, handed out as a
 * read-only span. The rows must be replayed in order, since each starts from the matrix and stack
 * the rows before it left. The first tank stands at (-20, 0, -30); T(0, 0, 40) then puts the
 * second at (-20, 0, 10), and T(50, 0, 0) the third at (30, 0, 10). The squares of kKeptFree are
 * centred on these spots, so a moved tank needs its square moved too.
 */
#include "app/layout/builtin_layout.h"

namespace layout {

namespace {

// The road network is laid piece by piece from the previous piece; pushes
// remember the two crossroads so that the side roads can start from them.
const Row kLayout[] = {
    {{push, T(0, 1, 0)}, "land"},
    {{pop, push, T(0, -5, 0), T(0, 0, -100), R(-90)}, "droga_koniec.3ds"},
    {{R(90), T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 8)}, "droga_przejscie.3ds"},
    {{T(0, 0, 7), push}, "droga_skrzyzowanie.3ds"},
    {{T(0, 0, 15)}, "droga_przejscie.3ds"},
    {{T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 24)}, "droga_prosta.3ds"},
    {{T(0, 0, 3), R(90)}, "droga_koniec.3ds"},
    {{pop, R(90), T(0, 0, -7)}, "droga_prosta.3ds"},
    {{T(0, 0, -24)}, "droga_prosta.3ds"},
    {{T(0, 0, -31), push}, "droga_skrzyzowanie.3ds"},
    {{R(90), T(0, 0, -7)}, "droga_przejscie.3ds"},
    {{T(0, 0, -8)}, "droga_prosta.3ds"},
    {{T(0, 0, -24)}, "droga_prosta.3ds"},
    {{T(0, 0, -31), R(-90)}, "droga_zakret.3ds"},
    {{R(180), T(0, 0, -7)}, "droga_prosta.3ds"},
    {{T(0, 0, -7)}, "droga_prosta.3ds"},
    {{T(0, 0, -27), R(-90)}, "droga_koniec.3ds"},
    {{pop, T(0, 0, -14)}, "droga_zakret.3ds"},
    {{R(-90), T(0, 0, -7)}, "droga_prosta.3ds"},
    {{T(0, 0, -27), R(-90)}, "droga_koniec.3ds"},
    {{pop, push, T(-20, 0, -30)}, "zbiornik1.3ds"},
    {{T(0, 0, 40)}, "zbiornik2.3ds"},
    {{T(50, 0, 0)}, "zbiornik3.3ds"},
};

}  // namespace

// The span views the static table, so nothing is copied.
std::span<const Row> sceneRows() { return kLayout; }

}  // namespace layout
