// Registers the menus' components with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterFrontendTypes(platform::TypeRegistry& registry);
