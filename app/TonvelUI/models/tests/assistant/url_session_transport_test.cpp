#include "tonvel_ui/models/assistant/url_session_transport.hpp"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTest>
#include <filesystem>

#include "assistant/transport_proxy.hpp"
#include "fake_http_server.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "transport_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using TransportErrorKind = tonvel_ui::core::TransportError::Kind;

namespace {

HTTPRequest transport_request(const QUrl& url, QByteArray body = "{\"a\":1}") {
  return HTTPRequest{url, {{"content-type", "application/json"}, {"x-api-key", "k1"}}, std::move(body)};
}

// The limit under test, and the others far away from it.
TransportLimits one_limit(const QString& which, double seconds) {
  const auto under_test = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  const std::chrono::milliseconds far = std::chrono::hours(1);
  return TransportLimits{which == "connect" ? under_test : far, which == "idle" ? under_test : far,
                         which == "total" ? under_test : far, TransportLimits{}.max_body_bytes};
}

// Sets an environment variable for one test and restores it after.
class ProxyEnvironment {
 public:
  ProxyEnvironment(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    if (had_) old_ = qgetenv(name);
    qputenv(name, value);
  }
  ~ProxyEnvironment() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// The application's proxy settings follow the system's for one test.
struct SystemProxyConfiguration {
  SystemProxyConfiguration() { QNetworkProxyFactory::setUseSystemConfiguration(true); }
  ~SystemProxyConfiguration() { QNetworkProxyFactory::setUseSystemConfiguration(false); }
  SystemProxyConfiguration(const SystemProxyConfiguration&) = delete;
  SystemProxyConfiguration& operator=(const SystemProxyConfiguration&) = delete;
};

}  // namespace

class URLSessionTransportTest : public QObject {
  Q_OBJECT

  // The transport's clock: it never moves here, so no limit runs out,
  // unless a test moves it.
  ManualScheduler clock_;

 private slots:
  void statusesAreAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ok") << 200 << QByteArray("{\"content\":[]}");
    QTest::newRow("not found page") << 404 << QByteArray("<html><body>Not Found</body></html>");
    QTest::newRow("server error") << 500 << QByteArray("{\"error\":{}}");
    QTest::newRow("overloaded, empty") << 529 << QByteArray();
  }
  // Every status is an answer with its body; the request arrives as sent.
  void statusesAreAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    server.then(FakeHttpServer::reply(status, body));
    URLSessionTransport transport(clock_);
    const PostOutcome out = post_and_wait(transport, transport_request(server.url("/v1/messages"), "{\"x\":\"\\/\"}"));
    QVERIFY(out.answer);
    QVERIFY(!out.answered_inside_call);
    QVERIFY2(out.answer->has_value(), out.answer->error().text.c_str());
    QCOMPARE((*out.answer)->status, std::int64_t{status});
    QCOMPARE((*out.answer)->body, body);
    QCOMPARE(server.requests().size(), std::size_t{1});
    const auto& got = server.requests().front();
    QCOMPARE(got.method, QByteArray("POST"));
    QCOMPARE(got.target, QByteArray("/v1/messages"));
    QCOMPARE(got.header("content-type").value_or(""), QByteArray("application/json"));
    QCOMPARE(got.header("x-api-key").value_or(""), QByteArray("k1"));
    QCOMPARE(got.body, QByteArray("{\"x\":\"\\/\"}"));
  }

  // An answer that comes in pieces arrives whole.
  void aChunkedDripArrivesWhole() {
    FakeHttpServer server;
    server.then(FakeHttpServer::chunked(200, {"{\"con", "tent\"", ":[", "]", "}"}, 100));
    URLSessionTransport transport(clock_);
    const PostOutcome out = post_and_wait(transport, transport_request(server.url()));
    QVERIFY(out.answer && out.answer->has_value());
    QCOMPARE((*out.answer)->body, QByteArray("{\"content\":[]}"));
  }

  // Each limit alone, on the scheduler the transport was given: the
  // scenario can only end by the one under test, which runs out when that
  // scheduler's clock passes it, whatever the time on the wall.
  void theLimitsRunOnTheGivenScheduler_data() {
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("scenario");
    QTest::newRow("connect: a handshake never answered") << "connect" << "silent";
    QTest::newRow("idle: half an answer, then nothing") << "idle" << "stall";
    QTest::newRow("total: a drip that never pauses long") << "total" << "drip";
  }
  void theLimitsRunOnTheGivenScheduler() {
    QFETCH(QString, limit);
    QFETCH(QString, scenario);
    FakeHttpServer server;
    QUrl url = server.url();
    if (scenario == "silent") {
      if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
      server.set_silent(true);
      url.setScheme("https");
    } else if (scenario == "stall") {
      server.then({{FakeHttpServer::Step::Kind::Send, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\"", 0}});
    } else {
      server.then(FakeHttpServer::chunked(200, std::vector<QByteArray>(600, "x"), 100));
    }
    constexpr double kLimit = 10;
    ManualScheduler clock;
    URLSessionTransport transport(clock, one_limit(limit, kLimit));
    std::optional<HTTPTransport::Result> result;
    double ended_at = -1;
    transport.post(transport_request(url), nullptr, [&](HTTPTransport::Result r) {
      result = std::move(r);
      ended_at = clock.now();
    });
    QVERIFY(QTest::qWaitFor([&] { return server.connections() == 1; }, kAnswerWaitMs));
    // The clock moves a tenth of a second at each turn of the event loop,
    // so the exchange sees its answer arrive as the clock moves on.
    QVERIFY(QTest::qWaitFor(
        [&] {
          if (!result) clock.advance(0.1);
          return result.has_value() || clock.now() > 100 * kLimit;
        },
        kAnswerWaitMs));
    QVERIFY(result);
    QVERIFY(!result->has_value());
    QCOMPARE(result->error().kind, TransportErrorKind::Timeout);
    QCOMPARE(result->error().text, std::string(kTransportTimeoutText));
    QVERIFY2(ended_at >= kLimit && ended_at < 100 * kLimit, std::to_string(ended_at).c_str());
  }

  void aCancelAbortsAHeldAnswer() {
    FakeHttpServer server;  // no script: it reads the request and holds
    URLSessionTransport transport(clock_);
    auto cancellation = std::make_shared<Cancellation>();
    bool answered_inside_cancel = false;
    std::optional<HTTPTransport::Result> result;
    transport.post(transport_request(server.url()), cancellation, [&](HTTPTransport::Result r) { result = std::move(r); });
    QVERIFY(QTest::qWaitFor([&] { return server.requests().size() == 1; }, kAnswerWaitMs));
    cancellation->cancel();
    answered_inside_cancel = result.has_value();
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, kAnswerWaitMs));
    QVERIFY(!answered_inside_cancel);
    QVERIFY(!result->has_value());
    QCOMPARE(result->error().kind, TransportErrorKind::Cancelled);
    QVERIFY(!result->error().text.empty());
  }

  void aRequestCancelledBeforeItIsPostedEndsCancelled() {
    FakeHttpServer server;
    server.then(FakeHttpServer::reply(200, "{}"));
    URLSessionTransport transport(clock_);
    auto cancellation = std::make_shared<Cancellation>();
    cancellation->cancel();
    const PostOutcome out = post_and_wait(transport, transport_request(server.url()), cancellation);
    QVERIFY(out.answer && !out.answer->has_value());
    QVERIFY(!out.answered_inside_call);
    QCOMPARE(out.answer->error().kind, TransportErrorKind::Cancelled);
  }

  void noConnectionIsATransportError() {
    URLSessionTransport transport(clock_);
    const PostOutcome refused =
        post_and_wait(transport, transport_request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(free_loopback_port()))));
    QVERIFY(refused.answer && !refused.answer->has_value());
    QCOMPARE(refused.answer->error().kind, TransportErrorKind::Connection);
    QVERIFY(!refused.answer->error().text.empty());

    // Qt sends a request again on a new connection when the first closed
    // before any answer; every connection here closes.
    FakeHttpServer server;
    for (int i = 0; i < 4; ++i) server.then({{FakeHttpServer::Step::Kind::Close, {}, 0}});
    const PostOutcome closed = post_and_wait(transport, transport_request(server.url()));
    QVERIFY(closed.answer && !closed.answer->has_value());
    QCOMPARE(closed.answer->error().kind, TransportErrorKind::Connection);
  }

  // Qt's manager would read or write files: only http and https go out.
  void onlyHttpIsSpoken() {
    tonvel_project::testing::TempDir dir;
    const std::filesystem::path file = dir / "answer.json";
    URLSessionTransport transport(clock_);
    for (const QUrl& url : {QUrl::fromLocalFile(QString::fromStdString(file.string())),
                            QUrl("ftp://127.0.0.1/v1/chat/completions")}) {
      const PostOutcome out = post_and_wait(transport, transport_request(url));
      QVERIFY(out.answer && !out.answer->has_value());
      QVERIFY(!out.answered_inside_call);
      QCOMPARE(out.answer->error().text, std::string(kTransportSchemeText));
    }
    QVERIFY(!std::filesystem::exists(file));
  }

  // A 307 is the answer; its target never hears from us.
  void redirectsAreNotFollowed() {
    FakeHttpServer target;
    target.then(FakeHttpServer::reply(200, "{}"));
    FakeHttpServer server;
    server.then(FakeHttpServer::reply(307, "", "Location: " + target.base("/v1/messages").toUtf8() + "\r\n"));
    URLSessionTransport transport(clock_);
    const PostOutcome out = post_and_wait(transport, transport_request(server.url("/v1/messages")));
    QVERIFY(out.answer && out.answer->has_value());
    QCOMPARE((*out.answer)->status, std::int64_t{307});
    QCOMPARE(target.connections(), 0);
  }

  // With the system's proxy settings pointing at a dead port, a request to
  // this computer still goes straight to its server; any other host would
  // be handed to that proxy.
  void thisComputerIsReachedWithoutAProxy() {
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(free_loopback_port());
    ProxyEnvironment http_proxy("http_proxy", dead);
    ProxyEnvironment https_proxy("https_proxy", dead);
    ProxyEnvironment no_proxy("no_proxy", "");
    SystemProxyConfiguration system_configuration;

    const QList<QNetworkProxy> remote = transport_proxies(QNetworkProxyQuery(QUrl("http://provider.invalid/v1")));
    QVERIFY(!remote.isEmpty());
    QCOMPARE(remote.front().type(), QNetworkProxy::HttpProxy);
    QCOMPARE(remote.front().port(), QUrl(QString::fromUtf8(dead)).port());
    for (const char* local : {"http://localhost:1/", "http://127.0.0.1:1/", "http://[::1]:1/"}) {
      const QList<QNetworkProxy> proxies = transport_proxies(QNetworkProxyQuery(QUrl(local)));
      QCOMPARE(proxies.size(), 1);
      QCOMPARE(proxies.front().type(), QNetworkProxy::NoProxy);
    }

    FakeHttpServer server;
    server.then(FakeHttpServer::reply(200, "{}"));
    URLSessionTransport transport(clock_);
    const PostOutcome out = post_and_wait(transport, transport_request(server.url()));
    QVERIFY(out.answer);
    QVERIFY2(out.answer->has_value(), out.answer->error().text.c_str());
    QCOMPARE((*out.answer)->status, std::int64_t{200});
  }

  // Each call is a fresh session: a cookie set by one answer is not sent
  // with the next request, and nothing is served from a cache.
  void callsShareNoCookieAndNoCache() {
    FakeHttpServer server;
    const QByteArray keep = "Set-Cookie: session=abc; Path=/\r\nCache-Control: public, max-age=3600\r\n";
    server.then(FakeHttpServer::reply(200, "{\"n\":1}", keep));
    server.then(FakeHttpServer::reply(200, "{\"n\":2}", keep));
    URLSessionTransport transport(clock_);
    const PostOutcome first = post_and_wait(transport, transport_request(server.url()));
    const PostOutcome second = post_and_wait(transport, transport_request(server.url()));
    QVERIFY(first.answer && first.answer->has_value());
    QVERIFY(second.answer && second.answer->has_value());
    QCOMPARE((*second.answer)->body, QByteArray("{\"n\":2}"));
    QCOMPARE(server.requests().size(), std::size_t{2});
    QVERIFY(!server.requests()[1].header("cookie"));
  }

  void answerSizeIsBounded_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("read");
    constexpr int limit = 1 << 20;
    QTest::newRow("exactly the limit, declared") << "declared" << limit << true;
    QTest::newRow("exactly the limit, chunked") << "chunked" << limit << true;
    QTest::newRow("past the limit, declared") << "declared" << limit + 1 << false;
    QTest::newRow("past the limit, chunked") << "chunked" << 2 * limit << false;
    QTest::newRow("a huge declared length") << "huge" << 0 << false;
  }
  // The limit is a constructor argument (64 MiB by default); here 1 MiB.
  void answerSizeIsBounded() {
    QFETCH(QString, shape);
    QFETCH(int, bytes);
    QFETCH(bool, read);
    FakeHttpServer server;
    const QByteArray body(bytes, 'x');
    if (shape == "declared") {
      server.then(FakeHttpServer::reply(200, body));
    } else if (shape == "chunked") {
      std::vector<QByteArray> pieces;
      for (int at = 0; at < bytes; at += 64 * 1024) pieces.push_back(body.mid(at, 64 * 1024));
      server.then(FakeHttpServer::chunked(200, pieces, 0));
    } else {
      // Declares 1 TB and then sends on slowly: refused from the head.
      server.then({{FakeHttpServer::Step::Kind::Send, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nx", 0}});
    }
    TransportLimits limits;
    limits.max_body_bytes = 1 << 20;
    URLSessionTransport transport(clock_, limits);
    const PostOutcome out = post_and_wait(transport, transport_request(server.url()));
    QVERIFY(out.answer);
    if (read) {
      QVERIFY2(out.answer->has_value(), out.answer->error().text.c_str());
      QCOMPARE((*out.answer)->body.size(), qsizetype(bytes));
    } else {
      QVERIFY(!out.answer->has_value());
      QCOMPARE(out.answer->error().kind, TransportErrorKind::Other);
      QCOMPARE(out.answer->error().text, std::string(kTransportTooLargeText));
    }
  }
};

TONVEL_QT_TEST(URLSessionTransportTest)
#include "url_session_transport_test.moc"
