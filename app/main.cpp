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

    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);  // the modelview matrix stays the identity
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // w = 1: a point light, fixed in the world because the view lives on the
    // projection stack.
    const GLfloat lightPosition[] = {30.0f, 30.0f, -30.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);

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
