// One complete frame per call: the layout in use, the car, the swap.
#pragma once

void displayScene();
