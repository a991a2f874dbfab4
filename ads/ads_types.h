// Registers the advertising component with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterAdsTypes(platform::TypeRegistry& registry);
