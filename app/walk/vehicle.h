// The self-driving car: it moves once per drawn frame along its heading and
// stops once it leaves its stop circle around the origin (radius 120 unless
// a scene file gives another).
#pragma once

inline constexpr float kStopRadius = 120.0f;  // around the origin

struct VehicleState {
    float x = 0.0f;
    float z = -40.0f;
    float heading = 0.0f;  // degrees; 0 travels towards +z, growing turns towards -x
    float speed = 0.4f;    // per frame; negative travels backwards
    float stopRadius = kStopRadius;
};

extern VehicleState vehicle;

// Pure steps, on explicit state.
void pressSpecialKey(VehicleState& state, int key);
void stepVehicle(VehicleState& state);

// The frame's step, on the program's car.
void stepVehicle();
