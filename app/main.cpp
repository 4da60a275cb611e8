// Dolmira: loads the models of ./data and shows the fixed scene.
#include <GL/glut.h>

#include "app/camera.h"
#include "app/input.h"
#include "app/model_library.h"
#include "app/scene.h"
#include "app/vehicle.h"
#include "app/window.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Dolmira");

    setUpFixedState();

    setWalkRadius(150.0);
    addObstacle(-30.0, -40.0, -10.0, -20.0);  // first tank, at (-20, -30)
    addObstacle(-30.0, 0.0, -10.0, 20.0);     // second tank, at (-20, 10)
    addObstacle(20.0, 0.0, 40.0, 20.0);       // third tank, at (30, 10)

    loadModelLibrary();

    glutDisplayFunc(displayScene);
    glutIdleFunc(idleFrame);
    glutReshapeFunc(reshapeWindow);
    glutKeyboardFunc(keyPressed);
    glutSpecialFunc(specialKeyPressed);
    glutMouseFunc(mouseButton);
    glutMotionFunc(mouseDrag);

    initCamera();
    glutMainLoop();
    return 0;
}
