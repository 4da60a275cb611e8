// Dolmira: loads the models of ./data and shows the scene: the built-in one,
// or the one data/scene.txt lays out. Given paths, it opens those instead:
// model files, folders of them, or a scene folder (app/opened/).
#include <GL/glut.h>


#include "app/capture/frame_readback.h"
#include "app/edge/command_line.h"
#include "app/edge/frame.h"
#include "app/edge/frame_state.h"
#include "app/edge/glut_input.h"
#include "app/edge/idle_step.h"
#include "app/edge/opened_frame.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/layout/builtin_layout.h"
#include "app/library/model_folder_watch.h"
#include "app/library/model_library.h"
#include "app/opened/opened_paths.h"
#include "app/walk/camera.h"
#include "app/walk/walker.h"
#include "platform/console.h"
#include "platform/heap_reuse.h"
#include "platform/program_beside.h"

namespace {

// GLUT's callbacks: the frame and idle step of the reading in use, the rest shared.
void useHandlers(void (*display)(), void (*idle)()) {
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutReshapeFunc(reshapeWindow);
    glutKeyboardFunc(keyPressed);
    glutKeyboardUpFunc(keyReleased);
    // Held W/A/S/D let go when the window loses the keyboard.
    glutEntryFunc(pointerCrossed);
    glutVisibilityFunc(visibilityChanged);
    glutSpecialFunc(specialKeyPressed);
    glutMouseFunc(mouseButton);
    glutMotionFunc(mouseDrag);
}

}  // namespace

int main(int argc, char** argv) {
    const cli::CommandLine command = cli::readCommandLine(argc, argv);
    if (const auto status = cli::endWithoutRun(command)) return *status;
    if (!command.output.empty()) {  // a picture, drawn off screen by the program beside this one
        const std::string picture = platform::programBeside(cli::kPictureProgram);
        if (!picture.empty()) platform::replaceProcess(picture, cli::pictureArguments(command));
        platform::printLine(cli::noPictureProgramLine(picture.empty() ? cli::kPictureProgram : picture));
        return 1;
    }

    // Models opened by path are drawn from arrays that Mesa's software
    // drawing copies batch by batch: freed memory is kept for the next.
    if (!command.paths.empty()) platform::keepFreedMemory();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Dolmira");

    setUpFixedState();

    const bool opening = !command.paths.empty();
    opened::OpenPlan plan;
    if (opening) {
        plan = opened::planFor(command.paths);
        for (const std::string& line : plan.lines) platform::printLine(line);
        if (plan.sceneFolder && !opened::enterFolder(*plan.sceneFolder)) plan.sceneFolder.reset();
    }
    if (opening && !plan.sceneFolder) {
        if (!plan.files.empty()) screenshots.saveIn(opened::folderOf(command.paths.front()));
        startOpened(plan.files, command.up);
        useHandlers(displayOpened, idleOpened);
        glutMainLoop();
        return 0;
    }

    setWalkRadius(layout::kWalkRadius);
    for (const layout::KeptFree& square : layout::kKeptFree) addObstacle(square.x1, square.z1, square.x2, square.z2);

    // A scene folder opened by path: its models' maps and meshes as an opened model's.
    if (opening) useLoadOptions({.modernMaps = true, .modernMeshes = true});
    modelFolderWatch.tellChangesTo([](const std::vector<std::string>& files) { activeLayout.modelsChanged(files); });
    modelFolderWatch.noteBeforeLoad();  // a file saved while the library loads is seen as changed
    loadModelLibrary();

    useHandlers(opening ? displaySceneInTime : displayScene, opening ? idleSceneInTime : idleFrame);

    initCamera();
    activeLayout.start(ActiveLayout::Clock::now());  // data/scene.txt, when there is one
    useNearPlane(nearPlaneFor(activeLayout.solidBody()));
    modelFolderWatch.start(ModelFolderWatch::Clock::now());
    glutMainLoop();
    return 0;
}
