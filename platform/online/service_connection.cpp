/*
 * Sends one JSON request to the lobby service and turns the outcome into a value or a
 * ServiceError. Call copies the token, splits address_, joins its path with the caller's, sends,
 * and then judges the status before the parsed body. The player id, token and lost-sign-in flag
 * share mutex_, which is held for short reads and writes but not while waiting on the network. A
 * refused token goes to ForgetToken, which raises the flag that TakeSignInLost hands out.
 */
#include "platform/online/service_connection.h"

#include <httplib.h>

#include <cstdlib>
#include <utility>

#include "platform/online/web_address.h"

namespace platform {
namespace {

using nlohmann::json;

constexpr const char* kDefaultAddress = "http://127.0.0.1:7780";
constexpr int kConnectSeconds = 5;
constexpr int kAnswerSeconds = 10;

std::string Dump(const json& value) {
  // Texts typed by players may hold broken UTF-8; send replacements instead of throwing.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A null or discarded body is not an object, so the fallback text is used: a 503 with an HTML page
// gives "the lobby service answered 503".
ServiceError ErrorOf(const httplib::Response& response, const json& body) {
  auto message = body.is_object() ? body.find("message") : body.end();
  if (body.is_object() && message != body.end() && message->is_string()) {
    return {response.status, message->get<std::string>()};
  }
  return {response.status, "the lobby service answered " + std::to_string(response.status)};
}

}  // namespace

std::string ServiceConnection::ConfiguredAddress() {
  const char* setting = std::getenv("RUBBLE_LOBBY_URL");
  return setting && *setting ? setting : kDefaultAddress;
}

ServiceConnection::ServiceConnection(std::string address) : address_(std::move(address)) {
  while (!address_.empty() && address_.back() == '/') address_.pop_back();
}

ServiceResult<json> ServiceConnection::Call(const std::string& method, const std::string& path, const json& body,
                                            bool signedIn) {
  // This one copy serves both the header and ForgetToken, so a 401 is matched against the token
  // that was sent.
  const std::string token = signedIn ? Token() : std::string();
  if (signedIn && token.empty()) return ServiceError{401, "not signed in to the lobby service"};
  auto address = WebAddress::Parse(address_);
  if (!address) return ServiceError{0, "not a usable lobby service address: \"" + address_ + "\""};
  httplib::Client client(address->origin);
  if (!client.is_valid()) return ServiceError{0, "not a usable lobby service address: \"" + address_ + "\""};
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kAnswerSeconds, 0);
  client.set_write_timeout(kAnswerSeconds, 0);
  client.set_url_encode(false);  // the callers' path segments are encoded already

  httplib::Request request;
  request.method = method;
  // With an address ending in "/api", "/games" becomes "/api/games"; a bare origin parses to "/",
  // which is dropped to avoid "//games".
  request.path = (address->path == "/" ? "" : address->path) + path;
  if (signedIn) request.headers.emplace("Authorization", "Bearer " + token);
  if (!body.is_null()) {
    request.body = Dump(body);
    request.headers.emplace("Content-Type", "application/json");
  }
  auto answer = client.send(request);
  if (!answer) {
    return ServiceError{0, "the lobby service at " + address_ + " did not answer: " + httplib::to_string(answer.error())};
  }
  const json parsed = answer->body.empty() ? json() : json::parse(answer->body, nullptr, false);
  if (signedIn && answer->status == 401) ForgetToken(token);
  // Checked before the JSON, so an error page that does not parse still reports its own status.
  if (answer->status < 200 || answer->status >= 300) return ErrorOf(*answer, parsed);
  if (parsed.is_discarded()) return ServiceError{answer->status, "the lobby service sent an answer that is not JSON"};
  return parsed;
}

void ServiceConnection::SetCredentials(std::string playerId, std::string token) {
  std::lock_guard lock(mutex_);
  playerId_ = std::move(playerId);
  token_ = std::move(token);
}

// Leaves signInLost_ alone, so a deliberate sign-out is not reported as a lost one.
void ServiceConnection::ClearCredentials() { SetCredentials({}, {}); }

bool ServiceConnection::SignedIn() const {
  std::lock_guard lock(mutex_);
  return !token_.empty();
}

std::string ServiceConnection::PlayerId() const {
  std::lock_guard lock(mutex_);
  return playerId_;
}

// Only the token the refused call carried: a sign-in completed meanwhile is kept.
void ServiceConnection::ForgetToken(const std::string& token) {
  std::lock_guard lock(mutex_);
  // When two calls with the same token are refused, the second finds token_ empty and does not
  // raise the flag again.
  if (token_ != token) return;
  playerId_.clear();
  token_.clear();
  signInLost_ = true;
}

bool ServiceConnection::TakeSignInLost() {
  std::lock_guard lock(mutex_);
  return std::exchange(signInLost_, false);
}

std::string ServiceConnection::Token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

}  // namespace platform
