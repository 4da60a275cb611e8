// Walking from the keyboard: W and S walk forwards and backwards, A and D
// turn, while held. The keys give rates that the idle step adds to the
// mouse's for one cycle of the same walk (advanceCamera or advanceWalker),
// so a key and a drag at once add up; nothing held leaves the walk exactly as
// the mouse alone makes it. Plain state, no GLUT and no GL.
#pragma once

#include "app/walk/camera.h"

// The rates a held key gives, per idle cycle: those of a medium drag with the
// left button (25 pixels up: 0.5 units; 20 pixels across: 0.02 radians).
// `scale` is the size of what is walked against the built-in scene's (1);
// it scales the walk, never the turn.
struct KeyWalkSpeeds {
    double forward = 0.0;  // units per cycle
    double turn = 0.0;     // radians per cycle
};
KeyWalkSpeeds keyWalkSpeeds(double scale);

struct HeldWalkKeys {
    bool forward = false;  // W
    bool back = false;     // S
    bool left = false;     // A
    bool right = false;    // D
};

struct KeyWalk {
    HeldWalkKeys held;
    double scale = 1.0;  // see keyWalkSpeeds
};

// The program's: set by the key handlers, read by the idle step.
extern KeyWalk keyWalk;

// W, A, S or D in either case: marks it held (pressed) or free (released) and
// returns true. Any other key: false, nothing changed.
bool pressWalkKey(HeldWalkKeys& held, unsigned char key);
bool releaseWalkKey(HeldWalkKeys& held, unsigned char key);
bool anyHeld(const HeldWalkKeys& held);

// What the held keys add to the camera's rates this cycle: W and S, or A and
// D, held together cancel out. D turns the way a drag to the right does.
struct KeyRates {
    double forward = 0.0;
    double yaw = 0.0;
};
KeyRates keyRates(const HeldWalkKeys& held, const KeyWalkSpeeds& speeds);

// One cycle of `advance` (advanceCamera or advanceWalker on `state`) with
// the keys' rates added to the drag's. Afterwards the drag's own rates are
// back, except that a refused step (the walk set the speed to 0) stops the
// drag's walk too, as a refused step of the drag alone does. With no key
// held, `advance` runs on the state as it is, untouched.
template <class Advance>
void advanceWithKeys(CameraState& state, const KeyWalk& keys, Advance&& advance) {
    if (!anyHeld(keys.held)) {
        advance(state);
        return;
    }
    const KeyRates add = keyRates(keys.held, keyWalkSpeeds(keys.scale));
    const double dragForward = state.forwardSpeed;
    const double dragYaw = state.yawRate;
    state.forwardSpeed = dragForward + add.forward;
    state.yawRate = dragYaw + add.yaw;
    const bool moving = state.forwardSpeed != 0.0;
    advance(state);
    const bool refused = moving && state.forwardSpeed == 0.0;
    state.forwardSpeed = refused ? 0.0 : dragForward;
    state.yawRate = dragYaw;
}
