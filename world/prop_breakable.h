// A prop that breaks once its health runs out: it counts the hits its Damagable reports, plays a
// sound, leaves its broken model behind, raises onBroken once and has the host remove it for
// everybody. The two methods named like client calls are plain local calls: every peer plays the
// effects itself, at most once.
#pragma once

#include <string>

#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/ref.h"

class Damagable;
struct DamageData;

class PropBreakable : public platform::Behaviour {
 public:
  // Props live on this layer, named in the layer table.
  static constexpr int kLayer = 18;

  platform::Ref<Damagable> d;
  platform::TemplateRef BrokenProp;
  std::string BreakSound;
  // Played when a hit leaves the prop standing.
  std::string DamageSound;
  float Health = 100;
  // The prop's destruction shows no break (set on copies the building code removes).
  bool DonDoEffect = false;
  platform::Event<> onBroken;
  // The break effects have been played on this peer.
  bool broken = false;

  void PlayDamageSound_ClientRpc();
  void Break_ClientRpc();

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnDamaged(const DamageData& data);
  void Remove();
  void PlayAtProp(const std::string& clip) const;

  platform::Subscription subscription_ = 0;
};
