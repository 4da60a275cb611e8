// The self-driving car: it moves once per drawn frame along its heading and
// stops once it leaves the circle of radius 120 around the origin.
#pragma once

inline constexpr float kStopRadius = 120.0f;  // around the origin

struct VehicleState {
    float x = 0.0f;
    float z = -40.0f;
    float heading = 0.0f;  // degrees; 0 travels towards +z, growing turns towards -x
    float speed = 0.4f;    // per frame; negative travels backwards
};

extern VehicleState vehicle;

// Pure steps, on explicit state.
void pressSpecialKey(VehicleState& state, int key);
void stepVehicle(VehicleState& state);

// The frame's step, on the program's car.
void stepVehicle();
