// Registers the audio components and their fields.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace platform
