#include "ads/ad.h"

void Ad::ShowAdWithDelay() { ++delayElapsed.Get(); }
