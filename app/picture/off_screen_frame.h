// The first frame of models opened by path, drawn into an OSMesa buffer with
// no window: the GL state, view and drawing of the window's frames
// (app/edge/frame_state.h) under the projection the window has, kept equal
// to its first picture by the end-to-end test that compares the two.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/capture/screenshot_files.h"

namespace picture {

// An OSMesa context of width x height with a depth buffer, current while it lives.
class OffScreen {
public:
    OffScreen(int width, int height);
    ~OffScreen();
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;
    bool ready() const { return context_ != nullptr; }

private:
    void* context_ = nullptr;
    std::vector<std::uint8_t> buffer_;
};

// The GL state of the window's whole run, for a picture of this size.
void setUpState(int width, int height);
// The opened scene (app/opened/opened_scene.h) as the window first shows it
// (in its second frame: the first records the models' display lists), read
// back.
screenshot::Picture drawFirstFrame(int width, int height);

}  // namespace picture
