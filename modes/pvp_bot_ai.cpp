/*
 * Runs a bot's decisions on the host and plays their results on every peer. Each host frame Update
 * looks for a visible target and hands over to Engage, which shoots, or to Search, which walks;
 * the two share LastSeenPos, written by the first and used up by the second. Damage arrives
 * through the Damagable's event into OnDamaged, which lowers Health and sends the effects and
 * death calls. The Received methods then run on each peer, and the host alone credits the killer
 * and removes the bot. Awake must find the components before any of this works.
 */
#include "modes/pvp_bot_ai.h"

#include "combat/damagable.h"
#include "core/human_ragdoll.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/settings_manager.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_weapons.h"
#include "modes/bone_data.h"
#include "modes/deathmatch_manager.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/random.h"
#include "platform/object/world.h"

using platform::Vector3;

namespace {

// The positions of the points that are still in the level.
std::vector<Vector3> Remaining(const std::vector<platform::Ref<platform::GameObject>>& points) {
  std::vector<Vector3> positions;
  // Points destroyed since Awake leave empty references, which are skipped, so the result can be
  // shorter than the list or empty.
  for (const auto& point : points) {
    if (point) positions.push_back(point->transform().Position());
  }
  return positions;
}

std::vector<platform::Ref<platform::GameObject>> Tagged(const platform::World& world, std::string_view tag) {
  std::vector<platform::Ref<platform::GameObject>> found;
  for (platform::GameObject* object : world.FindGameObjectsWithTag(tag)) found.emplace_back(object);
  return found;
}

}  // namespace

// SendClientRpc names its call only by number, so each number needs its handler registered here
// with the same parameters the sender passes.
PvPBotAi::PvPBotAi() {
  RegisterClientRpc(kPlayDamageEffectsCall, &PvPBotAi::PlayDamageEffectsReceived);
  RegisterClientRpc(kOnDeathCall, &PvPBotAi::OnDeathReceived);
}

void PvPBotAi::Awake() {
  aus = GetComponentInChildren<platform::AudioSource>();
  ai = GetComponent<AiBase>();
  weapons = GetComponent<AiWeapons>();
  damagable = GetComponent<Damagable>();
  // The handler captures this, so the subscription must end before the bot does; OnDestroy sees to
  // that.
  if (damagable) damageSubscription_ = damagable->onDamaged.Subscribe([this](const DamageData& data) { OnDamaged(data); });
  if (Networking::isHost()) SelectRandomWeapon();
  if (ai) ai->SetDefaultSpeed();
  roamPoints = Tagged(GetWorld(), "AiRoamPoint");
  spawnPoints = Tagged(GetWorld(), "Spawnpoint");
}

// Replaces the weapon picked in Awake and sends its name, because the pick is random and the
// clients could not arrive at the same one themselves.
void PvPBotAi::OnNetworkSpawn() {
  if (!Networking::isHost()) return;
  SelectRandomWeapon();
  if (const AiWeapon* weapon = weapons ? weapons->Selected() : nullptr) weapons->SwitchWeapon_ClientRpc(weapon->WeaponName);
  spawned = true;
}

void PvPBotAi::OnDestroy() {
  // The Damagable may already be gone by now, hence the check through the reference.
  if (Damagable* source = damagable.Get()) source->onDamaged.Unsubscribe(damageSubscription_);
}

void PvPBotAi::SelectRandomWeapon() {
  // A bot without weapons selects none: its attack range reads 0, so it walks on and never fires.
  if (!weapons || weapons->Weapons.empty()) return;
  const int count = static_cast<int>(weapons->Weapons.size());
  // The index must stay within 0 to count - 1, so this relies on the integer Range leaving out its
  // upper bound.
  weapons->SwitchWeapon(static_cast<std::size_t>(GetWorld().GetRandom().Range(0, count)));
}

void PvPBotAi::Update() {
  if (!Networking::isHost() || !ai || !weapons) return;
  AiTarget* seen = ai->GetNearestVisibleTarget(false);
  target = seen;
  // A target marked as a player counts only while its NetworkPlayer is alive; other targets need
  // no such check. A dead player is still stored in target, but the bot searches instead of
  // engaging.
  const NetworkPlayer* player = seen && seen->IsPlayer ? seen->GetComponent<NetworkPlayer>() : nullptr;
  if (seen && (!seen->IsPlayer || (player && player->Alive))) {
    Engage(*seen);
  } else {
    Search();
  }
}

void PvPBotAi::Engage(AiTarget& seen) {
  const Vector3 own = transform().Position();
  const Vector3 at = seen.transform().Position();
  // Stored before the range check, so a target too far to shoot is still remembered and walked to
  // once it is out of sight.
  LastSeenPos = at;
  const float d = platform::Distance(own, at);
  const float range = weapons->AttackRange();
  // Beyond range the destination and DebugText stay as they were: the bot carries on along its
  // current way. With no weapon selected the range is 0, so a target at any distance ends here.
  if (d > range) {
    ai->SetDefaultSpeed();
    return;
  }
  // Within a third of the range the bot stands still. With a range of 12 it stops at 4 or less,
  // closes in from there up to 12, and fires in both cases.
  if (d <= range / 3) {
    DebugText = "Not moving";
    ai->SetDestination(own);
  } else {
    DebugText = "Going towards target";
    ai->SetDestination(at);
  }
  ai->SetCalmSpeed();
  ai->LookAt(seen.GetPoint());
  weapons->TryShootWeapon(seen, 1, true);
}

void PvPBotAi::Search() {
  const Vector3 own = transform().Position();
  // The remembered place is kept until the bot comes within kArrived of it; after that it is
  // cleared and roaming takes over in the same frame.
  if (!IsZero(LastSeenPos) && platform::Distance(own, LastSeenPos) >= kArrived) {
    DebugText = "Going to last seen pos";
    ai->SetDefaultSpeed();
    ai->SetDestination(LastSeenPos);
    return;
  }
  LastSeenPos = Vector3(0);
  DebugText = "Roaming";
  // A new point is picked only when there is none or the current one is reached, so the bot does
  // not change its mind every frame.
  if (IsZero(RandomPoint) || platform::Distance(own, RandomPoint) < kArrived) {
    const std::optional<Vector3> next = PickRoamPoint();
    if (!next) {
      // Clearing the point makes the next frame ask again, while the bot's own position as
      // destination holds it in place.
      RandomPoint = Vector3(0);
      ai->SetDestination(own);
      return;
    }
    RandomPoint = *next;
  }
  ai->SetDefaultSpeed();
  ai->SetDestination(RandomPoint);
}

std::optional<Vector3> PvPBotAi::PickRoamPoint() {
  std::vector<Vector3> points = Remaining(roamPoints);
  if (points.empty()) points = Remaining(spawnPoints);
  if (points.empty()) {
    // Search comes back here every frame while no point is left, so the flag limits the warning to
    // one per bot.
    if (!warnedNoRoamPoint_) {
      platform::Log::Warning("The bot has no roam point or spawn point to go to; it stays where it is",
                             gameObject().Name());
      warnedNoRoamPoint_ = true;
    }
    return std::nullopt;
  }
  const int count = static_cast<int>(points.size());
  return points[static_cast<std::size_t>(GetWorld().GetRandom().Range(0, count))];
}

void PvPBotAi::OnDamaged(const DamageData& data) {
  // Hits after the death must not lower Health again or send a second death.
  if (died) return;
  // The hit is stored before the death call goes out, because LeaveBody passes it to the ragdoll.
  lasthitrad = data.radius;
  lastHit = data.hit;
  PlayDamageEffects_ClientRpc();
  // A head hit of force 10 takes 17.5, so 100 becomes 82.5. Reaching exactly 0 is a death.
  Health -= data.ColliderTag == "Head" ? data.force * kHeadMultiplier : data.force;
  if (Health <= 0) OnDeath_ClientRpc(transform().Position(), transform().Rotation());
}

void PvPBotAi::PlayDamageEffects_ClientRpc() {
  if (Networking::isHost()) SendClientRpc(kPlayDamageEffectsCall, platform::RpcTargets::All());
}

void PvPBotAi::OnDeath_ClientRpc(Vector3 position, platform::Quaternion rotation) {
  if (Networking::isHost()) SendClientRpc(kOnDeathCall, platform::RpcTargets::All(), position, rotation);
}

void PvPBotAi::PlayDamageEffectsReceived() {
  if (aus) {
    aus->pitch = GetWorld().GetRandom().Range(0.6f, 1.6f);
    aus->PlayOneShot(DamageSound, 1);
  }
  if (Blood) Blood->Play();
}

void PvPBotAi::OnDeathReceived(Vector3 position, platform::Quaternion rotation) {
  // A repeated death call would otherwise leave a second body and credit the killer twice.
  if (died) return;
  died = true;
  // Each peer makes its own body here, before the bot is removed, because LeaveBody copies the
  // bot's bones. A negative despawn time means no body at all.
  if (SettingsManager::BodyDespawnTime.Get() >= 0) LeaveBody(position, rotation);
  if (!Networking::isHost()) return;
  // The killer is read from the bot's Damagable, so the credit comes before the removal below.
  CreditKiller();
  if (DeathmatchManager* manager = DeathmatchManager::instance.Get().Get()) manager->BotDied();
  // A bot that is spawned on the network is removed through its network object; one that is not is
  // simply destroyed in this world.
  if (platform::NetworkObject* identity = GetNetworkObject(); identity && identity->IsSpawned()) {
    identity->Despawn(true);
  } else {
    GetWorld().Destroy(gameObject());
  }
}

void PvPBotAi::LeaveBody(Vector3 position, platform::Quaternion rotation) {
  platform::GameObject* body = platform::Content::Instantiate(Ragdoll.path, position, rotation);
  if (!body) return;
  BoneData* bones = body->GetComponent<BoneData>();
  const BoneData* ours = GetComponent<BoneData>();
  if (bones && ours) bones->CopyFrom(*ours);
  // Only the host holds the killing hit; a client's copy of the last hit is empty.
  HumanRagdoll* ragdoll = body->GetComponent<HumanRagdoll>();
  if (!ragdoll || !Networking::isHost()) return;
  ragdoll->onDamaged(DamageData(lastHit, lasthitrad, 1, nullptr, nullptr, std::string(), DamageData::DamageType::Default));
}

void PvPBotAi::CreditKiller() {
  NetworkPlayer* killer = damagable ? damagable->DamagedBy.Get() : nullptr;
  if (!killer) return;
  // The reward belongs to Deathmatch, while the kill below is counted in every mode.
  if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Deathmatch) killer->KillReward_ClientRpc();
  killer->GetData().AddKill();
}
