#include "tonvel_ui/models/assistant/make_provider.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include "tonvel_ui/models/assistant/anthropic_provider.hpp"
#include "tonvel_ui/models/assistant/assistant_keychain.hpp"
#include "tonvel_ui/models/assistant/cancellation.hpp"
#include "tonvel_ui/models/assistant/openai_compatible_provider.hpp"

namespace tonvel_ui::models {

namespace {

class FreshClientProvider final : public AssistantProvider {
 public:
  FreshClientProvider(ProviderSettings settings, SecretStore& secrets, TransportFactory transport)
      : settings_(std::move(settings)), secrets_(secrets), transport_(std::move(transport)) {}

  void send(const std::string& system, const std::vector<core::AssistantTurn>& turns,
            const std::vector<core::AssistantToolSpec>& tools, std::shared_ptr<Cancellation> cancellation,
            Done done) override {
    // The request's arguments are copied: the key comes later, from the
    // event loop, and the caller's transcript may have moved on by then.
    auto go = [settings = settings_, transport = transport_, system, turns, tools, cancellation,
               done = std::move(done)](std::string key) mutable {
      if (cancellation && cancellation->is_cancelled()) {
        done(std::unexpected(core::TransportError{core::TransportError::Kind::Cancelled, "Operation canceled"}));
        return;
      }
      std::unique_ptr<AssistantProvider> client;
      if (settings.kind == core::AssistantProviderKind::Anthropic) {
        client = std::make_unique<AnthropicProvider>(settings, std::move(key), transport());
      } else {
        client = std::make_unique<OpenAICompatibleProvider>(settings, std::move(key), transport());
      }
      // A client may be dropped with its request in flight: it still answers.
      client->send(system, turns, tools, std::move(cancellation), std::move(done));
    };
    if (!core::provider_kind_info(settings_.kind).needs_key) {
      // Answer from the event loop, as a read of the keyring would.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [go = std::move(go)]() mutable { go({}); }, Qt::QueuedConnection);
      return;
    }
    AssistantKeychain(secrets_).key(settings_.kind, std::move(go));
  }

 private:
  ProviderSettings settings_;
  SecretStore& secrets_;
  TransportFactory transport_;
};

}  // namespace

std::shared_ptr<AssistantProvider> make_provider(ProviderSettings settings, SecretStore& secrets,
                                                 TransportFactory transport) {
  return std::make_shared<FreshClientProvider>(std::move(settings), secrets, std::move(transport));
}

}  // namespace tonvel_ui::models
