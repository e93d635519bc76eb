// The transport's own cost on the loopback: one POST of a 100 KB body
// answered with 100 KB, through URLSessionTransport (a new network access
// manager per call, as every provider request makes). The median per
// request is the figure to read (target: under 5 ms); curl_peer_bench.cpp
// measures libcurl on the same server beside it. quick_ack:1 is the
// transport's own cost; quick_ack:0 adds the wait for a delayed
// acknowledgement that Qt's client incurs (see loopback_http_server.hpp).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

#include "assistant_bench_app.hpp"
#include "loopback_http_server.hpp"
#include "tonvel_ui/models/assistant/url_session_transport.hpp"
#include "tonvel_ui/models/qt_scheduler.hpp"

namespace {

using namespace tonvel_ui::models;

QCoreApplication& bench_application() { return tonvel_bench::assistant_bench_application(); }

void BM_TransportLoopback100KB(benchmark::State& state) {
  bench_application();
  const std::string payload = tonvel_bench::hundred_kilobytes_of_json();
  tonvel_bench::LoopbackHttpServer server(payload, state.range(0) != 0);
  const QUrl url(QString::fromStdString(server.url("/v1/messages")));
  const QByteArray body = QByteArray::fromStdString(payload);
  QtScheduler scheduler;
  URLSessionTransport transport(scheduler);
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    bool answered = false;
    transport.post(HTTPRequest{url, {{"content-type", "application/json"}}, body}, nullptr,
                   [&](HTTPTransport::Result result) {
                     answered = result && result->status == 200 && result->body.size() == body.size();
                     loop.quit();
                   });
    loop.exec();
    // The exchange is deleted from the event loop, as the running
    // application's loop would do at once; a nested loop leaves that to its
    // caller.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!answered) {
      state.SkipWithError("the loopback request failed");
      break;
    }
  }
  state.counters["median_ms"] = tonvel_bench::median_ms(seconds);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * body.size());
}

BENCHMARK(BM_TransportLoopback100KB)->ArgName("quick_ack")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
