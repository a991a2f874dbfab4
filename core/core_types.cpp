#include "core/core_types.h"

#include "core/language_manager.h"
#include "core/localized_text.h"
#include "platform/object/type_registry.h"

void RegisterCoreTypes(platform::TypeRegistry& registry) {
  registry.Component<LanguageManager>("LanguageManager");
  RUBBLE_COMPONENT(registry, LocalizedText, DesktopText);
}
