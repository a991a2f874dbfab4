/*
 * Builds the one connection that sign-in, relay and lobby calls share, and asks the service on a
 * worker thread whether it serves an environment.
 */
#include "platform/online/online_services.h"

namespace platform {

OnlineServices::OnlineServices(World& world)
    : WorldSystem(world),
      connection_(std::make_shared<ServiceConnection>(ServiceConnection::ConfiguredAddress())),
      auth_(connection_),
      relay_(connection_),
      lobbies_(connection_) {}

AsyncOp<ServiceResult<Done>> OnlineServices::Initialize(std::string environment) {
  return CallOnWorker(connection_, [environment = std::move(environment)](
                                       ServiceConnection& connection) -> ServiceResult<Done> {
    auto answer = connection.Call("POST", "/v1/init", {{"environment", environment}}, false);
    if (!answer) return answer.Error();
    // Only success or the error counts; the answer's body is dropped.
    return Done{};
  });
}

}  // namespace platform
