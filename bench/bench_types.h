// Registers the platform's and the game's component types once per benchmark process, with the log
// kept quiet, so every benchmark builds its worlds from the same content.
#pragma once

#include "apps/rubble/game_types.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"

inline void RegisterBenchTypes() {
  static const bool registered = [] {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
    platform::Log::SetEcho(false);
    return true;
  }();
  (void)registered;
}
