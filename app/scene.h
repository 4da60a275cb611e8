// The fixed scene: one complete frame per call.
#pragma once

void displayScene();
