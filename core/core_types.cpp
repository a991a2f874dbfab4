#include "core/core_types.h"

#include "core/chat.h"
#include "core/fixed_joystick.h"
#include "core/fixed_touch_field.h"
#include "core/joystick.h"
#include "core/language_manager.h"
#include "core/localized_text.h"
#include "core/network_player.h"
#include "core/network_transform_addition.h"
#include "core/networking.h"
#include "core/touch_field_passtrough.h"
#include "platform/object/type_registry.h"

void RegisterCoreTypes(platform::TypeRegistry& registry) {
  registry.Component<LanguageManager>("LanguageManager");
  RUBBLE_COMPONENT(registry, LocalizedText, DesktopText);
  registry.Component<Networking>("Networking");
  registry.Component<NetworkPlayer>("NetworkPlayer");
  registry.Component<Chat>("Chat");
  registry.Component<NetworkTransformAddition>("NetworkTransformAddition");
  registry.Enum<AxisOptions>({"Both", "Horizontal", "Vertical"});
  RUBBLE_COMPONENT(registry, Joystick, handleRange, deadZone, axisOptions, snapX, snapY, background, handle);
  registry.Component<FixedJoystick>("FixedJoystick").Base<Joystick>();
  RUBBLE_COMPONENT(registry, FixedTouchField, debugPointer, DebugText);
  RUBBLE_COMPONENT(registry, TouchFieldPasstrough, touchfield);
}
