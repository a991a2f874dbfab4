// The UDP relay: peers bind with their allocation and key, and the relay forwards ENet packets
// between a host and its clients, keeping each packet's channel and reliability.
// Runs on one thread: Poll, Start and Shutdown must all be called from it or before it starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <enet/enet.h>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/net/relay_frames.h"
#include "services/lobby/lobby_service.h"

namespace services::lobby {

class RelayServer {
 public:
  RelayServer(LobbyService& service, const Clock& clock);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Port 0 picks a free port. False, with an error line, when the socket cannot be bound.
  bool Start(const std::string& host, int port);
  int Port() const { return port_; }
  // Handles what arrived, waiting at most timeoutMillis for the first event.
  void Poll(int timeoutMillis);
  // Disconnects every peer and releases their allocations.
  void Shutdown();
  // Packets over the relay's size cap, dropped with their connections kept. Any thread.
  std::uint64_t OversizePacketsDropped() const { return oversizeDropped_; }

 private:
  enum class Role { Unbound, Host, Client, Closing };

  struct PeerState {
    Role role = Role::Unbound;
    bool bound = false;  // stays true while a bound peer is closing
    std::string allocationId;
    Millis connectedAt{0};
    ENetPeer* host = nullptr;  // a client's host
    std::uint32_t clientId = 0;  // a client's id on its host
    std::map<std::uint32_t, ENetPeer*> clients;  // a host's clients by id
    std::uint32_t nextClientId = 1;
  };

  void OnConnect(ENetPeer* peer);
  void OnReceive(ENetPeer* peer, std::uint8_t channel, const ENetPacket& packet);
  void OnDisconnect(ENetPeer* peer);
  void Bind(ENetPeer* peer, PeerState& state, ByteView frame);
  void AttachClient(ENetPeer* peer, PeerState& state, const std::string& hostAllocationId);
  void FromHost(PeerState& state, std::uint8_t channel, ByteView frame, std::uint32_t flags);
  void FromClient(PeerState& state, std::uint8_t channel, ByteView frame, std::uint32_t flags);
  void Kick(PeerState& host, std::uint32_t clientId);
  void Close(ENetPeer* peer, PeerState& state, platform::RelayDisconnect reason);
  void Refuse(ENetPeer* peer, PeerState& state, const std::string& message);
  void Send(ENetPeer* peer, std::uint8_t channel, const Bytes& frame, std::uint32_t flags);
  void Notify(ENetPeer* host, platform::RelayFrameType notice, std::uint32_t clientId);
  void DropSlowBinders();
  // Peers that have not bound, from one address and in all.
  std::pair<int, int> UnboundPeers(const ENetAddress& from) const;

  LobbyService& service_;
  const Clock& clock_;
  ENetHost* enet_ = nullptr;
  int port_ = 0;
  std::unordered_map<ENetPeer*, PeerState> peers_;
  std::unordered_map<std::string, ENetPeer*> hostsByAllocation_;
  std::atomic<std::uint64_t> oversizeDropped_{0};
};

}  // namespace services::lobby
