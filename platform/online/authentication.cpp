/*
 * Signs in on a worker thread and reports the outcome on the thread that calls DeliverNotices. The
 * worker stores the credentials in the connection, then queues the outcome under a mutex;
 * DeliverNotices empties the queue and raises the events. SignOut bypasses the queue and raises
 * its event directly.
 */
#include "platform/online/authentication.h"

namespace platform {
namespace {

ServiceResult<std::string> SignIn(ServiceConnection& connection) {
  auto answer = connection.Call("POST", "/v1/auth/anonymous", nullptr, false);
  if (!answer) return answer.Error();
  const auto& body = answer.Value();
  auto id = body.find("playerId");  // end() for a body that is not an object
  auto token = body.find("token");
  if (id == body.end() || token == body.end() || !id->is_string() || !token->is_string()) {
    return ServiceError{0, "the lobby service sent a malformed sign-in answer"};
  }
  connection.SetCredentials(id->get<std::string>(), token->get<std::string>());
  return id->get<std::string>();
}

}  // namespace

Authentication::Authentication(std::shared_ptr<ServiceConnection> connection) : connection_(std::move(connection)) {}

AsyncOp<ServiceResult<std::string>> Authentication::SignInAnonymously() {
  // The lambda shares ownership of the outcomes, so a call that finishes after this object is gone
  // still has a list to write to.
  return CallOnWorker(connection_, [outcomes = outcomes_](ServiceConnection& connection) {
    ServiceResult<std::string> result = SignIn(connection);
    std::lock_guard lock(outcomes->mutex);
    outcomes->list.push_back(result ? std::nullopt : std::optional<ServiceError>(result.Error()));
    return result;
  });
}

void Authentication::SignOut() {
  connection_->ClearCredentials();
  SignedOut.Invoke();
}

void Authentication::DeliverNotices() {
  std::vector<std::optional<ServiceError>> completed;
  {
    std::lock_guard lock(outcomes_->mutex);
    // Taken out under the lock and told after it is released, so handlers never hold up a worker.
    completed.swap(outcomes_->list);
  }
  for (const auto& failure : completed) {
    if (failure) {
      SignInFailed.Invoke(*failure);
    } else {
      SignedIn.Invoke();
    }
  }
  if (connection_->TakeSignInLost()) SignedOut.Invoke();
}

}  // namespace platform
