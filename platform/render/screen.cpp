/*
 * Asks the current world's Renderer on each call and keeps no size of its own.
 */
#include "platform/render/screen.h"

#include "platform/object/world.h"
#include "platform/render/renderer.h"

namespace platform {

int Screen::Width() { return World::Current()->GetSystem<Renderer>().ScreenWidth(); }
int Screen::Height() { return World::Current()->GetSystem<Renderer>().ScreenHeight(); }

}  // namespace platform
