// Anonymous sign-in to the lobby service and the notices about it. The notices are told on the
// main thread, at the start of the frame after a sign-in completed.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/online/service_connection.h"

namespace platform {

class Authentication {
 public:
  explicit Authentication(std::shared_ptr<ServiceConnection> connection);

  // Signs in a new anonymous player and gives its id; later calls carry its token.
  AsyncOp<ServiceResult<std::string>> SignInAnonymously();
  bool IsSignedIn() const { return connection_->SignedIn(); }
  std::string PlayerId() const { return connection_->PlayerId(); }
  // Forgets the player; SignedOut is told at once.
  void SignOut();

  Event<> SignedIn;
  Event<const ServiceError&> SignInFailed;
  Event<> SignedOut;

  // Tells the notices of sign-ins completed since the last call, and SignedOut when the service
  // stopped knowing the player's token; the online services call it each frame.
  void DeliverNotices();

 private:
  // Sign-in outcomes handed from the worker threads: none for success, else the error.
  struct Outcomes {
    std::mutex mutex;
    std::vector<std::optional<ServiceError>> list;
  };

  std::shared_ptr<ServiceConnection> connection_;
  std::shared_ptr<Outcomes> outcomes_ = std::make_shared<Outcomes>();
};

}  // namespace platform
