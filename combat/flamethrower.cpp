/*
 * Turns each shot of the rig into flames, a call that shows them to the other players and, by
 * chance, a fire where the camera ray hits. A host creates that fire itself; a client sends the
 * point to the server, which checks it before it creates anything. Update runs apart from the
 * shots: it follows the rig's CanShoot, keeps `started` and leaves the volume to FadeSound, which
 * works from the `started` of the previous frame.
 */
#include "combat/flamethrower.h"

#include <algorithm>
#include <string>

#include "combat/fire.h"
#include "combat/remote_point_reach.h"
#include "combat/weapon_controller.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/random.h"

Flamethrower::Flamethrower() { RegisterServerRpc(kSpawnFireCall, &Flamethrower::SpawnFireReceived); }

void Flamethrower::Awake() {
  if (platform::AudioSource* source = auSou.Get()) source->SetEnabled(false);
  WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return;
  const platform::Ref<Flamethrower> self(this);
  // The handler holds a Ref instead of the bare pointer, so a shot after this object is gone does
  // nothing.
  rig->onShot.Subscribe([self] {
    if (Flamethrower* flamethrower = self.Get()) flamethrower->OnShoot();
  });
}

void Flamethrower::OnShoot() {
  if (!gameObject().ActiveInHierarchy()) return;
  if (platform::ParticleSystem* flames = Fire.Get()) flames->Play();
  if (NetworkPlayer* avatar = NetworkPlayer::ClientPlayer.Get().Get()) avatar->FlamethrowerFlames_ServerRpc();
  if (platform::Random::Current().Range(0, kFireChance) != 0) return;
  const WeaponController* rig = WeaponController::instance.Get().Get();
  if (!rig) return;
  const platform::RaycastHit hit = rig->GetCameraHit(kFireReach);
  if (!hit.collider) return;
  if (Networking::isHost()) {
    ::Fire::Create(GetWorld(), hit.point);
  } else {
    SpawnFire_ServerRpc(hit.point);
  }
}

void Flamethrower::SpawnFire_ServerRpc(platform::Vector3 point) { SendServerRpc(kSpawnFireCall, point); }

void Flamethrower::SpawnFireReceived(platform::Vector3 point, platform::ServerRpcParams params) {
  const std::string sender = "client " + std::to_string(params.SenderClientId);
  // This has to come before the distance test: a NaN distance compares false with > and would pass
  // it.
  if (!FinitePoint(point)) {
    platform::Log::Warning("A fire request with a non-finite point is refused from " + sender, Name());
    return;
  }
  const NetworkPlayer* avatar = Networking::GetNetworkPlayer(params.SenderClientId);
  if (!avatar || platform::Distance(avatar->transform().Position(), point) > kRemotePointReach) {
    platform::Log::Warning("A fire request away from its sender is refused from " + sender, Name());
    return;
  }
  ::Fire::Create(GetWorld(), point);
}

void Flamethrower::Update() {
  FadeSound();
  const WeaponController* rig = WeaponController::instance.Get().Get();
  platform::AudioSource* source = auSou.Get();
  if (!rig || !source || !rig->CanShoot()) {
    started = false;
    return;
  }
  source->SetEnabled(true);
  // Only the change from idle to firing plays the clip; on later frames `started` is already set.
  if (!started) source->PlayOneShot(fadein, 1);
  started = true;
}

void Flamethrower::FadeSound() {
  platform::AudioSource* source = auSou.Get();
  if (!source) return;
  const float k = std::clamp(soundLerp, 0.0f, 1.0f);
  const float v = source->volume;
  if (started) {
    source->volume = v + (1 - v) * k;
    return;
  }
  // With soundLerp at 0.1 a volume of 1 goes to 0.9, then 0.81, and drops below kSilentVolume
  // after 66 frames.
  source->volume = v + (0 - v) * k;
  // The fall toward 0 would otherwise stall just above it and never switch the roar off.
  if (source->volume < kSilentVolume) {
    source->volume = 0;
    source->SetEnabled(false);
  }
}
