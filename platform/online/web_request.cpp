/*
 * Fetches one address on a worker thread: GetText hands it to Get, which splits it, sends the
 * request and maps failures to a ServiceError.
 */
#include "platform/online/web_request.h"

#include <httplib.h>

#include "platform/online/web_address.h"

namespace platform {
namespace {

constexpr int kConnectSeconds = 5;
constexpr int kAnswerSeconds = 10;

ServiceResult<std::string> Get(const std::string& address) {
  auto split = WebAddress::Parse(address);
  if (!split) return ServiceError{0, "not a usable web address: \"" + address + "\""};
  httplib::Client client(split->origin);
  if (!client.is_valid()) return ServiceError{0, "not a usable web address: \"" + address + "\""};
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kAnswerSeconds, 0);
  // With redirects followed, the status checked below is that of the final answer, not of a 301 on
  // the way.
  client.set_follow_location(true);
  auto answer = client.Get(split->path.c_str());
  if (!answer) return ServiceError{0, address + " did not answer: " + httplib::to_string(answer.error())};
  if (answer->status < 200 || answer->status >= 300) {
    return ServiceError{answer->status, address + " answered " + std::to_string(answer->status)};
  }
  return answer->body;
}

}  // namespace

AsyncOp<ServiceResult<std::string>> WebRequest::GetText(std::string address) {
  // The closure owns the address, because Get takes it by reference and may run after GetText has
  // returned.
  return RunAsync([address = std::move(address)] { return Get(address); });
}

}  // namespace platform
