// Registers the UI components and their fields, so content can build menus and HUDs.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& registry);

}  // namespace platform
