/*
 * Tracks which walk keys are held and turns them into forward and yaw rates, with press and
 * release reporting whether the key was a walk key.
 */
#include "app/walk/key_walk.h"

namespace {

// Per 1/60 s.
constexpr double kForwardPerCycle = 0.5;  // a 25-pixel drag at 0.02 units a pixel
constexpr double kTurnPerCycle = 0.02;    // a 20-pixel drag at 0.001 radians a pixel

// Both letter cases share one flag, so a key pressed with Shift and released without it is still
// cleared.
bool* keyFlag(HeldWalkKeys& held, unsigned char key) {
    switch (key) {
        case 'w': case 'W': return &held.forward;
        case 's': case 'S': return &held.back;
        case 'a': case 'A': return &held.left;
        case 'd': case 'D': return &held.right;
        default: return nullptr;
    }
}

}  // namespace

KeyWalk keyWalk;

// Only the forward speed scales with distances; a turn is an angle. A scale of 2 gives 1.0 forward
// and still 0.02 of turn.
KeyWalkSpeeds keyWalkSpeeds(double scale) { return {kForwardPerCycle * scale, kTurnPerCycle}; }

bool pressWalkKey(HeldWalkKeys& held, unsigned char key) {
    bool* flag = keyFlag(held, key);
    if (flag != nullptr) *flag = true;
    return flag != nullptr;
}

bool releaseWalkKey(HeldWalkKeys& held, unsigned char key) {
    bool* flag = keyFlag(held, key);
    if (flag != nullptr) *flag = false;
    return flag != nullptr;
}

bool anyHeld(const HeldWalkKeys& held) { return held.forward || held.back || held.left || held.right; }

void releaseAllWalkKeys(HeldWalkKeys& held) { held = HeldWalkKeys{}; }

KeyRates keyRates(const HeldWalkKeys& held, const KeyWalkSpeeds& speeds) {
    KeyRates rates;
    // Opposite keys held together cancel: the rate keeps its initial value.
    if (held.forward != held.back) rates.forward = held.forward ? speeds.forward : -speeds.forward;
    // Right is positive because a growing yaw turns the view from -z towards +x.
    if (held.left != held.right) rates.yaw = held.right ? speeds.turn : -speeds.turn;
    return rates;
}
