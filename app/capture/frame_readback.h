// The screenshot key's part in the frame: GL, but no GLUT.
#pragma once

#include "app/capture/screenshot_files.h"

// The lower-left width x height pixels of the back buffer (of the only one
// in a single-buffered context), as glReadPixels
// gives them (RGBA, bottom row first). GL's pixel-store and read-buffer state
// is left as it was found.
// The pixels go into `storage` (resized only when its size differs).
screenshot::Picture readBackBuffer(int width, int height, std::vector<std::uint8_t> storage = {});

// The program's screenshots, reported on the console.
extern screenshot::Screenshots screenshots;

// Called by the frame just before the buffer swap: reports the saves that
// have finished and, when F12 asked for a picture and its number is found,
// reads this frame for it. Without a picture to read it makes no GL call.
void screenshotBeforeSwap(int width, int height);
