#include "app/edge/help_panel.h"

#include <string>
#include <utility>
#include <vector>

#include "app/edge/panel_text.h"
#include "app/edge/text_box.h"
#include "app/layout/active_layout.h"

namespace {

bool shown = false;
std::vector<std::string> echoed;

// What is open: the scene file in use, or nothing for the built-in scene.
std::string layoutInUse() {
    const FileLayout* file = activeLayout.fileLayout();
    if (file == nullptr) return {};
    return activeLayout.solidBody() != nullptr ? file->path + " (solid)" : file->path;
}

std::function<std::string()> openNow = layoutInUse;
bool upKey = false;

}  // namespace

void setOpenNow(std::function<std::string()> source) { openNow = std::move(source); }

void showUpKey(bool shown) { upKey = shown; }

void toggleHelpPanel() {
    shown = !shown;
    echoed.clear();  // shown again, it is echoed again
}

bool helpPanelShown() { return shown; }

void drawHelpPanel(int windowWidth, int windowHeight) {
    if (!shown) return;
    const std::vector<std::string> lines = helpLines(openNow(), upKey);
    drawTextBox(lines, Corner::TopLeft, windowWidth, windowHeight);
    echoPanelLines("[HELP] ", lines, echoed);
}
