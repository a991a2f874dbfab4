// The lobby service's lobbies: create, join, read, keep alive, change, leave and list.
// Every call runs on a worker thread; a routine awaits the result on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/online/lobby_records.h"
#include "platform/online/service_connection.h"

namespace platform {

class LobbyClient {
 public:
  explicit LobbyClient(std::shared_ptr<ServiceConnection> connection) : connection_(std::move(connection)) {}

  // The caller becomes the host and first player; the answer is the member's view.
  AsyncOp<ServiceResult<LobbyRecord>> CreateLobby(std::string name, int maxPlayers, CreateLobbyOptions options);
  // Public lobbies only; a private one is joined by its code.
  AsyncOp<ServiceResult<LobbyRecord>> JoinLobbyById(std::string lobbyId, LobbyPlayerRecord player);
  // The code exactly as given, private and public lobbies alike.
  AsyncOp<ServiceResult<LobbyRecord>> JoinLobbyByCode(std::string lobbyCode, LobbyPlayerRecord player);
  // The member's view for a player in the lobby, else the public one (a removed player's too).
  AsyncOp<ServiceResult<LobbyRecord>> GetLobby(std::string lobbyId);
  // Host only.
  AsyncOp<ServiceResult<LobbyRecord>> UpdateLobby(std::string lobbyId, LobbyUpdate update);
  // A player's own data only.
  AsyncOp<ServiceResult<LobbyRecord>> UpdatePlayerData(std::string lobbyId, std::string playerId, DataChanges data);
  // Host only; a lobby without one for 30 s is deleted.
  AsyncOp<ServiceResult<Done>> SendHeartbeat(std::string lobbyId);
  // The host removes anyone, any player itself; removing the host deletes the lobby.
  AsyncOp<ServiceResult<Done>> RemovePlayer(std::string lobbyId, std::string playerId);
  // Host only.
  AsyncOp<ServiceResult<Done>> DeleteLobby(std::string lobbyId);
  // The service's default listing: public lobbies, newest first, at most 100, locked and full ones
  // included, each in the public view. The server browser sorts and filters them itself.
  AsyncOp<ServiceResult<std::vector<LobbyRecord>>> QueryLobbies();

 private:
  AsyncOp<ServiceResult<LobbyRecord>> LobbyCall(std::string method, std::string path, nlohmann::json body);
  AsyncOp<ServiceResult<Done>> DoneCall(std::string method, std::string path);

  std::shared_ptr<ServiceConnection> connection_;
};

}  // namespace platform
