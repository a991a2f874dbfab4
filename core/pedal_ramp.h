// The virtual car pedals: a pair of held buttons ramps an axis in −1..1 at 3 per second, and the axis
// falls back to exactly 0 once both are let go.
#pragma once

// The axis after one frame of `dt` seconds with the positive and negative pedal held or not.
float RampPedal(float value, bool positive, bool negative, float dt);
