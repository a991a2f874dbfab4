/*
 * Turns the strings describing a lobby into one row of labels and symbols, and passes the row to
 * the server browser when it is clicked. Setup has to run first, because the browser receives the
 * row itself and so sees the id, lock state and code stored there.
 */
#include "frontend/server_ui.h"

#include <charconv>

#include "core/language_manager.h"
#include "frontend/server_browser.h"
#include "platform/app/system_info.h"

namespace {

// A label that isn't assigned is skipped, so a row template may leave out columns.
void Show(const platform::Ref<platform::Text>& label, const std::string& words) {
  if (label) label->text = words;
}

}  // namespace

void ServerUi::Setup(const std::string& lobbyId, const std::string& name, const std::string& owner,
                     const std::string& code, const std::string& map, const std::string& players, bool isLocked,
                     const std::string&, const std::string& gamemode, const std::string& version,
                     const std::string& platformNumber) {
  id = lobbyId;
  locked = isLocked;
  Code = code;
  platform::SetActive(lockImg, locked);
  Show(OwnerName, owner);
  Show(LobbyName, name);
  Show(Map, map);
  Show(Gamemode, LanguageManager::GetLocalizedString(gamemode));
  Show(Version, "v" + version);
  if (Version && version != platform::SystemInfo::Version()) Version->color = {1, 0, 0, 1};
  Show(Players, players + "/8");
  ShowPlatform(platformNumber);
}

// The whole text must be used up: "12" gives 12, while "12a", " 12", an empty text and a number
// too large for int give 0.
int ServerUi::NumberOrZero(const std::string& text) {
  int number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end ? number : 0;
}

void ServerUi::ShowPlatform(const std::string& platformNumber) {
  if (!PlatformIcon) return;
  const int number = NumberOrZero(platformNumber);
  // Numbers start at 1, so with three symbols 3 picks index 2 and 4 is unknown. Unreadable text
  // arrives as 0 and is unknown too; the icon then turns fully transparent.
  const bool known = number >= 1 && number <= static_cast<int>(PlatformIcons.size());
  PlatformIcon->sprite = known ? PlatformIcons[static_cast<std::size_t>(number - 1)] : std::string();
  PlatformIcon->color = known ? platform::Color{1, 1, 1, 1} : platform::Color{1, 1, 1, 0};
}

void ServerUi::OnClicked() {
  if (ServerBrowser* browser = ServerBrowser::instance.Get().Get()) browser->OnServerChosen(*this);
}
