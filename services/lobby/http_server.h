// The service's HTTP listener: an event-driven server (libmicrohttpd) whose few worker threads each
// watch many connections, so a slow or idle connection costs a slot and a little memory, never a
// worker. Open connections are capped per address and in all, and one with no traffic for the
// idle time-out is closed. Each complete request goes to one handler, on a worker thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace services::lobby {

struct HttpRequest {
  std::string method;
  std::string path;  // percent-decoded, without the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;

  std::string Header(const std::string& lowerName) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType;  // empty with no body
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpServerLimits {
  std::size_t maxBodyBytes = 0;
  unsigned maxConnections = 0;
  unsigned maxConnectionsPerAddress = 0;
  unsigned idleTimeoutSeconds = 0;
  unsigned workers = 0;
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // `tooLarge` answers a request whose declared body is over the limit, before it is read.
  HttpServer(HttpServerLimits limits, Handler handler, HttpResponse tooLarge);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on an IPv4 address; port 0 picks a free port. False when the address is not usable or
  // the port is taken (the listening socket does not share its port).
  bool Start(const std::string& host, int port);
  void Stop();
  int Port() const { return port_; }

 private:
  friend struct HttpServerCallbacks;

  HttpServerLimits limits_;
  Handler handler_;
  HttpResponse tooLarge_;
  MHD_Daemon* daemon_ = nullptr;
  int port_ = 0;
};

}  // namespace services::lobby
