#include "tonvel_ui/models/assistant/url_session_transport.hpp"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <chrono>
#include <optional>

#include "assistant/transport_proxy.hpp"
#include "tonvel_ui/models/assistant/cancellation.hpp"

namespace tonvel_ui::models {
namespace {

using Kind = core::TransportError::Kind;

Kind error_kind(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError: return Kind::Connection;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return Kind::Timeout;
    case QNetworkReply::OperationCanceledError: return Kind::Cancelled;
    case QNetworkReply::SslHandshakeFailedError: return Kind::Tls;
    default: return Kind::Other;
  }
}

double limit_seconds(std::chrono::milliseconds limit) { return std::chrono::duration<double>(limit).count(); }

// One call of post(): owns its manager, reply and timers, answers once
// (always through the event loop) and then deletes itself.
class Exchange final : public QObject {
 public:
  Exchange(Scheduler& scheduler, const TransportLimits& limits, std::shared_ptr<Cancellation> cancellation,
           HTTPTransport::Done done)
      : QObject(QCoreApplication::instance()),
        scheduler_(scheduler),
        limits_(limits),
        cancellation_(std::move(cancellation)),
        done_(std::move(done)) {}

  ~Exchange() override {
    // The manager goes (with its reply) before the timers and the body;
    // nothing of the reply may reach a half-destroyed exchange.
    if (reply_ != nullptr) reply_->disconnect(this);
    delete manager_;
  }

  void start(const HTTPRequest& request) {
    manager_ = new QNetworkAccessManager(this);
    manager_->setProxyFactory(new TransportProxyFactory);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest r(request.url);
    for (const core::HTTPHeader& header : request.headers) {
      r.setRawHeader(QByteArray::fromStdString(header.name), QByteArray::fromStdString(header.value));
    }
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    reply_ = manager_->post(r, request.body);
    connect(reply_, &QNetworkReply::requestSent, this, [this] { connected(); });
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
      // A server may answer (413, say) before it has read the whole body.
      connected();
      check_declared_length();
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] { read_available(); });
    connect(reply_, &QNetworkReply::finished, this, [this] { finish(); });

    connect_timer_ = scheduler_.after(limit_seconds(limits_.connect), [this] { time_out(); });
    total_timer_ = scheduler_.after(limit_seconds(limits_.total), [this] { time_out(); });

    if (cancellation_) {
      if (cancellation_->is_cancelled()) {
        stop(Kind::Cancelled, {});
      } else {
        cancel_id_ = cancellation_->on_cancel([this] { stop(Kind::Cancelled, {}); });
      }
    }
  }

 private:
  void time_out() { stop(Kind::Timeout, kTransportTimeoutText); }

  // The request is out: the connect limit is over, the idle one begins.
  void connected() {
    connect_timer_.reset();
    if (!idle_timer_) arm_idle();
  }

  // The idle limit counts from the last piece of the answer. Pieces only
  // note their time; the timer, when it fires early for that reason, is
  // set again for what is left.
  void arm_idle() {
    last_activity_ = scheduler_.now();
    idle_timer_ = scheduler_.after(limit_seconds(limits_.idle), [this] { idle_check(); });
  }

  void idle_check() {
    const double quiet = scheduler_.now() - last_activity_;
    const double limit = limit_seconds(limits_.idle);
    if (quiet >= limit) return time_out();
    idle_timer_ = scheduler_.after(limit - quiet, [this] { idle_check(); });
  }

  // Ends the exchange for a reason of ours; `finish` reports it. A
  // cancellation keeps Qt's own text.
  void stop(Kind kind, const char* text) {
    if (stop_reason_ || reply_ == nullptr || reply_->isFinished()) return;
    stop_reason_ = core::TransportError{kind, text != nullptr ? text : ""};
    reply_->abort();
  }

  void check_declared_length() {
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits_.max_body_bytes) stop(Kind::Other, kTransportTooLargeText);
  }

  void read_available() {
    if (stop_reason_) return;
    last_activity_ = scheduler_.now();
    if (!take_available()) stop(Kind::Other, kTransportTooLargeText);
  }

  // Moves what has arrived into the body; false (reading nothing) when
  // that would pass the limit.
  bool take_available() {
    if (body_.size() + reply_->bytesAvailable() > limits_.max_body_bytes) return false;
    body_.append(reply_->readAll());
    return true;
  }

  void finish() {
    connect_timer_.reset();
    idle_timer_.reset();
    total_timer_.reset();
    if (cancellation_) cancellation_->forget(cancel_id_);
    HTTPTransport::Result result;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (stop_reason_) {
      if (stop_reason_->text.empty()) stop_reason_->text = reply_->errorString().toStdString();
      result = std::unexpected(*stop_reason_);
    } else if (status.isValid()) {
      if (take_available()) {
        result = HTTPAnswer{std::move(body_), status.toLongLong()};
      } else {
        result = std::unexpected(core::TransportError{Kind::Other, kTransportTooLargeText});
      }
    } else {
      result = std::unexpected(core::TransportError{error_kind(reply_->error()), reply_->errorString().toStdString()});
    }
    reply_->disconnect(this);
    // finished may come from inside abort(), that is from inside the
    // caller's cancel(): the answer always waits for the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, result = std::move(result)]() mutable {
          auto done = std::move(done_);
          deleteLater();
          done(std::move(result));
        },
        Qt::QueuedConnection);
  }

  Scheduler& scheduler_;
  TransportLimits limits_;
  std::shared_ptr<Cancellation> cancellation_;
  Cancellation::HandlerId cancel_id_ = 0;
  HTTPTransport::Done done_;
  QNetworkAccessManager* manager_ = nullptr;
  QNetworkReply* reply_ = nullptr;
  TimerHandle connect_timer_;
  TimerHandle idle_timer_;
  TimerHandle total_timer_;
  // When the answer last moved, on the scheduler's clock.
  double last_activity_ = 0;
  QByteArray body_;
  std::optional<core::TransportError> stop_reason_;
};

}  // namespace

void URLSessionTransport::post(HTTPRequest request, std::shared_ptr<Cancellation> cancellation, Done done) {
  // Qt's manager also reads and writes files and other schemes; a provider
  // is only ever spoken to over HTTP.
  const QString scheme = request.url.scheme();
  if (scheme != u"http" && scheme != u"https") {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done)] { done(std::unexpected(core::TransportError{Kind::Other, kTransportSchemeText})); },
        Qt::QueuedConnection);
    return;
  }
  auto* exchange = new Exchange(scheduler_, limits_, std::move(cancellation), std::move(done));
  exchange->start(request);
}

}  // namespace tonvel_ui::models
