/*
 * Shows or hides the status line and draws it once a frame. While shown, each draw times the
 * frame, asks factsNow for the eye and the totals, adds the measured rate, and passes the text to
 * the box and the echo. Whoever supplies the facts can leave the rate empty, as it is filled in
 * here.
 */
#include "app/edge/status_line.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/edge/panel_text.h"
#include "app/edge/text_box.h"
#include "app/layout/active_layout.h"
#include "app/layout/drawn_totals.h"
#include "app/walk/body.h"
#include "app/walk/camera.h"

namespace {

bool shown = false;
FrameRate frameRate;
std::vector<std::string> echoed;

// A steady clock never goes back, which FrameRate relies on.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

StatusFacts layoutFacts() {
    StatusFacts facts;
    facts.eyeX = camera.eyeX;
    facts.eyeZ = camera.eyeZ;
    const SolidBody* solid = activeLayout.solidBody();
    // Without solid models the eye height is a constant, and feetHeight is not used.
    facts.eyeHeight = solid != nullptr ? camera.feetHeight + solid->eye : kEyeHeight;  // as the frame's view
    facts.yaw = camera.yaw;
    facts.targetHeight = camera.targetHeight;
    const DrawnTotals totals = drawnTotals(activeLayout.fileLayout());
    facts.models = totals.models;
    facts.triangles = totals.triangles;
    facts.solid = solid != nullptr;
    return facts;
}

std::function<StatusFacts()> factsNow = layoutFacts;

}  // namespace

void setStatusFacts(std::function<StatusFacts()> facts) { factsNow = std::move(facts); }

void toggleStatusLine() {
    shown = !shown;
    // Times kept from before hiding would make the hidden stretch count as one long interval.
    frameRate.clear();  // the rate of frames drawn while it shows
    echoed.clear();
}

bool statusLineShown() { return shown; }

void drawStatusLine(int windowWidth, int windowHeight) {
    if (!shown) return;
    // Recorded before perSecond is asked, so this frame counts; the first one after showing still
    // reads "-- fps".
    frameRate.frame(secondsNow());
    StatusFacts facts = factsNow();
    facts.framesPerSecond = frameRate.perSecond();
    const std::vector<std::string> lines = statusLines(facts);
    drawTextBox(lines, Corner::BottomLeft, windowWidth, windowHeight);
    echoPanelLines("[STATUS] ", lines, echoed);
}
