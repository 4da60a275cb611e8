// The viewer's own frame, built for the frame benchmark with its per-model
// draw call routed to the benchmark, which chooses how each model is drawn.
// Everything else in the frame (clear, camera, layout, car step, swap) is the
// viewer's code unchanged.
#define drawModelByName benchDrawModelByName
#include "app/edge/frame.cpp"
