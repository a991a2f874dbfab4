/*
 * Sends the relay requests on a worker thread and turns the JSON answers into records. An error
 * from the connection passes through unchanged, while an answer that cannot be read becomes an
 * error with status 0. AllocationOf does this for both calls that yield an allocation.
 */
#include "platform/online/relay_client.h"

#include "platform/online/online_json.h"
#include "platform/online/web_address.h"

namespace platform {
namespace {

ServiceResult<RelayAllocation> AllocationOf(ServiceResult<nlohmann::json> answer) {
  if (!answer) return answer.Error();
  auto allocation = OnlineJson::ReadAllocation(answer.Value());
  if (!allocation) return ServiceError{0, "the lobby service sent a malformed relay allocation"};
  // Without std::move the record would be copied, since *allocation is not a plain local name.
  return std::move(*allocation);
}

}  // namespace

AsyncOp<ServiceResult<RelayAllocation>> RelayClient::CreateAllocation(int maxConnections) {
  return CallOnWorker(connection_, [maxConnections](ServiceConnection& connection) {
    return AllocationOf(connection.Call("POST", "/v1/relay/allocations", {{"maxConnections", maxConnections}}));
  });
}

AsyncOp<ServiceResult<std::string>> RelayClient::GetJoinCode(std::string allocationId) {
  // The lambda owns the id, because it may run after this method has returned.
  return CallOnWorker(connection_, [allocationId = std::move(allocationId)](
                                       ServiceConnection& connection) -> ServiceResult<std::string> {
    // Encoded as one segment, so that a slash in the id cannot split the path.
    auto answer = connection.Call("POST", "/v1/relay/allocations/" + WebAddress::EncodeSegment(allocationId) +
                                              "/joincode");
    if (!answer) return answer.Error();
    const nlohmann::json& body = answer.Value();
    auto code = body.find("joinCode");  // end() for a body that is not an object
    if (code == body.end() || !code->is_string()) {
      return ServiceError{0, "the lobby service sent a malformed join code"};
    }
    return code->get<std::string>();
  });
}

AsyncOp<ServiceResult<RelayAllocation>> RelayClient::JoinAllocation(std::string joinCode) {
  return CallOnWorker(connection_, [joinCode = std::move(joinCode)](ServiceConnection& connection) {
    return AllocationOf(connection.Call("POST", "/v1/relay/join", {{"joinCode", joinCode}}));
  });
}

}  // namespace platform
