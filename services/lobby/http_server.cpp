/*
 * Runs an HTTP listener on libmicrohttpd and turns its callbacks into single calls of the handler.
 * The library calls OnRequest repeatedly for one request; an HttpRequest kept in the per-request
 * state gathers headers and body between calls. Answer queues the reply, and OnCompleted frees the
 * state. Start and Stop bound the time in which callbacks can use the server object.
 */
#include "services/lobby/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace services::lobby {
namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Gives "?" when the peer address is unavailable or not IPv4, so callers sharing that text cannot
// be told apart.
std::string AddressOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr || info->client_addr->sa_family != AF_INET) return "?";
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text, sizeof(text));
  return text;
}

// Names are lowered here because HttpRequest::Header looks them up exactly as given. A repeated
// header keeps its last value, and returning MHD_YES continues the iteration.
MHD_Result CollectHeader(void* into, MHD_ValueKind, const char* name, const char* value) {
  if (name) (*static_cast<std::map<std::string, std::string>*>(into))[Lower(name)] = value ? value : "";
  return MHD_YES;
}

// A number too big for size_t sets the error and so counts as too large. A missing header returns
// false, leaving the size check to the upload branch of OnRequest; a length equal to the limit
// passes.
bool DeclaresTooLarge(const HttpRequest& request, std::size_t limit) {
  std::string length = request.Header("content-length");
  std::size_t declared = 0;
  auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), declared);
  return !length.empty() && (error != std::errc() || declared > limit);
}

}  // namespace

std::string HttpRequest::Header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

struct HttpServerCallbacks {
  // The first call finds a null state and sees only the headers, later calls bring body pieces,
  // and a final call with no upload data means the request is complete.
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* upload, std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(self);
    if (!*state) {
      auto* request = new HttpRequest;
      *state = request;
      request->method = method;
      request->path = url;
      request->remoteAddress = AddressOf(connection);
      MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &request->headers);
      // Answering during the header call refuses the request before its body is gathered; the
      // handler never sees it.
      if (DeclaresTooLarge(*request, server.limits_.maxBodyBytes)) {
        return Answer(connection, server.tooLarge_);
      }
      return MHD_YES;
    }
    auto& request = *static_cast<HttpRequest*>(*state);
    if (*uploadSize > 0) {
      // A body sent in chunks has no declared length; past the limit the connection is dropped.
      if (request.body.size() + *uploadSize > server.limits_.maxBodyBytes) return MHD_NO;
      // Setting the size to zero tells the library the whole piece was consumed; otherwise it
      // would offer the remaining bytes again.
      request.body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    // Runs on a worker thread, so a slow handler also holds up the other connections of that
    // worker, and with several workers the handler can run concurrently.
    return Answer(connection, server.handler_(request));
  }

  static MHD_Result Answer(MHD_Connection* connection, const HttpResponse& answer) {
    // The library must copy the body, because a handler's response is a temporary that is gone
    // before the queued reply has been sent.
    MHD_Response* response =
        MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!answer.contentType.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Drops only this function's reference; a queued response stays alive until the library has
    // finished with it.
    MHD_destroy_response(response);
    return queued;
  }

  // Also called when a request ends early, such as on a time-out or a dropped connection, so the
  // request object is freed on those paths too.
  static void OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<HttpRequest*>(*state);
    *state = nullptr;
  }
};

HttpServer::HttpServer(HttpServerLimits limits, Handler handler, HttpResponse tooLarge)
    : limits_(limits), handler_(std::move(handler)), tooLarge_(std::move(tooLarge)) {}

// Stopping first keeps callbacks from reaching handler_ and tooLarge_ after they are destroyed.
HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // Accepts dotted IPv4 text only; a host name such as "localhost" returns false.
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
  // The socket address option decides where to listen, overriding the port argument. The options
  // are variadic, so each value must have exactly the type the library reads, hence 0u and the
  // unsigned limits.
  daemon_ = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, static_cast<std::uint16_t>(port), nullptr, nullptr,
      &HttpServerCallbacks::OnRequest, this,
      MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
      MHD_OPTION_LISTENING_ADDRESS_REUSE, 0u,
      MHD_OPTION_THREAD_POOL_SIZE, limits_.workers,
      MHD_OPTION_CONNECTION_LIMIT, limits_.maxConnections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.maxConnectionsPerAddress,
      MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleTimeoutSeconds,
      MHD_OPTION_NOTIFY_COMPLETED, &HttpServerCallbacks::OnCompleted, nullptr,
      MHD_OPTION_END);
  if (!daemon_) return false;
  // With port 0 the system picks the port, so the real one is read back for Port().
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  return true;
}

// Does nothing when not running, so an explicit Stop before the destructor is fine.
// MHD_stop_daemon waits for the worker threads, so calling this from the handler would make a
// worker wait for itself.
void HttpServer::Stop() {
  if (!daemon_) return;
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

}  // namespace services::lobby
