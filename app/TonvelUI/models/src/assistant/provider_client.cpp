/*
 * Sends one assistant request over an HTTP transport and turns the answer into a reply or a
 * ProviderFailure. A ProviderWire supplies the path and the functions that build headers and body
 * and parse the response, so one client serves several providers. send checks the key, builds the
 * request and posts it. Every failure found before posting reaches done from the event loop.
 */
#include "tonvel_ui/models/assistant/provider_client.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>

#include "tonvel_ui/core/assistant/provider_wire.hpp"

namespace tonvel_ui::models {
namespace {

// The client's own failures reach the caller from the event loop, as the
// transport's answers do, never from inside send().
void fail_later(AssistantProvider::Done done, core::ProviderFailure failure) {
  // The call is queued on the application object, so done runs after send has returned.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [done = std::move(done), failure = std::move(failure)] { done(std::unexpected(failure)); },
      Qt::QueuedConnection);
}

}  // namespace

ProviderClient::ProviderClient(const ProviderWire& wire, ProviderSettings settings, std::string key,
                               std::unique_ptr<HTTPTransport> transport)
    : wire_(wire), settings_(std::move(settings)), key_(std::move(key)), transport_(std::move(transport)) {}

std::expected<HTTPRequest, core::ProviderFailure> ProviderClient::request(
    const std::string& system, const std::vector<core::AssistantTurn>& turns,
    const std::vector<core::AssistantToolSpec>& tools) const {
  const std::string address = core::provider_address(settings_.base_url, wire_.path);
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const bool secure = url.scheme() == u"https";
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
      (!secure && !settings_.is_on_this_mac())) {
    return std::unexpected(core::AssistantError::invalid_url(settings_.base_url));
  }
  // Body building can fail, for example for turns the wire cannot encode; its failure is passed on
  // unchanged.
  auto body = wire_.body(settings_.model, system, turns, tools);
  if (!body) return std::unexpected(body.error());
  return HTTPRequest{std::move(url), wire_.headers(settings_.kind, key_), QByteArray::fromStdString(*body)};
}

void ProviderClient::send(const std::string& system, const std::vector<core::AssistantTurn>& turns,
                          const std::vector<core::AssistantToolSpec>& tools,
                          std::shared_ptr<Cancellation> cancellation, Done done) {
  const core::ProviderKindInfo& kind = core::provider_kind_info(settings_.kind);
  // An empty key fails when the wire always needs one or the provider kind does; the error names
  // the kind's title.
  if (key_.empty() && (wire_.key_always_required || kind.needs_key)) {
    fail_later(std::move(done), core::AssistantError::missing_key(std::string(kind.title)));
    return;
  }
  auto built = request(system, turns, tools);
  if (!built) {
    fail_later(std::move(done), std::move(built.error()));
    return;
  }
  // Only the parser and the address are captured: the client may be gone
  // by the time the answer comes.
  transport_->post(std::move(*built), std::move(cancellation),
                   [parse = wire_.parse, base_url = settings_.base_url, here = settings_.is_on_this_mac(),
                    done = std::move(done)](HTTPTransport::Result result) {
                     if (!result) {
                       core::TransportError error = std::move(result.error());
                       // The network library names the failure, not the place.
                       if (error.kind == core::TransportError::Kind::Connection) {
                         // Only connection failures have their text rewritten with the base URL
                         // and whether it is local; timeouts and cancellations keep theirs.
                         error.text = core::unreachable_text(base_url, error.text, here);
                       }
                       done(std::unexpected(core::ProviderFailure(std::move(error))));
                       return;
                     }
                     const QByteArray& body = result->body;
                     // The HTTP status is not checked here; parse receives it together with the
                     // raw body bytes.
                     auto reply = parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                        result->status);
                     if (!reply) {
                       done(std::unexpected(core::ProviderFailure(std::move(reply.error()))));
                       return;
                     }
                     done(std::move(*reply));
                   });
}

}  // namespace tonvel_ui::models
