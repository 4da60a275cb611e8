/* Preloaded into the viewer by the start-up benchmark: lets the viewer swap
   its second frame, the first that shows every model (a model's first draw
   records its display lists and shows nothing), waits for it to finish, and
   ends the process there. With FIRST_FRAME_LOG set, appends to that file one
   line of processor times so far (user + system, seconds): when the display
   callback is registered (right after loading), at the first swap and at the
   second. With FIRST_FRAME_SWAPS=1 it ends the process at the first swap
   instead: the modern reading's first frame already shows every model.

   With FIRST_FRAME_STOP=loop it ends the process instead where the viewer
   enters its main loop, right after reading data/scene.txt, before any
   frame, and the line holds processor time and wall time (a monotonic clock,
   seconds) at the registration and there: "cpu cpu wall wall". */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static double loadedAt, loadedWall, firstSwapAt;

static double processorSeconds(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

static double wallSeconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

void glutDisplayFunc(void (*callback)(void)) {
    loadedAt = processorSeconds();
    loadedWall = wallSeconds();
    void (*real)(void (*)(void)) = (void (*)(void (*)(void)))dlsym(RTLD_NEXT, "glutDisplayFunc");
    if (real != NULL) real(callback);
}

void glutSwapBuffers(void) {
    static int swaps = 0;
    void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "glutSwapBuffers");
    if (real != NULL) real();
    const char* wanted = getenv("FIRST_FRAME_SWAPS");
    const int last = wanted != NULL && strcmp(wanted, "1") == 0 ? 1 : 2;
    if (swaps == 0) firstSwapAt = processorSeconds();
    if (++swaps < last) return;
    glFinish();
    const char* log = getenv("FIRST_FRAME_LOG");
    if (log != NULL) {
        FILE* out = fopen(log, "a");
        if (out != NULL) {
            fprintf(out, "%.6f %.6f %.6f\n", loadedAt, firstSwapAt, processorSeconds());
            fclose(out);
        }
    }
    _exit(0);
}

void glutMainLoop(void) {
    const char* stop = getenv("FIRST_FRAME_STOP");
    if (stop != NULL && strcmp(stop, "loop") == 0) {
        const double cpu = processorSeconds(), wall = wallSeconds();
        const char* log = getenv("FIRST_FRAME_LOG");
        if (log != NULL) {
            FILE* out = fopen(log, "a");
            if (out != NULL) {
                fprintf(out, "%.6f %.6f %.6f %.6f\n", loadedAt, cpu, loadedWall, wall);
                fclose(out);
            }
        }
        _exit(0);
    }
    void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "glutMainLoop");
    if (real != NULL) real();
}
