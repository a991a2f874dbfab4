// A drivable vehicle. Only what structures and level-of-detail regions look for exists so far:
// the component itself, found on an object or its ancestors.
#pragma once

#include "platform/net/network_behaviour.h"

class Vehicle : public platform::NetworkBehaviour {};
