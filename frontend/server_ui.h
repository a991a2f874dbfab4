// One lobby row of the server browser (template "Ui/Server"): its columns, lock and platform symbols,
// and the lobby's id for joining it.
#pragma once

#include <string>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class ServerUi : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> OwnerName;
  platform::Ref<platform::Text> LobbyName;
  platform::Ref<platform::Text> Map;
  platform::Ref<platform::Text> Players;
  platform::Ref<platform::Text> Gamemode;
  platform::Ref<platform::Text> Version;
  platform::Ref<platform::GameObject> lockImg;
  platform::Ref<platform::Image> PlatformIcon;
  // Platform symbols for platform numbers 1, 2, ... in order.
  std::vector<std::string> PlatformIcons;
  std::string id;
  bool locked = false;
  std::string Code;

  // The port is not used.
  void Setup(const std::string& lobbyId, const std::string& name, const std::string& owner, const std::string& code,
             const std::string& map, const std::string& players, bool isLocked, const std::string& port,
             const std::string& gamemode, const std::string& version, const std::string& platformNumber);
  // The row's button.
  void OnClicked();

  // A whole decimal number, or 0 when the text is none.
  static int NumberOrZero(const std::string& text);

 private:
  void ShowPlatform(const std::string& platformNumber);
};
