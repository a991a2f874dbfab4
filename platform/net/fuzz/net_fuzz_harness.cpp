/*
 * Runs a real host and a real client in separate worlds, each connected over loopback to a bare
 * transport that plays the other side. Build wires the four ends together and Join takes both
 * sessions through the handshake to a spawned object. Feed then turns an input into one packet,
 * sends it from the matching bare transport and steps only the world that receives it. Seeds
 * writes its bodies by hand with the ids, value order and component order set up here, so a change
 * to the test objects has to be carried into the seeds as well.
 */
#include "platform/net/fuzz/net_fuzz_harness.h"

#include <functional>
#include <optional>
#include <string>

#include "platform/base/log.h"
#include "platform/net/byte_writer.h"
#include "platform/net/fixed_text.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_list.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_variable.h"
#include "platform/net/packet_writer.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// The registrations in FuzzBehaviour and the call seeds share these ids; a seed with an
// unregistered id would not reach a handler.
constexpr std::uint32_t kServerCall = 0x1001;
constexpr std::uint32_t kOwnerCall = 0x1002;
constexpr std::uint32_t kClientCall = 0x2001;

// Declares values and calls of many types so that inputs reach many decoders. The order of the
// four values matters: the ValueChange seeds address them by position, 0 for numbers and 2 for
// aim, and SpawnBody writes their states in the same order.
class FuzzBehaviour : public NetworkBehaviour {
 public:
  NetworkList<std::int32_t> numbers{this};
  NetworkVariable<std::string> label{this, std::string("start")};
  // Writable by the owner, since the ValueChange seed for the host comes from the client that owns
  // the Thing.
  NetworkVariable<float> aim{this, 0.0f, NetworkVariableReadPermission::Everyone,
                             NetworkVariableWritePermission::Owner};
  NetworkList<FixedText32> names{this, NetworkVariableReadPermission::Owner};

  FuzzBehaviour() {
    RegisterServerRpc(kServerCall, &FuzzBehaviour::Server, RpcRequire::Everyone);
    RegisterServerRpc(kOwnerCall, &FuzzBehaviour::Owned, RpcRequire::Owner);
    RegisterClientRpc(kClientCall, &FuzzBehaviour::Client);
  }
  // The handlers are empty because decoding the arguments is the work under test. On the wire the
  // optional text is a bool followed by the text, and the seed writes nothing for ServerRpcParams.
  void Server(Vector3, float, std::int32_t, std::optional<std::string>, ServerRpcParams) {}
  void Owned(FixedText128, std::uint64_t, bool) {}
  void Client(Quaternion, std::int64_t, std::uint32_t, FixedText32) {}
};

// Serves both as the template a Spawn message names and as the way Join makes the host's own
// Thing. The order of components fixes the behaviour indexes in the seeds: 0 is FuzzBehaviour, 1
// is NetworkTransform.
GameObject* MakeThing(World& world) {
  GameObject& thing = world.CreateGameObject("Thing");
  thing.AddComponent<NetworkObject>();
  thing.AddComponent<FuzzBehaviour>();
  // The host gets a Transform seed from the Thing's owner, so the owner must be the one allowed to
  // move it.
  thing.AddComponent<NetworkTransform>().OwnerAuthority = true;
  return &thing;
}

// Sets up a world the same way for either side, before anything is started: the transport, the
// "Thing" template and a placed session object. Both worlds need the same session key, because the
// client's Spawn refers to that object as "session:Session" instead of building it. The world
// keeps the manager; the returned pointer is valid only as long as that world.
NetworkManager* MakePeer(World& world, std::unique_ptr<Transport> transport) {
  World::Scope scope(world);
  NetworkManager& manager = world.CreateGameObject("NetworkManager").AddComponent<NetworkManager>();
  manager.SetTransport(std::move(transport));
  manager.RegisterTemplate("Thing", MakeThing);
  GameObject& session = world.CreateGameObject("Session");
  session.AddComponent<NetworkObject>().SessionKey = "Session";
  session.AddComponent<FuzzBehaviour>();
  return &manager;
}

// Frames one message as it would travel. The callback overwrites its result, so the body has to
// fit in a single packet; if the writer sent two, only the last would be returned.
std::vector<std::uint8_t> Packet(MessageKind kind, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> packet;
  PacketWriter writer([&](std::vector<std::uint8_t>&& p) { packet = std::move(p); });
  writer.Add(kind, body);
  writer.Flush();
  return packet;
}

std::vector<std::uint8_t> Input(std::uint8_t selector, const std::vector<std::uint8_t>& packet) {
  std::vector<std::uint8_t> input{selector};
  input.insert(input.end(), packet.begin(), packet.end());
  return input;
}

// The common start of the Call, ValueChange and Transform bodies: 8 bytes of object id, then 2
// bytes of behaviour index.
std::vector<std::uint8_t> Address(NetworkId id, std::uint16_t behaviour) {
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(id);
  w.WriteU16(behaviour);
  return body;
}

// The client's view of an object: the session object (placed) or a Thing built from its template.
std::vector<std::uint8_t> SpawnBody(NetworkId id, ClientId owner, bool placed) {
  std::vector<std::uint8_t> body;
  ByteWriter w(body);
  w.WriteU64(id);
  w.WriteU64(owner);
  w.WriteU8(placed ? 2 : 4);
  w.WriteShortText(placed ? "session:Session" : "Thing");
  w.WriteVector3(Vector3(1, 2, 3));
  w.WriteQuaternion(Identity());
  // The session has one behaviour, a Thing has two; one block of values must follow for each.
  w.WriteU16(placed ? 1 : 2);
  // Writes a value behind its byte length, which is known only afterwards, so the length is
  // reserved and then patched. The first list writes 2 + 4 + 4 = 10 bytes, the size is then at +
  // 12, and taking off the 2 length bytes gives 10.
  auto state = [&w](const std::function<void(ByteWriter&)>& write) {
    const std::size_t at = w.ReserveU16();
    write(w);
    w.PatchU16(at, static_cast<std::uint16_t>(w.Size() - at - 2));
  };
  // One state for each value of FuzzBehaviour, in declaration order: numbers {5, 6}, label "hi",
  // aim 0.5 and an empty names list.
  w.WriteU16(4);
  state([](ByteWriter& s) {
    s.WriteU16(2);
    s.WriteI32(5);
    s.WriteI32(6);
  });
  state([](ByteWriter& s) {
    s.WriteBool(true);
    s.WriteShortText("hi");
  });
  state([](ByteWriter& s) { s.WriteF32(0.5f); });
  state([](ByteWriter& s) { s.WriteU16(0); });
  if (!placed) w.WriteU16(0);  // the network transform has no values
  return body;
}

}  // namespace

NetFuzzHarness::NetFuzzHarness() {
  Log::SetEcho(false);
  // Any scene the host names exists, empty, so that loading one is a path the inputs can take.
  World::SetSceneLoader([](World& world, const SceneRequest& request) {
    world.BeginScene(request.name, request.buildIndex);
    return true;
  });
  Build(Stage::Running);
}

// The scene loader and the log echo are process-wide, so they are restored here, after the worlds
// that could use the loader are gone. Two harnesses alive at once would disturb each other.
NetFuzzHarness::~NetFuzzHarness() {
  TearDown();
  World::SetSceneLoader(nullptr);
  Log::SetEcho(true);
}

// The worlds hold the managers, so host_ and client_ point at nothing valid from here until Build
// sets them again.
void NetFuzzHarness::TearDown() {
  fakeClient_.reset();
  fakeHost_.reset();
  clientWorld_.reset();
  hostWorld_.reset();
}

// Replaces the whole session. Each listening end is started before the end that connects to it,
// and a Joining build stops before any message has been sent on either connection.
void NetFuzzHarness::Build(Stage stage) {
  TearDown();
  stage_ = stage;
  hostWorld_ = std::make_unique<World>("fuzz-host");
  clientWorld_ = std::make_unique<World>("fuzz-client");
  host_ = MakePeer(*hostWorld_, std::make_unique<LoopbackTransport>(network_, "host"));
  client_ = MakePeer(*clientWorld_, std::make_unique<LoopbackTransport>(network_, "fake-host"));
  {
    World::Scope scope(*hostWorld_);
    host_->StartHost();
  }
  fakeClient_ = std::make_unique<LoopbackTransport>(network_, "host");
  fakeClient_->StartClient();
  // The connection id is learned from the events that opening the connection raises, and is needed
  // for each later Send.
  TransportEvent event;
  while (fakeClient_->Poll(event)) toHost_ = event.connection;
  fakeHost_ = std::make_unique<LoopbackTransport>(network_, "fake-host");
  fakeHost_->StartServer();
  {
    World::Scope scope(*clientWorld_);
    client_->StartClient();
  }
  // Both real peers get a step to deal with their new connections before the fake host looks for
  // the client's id.
  hostWorld_->Step(0.02f);
  clientWorld_->Step(0.02f);
  while (fakeHost_->Poll(event)) toClient_ = event.connection;
  if (stage == Stage::Running) Join();
  Drain();
}

// Brings both peers to the state the running seeds expect, where object 1 is the session and
// object 2 is a Thing. The host's Thing belongs to client 1, the fake client.
void NetFuzzHarness::Join() {
  fakeClient_->Send(toHost_, NetChannel::Reliable, Packet(MessageKind::ConnectRequest, {}));
  // The host must handle the request before the spawn below, or client 1 would not yet exist to
  // own the Thing.
  hostWorld_->Step(0.02f);
  {
    // MakePeer enters its world itself, but MakeThing does not, so the scope is opened here.
    World::Scope scope(*hostWorld_);
    NetworkObject& thing = *MakeThing(*hostWorld_)->GetComponent<NetworkObject>();
    thing.Template = "Thing";
    thing.SpawnWithOwnership(1);
  }
  hostWorld_->Step(0.02f);
  std::vector<std::uint8_t> approved;
  ByteWriter w(approved);
  w.WriteU64(1);
  w.WriteI32(-1);
  w.WriteShortText("");
  // Order matters: the approval comes first, then the two objects, and Synchronised closes the
  // join. They are all sent before the client's single step.
  fakeHost_->Send(toClient_, NetChannel::Reliable, Packet(MessageKind::Approved, approved));
  fakeHost_->Send(toClient_, NetChannel::Reliable, Packet(MessageKind::Spawn, SpawnBody(1, 0, true)));
  fakeHost_->Send(toClient_, NetChannel::Reliable, Packet(MessageKind::Spawn, SpawnBody(2, 0, false)));
  fakeHost_->Send(toClient_, NetChannel::Reliable, Packet(MessageKind::Synchronised, {}));
  clientWorld_->Step(0.02f);
}

// The stage is tested first, so a joining or used session counts as not running even if its host
// still listens.
bool NetFuzzHarness::StillRunning() const {
  return stage_ == Stage::Running && host_->IsListening() && client_->IsConnectedClient();
}

void NetFuzzHarness::Feed(std::span<const std::uint8_t> input) {
  if (input.empty()) return;
  // Every input starts from the state its selector names; one that ended the session, or met a
  // peer still joining, leaves a state the next input does not start from.
  const Stage wanted = (input[0] & 4) ? Stage::Joining : Stage::Running;
  // A running session is kept from one input to the next while both peers hold, so changes from
  // earlier inputs remain. A joining one is rebuilt unless it is untouched.
  if (stage_ != wanted || (wanted == Stage::Running && !StillRunning())) Build(wanted);
  // Marked before the packet is sent, so that whatever the input does, the next one gets a new
  // build. Selector 5, for example, means the client, reliable, still joining.
  if (wanted == Stage::Joining) stage_ = Stage::Used;
  const bool toClient = input[0] & 1;
  const NetChannel channel = (input[0] & 2) ? NetChannel::Unreliable : NetChannel::Reliable;
  std::vector<std::uint8_t> packet(input.begin() + 1, input.end());
  if (toClient) {
    fakeHost_->Send(toClient_, channel, std::move(packet));
    clientWorld_->Step(0.02f);
  } else {
    fakeClient_->Send(toHost_, channel, std::move(packet));
    hostWorld_->Step(0.02f);
  }
  Drain();
}

// Throws away what the real peers sent back; otherwise the replies would pile up over a long run.
void NetFuzzHarness::Drain() {
  TransportEvent event;
  while (fakeClient_->Poll(event)) {
  }
  while (fakeHost_->Poll(event)) {
  }
}

// The order counts when the seeds are fed in turn: object 3 is spawned before the seed that
// despawns it, and the first running seed after the joining ones makes Feed build a fresh session.
std::vector<std::vector<std::uint8_t>> NetFuzzHarness::Seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  auto call = [](NetworkId id, std::uint32_t messageId, const std::function<void(ByteWriter&)>& args) {
    std::vector<std::uint8_t> body = Address(id, 0);
    ByteWriter w(body);
    w.WriteU32(messageId);
    args(w);
    return Packet(MessageKind::Call, body);
  };
  seeds.push_back(Input(0, call(1, kServerCall, [](ByteWriter& w) {
                          w.WriteVector3(Vector3(1, 2, 3));
                          w.WriteF32(2);
                          w.WriteI32(7);
                          w.WriteBool(true);
                          w.WriteShortText("text");
                        })));
  seeds.push_back(Input(0, call(2, kOwnerCall, [](ByteWriter& w) {
                          w.WriteBytes(FixedText128("name").Raw());
                          w.WriteU64(9);
                          w.WriteBool(false);
                        })));
  // Sets value 2 of the Thing's FuzzBehaviour, aim, to 1.5. Each temporary writer appends to the
  // same vector.
  std::vector<std::uint8_t> change = Address(2, 0);
  ByteWriter(change).WriteU16(2);
  ByteWriter(change).WriteF32(1.5f);
  seeds.push_back(Input(0, Packet(MessageKind::ValueChange, change)));
  std::vector<std::uint8_t> pose = Address(2, 1);
  ByteWriter p(pose);
  p.WriteBool(false);
  p.WriteVector3(Vector3(4, 5, 6));
  p.WriteQuaternion(Identity());
  // The same pose goes to both receivers on the unreliable channel: selector 2 is the host, 3 the
  // client.
  seeds.push_back(Input(2, Packet(MessageKind::Transform, pose)));
  seeds.push_back(Input(3, Packet(MessageKind::Transform, pose)));
  seeds.push_back(Input(0, Packet(MessageKind::SceneLoaded, {})));
  // The joining steps, each from a peer that has connected but not yet joined (selector bit 2).
  seeds.push_back(Input(4, Packet(MessageKind::ConnectRequest, {'A', 0, 'n', 0, 0x16, 0x04})));
  std::vector<std::uint8_t> approved;
  ByteWriter a(approved);
  a.WriteU64(1);
  a.WriteI32(-1);
  a.WriteShortText("");
  seeds.push_back(Input(5, Packet(MessageKind::Approved, approved)));
  std::vector<std::uint8_t> refused;
  ByteWriter(refused).WriteU64(1);
  seeds.push_back(Input(5, Packet(MessageKind::Refused, refused)));
  // Two framed messages placed end to end form one packet, so this seed covers reading on past the
  // first message.
  std::vector<std::uint8_t> joined = Packet(MessageKind::Approved, approved);
  const std::vector<std::uint8_t> synchronised = Packet(MessageKind::Synchronised, {});
  joined.insert(joined.end(), synchronised.begin(), synchronised.end());
  seeds.push_back(Input(5, joined));
  std::vector<std::uint8_t> scene;
  ByteWriter(scene).WriteShortText("Arena");
  seeds.push_back(Input(1, Packet(MessageKind::SceneLoad, scene)));

  seeds.push_back(Input(1, call(1, kClientCall, [](ByteWriter& w) {
                          w.WriteQuaternion(Identity());
                          w.WriteI64(-3);
                          w.WriteU32(4);
                          w.WriteBytes(FixedText32("gun").Raw());
                        })));
  seeds.push_back(Input(1, Packet(MessageKind::Spawn, SpawnBody(3, 1, false))));
  // Three changes to the session's numbers: op 0 carries just a value (8), op 1 an index and a
  // value (0 and 9), op 3 just an index (1). SpawnBody filled the list with 5 and 6, so both
  // indexes exist.
  std::vector<std::uint8_t> listChange = Address(1, 0);
  ByteWriter l(listChange);
  l.WriteU16(0);
  l.WriteU16(3);
  l.WriteU8(0);
  l.WriteI32(8);
  l.WriteU8(1);
  l.WriteU16(0);
  l.WriteI32(9);
  l.WriteU8(3);
  l.WriteU16(1);
  seeds.push_back(Input(1, Packet(MessageKind::ValueChange, listChange)));
  std::vector<std::uint8_t> owner;
  ByteWriter o(owner);
  o.WriteU64(2);
  o.WriteU64(1);
  seeds.push_back(Input(1, Packet(MessageKind::Ownership, owner)));
  std::vector<std::uint8_t> despawn;
  ByteWriter d(despawn);
  d.WriteU64(3);
  d.WriteBool(true);
  seeds.push_back(Input(1, Packet(MessageKind::Despawn, despawn)));
  return seeds;
}

}  // namespace platform
