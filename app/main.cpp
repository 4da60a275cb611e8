// Dolmira: loads the models of ./data and shows the scene: the built-in one,
// or the one data/scene.txt lays out.
#include <GL/glut.h>

#include "app/camera.h"
#include "app/input.h"
#include "app/layout_file.h"
#include "app/library_watch.h"
#include "app/model_library.h"
#include "app/scene.h"
#include "app/scene_layout.h"
#include "app/vehicle.h"
#include "app/window.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Dolmira");

    setUpFixedState();

    setWalkRadius(layout::kWalkRadius);
    for (const layout::KeptFree& square : layout::kKeptFree) addObstacle(square.x1, square.z1, square.x2, square.z2);

    loadModelLibrary();

    glutDisplayFunc(displayScene);
    glutIdleFunc(idleFrame);
    glutReshapeFunc(reshapeWindow);
    glutKeyboardFunc(keyPressed);
    glutSpecialFunc(specialKeyPressed);
    glutMouseFunc(mouseButton);
    glutMotionFunc(mouseDrag);

    initCamera();
    layoutWatch.start(LayoutWatch::Clock::now());  // data/scene.txt, when there is one
    useNearPlane(layoutWatch.nearPlane());
    libraryWatch.start(LibraryWatch::Clock::now());
    glutMainLoop();
    return 0;
}
