#include "core/ui_buttons.h"

void UiButtons::Awake() { instance = this; }
