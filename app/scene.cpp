#include "app/scene.h"

#include <GL/glut.h>

#include <cmath>
#include <initializer_list>

#include "app/camera.h"
#include "app/model_library.h"
#include "app/vehicle.h"

namespace {

// One matrix operation of the layout: push, pop, translate or rotate about y.
struct Op {
    enum Kind { Push, Pop, Translate, Rotate } kind;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // translation, or the angle in x
};

constexpr Op push{Op::Push};
constexpr Op pop{Op::Pop};
constexpr Op T(float x, float y, float z) { return {Op::Translate, x, y, z}; }
constexpr Op R(float degrees) { return {Op::Rotate, degrees}; }

struct Row {
    std::initializer_list<Op> ops;
    const char* model;
};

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

void apply(const Op& op) {
    switch (op.kind) {
        case Op::Push: glPushMatrix(); break;
        case Op::Pop: glPopMatrix(); break;
        case Op::Translate: glTranslatef(op.x, op.y, op.z); break;
        case Op::Rotate: glRotatef(op.x, 0.0f, 1.0f, 0.0f); break;
    }
}

}  // namespace

void displayScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The view goes on the projection stack, so lighting, computed with the
    // modelview matrix alone, keeps the light fixed in the world.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    gluLookAt(camera.eyeX, 3.0, camera.eyeZ,
              camera.eyeX + 100.0 * std::sin(camera.yaw), camera.targetHeight + 3.0,
              camera.eyeZ - 100.0 * std::cos(camera.yaw),
              0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);

    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.6f, 0.6f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);

    glLoadIdentity();
    bool first = true;
    for (const Row& row : kLayout) {
        for (const Op& op : row.ops) apply(op);
        if (first) glEnable(GL_TEXTURE_2D);
        first = false;
        drawModelByName(row.model, -1);
    }
    glPopMatrix();  // closes the tanks' push

    stepVehicle();
    glPushMatrix();
    glTranslatef(-2.0f, -5.0f, 0.0f);
    glTranslatef(vehicle.x, 0.0f, vehicle.z);
    glRotatef(-vehicle.heading, 0.0f, 1.0f, 0.0f);
    drawModelByName("sam.3ds", -1);
    glPopMatrix();

    glFlush();
    glutSwapBuffers();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
