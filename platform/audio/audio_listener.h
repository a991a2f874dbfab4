// The ears of the world, usually on the camera; the first live one is used.
#pragma once

#include "platform/object/behaviour.h"

namespace platform {

class AudioListener : public Behaviour {};

}  // namespace platform
