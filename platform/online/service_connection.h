// The way to the lobby service that every online call shares: its address and this player's
// credentials. Calls run on worker threads, so the credentials are guarded; the token stays in
// memory and never reaches a log line.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/online/service_result.h"
#include "platform/time/async_op.h"

namespace platform {

class ServiceConnection {
 public:
  // The address: $RUBBLE_LOBBY_URL, else http://127.0.0.1:7780.
  static std::string ConfiguredAddress();

  explicit ServiceConnection(std::string address);

  const std::string& Address() const { return address_; }

  // Blocking: for worker threads, so it writes no log lines (the log is the main thread's); what
  // went wrong is in the error. `signedIn` calls carry the bearer token and fail without one.
  // An answer with no body (204) gives null. A 401 to a signed-in call means the service no longer
  // knows the token (it expired, or the service restarted): the credentials are dropped.
  ServiceResult<nlohmann::json> Call(const std::string& method, const std::string& path,
                                     const nlohmann::json& body = nullptr, bool signedIn = true);

  void SetCredentials(std::string playerId, std::string token);
  void ClearCredentials();
  bool SignedIn() const;
  std::string PlayerId() const;
  // True once after a 401 dropped the credentials.
  bool TakeSignInLost();

 private:
  std::string Token() const;
  void ForgetToken(const std::string& token);

  std::string address_;
  mutable std::mutex mutex_;
  std::string playerId_;
  std::string token_;
  bool signInLost_ = false;
};

// Runs `call` (given the connection, giving a ServiceResult) on a worker thread.
template <class F>
auto CallOnWorker(std::shared_ptr<ServiceConnection> connection, F call) {
  return RunAsync([connection = std::move(connection), call = std::move(call)] { return call(*connection); });
}

}  // namespace platform
