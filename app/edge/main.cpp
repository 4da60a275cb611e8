// Dolmira: loads the models of ./data and shows the scene: the built-in one,
// or the one data/scene.txt lays out.
#include <GL/glut.h>

#include "app/edge/frame.h"
#include "app/edge/glut_input.h"
#include "app/edge/idle_step.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/layout/builtin_layout.h"
#include "app/library/model_folder_watch.h"
#include "app/library/model_library.h"
#include "app/walk/camera.h"
#include "app/walk/walker.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Dolmira");

    setUpFixedState();

    setWalkRadius(layout::kWalkRadius);
    for (const layout::KeptFree& square : layout::kKeptFree) addObstacle(square.x1, square.z1, square.x2, square.z2);

    modelFolderWatch.noteBeforeLoad();  // a file saved while the library loads is seen as changed
    loadModelLibrary();

    glutDisplayFunc(displayScene);
    glutIdleFunc(idleFrame);
    glutReshapeFunc(reshapeWindow);
    glutKeyboardFunc(keyPressed);
    glutKeyboardUpFunc(keyReleased);
    glutSpecialFunc(specialKeyPressed);
    glutMouseFunc(mouseButton);
    glutMotionFunc(mouseDrag);

    initCamera();
    activeLayout.start(ActiveLayout::Clock::now());  // data/scene.txt, when there is one
    useNearPlane(nearPlaneFor(activeLayout.solidBody()));
    modelFolderWatch.start(ModelFolderWatch::Clock::now());
    glutMainLoop();
    return 0;
}
