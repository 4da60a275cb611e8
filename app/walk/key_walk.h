// Walking from the keyboard: W and S walk forwards and backwards, A and D
// turn, while held. The keys give rates that the idle step adds to the
// mouse's for one step of the same walk (advanceCamera or advanceWalker, or
// their timed:: forms), so a key and a drag at once add up; nothing held
// leaves the walk exactly as the mouse alone makes it. The keys walk in
// time in every reading: their rates are per 1/60 s, where the classic
// drag's are per idle cycle, so a machine drawing thousands of frames a
// second walks them no faster. Plain state, no GLUT and no GL.
#pragma once

#include "app/walk/camera.h"

// The rates a held key gives, per 1/60 s: those of a medium drag with the
// left button at 60 frames a second (25 pixels up: 0.5 units; 20 pixels
// across: 0.02 radians).
// `scale` is the size of what is walked against the built-in scene's (1);
// it scales the walk, never the turn.
struct KeyWalkSpeeds {
    double forward = 0.0;  // units per 1/60 s
    double turn = 0.0;     // radians per 1/60 s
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
// Every key free: the window lost the keyboard, and no release will come.
void releaseAllWalkKeys(HeldWalkKeys& held);

// What the held keys add to the camera's rates for 1/60 s: W and S, or A and
// D, held together cancel out. D turns the way a drag to the right does.
struct KeyRates {
    double forward = 0.0;
    double yaw = 0.0;
};
KeyRates keyRates(const HeldWalkKeys& held, const KeyWalkSpeeds& speeds);

// One step of `advance` on `state` with the keys' rates for `keyCycles`
// sixtieths of a second added to the drag's: the classic idle step (one
// call of advanceCamera or advanceWalker, the drag's rates per cycle) hands
// the time since its last step; a step counted in time (timed::advance...
// For, which scales every rate to its share of time itself) hands 1.
// Afterwards the drag's own rates are back, except that a refused step (the
// walk set the speed to 0) stops the drag's walk too, as a refused step of
// the drag alone does. With no key held, `advance` runs on the state as it
// is, untouched.
template <class Advance>
void advanceWithKeys(CameraState& state, const KeyWalk& keys, double keyCycles, Advance&& advance) {
    if (!anyHeld(keys.held)) {
        advance(state);
        return;
    }
    const KeyRates perCycle = keyRates(keys.held, keyWalkSpeeds(keys.scale));
    const KeyRates add{perCycle.forward * keyCycles, perCycle.yaw * keyCycles};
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
