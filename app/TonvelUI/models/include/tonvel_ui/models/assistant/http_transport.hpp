#pragma once
// The seam between the provider clients and the network: a client hands a
// finished request to its transport and gets back the whole answer (body
// and status) or the reason there is none. The application gives every
// client a URLSessionTransport; tests give a fake.

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

#include "tonvel_ui/core/assistant/provider_failure.hpp"
#include "tonvel_ui/core/assistant/provider_wire.hpp"

namespace tonvel_ui::models {

class Cancellation;

// One POST: address, headers in the order they are set, and body.
struct HTTPRequest {
  QUrl url;
  std::vector<core::HTTPHeader> headers;
  QByteArray body;
};

// A whole answer. Every status, 2xx or not (3xx included: no redirect is
// followed), is an answer.
struct HTTPAnswer {
  QByteArray body;
  std::int64_t status = 0;
};

class HTTPTransport {
 public:
  using Result = std::expected<HTTPAnswer, core::TransportError>;
  using Done = std::function<void(Result)>;

  virtual ~HTTPTransport() = default;

  // Sends the request as it is and collects the whole answer. `done` runs
  // exactly once, on the main thread, never inside post() or inside the
  // cancellation's cancel(). Cancelling aborts the exchange with a
  // TransportError of kind Cancelled. Calls share nothing.
  virtual void post(HTTPRequest request, std::shared_ptr<Cancellation> cancellation, Done done) = 0;
};

}  // namespace tonvel_ui::models
