/*
 * On the host, each frame looks for a visible target and turns the result into one order for
 * movement, shooting or breaching; other peers only play what the host announces. With a target
 * the fight runs and keeps renewing a remembered place; without one that place, a breach under
 * way, the supply search or the crate decides. BreachPoint, PointOfInterest and its priority carry
 * the plan from frame to frame, so a step often sets them and the next frame acts on them. Damage
 * arrives through the Damagable event, changes health on the host alone, and comes back to the
 * peers as calls that end in the *Received methods.
 */
#include "modes/siege_operator_ai.h"

#include <algorithm>

#include "combat/damagable.h"
#include "combat/destroy_timer.h"
#include "combat/rocket.h"
#include "core/human_ragdoll.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/settings_manager.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_wall.h"
#include "modes/ai_weapons.h"
#include "modes/bone_data.h"
#include "modes/dead_operator.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/siege_supply.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/clock.h"
#include "world/level_settings.h"

using platform::Vector3;

namespace {

constexpr float kReached = 0.7f;
constexpr float kEyeLift = 0.33f;
// Within this distance the crate is noticed whichever way the operator faces; beyond it the crate
// must also lie in the field of view. The ray still has to reach it in both cases.
constexpr float kNoticeAlways = 3;
constexpr float kCrateRay = 5;
constexpr float kCrateSight = 4;
constexpr float kHelmetPush = 3;
constexpr float kHelmetSpin = 50;
constexpr float kHelmetLife = 10;

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// With no mode manager in the world nothing forbids shooting, so the answer is true.
bool AiCanShoot() {
  const GamemodeManager* modes = GamemodeManager::instance.Get().Get();
  return !modes || modes->AiCanShoot;
}

}  // namespace

// Ties each call id to its handler. The *_ClientRpc methods send under the same ids, so the pairs
// must stay matched.
SiegeOperatorAi::SiegeOperatorAi() {
  RegisterClientRpc(kHelmetDeattachCall, &SiegeOperatorAi::HelmetDeattachReceived);
  RegisterClientRpc(kPlayDamageEffectsCall, &SiegeOperatorAi::PlayDamageEffectsReceived);
  RegisterClientRpc(kDeathCall, &SiegeOperatorAi::DeathReceived);
}

// Difficulty 0 gives 0.75 and 3 gives 1.5. The range check comes before the table is indexed, and
// Awake turns an empty result into a factor of 1.
std::optional<float> SiegeOperatorAi::HealthFactor(std::int32_t difficulty) {
  constexpr float kFactors[] = {0.75f, 1, 1.2f, 1.5f};
  if (difficulty < 0 || difficulty > 3) return std::nullopt;
  return kFactors[difficulty];
}

void SiegeOperatorAi::Awake() {
  weapons = GetComponent<AiWeapons>();
  ai = GetComponent<AiBase>();
  damagable_ = GetComponent<Damagable>();
  // A result of -1 is only logged. It then falls outside the table, so the operator starts with
  // its unscaled health.
  const std::int32_t difficulty = LobbySettings::GetSetting("difficulty");
  if (difficulty == -1) platform::Log::Error("setting not working", gameObject().Name());
  // Scaled in place, so from here on DefaultHealth holds the adjusted value: 100 at difficulty 3
  // becomes 150.
  DefaultHealth *= HealthFactor(difficulty).value_or(1);
  health = DefaultHealth;
  if (Damagable* source = damagable_.Get()) {
    damageSubscription_ = source->onDamaged.Subscribe([this](const DamageData& data) { OnDamaged(data); });
  }
  WantToBreachAnyway = GetWorld().GetRandom().Range(0, 3) == 2;
  const bool siege = GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Siege;
  if (!siege && weapons && !weapons->Weapons.empty()) weapons->SwitchWeapon(0);
}

void SiegeOperatorAi::Start() { Load(); }

void SiegeOperatorAi::OnEnable() { Operators.Get().emplace_back(this); }

// Also sweeps out references that have gone empty. Running it twice does no harm, which lets
// OnDestroy call it again.
void SiegeOperatorAi::OnDisable() {
  std::erase_if(Operators.Get(), [this](const platform::Ref<SiegeOperatorAi>& op) { return !op || op.Get() == this; });
}

void SiegeOperatorAi::OnDestroy() {
  OnDisable();
  // The subscribed lambda holds a raw pointer to this operator, so it must not outlive it.
  if (Damagable* source = damagable_.Get()) source->onDamaged.Unsubscribe(damageSubscription_);
}

void SiegeOperatorAi::Load() {
  LevelSettings* settings = LevelSettings::Instance.Get().Get();
  if (!settings) settings = GetWorld().FindObjectOfType<LevelSettings>();
  if (!settings) return;
  UseFlashlight = settings->night;
  platform::SetActive(Flashlight, UseFlashlight);
}

bool SiegeOperatorAi::AiMayAct() { return AiCanShoot() && GamemodeManager::AiEnabled(); }

// ---- The host's frame

void SiegeOperatorAi::Update() {
  // Once died is set no further orders are given, even if the object survives for another frame.
  if (!Networking::isHost() || !ai || !weapons || died) return;
  const float dt = platform::Time::DeltaTime();
  // The found state is shared through SiegeManager, so one operator's discovery ends the check for
  // the others too.
  if (!SiegeManager::SuppliesFound()) CheckForSupplies();
  DebugText = "Waiting";
  AiTarget* seen = ai->GetNearestVisibleTarget(true);
  // Stored before either branch runs, because StartBreaching falls back on it as a goal.
  target = seen;
  if (seen) {
    Fight(*seen, dt);
  } else {
    WithoutTarget(dt);
  }
}

// Picks the first option that applies: shoot in range, walk if there is a path, claim a breach, or
// carry on with the breach already held. After a claim CanBreach turns false, so the following
// frames reach the last option.
void SiegeOperatorAi::Fight(AiTarget& seen, float dt) {
  TargetVisibleFor += dt;
  if (TargetVisibleFor >= kBreachGiveUp && ai->CanReachDestionation()) BreachPoint.reset();
  const Vector3 own = transform().Position();
  const Vector3 at = seen.transform().Position();
  const float d = platform::Distance(own, at);
  const float range = weapons->AttackRange();
  if (d <= range) {
    // Walks on while shooting until within a third of the range. With a range of 12, an operator 8
    // away keeps closing in and one 3 away stands still.
    ai->SetDestination(d < range / 3 ? own : at);
    if (TargetVisibleFor >= kShootDelay) AttackPlayer(seen);
  } else if (ai->CanReachDestionation()) {
    ai->SetDefaultSpeed();
    ai->SetDestination(at);
  } else if (CanBreach()) {
    StartBreaching();
  } else if (BreachPoint) {
    BreachIntoPoint();
  }
  // Renewed on each frame of sight, so when the target is lost WithoutTarget starts from its
  // latest position with the full waiting time.
  PointOfInterest = at;
  PointOfInterestPriority = 1;
  ForgetPointOfInterest = kForgetAfter;
}

void SiegeOperatorAi::WithoutTarget(float dt) {
  // Both the shooting delay and the breach timeout therefore count unbroken sight; a single frame
  // without a target starts them again.
  TargetVisibleFor = 0;
  // A place where a player was seen (priority 1) goes before a breach in progress. Otherwise the
  // breach keeps its turn until BreachIntoPoint drops the point.
  if (BreachPoint && PointOfInterestPriority != 1) {
    BreachIntoPoint();
    return;
  }
  if (!PointOfInterest) {
    if (SiegeManager::SuppliesFound()) {
      AttackSupplies();
    } else {
      SearchSupplies();
    }
    return;
  }
  if (ai->CanReachDestionation() && !WantToBreachAnyway) {
    if (ReachedDestination(*PointOfInterest)) {
      DebugText = "Investigating";
      // The countdown runs only at the place, not on the way. Search points do not set it, so with
      // the time already used up they are dropped in the frame of arrival.
      if (ForgetPointOfInterest > 0) ForgetPointOfInterest -= dt;
      if (ForgetPointOfInterest <= 0) PointOfInterest.reset();
    } else if (PointOfInterestPriority == 2 && SiegeManager::SuppliesFound()) {
      PointOfInterest.reset();
    } else {
      DebugText = "Going to investigate";
      if (PointOfInterestPriority == 1) {
        ai->SetDefaultSpeed();
      } else {
        ai->SetCalmSpeed();
      }
      ai->SetDestination(*PointOfInterest);
    }
    return;
  }
  if (WantToBreachAnyway) platform::Log::Info("ForcedBreach", gameObject().Name());
  if (CanBreach()) {
    StartBreaching();
    // Priority 2 is what lets the check near the top of this method continue the breach next
    // frame; a remaining 1 would send the operator back to the blocked route.
    PointOfInterestPriority = 2;
  } else if (BreachPoint) {
    BreachIntoPoint();
    PointOfInterestPriority = 2;
  }
  // Cleared whether or not a breach began, so a forced breach gets one attempt.
  WantToBreachAnyway = false;
}

// Height is ignored, so a point above or below still counts. From the origin, (0.5, 2, 0.4) is
// about 0.64 away on the ground and therefore reached.
bool SiegeOperatorAi::ReachedDestination(Vector3 point) const {
  return platform::Distance(Flat(transform().Position()), Flat(point)) < kReached;
}

// ---- Behaviours

void SiegeOperatorAi::CheckForSupplies() {
  SiegeSupply* crate = SiegeSupply::MainSupplies.Get().Get();
  if (!crate) return;
  const Vector3 origin = transform().Position() + Vector3(0, kEyeLift, 0);
  const Vector3 direction = crate->transform().Position() - origin;
  // The angle is measured from straight ahead, so FieldOfView is the limit to each side rather
  // than the whole width.
  if (platform::Magnitude(direction) > kNoticeAlways &&
      platform::Angle(direction, transform().Forward()) > ai->FieldOfView) {
    return;
  }
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const auto hit = physics.Raycast(origin, platform::Normalized(direction), kCrateRay, ai->TargetLoS);
  if (!hit || !hit->collider) return;
  // What counts is the first thing the ray meets: an obstacle in front of the crate ends the
  // check. The lookup goes through the parents because the collider may sit on a child.
  SiegeSupply* found = hit->collider->GetComponentInParent<SiegeSupply>();
  SiegeManager* siege = SiegeManager::instance.Get().Get();
  if (!found || !siege) return;
  siege->SetFoundSupply(found->transform());
  platform::Log::Info("Supplies found!", gameObject().Name());
}

void SiegeOperatorAi::AttackPlayer(AiTarget& player) {
  DebugText = "Attacking Player";
  ai->SetCalmSpeed();
  ai->LookAt(player.transform().Position());
  weapons->TryShootWeapon(player, 1, false);
}

// Only chooses the point; walking starts next frame in WithoutTarget. Without a SiegeManager the
// search heads for the origin.
void SiegeOperatorAi::SearchSupplies() {
  DebugText = "Searching Supplies";
  PointOfInterestPriority = 2;
  const SiegeManager* siege = SiegeManager::instance.Get().Get();
  PointOfInterest = siege ? siege->GetRandomSupplyPoint() : Vector3(0);
}

void SiegeOperatorAi::AttackSupplies() {
  DebugText = "Attacking Supplies";
  SiegeSupply* crate = SiegeSupply::MainSupplies.Get().Get();
  if (!crate || crate->Health <= 0) return;
  const platform::Collider* collider = crate->GetComponentInChildren<platform::Collider>();
  AiTarget* mark = crate->GetComponent<AiTarget>();
  // With a clear line the operator stops where it is and shoots; lacking the line, the collider or
  // the mark, it keeps walking to the crate.
  if (collider && mark && ai->HasLineOfSight(*collider, kCrateSight)) {
    ai->SetDestination(transform().Position());
    ai->LookAt(mark->GetPoint());
    weapons->TryShootWeapon(*mark, 2, false);
  } else {
    ai->SetDestination(crate->transform().Position());
  }
}

// Asks whether a new breach may begin, so it is also false for the operator already holding one.
bool SiegeOperatorAi::CanBreach() const {
  if (!AiCanShoot() || BreachPoint) return false;
  return std::none_of(Operators.Get().begin(), Operators.Get().end(),
                      [](const platform::Ref<SiegeOperatorAi>& op) { return op && op->BreachPoint; });
}

// Counts planted charges only; another operator still walking to its breach point does not make
// this true.
bool SiegeOperatorAi::BreachIsPlacedBySomeoneElse() const {
  return std::any_of(Operators.Get().begin(), Operators.Get().end(), [this](const platform::Ref<SiegeOperatorAi>& op) {
    return op && op.Get() != this && op->BreachPlaced;
  });
}

// Does not ask CanBreach itself. Callers must do so first, or two operators could hold a breach at
// once.
void SiegeOperatorAi::StartBreaching() {
  if (!AiMayAct()) return;
  PointOfInterestPriority = 2;
  platform::Log::Info("SearchinBreachPoint", gameObject().Name());
  // With no place in mind yet, the goal is the player in sight, else where the operator stands.
  const Vector3 goal = PointOfInterest.value_or(target ? target->transform().Position() : transform().Position());
  const AiWall::BreachPoint breach = AiWall::GetBreachingPointFromOutside(transform().Position(), goal, ai->nma.Get());
  // Storing the stand point claims the single breach; the second value is the spot on the wall
  // that PlaceCharge uses.
  BreachPoint = breach.first;
  BreachChargePlacePos = breach.second;
}

// Runs once per frame and moves the breach through its stages: walk to the stand point, plant,
// back off, and release the claim when the charge is gone.
void SiegeOperatorAi::BreachIntoPoint() {
  if (!AiMayAct()) return;
  ai->SetDefaultSpeed();
  DebugText = "Breaching";
  if (BreachPoint) ai->SetDestination(*BreachPoint);
  // Read after the destination is set, so an unreachable stand point is given up at once and the
  // breach becomes free for others.
  if (ai->GetPathStatus() == platform::NavPathStatus::Invalid) {
    BreachPoint.reset();
  } else if (BreachPoint && ReachedDestination(*BreachPoint) && !BreachCharge && !BreachPlaced) {
    PlaceCharge();
  }
  if (!BreachPlaced) return;
  // A charge already being destroyed counts as gone, which ends the breach without waiting for the
  // object to disappear.
  if (platform::GameObject* charge = BreachCharge.Get(); charge && !charge->IsBeingDestroyed()) {
    ai->LookAt(charge->transform().Position());
    ai->SetDefaultSpeed();
    ai->SetDestination(charge->transform().Position() + BreachHideDir * kHideDistance);
  } else {
    BreachPlaced = false;
    BreachPoint.reset();
  }
}

void SiegeOperatorAi::PlaceCharge() {
  // Points from the wall to a spot 1 above the stand point, which must be set here. With the stand
  // point at z -1 and the wall spot at z 0, both at height 1 after the lift, the charge ends up at
  // z -0.18.
  const Vector3 facing = platform::Normalized(*BreachPoint + Vector3(0, 1, 0) - BreachChargePlacePos);
  platform::GameObject* charge =
      platform::Content::Instantiate("C4", BreachChargePlacePos + facing * kChargeOffset, platform::LookRotation(facing));
  if (!charge) return;
  // Kinematic, so the charge stays on the wall instead of falling.
  if (auto* body = charge->GetComponent<platform::Rigidbody>()) body->isKinematic = true;
  if (auto* rocket = charge->GetComponent<Rocket>()) rocket->DamageAi = false;
  BreachCharge = charge;
  BreachPlaced = true;
  // Fixed once, at planting. The operator turns to face the charge while backing off, so a
  // direction taken from its facing later would change.
  BreachHideDir = platform::Normalized(Flat(-transform().Forward()));
}

// ---- Damage

void SiegeOperatorAi::OnDamaged(const DamageData& data) {
  // Hits after health has run out are ignored, so death is announced once.
  if (health <= 0 || !Networking::isHost()) return;
  lastHit = data.hit;
  lasthitrad = data.radius;
  // The first head hit costs plain damage and the helmet; later ones cost 1.75 times as much. Two
  // hits of 10 take 100 to 90 and then to 72.5. An operator with no helmet to lose never gets the
  // flag, so its head hits stay plain.
  if (data.ColliderTag != "Head") {
    health -= data.force;
  } else if (helmetDeattached) {
    health -= kHeadMultiplier * data.force;
  } else {
    health -= data.force;
    HelmetDeattach_ClientRpc();
  }
  PlayDamageEffects_ClientRpc();
  UpdateHealth();
}

void SiegeOperatorAi::UpdateHealth() {
  // Sends the host's own position and rotation, so the body starts from the same place on each
  // peer.
  if (health <= 0) Death_ClientRpc(transform().Position(), transform().Rotation());
}

void SiegeOperatorAi::HelmetDeattach_ClientRpc() {
  if (Networking::isHost()) SendClientRpc(kHelmetDeattachCall, platform::RpcTargets::All());
}

void SiegeOperatorAi::PlayDamageEffects_ClientRpc() {
  if (Networking::isHost()) SendClientRpc(kPlayDamageEffectsCall, platform::RpcTargets::All());
}

void SiegeOperatorAi::Death_ClientRpc(Vector3 position, platform::Quaternion rotation) {
  if (Networking::isHost()) SendClientRpc(kDeathCall, platform::RpcTargets::All(), position, rotation);
}

void SiegeOperatorAi::HelmetDeattachReceived() {
  platform::GameObject* helmet = Helmet.Get();
  if (!helmet) return;
  helmetDeattached = true;
  if (auto* collider = helmet->GetComponent<platform::Collider>()) collider->SetEnabled(true);
  helmet->transform().SetParent(nullptr, true);
  if (auto* body = helmet->GetComponent<platform::Rigidbody>()) {
    body->isKinematic = false;
    // Up and backward together have length √2, so the helmet leaves at about 4.2 whatever its
    // mass.
    body->AddForce((Vector3(0, 1, 0) - transform().Forward()) * kHelmetPush, platform::ForceMode::VelocityChange);
    platform::Random& random = GetWorld().GetRandom();
    // Drawn one by one because C++ does not fix the order in which arguments are evaluated; this
    // keeps the random sequence the same everywhere.
    const float x = random.Range(-1.0f, 1.0f);
    const float y = random.Range(-1.0f, 1.0f);
    const float z = random.Range(-1.0f, 1.0f);
    body->AddTorque(Vector3(x, y, z) * kHelmetSpin, platform::ForceMode::VelocityChange);
  }
  helmet->AddComponent<DestroyTimer>().seconds = kHelmetLife;
  // Emptied last, and LeaveBody reads it to decide whether the body wears a helmet.
  Helmet = nullptr;
}

void SiegeOperatorAi::PlayDamageEffectsReceived() {
  if (audioSource) {
    audioSource->pitch = GetWorld().GetRandom().Range(0.6f, 1.6f);
    audioSource->PlayOneShot(DamageSound, 1);
  }
  if (Blood) Blood->Play();
}

// ---- Death

void SiegeOperatorAi::DeathReceived(Vector3 position, platform::Quaternion rotation) {
  if (died) return;
  died = true;
  // A negative despawn time means that no body is left.
  if (SettingsManager::BodyDespawnTime.Get() >= 0) LeaveBody(position, rotation);
  if (!Networking::isHost()) return;
  // Must come before the removal below, since it reads this object's Damagable and weapons.
  CreditKiller();
  if (platform::NetworkObject* identity = GetNetworkObject(); identity && identity->IsSpawned()) {
    identity->Despawn(true);
  } else {
    GetWorld().Destroy(gameObject());
  }
}

void SiegeOperatorAi::LeaveBody(Vector3 position, platform::Quaternion rotation) {
  platform::GameObject* body = platform::Content::Instantiate(RagDoll.path, position, rotation);
  if (!body) return;
  BoneData* bones = body->GetComponent<BoneData>();
  const BoneData* ours = GetComponent<BoneData>();
  if (bones && ours) bones->CopyFrom(*ours);
  if (auto* dead = body->GetComponent<DeadOperator>()) dead->SetHelmet(static_cast<bool>(Helmet));
  // Only the host holds the killing hit; a client's body takes none rather than one at the origin.
  HumanRagdoll* ragdoll = body->GetComponent<HumanRagdoll>();
  if (!ragdoll || !Networking::isHost()) return;
  ragdoll->onDamaged(DamageData(lastHit, lasthitrad, 1, nullptr, nullptr, std::string(), DamageData::DamageType::Default));
}

// Pay and kill count are separate: pay needs a selected weapon and a SiegeManager, the count needs
// a session. The amount comes from the operator's own weapon, not the killer's.
void SiegeOperatorAi::CreditKiller() {
  NetworkPlayer* killer = damagable_ ? damagable_->DamagedBy.Get() : nullptr;
  if (!killer) return;
  const AiWeapon* weapon = weapons ? weapons->Selected() : nullptr;
  SiegeManager* siege = SiegeManager::instance.Get().Get();
  if (weapon && siege) {
    const std::int32_t reward = GetWorld().GetRandom().Range(weapon->KillRewardMin, weapon->KillRewardMax);
    siege->AddCurrecny_ClientRpc(reward, {killer->OwnerClientId()});
  }
  Networking* session = Networking::instance.Get().Get();
  if (!session) return;
  const std::uint64_t id = killer->GetData().Id;
  for (const PlayerData& record : session->PlayersN) {
    if (record.Id == id) {
      record.AddKill();
      return;
    }
  }
}
