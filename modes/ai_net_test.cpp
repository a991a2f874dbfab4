// The AI soldier between a host and a client stepped side by side: the client's copy applies the
// host's pitch, recoil and weapon choice and never path-finds.
#include <gtest/gtest.h>

#include <memory>

#include "modes/ai_test_world.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"

namespace {

using platform::Vector3;
using platform::World;

struct AiPeer {
  AiPeer(std::unique_ptr<platform::Transport> transport) {
    World::Scope scope(scene.World());
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->SetTransport(std::move(transport));
  }
  template <class F>
  auto In(F&& f) {
    World::Scope scope(scene.World());
    return f();
  }
  AiBase* Soldier() {
    return In([]() -> AiBase* { return AiBase::AllAis->empty() ? nullptr : AiBase::AllAis->front().Get(); });
  }

  AiTestWorld scene{false};
  platform::NetworkManager* manager = nullptr;
};

TEST(AiNet, TheClientsCopyFollowsTheHostsPitchRecoilAndWeapon) {
  platform::PeerTestHarness peers(false, PlayerTestWorld::kFrame);
  AiPeer host(peers.HostTransport());
  peers.Add(host.scene.World());
  Networking::RunningSingleplayer = false;
  ASSERT_TRUE(host.In([&] { return host.manager->StartHost(); }));
  AiPeer client(peers.ClientTransport(host.manager->GetTransport()));
  peers.Add(client.scene.World());
  ASSERT_TRUE(client.In([&] { return client.manager->StartClient(); }));
  peers.Settle();
  host.In([&] {
    platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", Vector3(0, 0, 5), platform::Identity());
    soldier->GetComponent<platform::NetworkObject>()->Spawn();
  });
  ASSERT_TRUE(peers.PumpUntil([&] { return client.Soldier() != nullptr; }));
  host.In([&] {
    AiBase& ai = *host.Soldier();
    ai.GetComponent<AiWeapons>()->SwitchWeapon_ClientRpc("Rifle");
    ai.SpineRotation.SetValue(100);
    ai.CurrentRecoil.SetValue(30);
    ai.AccelLerp = 0;
  });
  peers.Settle(2);
  client.In([&] {
    AiBase& ai = *client.Soldier();
    EXPECT_FALSE(ai.nma->Enabled()) << "clients never path-find";
    const AiWeapons& weapons = *ai.GetComponent<AiWeapons>();
    ASSERT_NE(weapons.Selected(), nullptr);
    EXPECT_EQ(weapons.Selected()->WeaponName, "Rifle");
    for (const AiWeapon& row : weapons.Weapons) EXPECT_EQ(row.WeaponInHands->ActiveSelf(), row.WeaponName == "Rifle");
    const Vector3 pitch = platform::EulerAngles(ai.Spine->LocalRotation());
    const float wanted = ai.SpineRotation.Value() - ai.CurrentRecoil.Value();
    EXPECT_GT(ai.CurrentRecoil.Value(), 0);
    EXPECT_NEAR(std::abs(platform::DeltaAngle(pitch.x, wanted)), 0, 0.05f);
    EXPECT_EQ(ai.anim->GetInteger("HoldingType"), 3);
  });
  host.In([&] {
    EXPECT_TRUE(host.Soldier()->nma->Enabled());
  });
}

}  // namespace
