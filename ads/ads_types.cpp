/*
 * Binds the advertising component type to the name "Ad" in the registry.
 */
#include "ads/ads_types.h"

#include "ads/ad.h"
#include "platform/object/type_registry.h"

void RegisterAdsTypes(platform::TypeRegistry& registry) {
  registry.Component<Ad>("Ad");
}
