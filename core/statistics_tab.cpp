/*
 * Rebuilds the scoreboard rows from the session's player list whenever that list changes, and
 * switches the panel around them on and off. Start subscribes UpdateTab to the list's event and
 * fills the board once; OnDestroy ends that subscription through the reference Start kept. Show
 * and Hide change only the panel's active flag, so neither causes a rebuild.
 */
#include "core/statistics_tab.h"

#include <algorithm>
#include <vector>

#include "core/networking.h"
#include "core/player_statistic.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

void StatisticsTab::Awake() {
  instance = this;
  Hide();
}

void StatisticsTab::Start() {
  if (Networking* session = Networking::instance.Get().Get()) {
    // Kept so that OnDestroy unsubscribes from this same session, whatever instance refers to by
    // then.
    listened_ = session;
    subscription_ = session->PlayersN.OnListChanged.Subscribe([this](const auto&) { UpdateTab(); });
  }
  // Records added before the subscription raised no event here, so the first fill is done by hand.
  UpdateTab();
}

void StatisticsTab::OnDestroy() {
  if (Networking* session = listened_.Get()) session->PlayersN.OnListChanged.Unsubscribe(subscription_);
}

void StatisticsTab::Show() {
  if (platform::GameObject* panel = platform::ChildObject(transform(), 0)) panel->SetActive(true);
}

void StatisticsTab::Hide() {
  if (platform::GameObject* panel = platform::ChildObject(transform(), 0); panel && panel->ActiveSelf()) {
    panel->SetActive(false);
  }
}

void StatisticsTab::UpdateTab() {
  Networking* session = Networking::instance.Get().Get();
  if (!session || !playerList) return;
  platform::World& world = GetWorld();
  // Destroying waits for the end of the frame; detached now, old rows never count among the new ones.
  while (!playerList->Children().empty()) {
    platform::Transform* row = playerList->Children().back();
    row->SetParent(nullptr, false);
    world.Destroy(row->gameObject());
  }
  std::vector<PlayerStatistic*> rows;
  for (const PlayerData& record : session->GetPlayers()) {
    platform::GameObject* made = platform::Content::Instantiate(world, kRowTemplate, playerList.Get());
    PlayerStatistic* row = made ? made->GetComponent<PlayerStatistic>() : nullptr;
    if (!row) continue;
    row->Setup(record);
    rows.push_back(row);
  }
  // Stable, so ties keep the list order: kills 3, 5, 3 become 5, 3, 3 with the earlier 3 first.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PlayerStatistic* a, const PlayerStatistic* b) { return a->data.kills > b->data.kills; });
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->transform().SetSiblingIndex(static_cast<int>(i));
}
