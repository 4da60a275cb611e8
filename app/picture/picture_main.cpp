// dolmira-picture: what `dolmira --output FILE PATH...` hands over to. Opens
// the paths as the viewer opens them, draws the first frame into an OSMesa
// buffer (no window, no display) and writes it as a PNG. A program of its
// own: OSMesa and the window's libGL both define GL's functions, and a
// process holds only one of them.
#include <cstdio>
#include <string>

#include "app/capture/screenshot_files.h"
#include "app/edge/command_line.h"
#include "app/opened/opened_paths.h"
#include "app/opened/opened_scene.h"
#include "app/picture/off_screen_frame.h"
#include "app/picture/time_limit.h"
#include "platform/console.h"
#include "platform/heap_reuse.h"

namespace {

constexpr int kNotDrawnStatus = 1;

int notDrawn(const std::string& why) {
    platform::printLine("[OUTPUT] ERROR: " + why);
    return kNotDrawnStatus;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::CommandLine command = cli::readCommandLine(argc, argv);
    if (const auto status = cli::endWithoutRun(command)) return *status;
    if (command.output.empty()) {
        std::fputs("dolmira-picture: option '--output' is needed\n", stderr);
        return cli::kBadOptionStatus;
    }
    const std::string& output = command.output;
    picture::startTimeLimit(command.timeLimit, output, screenshot::temporaryName(output));

    const opened::OpenPlan plan = opened::planFor(command.paths);
    for (const std::string& line : plan.lines) platform::printLine(line);
    if (plan.sceneFolder)
        return notDrawn("'" + *plan.sceneFolder + "' is a scene folder, drawn only in a window: '" + output +
                        "' not written");
    if (plan.files.empty()) return notDrawn("No model to draw: '" + output + "' not written");

    platform::keepFreedMemory();
    picture::OffScreen context(command.width, command.height);
    if (!context.ready()) return notDrawn("No off-screen GL context: '" + output + "' not written");
    picture::setUpState(command.width, command.height);

    openedScene.useUpAxis(command.up);
    openedScene.open(plan.files, OpenedScene::Clock::now());
    for (const OpenedScene::Opened& file : openedScene.files()) {
        if (!file.model) return notDrawn("Model '" + file.path + "' not drawn: '" + output + "' not written");
    }
    const screenshot::Picture frame = picture::drawFirstFrame(command.width, command.height);
    if (!screenshot::saveReplacing(frame, output)) {
        platform::printLine(screenshot::errorLine(output));
        return kNotDrawnStatus;
    }
    platform::printLine("[PNG] Picture '" + output + "' saved");
    return 0;
}
