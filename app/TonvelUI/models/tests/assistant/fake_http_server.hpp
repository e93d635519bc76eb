#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 (a port the system picks) for the
// tests of the transport and the provider clients. It records every request
// it reads and answers each with the next script the test queued: bytes to
// send, pauses, a close. Without a script it reads the request and holds the
// connection open, answering nothing. It never contacts another host, and
// every pause is a timer on the event loop.

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace tonvel_ui::models::testing {

class FakeHttpServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray target;
    // Names lower-cased, in the order received.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& lower_name) const;
  };

  struct Step {
    enum class Kind { Send, Wait, Close };
    Kind kind = Kind::Send;
    QByteArray bytes;
    int ms = 0;
  };
  using Script = std::vector<Step>;

  // An answer with Content-Length; `extra` holds more header lines, each
  // ending in "\r\n".
  static Script reply(int status, const QByteArray& body, const QByteArray& extra = {});
  // An answer in chunked encoding: the head, then one chunk per piece with
  // `gap_ms` before each, then the end of the body.
  static Script chunked(int status, const std::vector<QByteArray>& pieces, int gap_ms);

  FakeHttpServer();
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  bool listening() const { return server_.isListening(); }
  quint16 port() const { return server_.serverPort(); }
  // "http://127.0.0.1:<port>" followed by `path`.
  QString base(const QString& path = {}) const;
  QUrl url(const QString& path = "/") const { return QUrl(base(path)); }

  // The answer to the next request that has none yet.
  void then(Script script) { scripts_.push_back(std::move(script)); }
  // Accepts connections but reads and sends nothing: a peer that never
  // finishes a secure handshake.
  void set_silent(bool silent) { silent_ = silent; }

  const std::vector<Request>& requests() const { return requests_; }
  int connections() const { return connections_; }

 private:
  struct Connection;

  void accept();
  void read(Connection& c);
  void run(QTcpSocket* socket, Script script, std::size_t step);

  QTcpServer server_;
  std::deque<Script> scripts_;
  std::vector<Request> requests_;
  int connections_ = 0;
  bool silent_ = false;
};

}  // namespace tonvel_ui::models::testing
