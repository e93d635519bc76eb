#pragma once
// Calling an asynchronous operation (a transport's post, a client's send)
// and waiting for its answer in the tests of the transport and the clients.

#include <QTcpServer>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "tonvel_ui/models/assistant/cancellation.hpp"
#include "tonvel_ui/models/assistant/http_transport.hpp"

namespace tonvel_ui::models::testing {

// Long enough for a loaded machine and the sanitizers; every wait of these
// tests is bounded by it.
inline constexpr int kAnswerWaitMs = 30000;

// The answer to one call (none when it did not come in time), and whether
// it came inside the call or more than once, which the contracts forbid.
template <typename Answer>
struct CallOutcome {
  std::optional<Answer> answer;
  bool answered_inside_call = false;
  bool answered_twice = false;
};

// Calls `start` with the callback to answer, then runs `while_waiting` (if
// any) and the event loop until the answer comes or the bound passes.
template <typename Answer, typename Start>
CallOutcome<Answer> call_and_wait(Start start, const std::function<void()>& while_waiting = {}) {
  auto outcome = std::make_shared<CallOutcome<Answer>>();
  auto inside = std::make_shared<bool>(true);
  start([outcome, inside](Answer answer) {
    if (outcome->answer) outcome->answered_twice = true;
    if (*inside) outcome->answered_inside_call = true;
    outcome->answer = std::move(answer);
  });
  *inside = false;
  if (while_waiting) while_waiting();
  // A missing answer shows as an empty outcome.
  static_cast<void>(QTest::qWaitFor([&] { return outcome->answer.has_value(); }, kAnswerWaitMs));
  return *outcome;
}

using PostOutcome = CallOutcome<HTTPTransport::Result>;

// A loopback port nothing listens on.
inline quint16 free_loopback_port() {
  QTcpServer probe;
  static_cast<void>(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

inline PostOutcome post_and_wait(HTTPTransport& transport, HTTPRequest request,
                                 std::shared_ptr<Cancellation> cancellation = nullptr) {
  return call_and_wait<HTTPTransport::Result>([&](HTTPTransport::Done done) {
    transport.post(std::move(request), std::move(cancellation), std::move(done));
  });
}

}  // namespace tonvel_ui::models::testing
