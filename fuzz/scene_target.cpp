// Fuzz target: a scene file's text, read with some model names known and
// some not. Beyond the sanitizers' findings, what the reader promises is
// checked: bounded console lines of printable text, and only finite numbers
// in the scene.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/layout/scene_file_reader.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

bool isFinite(double v) { return std::isfinite(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const scenefile::Parsed parsed =
        scenefile::parse(text, "data/scene.txt", [](const std::string& name) { return name.size() % 2 == 0; });

    check(parsed.messages.size() <= static_cast<std::size_t>(scenefile::kShownProblems) + 2);
    for (const std::string& line : parsed.messages) {
        check(line.size() < 300);
        for (const char c : line) check(c >= 0x20 && c < 0x7F);
    }
    const scenefile::Scene& scene = parsed.scene;
    for (const scenefile::Placement& p : scene.placements) check(isFinite(p.x) && isFinite(p.y) && isFinite(p.z) && isFinite(p.turn));
    for (const scenefile::KeepOut& k : scene.keepOuts) check(isFinite(k.x1) && isFinite(k.z1) && isFinite(k.x2) && isFinite(k.z2));
    check(isFinite(scene.walkRadius) && scene.walkRadius >= 0.0);
    check(isFinite(scene.eye.x) && isFinite(scene.eye.z) && isFinite(scene.eye.turn));
    check(isFinite(scene.car.x) && isFinite(scene.car.z) && isFinite(scene.car.turn) && isFinite(scene.car.stop) &&
          scene.car.stop >= 0.0f);
    return 0;
}
