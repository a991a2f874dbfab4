/*
 * Runs an AI soldier's movement, senses, pose and sounds. On the host, each Update fades recoil,
 * derives the animator's walk and turn from the actual motion, eases the agent's speed and counts
 * walked distance down to the next footstep. Aim pitch and recoil travel through network
 * variables, and PoseSpine combines them on the bone after the animators have run. Shots and
 * footsteps are sent as remote calls by the host alone and end in the two Received methods. Awake
 * finds the components that the other methods test before use.
 */
#include "modes/ai_base.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "modes/ai_target.h"
#include "modes/gamemode_manager.h"
#include "platform/anim/animation_system.h"
#include "platform/base/log.h"
#include "platform/object/random.h"
#include "platform/object/world.h"
#include "platform/physics/physics_world.h"
#include "platform/time/clock.h"

using platform::Vector3;

namespace {

// Allows for two hits on the agent's own body before the last ray has to meet something else.
constexpr int kLineOfSightRays = 3;
// Within this distance a target is noticed at any angle.
constexpr float kNoticeAnyAngle = 3;
// How far past a hit on the agent's own body the next ray starts.
constexpr float kPastOwnHit = 1e-3f;
// The agent stands exactly on the ground, and a ray that starts on a surface does not meet it, so
// the ground ray starts this far above the feet, inside the agent's own body, which it passes.
constexpr float kGroundRayLift = 0.1f;
constexpr float kGroundRayLength = 10;

// Comparing roots makes every collider in the agent's hierarchy count as its own, whichever child
// carries it.
bool SameRoot(const platform::Collider& collider, const platform::Transform& body) {
  return &collider.transform().Root() == &const_cast<platform::Transform&>(body).Root();
}

}  // namespace

AiBase::AiBase() {
  RegisterClientRpc(kShootAnimCall, &AiBase::ShootAnimReceived);
  RegisterClientRpc(kPlayFootStepCall, &AiBase::PlayFootStepReceived);
}

void AiBase::SetDestination(Vector3 pos) {
  if (!GamemodeManager::AiEnabled() || !nma || !nma->IsOnNavMesh()) return;
  nma->SetDestination(pos);
}

platform::NavPathStatus AiBase::GetPathStatus() const {
  return nma ? nma->PathStatus() : platform::NavPathStatus::Invalid;
}

// A path still being computed counts as reachable, so a caller doesn't give up on it too early. A
// finished path that is only partial does not.
bool AiBase::CanReachDestionation() const {
  return nma && (nma->PathPending() || nma->PathStatus() == platform::NavPathStatus::Complete);
}

void AiBase::SetDefaultSpeed() { UsedSpeed = AgentDefaultSpeed * speedScaler; }

// Sets only the goal, which HostFrame approaches gradually. At default speed 3.5 and scaler 1 it
// is about 1.17.
void AiBase::SetCalmSpeed() { UsedSpeed = AgentDefaultSpeed * speedScaler / 3; }

// On a client the animator changes at once, but the next Update puts back the replicated value if
// it differs.
void AiBase::SetHoldingType(std::int32_t typeId) {
  platform::Log::Info("holding type " + std::to_string(typeId));
  if (Networking::isHost()) holdingN.SetValue(typeId);
  if (anim) anim->SetInteger("HoldingType", typeId);
}

// Splits the look direction: the body takes only the yaw and stays upright, while the pitch goes
// to the spine. A level look stores 90.
void AiBase::LookAt(Vector3 pos) {
  if (!Spine) return;
  const Vector3 wanted = pos - Spine->Position();
  const Vector3 direction = platform::RotateTowards(Spine->Forward(), wanted, 1, 1);
  const platform::Quaternion look = platform::LookRotation(direction);
  const float yaw = platform::EulerAngles(look).y;
  // The clamp keeps a long frame from turning past the goal: 0.02 s covers a tenth of the way, 0.2
  // s or more all of it.
  const float t = std::clamp(platform::Time::DeltaTime() * 5, 0.0f, 1.0f);
  transform().SetRotation(platform::Lerp(transform().Rotation(), platform::Euler(0, yaw, 0), t));
  SpineRotation.SetValue(platform::EulerAngles(look).x + 90);
}

void AiBase::ApplyRecoil(float recoil) { CurrentRecoil.SetValue(CurrentRecoil.Value() + recoil); }

Vector3 AiBase::GetRaySource() const { return transform().Position() + Vector3(0, 1.5f, 0); }

// The cheap tests come first and rays are cast only for a target nearer than the best so far. At
// equal distance the earlier one in the list wins.
AiTarget* AiBase::GetNearestVisibleTarget(bool OnlyPlayer) const {
  const AiTarget* own = GetComponent<AiTarget>();
  const float now = static_cast<float>(platform::Time::GameTime());
  const Vector3 eye = GetRaySource();
  const Vector3 position = transform().Position();
  const Vector3 forward = transform().Forward();
  float best = std::numeric_limits<float>::infinity();
  AiTarget* result = nullptr;
  for (const platform::Ref<AiTarget>& ref : AiTarget::All.Get()) {
    AiTarget* target = ref.Get();
    if (!target || target == own) continue;
    const NetworkPlayer* player = target->IsPlayer ? target->GetComponent<NetworkPlayer>() : nullptr;
    // A player respawned at 10 s is ignored until 12.5 s.
    if (OnlyPlayer && (!player || !player->Alive || now - player->WhenRespawned < kRespawnGrace)) continue;
    const Vector3 direction = target->GetPoint() - eye;
    const float d = platform::Distance(position, target->transform().Position());
    // The angle is measured to either side of the forward, so 60 spans 120 degrees in total.
    // Targets that aren't players skip this test and are noticed at any angle.
    if (d > kNoticeAnyAngle && player && platform::Angle(direction, forward) > FieldOfView &&
        !player->ClearlyVisibleForAi()) {
      continue;
    }
    if (d < best && Sees(*target, direction)) {
      best = d;
      result = target;
    }
  }
  return result;
}

// Casts again from just behind each hit on the agent's own body. The first foreign collider
// decides: it must belong to the target or one of its children, and anything else blocks the view.
bool AiBase::Sees(const AiTarget& target, Vector3 direction) const {
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const Vector3 along = platform::Normalized(direction);
  Vector3 origin = GetRaySource();
  for (int ray = 0; ray < kLineOfSightRays; ++ray) {
    const auto hit = physics.Raycast(origin, along, Range, TargetLoS);
    if (!hit || !hit->collider) return false;
    if (!SameRoot(*hit->collider, transform())) {
      return hit->collider->GetComponentInParent<AiTarget>() == &target;
    }
    origin = hit->point + along * kPastOwnHit;
  }
  return false;
}

// Unlike Sees, this does not pass through the agent's own colliders; one in the way means no line
// of sight. The ray aims at the collider's transform position.
bool AiBase::HasLineOfSight(const platform::Collider& c, float range) const {
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const Vector3 eye = GetRaySource();
  const auto hit = physics.Raycast(eye, platform::Normalized(c.transform().Position() - eye), range, TargetLoS);
  return hit && hit->collider.Get() == &c;
}

bool AiBase::StandingOnGrass() const {
  auto& physics = GetWorld().GetSystem<platform::PhysicsWorld>();
  const Vector3 up = transform().Up();
  // The lift is added to the length, so the ray still reaches the full 10 m below the feet.
  const auto hit = physics.Raycast(transform().Position() + up * kGroundRayLift, -up, kGroundRayLength + kGroundRayLift,
                                   ~platform::LayerMask(0));
  return hit && hit->collider && NetworkPlayer::GroundIsGrass(*hit->collider);
}

void AiBase::ShootAnim_ClientRpc() {
  if (Networking::isHost()) SendClientRpc(kShootAnimCall, platform::RpcTargets::All());
}

void AiBase::PlayFootStep_ClientRpc() {
  if (Networking::isHost()) SendClientRpc(kPlayFootStepCall, platform::RpcTargets::All());
}

void AiBase::ShootAnimReceived() {
  if (anim) anim->SetTrigger("Shoot");
}

// The clips come from this peer's local player, so without one the step is silent. Each peer draws
// its own clip, pitch and volume.
void AiBase::PlayFootStepReceived() {
  PlayerController* local = PlayerController::instance.Get().Get();
  if (!local || !AudioSource) return;
  const std::vector<std::string>& clips = StandingOnGrass() ? local->GrassSteps : local->FloorSteps;
  if (clips.empty()) return;
  auto& random = platform::Random::Current();
  AudioSource->pitch = random.Range(0.6f, 1.2f);
  const float volume = random.Range(0.8f, 1.1f);
  const std::int32_t count = static_cast<std::int32_t>(clips.size());
  std::int32_t index = random.Range(0, count);
  // Avoids playing a clip twice in a row by moving to the next; with 4 clips a repeated 3 becomes
  // 4 and has to wrap. A single clip still repeats.
  if (index == previousFootStep) index = NetworkPlayer::CycleInt(index + 1, count);
  AudioSource->PlayOneShot(clips[static_cast<std::size_t>(index)], volume);
  previousFootStep = index;
}

void AiBase::Awake() {
  AudioSource = GetComponent<platform::AudioSource>();
  nma = GetComponent<platform::NavAgent>();
  anim = GetComponent<platform::Animator>();
  UsedSpeed = AgentDefaultSpeed * speedScaler;
  // Only the host navigates; an active agent on a client would move the body on its own.
  if (nma) nma->SetEnabled(Networking::isHost());
  AllAis->emplace_back(this);
  // Runs after the animators, which would otherwise overwrite the spine's rotation.
  spineSubscription_ = GetWorld().GetSystem<platform::AnimationSystem>().AfterAnimators(*this, [this] { PoseSpine(); });
}

void AiBase::Update() {
  if (anim && anim->GetInteger("HoldingType") != holdingN.Value()) anim->SetInteger("HoldingType", holdingN.Value());
  if (Networking::isHost()) HostFrame(platform::Time::DeltaTime());
}

void AiBase::HostFrame(float dt) {
  // Recoil fades by a share of what is left: at 0.02 s per frame, 10 degrees become 9, then 8.1.
  CurrentRecoil.SetValue(CurrentRecoil.Value() - CurrentRecoil.Value() * std::clamp(dt * 5, 0.0f, 1.0f));
  const Vector3 forward = transform().Forward();
  const float angle = platform::Angle(lastFacing, forward);
  // The angle itself has no sign; the cross product measured against the up axis supplies it.
  turn = glm::dot(glm::cross(lastFacing, forward), transform().Up()) >= 0 ? angle : -angle;
  lastFacing = forward;
  const float accelFraction = std::clamp(AccelLerp, 0.0f, 1.0f);
  const Vector3 velocity = nma ? nma->Velocity() : Vector3(0);
  // Closes a fixed share of the gap each frame: with 0.5 and a walk at 4, accel goes 0, 2, 3, 3.5.
  accel += (platform::Magnitude(velocity) - accel) * accelFraction;
  if (anim) {
    anim->SetFloat("Turn", platform::Lerp(anim->GetFloat("Turn"), turn, std::clamp(TurnLerp, 0.0f, 1.0f)));
    anim->SetFloat("Forward", accel * speedModifier);
  }
  if (nma) {
    // Crossing an off-mesh link slows the agent to a third.
    const float target = nma->IsOnOffMeshLink() ? UsedSpeed / 3 : UsedSpeed;
    nma->Speed += (target - nma->Speed) * accelFraction;
  }
  // Counts metres, not time, so a standing agent makes no steps. At 3.5 m/s and 0.02 s a frame
  // uses up 0.07 m of the interval.
  FootStepDelay -= platform::Magnitude(velocity) * dt;
  if (FootStepDelay <= 0) {
    PlayFootStep_ClientRpc();
    FootStepDelay = FootstepInterval;
  }
}

void AiBase::PoseSpine() {
  // Subtracting recoil tips the spine up: pitch 90 with recoil 5 gives 85.
  if (Spine) Spine->SetLocalEulerAngles(Vector3(SpineRotation.Value() - CurrentRecoil.Value(), 0, 0));
}

// The pose callback holds a pointer to this agent and must be removed before the agent is gone.
// Empty references are dropped from the list as well.
void AiBase::OnDestroy() {
  GetWorld().GetSystem<platform::AnimationSystem>().Remove(spineSubscription_);
  std::erase_if(AllAis.Get(), [this](const platform::Ref<AiBase>& ai) { return !ai || ai.Get() == this; });
}
