/*
 * Runs a loopback HTTP/1.1 server whose answers the tests script in advance. Each accepted socket
 * gets a Connection that gathers bytes until one whole request (head plus Content-Length body) is
 * present. The request is then parsed into requests_, and the front of scripts_ is played on that
 * socket. A script runs its steps in order; a Wait step hands the rest of the script to a timer
 * bound to the socket. Scripts are used in the order requests complete, whichever connection they
 * arrive on.
 */
#include "fake_http_server.hpp"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace tonvel_ui::models::testing {

// State for one socket, shared by the readyRead lambda that owns it. `buffer` keeps every byte
// received so far; `answered` stops parsing once the first whole request has been read.
struct FakeHttpServer::Connection {
  QTcpSocket* socket = nullptr;
  QByteArray buffer;
  bool answered = false;
};

// Scans in the order received and returns the first match. Stored names are lower-cased, so a
// mixed-case argument never matches.
std::optional<QByteArray> FakeHttpServer::Request::header(const QByteArray& lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return std::nullopt;
}

// One Send step with the fixed reason phrase "Status". `extra` goes just before the blank line, so
// reply(200, "{}") sends "HTTP/1.1 200 Status\r\nContent-Length: 2\r\nContent-Type:
// text/plain\r\n\r\n{}".
FakeHttpServer::Script FakeHttpServer::reply(int status, const QByteArray& body, const QByteArray& extra) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  head += "Content-Type: text/plain\r\n" + extra + "\r\n";
  return {{Step::Kind::Send, head + body, 0}};
}

// Chunk sizes are written in hex, so a 26-byte piece starts "1a\r\n". Every piece gets its own
// Wait step, even when gap_ms is 0, so each chunk goes out on a later turn of the event loop.
FakeHttpServer::Script FakeHttpServer::chunked(int status, const std::vector<QByteArray>& pieces, int gap_ms) {
  Script script{{Step::Kind::Send,
                 "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nTransfer-Encoding: chunked\r\n\r\n", 0}};
  for (const QByteArray& piece : pieces) {
    script.push_back({Step::Kind::Wait, {}, gap_ms});
    script.push_back({Step::Kind::Send, QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n", 0});
  }
  script.push_back({Step::Kind::Send, "0\r\n\r\n", 0});
  return script;
}

FakeHttpServer::FakeHttpServer() {
  // With server_ as the context, the connection ends when server_ is destroyed, so accept never
  // runs on a dead object.
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
  // Port 0 lets the system choose a port. A failure here is not checked here; listening() reports
  // it.
  server_.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() { server_.close(); }

QString FakeHttpServer::base(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void FakeHttpServer::accept() {
  // Loops until no connection is pending, because one newConnection signal can stand for several
  // connections.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    ++connections_;
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A silent server still counts the connection and leaves it open, but never reads from it.
    if (silent_) continue;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { read(*connection); });
  }
}

void FakeHttpServer::read(Connection& c) {
  // Drains the socket on every call, even after the answer, so late bytes pile up in the buffer
  // and are ignored.
  c.buffer += c.socket->readAll();
  if (c.answered) return;
  const qsizetype head_end = c.buffer.indexOf("\r\n\r\n");
  if (head_end < 0) return;
  Request request;
  // Splitting on '\n' leaves a trailing '\r' on each line; the trimmed() calls below remove it.
  const QList<QByteArray> lines = c.buffer.left(head_end).split('\n');
  const QList<QByteArray> request_line = lines.front().trimmed().split(' ');
  request.method = request_line.value(0);
  request.target = request_line.value(1);
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed();
    // If Content-Length appears more than once, the last one wins; a non-numeric value gives 0.
    if (name == "content-length") length = value.toLongLong();
    request.headers.emplace_back(name, value);
  }
  const qsizetype body_start = head_end + 4;
  // Waits for the whole body. For example, head_end 40 and length 7 need at least 40 + 4 + 7 = 51
  // buffered bytes.
  if (c.buffer.size() - body_start < length) return;
  request.body = c.buffer.mid(body_start, length);
  // Only the first request on a connection is recorded and answered.
  c.answered = true;
  requests_.push_back(std::move(request));
  // With no script queued, the request is recorded and the connection is held open with no reply.
  if (scripts_.empty()) return;
  Script script = std::move(scripts_.front());
  scripts_.pop_front();
  run(c.socket, std::move(script), 0);
}

void FakeHttpServer::run(QTcpSocket* socket, Script script, std::size_t step) {
  for (; step < script.size(); ++step) {
    const Step& s = script[step];
    switch (s.kind) {
      case Step::Kind::Send: socket->write(s.bytes); break;
      // Close ends the script, so any later steps are dropped.
      case Step::Kind::Close: socket->disconnectFromHost(); return;
      case Step::Kind::Wait: {
        const int ms = s.ms;
        // The socket is the timer's context: a connection the client
        // dropped ends its script.
        QTimer::singleShot(ms, socket, [this, socket, script = std::move(script), step]() mutable {
          // The script was moved into the timer lambda, so the rest of it resumes from the step
          // after the Wait.
          run(socket, std::move(script), step + 1);
        });
        return;
      }
    }
  }
}

}  // namespace tonvel_ui::models::testing
