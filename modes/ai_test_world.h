// A headless host with the local player, a floor and a navigation mesh over it, and AI soldiers and
// targets built in code: a soldier is a body capsule on layer "Ai" with its agent, pistol row, muzzle
// and spine; a player target is an avatar box with an AiTarget on layer "NetPlayer".
#pragma once

#include <memory>
#include <vector>

#include "combat/weapon_test_world.h"
#include "core/network_player.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_weapons.h"
#include "modes/gamemode_manager.h"
#include "platform/nav/nav_surface.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/layers.h"
#include "platform/physics/capsule_collider.h"

// The host's loopback network, made before the world and gone after it.
struct AiTestNetwork {
  platform::PeerTestHarness peers_{false, PlayerTestWorld::kFrame};
};

class AiTestWorld : private AiTestNetwork, public WeaponTestWorld {
 public:
  static AiWeapon Pistol() {
    AiWeapon row;
    row.WeaponName = "Pistol";
    row.AttackRange = 12;
    row.damage = 9;
    row.Interval = 0.45f;
    row.recoil = 4;
    row.Spread = 0;
    row.HoldTypeAnimId = 2;
    return row;
  }

  explicit AiTestWorld(bool host = true) : WeaponTestWorld(false) {
    if (host) {
      Networking::RunningSingleplayer = false;
      auto& manager = World().CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
      manager.SetTransport(peers_.HostTransport());
      manager.StartHost();
    }
    modes = &World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
    World().CreateGameObject("Navmesh").AddComponent<platform::NavSurface>().Build();
    Frames(1);
  }

  static platform::LayerMask LineOfSight() {
    return platform::Layers::GetMask({"Default", "NetPlayer", "LocalPlayer", "Ai"});
  }

  // A soldier standing at `feet`, facing +Z.
  AiBase& Soldier(platform::Vector3 feet, std::vector<AiWeapon> rows = {Pistol()}) {
    platform::GameObject& body = World().CreateGameObject("Soldier");
    {
      platform::World::BuildScope build(World());
      body.transform().SetPosition(feet);
      body.SetLayer(AiWeapons::kAiLayer);
      auto& capsule = body.AddComponent<platform::CapsuleCollider>();
      capsule.center = {0, 0.9f, 0};
      capsule.height = 1.8f;
      capsule.radius = 0.35f;
      auto& agent = body.AddComponent<platform::NavAgent>();
      agent.Radius = 0.35f;
      agent.StoppingDistance = 0.5f;
      body.AddComponent<platform::NetworkObject>();
      body.AddComponent<platform::AudioSource>();
      body.AddComponent<Damagable>();
      body.AddComponent<AiTarget>();
      AiBase& ai = body.AddComponent<AiBase>();
      ai.TargetLoS = LineOfSight();
      platform::GameObject& spine = World().CreateGameObject("Spine");
      spine.transform().SetParent(&body.transform(), false);
      spine.transform().SetLocalPosition({0, 1.2f, 0});
      ai.Spine = &spine.transform();
      AiWeapons& weapons = body.AddComponent<AiWeapons>();
      weapons.Weapons = std::move(rows);
      platform::GameObject& muzzle = World().CreateGameObject("Muzzle");
      muzzle.transform().SetParent(&spine.transform(), false);
      muzzle.transform().SetLocalPosition({0, 0.2f, 0.6f});
      weapons.Tracer = &muzzle.AddComponent<platform::ParticleSystem>();
    }
    World().Activate(body);
    if (Networking::isHost()) body.GetComponent<platform::NetworkObject>()->Spawn();
    return *body.GetComponent<AiBase>();
  }

  // A player's avatar box standing at `feet`.
  AiTarget& PlayerTarget(platform::Vector3 feet) {
    platform::GameObject& avatar = Block("Avatar", feet + platform::Vector3(0, 0.9f, 0), {0.6f, 1.8f, 0.6f});
    avatar.SetLayer(platform::Layers::NameToLayer("NetPlayer"));
    avatar.AddComponent<NetworkPlayer>();
    AiTarget& target = avatar.AddComponent<AiTarget>();
    target.IsPlayer = true;
    return target;
  }

  GamemodeManager* modes = nullptr;
};
