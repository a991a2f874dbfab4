// A flying vehicle, a further component beside its `Vehicle`. Only its presence is read so far: the
// HUD's key hint differs for it.
#pragma once

#include "platform/net/network_behaviour.h"

class Helicopter : public platform::NetworkBehaviour {};
