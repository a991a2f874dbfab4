/*
 * Turns damage reports into the breaking of a prop. Awake subscribes to the Damagable, OnDamaged
 * lowers Health and, once it runs out, raises onBroken, plays the break and calls Remove.
 * OnDestroy can play the break as well, for peers that see the prop vanish without having broken
 * it. The broken flag joins the two paths, so the effects play at most once.
 */
#include "world/prop_breakable.h"

#include "combat/damagable.h"
#include "combat/explosive.h"
#include "core/networking.h"
#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "world/destruction_manager.h"

void PropBreakable::Awake() {
  d = GetComponent<Damagable>();
  if (!d) {
    platform::Log::Error("A breakable prop has no Damagable", gameObject().Name());
    return;
  }
  // The callback holds a bare this, so OnDestroy has to unsubscribe before the prop is gone.
  subscription_ = d->onDamaged.Subscribe([this](const DamageData& data) { OnDamaged(data); });
  d->gameObject().SetLayer(kLayer);
}

void PropBreakable::OnDamaged(const DamageData& data) {
  const bool fire = data.damageType == DamageData::DamageType::Fire;
  // Fire counts for a tenth of its force: a hit of 50 takes 5 health. It also plays no damage
  // sound.
  Health -= fire ? data.force / 10 : data.force;
  if (Health > 0 && !fire && !DamageSound.empty()) {
    platform::Log::Info("damaged");
    PlayDamageSound_ClientRpc();
  }
  // Health stays at or below zero after the break, so the flag is what stops later hits from
  // raising onBroken again.
  if (broken || Health > 0) return;
  onBroken.Invoke();
  Break_ClientRpc();
  // Its blast destroys an explosive prop.
  if (GetComponent<Explosive>()) return;
  Remove();
}

void PropBreakable::Remove() {
  platform::NetworkObject* identity = GetComponent<platform::NetworkObject>();
  // A prop without a network identity, or with one not spawned, counts as local and is destroyed
  // directly on whichever peer runs this.
  const bool spawned = identity && identity->IsSpawned();
  if (spawned && Networking::isHost()) {
    identity->Despawn(true);
  } else if (!spawned) {
    GetWorld().Destroy(gameObject());
  }
  // A client's spawned copy waits for the host to remove it.
}

void PropBreakable::PlayDamageSound_ClientRpc() {
  platform::Log::Info("playingsound");
  PlayAtProp(DamageSound);
}

void PropBreakable::Break_ClientRpc() {
  if (broken) return;
  // Set before the effects, so the OnDestroy that follows a removal finds the break already
  // played.
  broken = true;
  if (!BreakSound.empty()) PlayAtProp(BreakSound);
  if (BrokenProp.Empty()) return;
  const platform::Transform& here = transform();
  if (platform::GameObject* pieces = platform::Content::Instantiate(GetWorld(), BrokenProp.path)) {
    // The pieces take over the prop's place, turn and scale, so they appear where it stood.
    pieces->transform().SetPositionAndRotation(here.Position(), here.Rotation());
    pieces->transform().SetLocalScale(here.LocalScale());
  }
}

void PropBreakable::PlayAtProp(const std::string& clip) const {
  if (DestructionManager* manager = DestructionManager::instance.Get().Get()) {
    manager->PlayClipPooled(clip, transform().Position(), 1, 0.8f, 1.2f, 2, 10);
  }
}

void PropBreakable::OnDestroy() {
  // The Damagable may already be gone, so it is looked up again. Unsubscribing comes before the
  // early return because it is needed however the prop ends.
  if (Damagable* damagable = d.Get()) damagable->onDamaged.Unsubscribe(subscription_);
  // An unloading scene destroys its props too, and that must not leave sounds or broken pieces
  // behind.
  if (DonDoEffect || IsSceneUnloading()) return;
  // Clients show the break of a prop the host removed; in Building mode the editing tools' removal
  // breaks visibly on the host too.
  if (!Networking::isHost() || GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Building) {
    Break_ClientRpc();
  }
}
