/* Preloaded into the viewer by the GL call test (test_gl_calls.py): readdir
   hands out the entries of every folder opened with opendir in the order of
   their names (strcmp), instead of the file system's own order. On ext4 that
   order follows a hash of each name seeded per file system, so the viewer
   loads the models of data/ (and numbers their textures and display lists)
   in an order that differs from one machine to the next; sorted, a recorded
   baseline of its GL calls holds on every machine.

   opendir reads the whole folder at once and rewinds the real stream, so
   that a caller of an unwrapped function (readdir64, readdir_r) still sees
   every entry, in the file system's order. Single-threaded use only, as the
   viewer's start-up is. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

struct listing {
    DIR* dir;
    struct dirent* entries;
    size_t count, next;
    struct listing* link;
};

static struct listing* listings;

static int byName(const void* a, const void* b) {
    return strcmp(((const struct dirent*)a)->d_name, ((const struct dirent*)b)->d_name);
}

DIR* opendir(const char* name) {
    static DIR* (*realOpen)(const char*);
    static struct dirent* (*realRead)(DIR*);
    if (realOpen == NULL) {
        realOpen = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
        realRead = (struct dirent * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir");
    }
    DIR* dir = realOpen(name);
    if (dir == NULL) return NULL;
    struct listing* listing = calloc(1, sizeof *listing);
    if (listing == NULL) return dir;
    size_t capacity = 0;
    for (const struct dirent* entry; (entry = realRead(dir)) != NULL;) {
        if (listing->count == capacity) {
            capacity = capacity ? 2 * capacity : 32;
            struct dirent* grown = realloc(listing->entries, capacity * sizeof *grown);
            if (grown == NULL) {
                free(listing->entries);
                free(listing);
                rewinddir(dir);
                return dir;
            }
            listing->entries = grown;
        }
        /* The record may be shorter than struct dirent: copy what it holds. */
        struct dirent* copy = &listing->entries[listing->count++];
        memset(copy, 0, sizeof *copy);
        memcpy(copy, entry, offsetof(struct dirent, d_name));
        memcpy(copy->d_name, entry->d_name, strnlen(entry->d_name, sizeof copy->d_name - 1));
    }
    rewinddir(dir);
    qsort(listing->entries, listing->count, sizeof *listing->entries, byName);
    listing->dir = dir;
    listing->link = listings;
    listings = listing;
    return dir;
}

struct dirent* readdir(DIR* dir) {
    for (struct listing* listing = listings; listing != NULL; listing = listing->link)
        if (listing->dir == dir)
            return listing->next < listing->count ? &listing->entries[listing->next++] : NULL;
    static struct dirent* (*realRead)(DIR*);
    if (realRead == NULL) realRead = (struct dirent * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir");
    return realRead(dir);
}

int closedir(DIR* dir) {
    for (struct listing** at = &listings; *at != NULL; at = &(*at)->link) {
        if ((*at)->dir == dir) {
            struct listing* listing = *at;
            *at = listing->link;
            free(listing->entries);
            free(listing);
            break;
        }
    }
    static int (*realClose)(DIR*);
    if (realClose == NULL) realClose = (int (*)(DIR*))dlsym(RTLD_NEXT, "closedir");
    return realClose(dir);
}
