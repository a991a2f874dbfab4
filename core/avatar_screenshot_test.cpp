// A host and a client side by side over the loopback transport, the host's view drawn through
// OpenGL: the client's avatar stands before the host's camera with the pistol in its hands and its
// name above its head, and the name reads from left to right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/network_player.h"
#include "core/rig_peer.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"
#include "platform/render/camera.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_connection.h"
#include "platform/render/window.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::Vector3;
using platform::World;

constexpr int kWidth = 640, kHeight = 360;

std::vector<std::uint8_t> Utf16Le(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)});
  return bytes;
}

// A peer with a session that knows the players' names.
struct Peer : RigPeer {
  Peer(std::u16string_view name, std::unique_ptr<platform::Transport> transport, Vector3 feet)
      : RigPeer(Utf16Le(name), std::move(transport), feet) {
    In([&] {
      manager->ConnectionApproval = true;
      return platform::Content::Instantiate(scene.World(), "Network/Networking");
    });
  }
};

// How many pixels differ clearly between two pictures within `radius` of a screen point.
int Changed(const platform::Picture& a, const platform::Picture& b, Vector3 screen, int radius) {
  int changed = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int x = static_cast<int>(screen.x) + dx, y = a.height - 1 - static_cast<int>(screen.y) + dy;
      if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4;
      int distance = 0;
      for (std::size_t c = 0; c < 3; ++c) distance += std::abs(a.pixels[at + c] - b.pixels[at + c]);
      if (distance > 40) ++changed;
    }
  }
  return changed;
}

TEST(AvatarScreenshot, TheHostSeesTheClientsAvatarWithItsPistolAndItsName) {
  if (!platform::Window::HasDisplay()) GTEST_SKIP() << "No X display (DISPLAY is unset): the OpenGL picture cannot be checked";
  auto window = platform::Window::Open({"avatar test", kWidth, kHeight, false, false});
  if (!window) GTEST_SKIP() << "No window could be opened on the display: the OpenGL picture cannot be checked";
  platform::PeerTestHarness peers(false, PlayerTestWorld::kFrame);
  Peer host(u"Host", peers.HostTransport(), {0, 0, -2.5f});
  peers.Add(host.scene.World());
  ASSERT_TRUE(host.In([&] { return host.manager->StartHost(); }));
  Peer client(u"Ana", peers.ClientTransport(host.manager->GetTransport()), {0, 0, 0});
  peers.Add(client.scene.World());
  ASSERT_TRUE(client.In([&] { return client.manager->StartClient(); }));
  ASSERT_TRUE(peers.PumpUntil([&] { return client.player->IsSpawned() && client.In([] { return PlayerController::GetLocalNetPlayer() != nullptr; }); }));
  // The client turns its right side, the pistol hand, to the host and takes the pistol.
  client.In([&] {
    PlayerCameraControl::instance.Get()->rot.y = 90;
    PlayerController::GetLocalNetPlayer()->SetHoldingWeapon_ServerRpc("M1911");
    return 0;
  });
  const platform::ClientId owner = client.manager->LocalClientId();
  NetworkPlayer* seen = host.In([&]() -> NetworkPlayer* {
    for (const auto& avatar : NetworkPlayer::players.Get()) {
      if (avatar && avatar->IsSpawned() && avatar->OwnerClientId() == owner) return avatar.Get();
    }
    return nullptr;
  });
  ASSERT_NE(seen, nullptr);
  for (int i = 0; i < 130; ++i) peers.StepAll();  // the names follow 2 s after the avatar appears

  platform::Renderer& renderer = host.scene.World().GetSystem<platform::Renderer>();
  platform::UiSystem& ui = host.scene.World().GetSystem<platform::UiSystem>();
  ASSERT_TRUE(renderer.UseWindow(*window));
  ui.SetScreenSize({kWidth, kHeight});
  platform::ConnectUiToRenderer(ui, renderer);
  auto draw = [&] {
    for (int i = 0; i < 2; ++i) peers.StepAll();
    return renderer.ReadScreen();
  };
  const platform::Picture whole = draw();
  if (const char* keep = std::getenv("RUBBLE_AVATAR_PICTURE")) platform::WritePng(keep, whole);

  host.In([&] {
    const platform::Camera& camera = *platform::Camera::Main();
    const NetPlayerWeapon* pistol = seen->SelectedWeapon();
    EXPECT_EQ(seen->nickText->text, "Ana");
    EXPECT_NE(pistol, nullptr);
    if (!pistol || seen->nickText->text.empty()) return 0;
    const Vector3 weaponOnScreen = camera.WorldToScreenPoint(pistol->WeaponInHands->transform().Position());
    const Vector3 plate = seen->NicknamePlate->Position();
    const Vector3 plateOnScreen = camera.WorldToScreenPoint(plate);
    const Vector3 bodyOnScreen = camera.WorldToScreenPoint(seen->transform().Position() + Vector3(0, 1, 0));
    // The text runs along the plate's right: that side must be the screen's right.
    EXPECT_GT(camera.WorldToScreenPoint(plate + seen->NicknamePlate->Right() * 0.2f).x, plateOnScreen.x) << "the name reads mirrored";

    pistol->WeaponInHands->SetActive(false);
    const platform::Picture noPistol = draw();
    EXPECT_GT(Changed(whole, noPistol, weaponOnScreen, 12), 10) << "the pistol does not show";
    seen->nickText->gameObject().SetActive(false);
    const platform::Picture noName = draw();
    EXPECT_GT(Changed(noPistol, noName, plateOnScreen, 40), 20) << "the name does not show";
    seen->transform().GetChild(0)->gameObject().SetActive(false);
    EXPECT_GT(Changed(noName, draw(), bodyOnScreen, 20), 100) << "the body does not show";
    return 0;
  });
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
  peers.Remove(client.scene.World());
}

}  // namespace
