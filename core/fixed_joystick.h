// The stick placed in the HUD: the base stays where it was laid out.
#pragma once

#include "core/joystick.h"

class FixedJoystick : public Joystick {};
