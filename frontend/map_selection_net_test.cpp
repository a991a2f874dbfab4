// The loading call between a host and a client at the menu, stepped side by side in one process, over
// the in-memory transport and over ENet.
#include <gtest/gtest.h>

#include "core/networking.h"
#include "frontend/loading_screen.h"
#include "frontend/menu_test_world.h"
#include "platform/net/peer_test_harness.h"

namespace {

using platform::World;

// Writes each character as its byte followed by a zero, low byte first: "Al" becomes 41 00 6C 00
// in hexadecimal. This is right for ASCII text alone.
std::vector<std::uint8_t> Utf16Le(std::string_view ascii) {
  std::vector<std::uint8_t> bytes;
  for (char c : ascii) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
  return bytes;
}

// Starts the menu's online manager of `peer` with a session object, as the lobby flows do.
platform::NetworkManager& StartSession(MenuTestWorld& peer, std::unique_ptr<platform::Transport> transport,
                                       std::string_view name) {
  // Both peers live in one process, so the peer's world has to be entered before its static
  // values, such as the menu's manager, are read.
  World::Scope scope(peer.World());
  platform::NetworkManager& manager = *MainMenu::networkManager.Get();
  manager.SetTransport(std::move(transport));
  manager.ConnectionData = Utf16Le(name);
  Networking::RunningSingleplayer = false;
  EXPECT_NE(platform::Content::Instantiate(peer.World(), "Network/Networking"), nullptr);
  return manager;
}

// The parameter picks the transport: true runs over ENet, false in memory.
class MapSelectionNetTest : public ::testing::TestWithParam<bool> {};

// Sends the call directly instead of pressing Play, so no loading routine runs on the host and its
// overlay could come up only through the call itself.
TEST_P(MapSelectionNetTest, TheHostsLoadingCallShowsTheClientsOverlayAndMarksItsLoading) {
  platform::PeerTestHarness peers(GetParam());
  MenuTestWorld host;
  MenuTestWorld client;
  peers.Add(host.World());
  peers.Add(client.World());
  platform::NetworkManager& hosting = StartSession(host, peers.HostTransport(), "Host");
  {
    World::Scope scope(host.World());
    Networking::StartServer();
  }
  // The client's transport is made from the host's, so the host's session has to be set up first.
  platform::NetworkManager& joining = StartSession(client, peers.ClientTransport(hosting.GetTransport()), "Alice");
  {
    World::Scope scope(client.World());
    ASSERT_TRUE(joining.StartClient());
  }
  // Being connected is not enough: the client's map screen must be spawned as well, since it is
  // the object that receives the call.
  ASSERT_TRUE(peers.PumpUntil([&] {
    World::Scope scope(client.World());
    return joining.IsConnectedClient() && MapSelectionScreen::instance.Get()->IsSpawned();
  }));
  {
    World::Scope scope(host.World());
    MapSelectionScreen::instance.Get()->StartLoadingScreen_ClientRpc(true);
  }
  // LoadingStarted is the last value the receiver sets, so once it is true the overlay and the
  // custom map flag can be checked without more waiting.
  ASSERT_TRUE(peers.PumpUntil([&] {
    World::Scope scope(client.World());
    return MapSelectionScreen::instance.Get()->LoadingStarted;
  }));
  World::Scope scope(client.World());
  EXPECT_TRUE(LoadingScreen::instance.Get()->Showing());
  EXPECT_TRUE(MapSelectionScreen::PlayingOnCustomMap.Get());
  // From here on the static values are the host's, as the innermost scope applies.
  World::Scope hostScope(host.World());
  EXPECT_FALSE(MapSelectionScreen::instance.Get()->LoadingStarted) << "the host's own copy of the call does nothing";
  EXPECT_FALSE(LoadingScreen::instance.Get()->Showing());
}

INSTANTIATE_TEST_SUITE_P(Transports, MapSelectionNetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Enet" : "Loopback"; });

}  // namespace
