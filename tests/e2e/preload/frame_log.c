/* Preloaded into the viewer by the end-to-end harness: writes a line to the
   file named by DOLMIRA_FRAME_LOG for every buffer swap ("swap N W H", N
   counting from 1, W x H the viewport the frame was drawn with) and for every
   size GLUT hands to the reshape callback ("reshape W H"). A test can then
   wait for a frame drawn after its input was handled, where a picture that
   merely stopped changing proves nothing: a stalled program draws nothing.
   When DOLMIRA_FRAME_STOP names a file holding a frame number, the program
   stops itself (SIGSTOP) once that frame is on the screen, so that a test
   can look at exactly that frame and type keys that act before the next.
   When DOLMIRA_VIEW_LOG names a file, every gluLookAt is written there
   ("look N EX EY EZ CX CY CZ", N the frame it is drawn in) and every
   gluPerspective ("perspective N FOVY ASPECT NEAR FAR"): where the eye stands
   and what it sees, learnt without changing a call the program makes; each
   look is followed by "clock N SECONDS", the monotonic clock when it was set,
   for speeds in time. When DOLMIRA_FRAME_DELAY_MS holds a number, every swap
   waits that many milliseconds: the same program at a slower frame rate. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* logFile(void) {
    static FILE* file;
    static int opened;
    if (!opened) {
        opened = 1;
        const char* path = getenv("DOLMIRA_FRAME_LOG");
        if (path != NULL) file = fopen(path, "w");
    }
    return file;
}

/* The frame to stop after, read anew for every frame; 0 when there is none. */
static unsigned long stopFrame(void) {
    const char* path = getenv("DOLMIRA_FRAME_STOP");
    unsigned long frame = 0;
    FILE* file = path != NULL ? fopen(path, "r") : NULL;
    if (file != NULL) {
        if (fscanf(file, "%lu", &frame) != 1) frame = 0;
        fclose(file);
    }
    return frame;
}

static unsigned long swaps;

static FILE* viewFile(void) {
    static FILE* file;
    static int opened;
    if (!opened) {
        opened = 1;
        const char* path = getenv("DOLMIRA_VIEW_LOG");
        if (path != NULL) file = fopen(path, "w");
    }
    return file;
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY, GLdouble centreZ,
               GLdouble upX, GLdouble upY, GLdouble upZ) {
    static void (*look)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
    if (look == NULL)
        look = (void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                         GLdouble))dlsym(RTLD_NEXT, "gluLookAt");
    FILE* file = viewFile();
    if (file != NULL) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        fprintf(file, "look %lu %.17g %.17g %.17g %.17g %.17g %.17g\n", swaps + 1, eyeX, eyeY, eyeZ, centreX, centreY,
                centreZ);
        fprintf(file, "clock %lu %.9f\n", swaps + 1, (double)now.tv_sec + (double)now.tv_nsec * 1e-9);
        fflush(file);
    }
    look(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    static void (*perspective)(GLdouble, GLdouble, GLdouble, GLdouble);
    if (perspective == NULL) perspective = (void (*)(GLdouble, GLdouble, GLdouble, GLdouble))dlsym(RTLD_NEXT, "gluPerspective");
    FILE* file = viewFile();
    if (file != NULL) {
        fprintf(file, "perspective %lu %.17g %.17g %.17g %.17g\n", swaps + 1, fovy, aspect, zNear, zFar);
        fflush(file);
    }
    perspective(fovy, aspect, zNear, zFar);
}

void glutSwapBuffers(void) {
    static void (*swap)(void);
    if (swap == NULL) swap = (void (*)(void))dlsym(RTLD_NEXT, "glutSwapBuffers");
    swap();
    /* The picture is on the X server before the swap is written down. */
    Display* display = glXGetCurrentDisplay();
    if (display != NULL) XSync(display, False);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    ++swaps;
    FILE* file = logFile();
    if (file != NULL) {
        fprintf(file, "swap %lu %d %d\n", swaps, viewport[2], viewport[3]);
        fflush(file);
    }
    if (swaps == stopFrame()) raise(SIGSTOP);
    static long delay = -1;
    if (delay < 0) {
        const char* text = getenv("DOLMIRA_FRAME_DELAY_MS");
        delay = text != NULL ? atol(text) : 0;
        if (delay < 0) delay = 0;
    }
    if (delay > 0) {
        const struct timespec wait = {delay / 1000, (delay % 1000) * 1000000L};
        nanosleep(&wait, NULL);
    }
}

static void (*programReshape)(int, int);

static void loggedReshape(int width, int height) {
    FILE* file = logFile();
    if (file != NULL) {
        fprintf(file, "reshape %d %d\n", width, height);
        fflush(file);
    }
    programReshape(width, height);
}

void glutReshapeFunc(void (*callback)(int, int)) {
    void (*registerReshape)(void (*)(int, int)) =
        (void (*)(void (*)(int, int)))dlsym(RTLD_NEXT, "glutReshapeFunc");
    programReshape = callback;
    registerReshape(callback != NULL ? loggedReshape : NULL);
}
