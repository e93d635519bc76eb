#pragma once
// The real HTTP transport of the provider clients, over Qt Network. Each
// call is an exchange of its own: a new QNetworkAccessManager, deleted with
// the exchange, so no connection, cookie or cache outlives a call.
//
// - Only http and https are spoken (Qt's manager would also read and write
//   files for other schemes).
// - No redirect is followed: a 3xx comes back as the answer it is.
// - Requests to this computer (localhost, 127.0.0.1, ::1) never go through
//   a proxy; others follow the system's proxy settings (http_proxy and
//   no_proxy in the environment).
// - Cookies are neither sent nor stored; nothing is read from or written to
//   a cache.
// - Time limits: the request must be sent within `connect` (this covers
//   the connection and the secure handshake), the answer may pause for at
//   most `idle` between pieces, and the whole exchange may take at most
//   `total`. They run on the scheduler given, which outlives every
//   exchange of the transport. An answer larger than `max_body_bytes` is aborted unread: the
//   address is the user's to type, and a broken or hostile server must not
//   be able to fill the memory.
// - Nothing is logged.
//
// The name keeps the one the assistant's design gives the transport.

#include <chrono>
#include <cstdint>
#include <memory>

#include "tonvel_ui/models/assistant/http_transport.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

struct TransportLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(60)};
  std::chrono::milliseconds idle{std::chrono::seconds(600)};
  std::chrono::milliseconds total{std::chrono::seconds(900)};
  std::int64_t max_body_bytes = std::int64_t{64} << 20;
};

// The transport's own failure texts.
inline constexpr const char* kTransportTimeoutText = "The request timed out.";
inline constexpr const char* kTransportTooLargeText = "The answer was too large to read.";
inline constexpr const char* kTransportSchemeText = "Only http and https addresses can be used.";

class URLSessionTransport final : public HTTPTransport {
 public:
  explicit URLSessionTransport(Scheduler& scheduler, TransportLimits limits = {})
      : scheduler_(scheduler), limits_(limits) {}

  void post(HTTPRequest request, std::shared_ptr<Cancellation> cancellation, Done done) override;

 private:
  Scheduler& scheduler_;
  TransportLimits limits_;
};

}  // namespace tonvel_ui::models
