/*
 * Runs a lobby service for each test and steps the peers' worlds on the test's thread, so that
 * awaited calls can finish. The address is set after the server starts, when its port is known.
 */
#include "platform/online/online_test_fixture.h"

namespace platform {

void OnlineTest::SetUp() {
  Log::SetEcho(false);
  server_ = std::make_unique<services::lobby::LobbyServer>(config_, clock_);
  ASSERT_TRUE(server_->Start());
  address_.emplace("RUBBLE_LOBBY_URL", ServiceAddress());
}

void OnlineTest::TearDown() {
  // Peers go before the service they talk to.
  worlds_.clear();
  server_->Stop();
  Log::SetEcho(true);
}

std::string OnlineTest::ServiceAddress() const {
  return "http://127.0.0.1:" + std::to_string(server_->HttpPort());
}

World& OnlineTest::AddPeer(const std::string& name) {
  worlds_.push_back(std::make_unique<World>(name));
  // Makes the system now, while the variable holds the wanted address.
  Online(*worlds_.back());
  return *worlds_.back();
}

World& OnlineTest::SignedInPeer(const std::string& name) {
  World& world = AddPeer(name);
  auto signedIn = Await(Online(world).Auth().SignInAnonymously());
  EXPECT_TRUE(signedIn) << name << ": " << (signedIn ? "" : signedIn.Error().message);
  return world;
}

bool OnlineTest::StepUntil(const std::function<bool()>& done) {
  // 5000 sleeps of 2 ms make ten seconds, plus the time the steps take.
  for (int i = 0; i < 5000 && !done(); ++i) {
    for (auto& world : worlds_) world->Step(1.0f / 60.0f);
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace platform
