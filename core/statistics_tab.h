// The scoreboard: one row per connected player, with kills and deaths, ordered by kills. Its panel
// is the object's first child; it is rebuilt on every change of the session's player list, shown or not.
#pragma once

#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class Networking;

class StatisticsTab : public platform::Behaviour {
 public:
  static constexpr const char* kRowTemplate = "Ui/PlayerStats";

  static inline platform::PeerLocal<platform::Ref<StatisticsTab>> instance;

  platform::Ref<platform::Transform> playerList;

  void Show();
  void Hide();
  // Replaces every row with one per record of the player list, most kills first.
  void UpdateTab();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Ref<Networking> listened_;
  platform::Subscription subscription_ = 0;
};
