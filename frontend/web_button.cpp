/*
 * A click passes the stored link unchanged to the system.
 */
#include "frontend/web_button.h"

#include "platform/app/system_info.h"

void WebButton::OnClicked() { platform::SystemInfo::OpenUrl(link); }
