#pragma once
// The provider the assistant workspace hands the agent (and the composer)
// for the settings chosen now. It builds nothing ahead: for every request
// it reads the kind's key from the keyring (a server on this computer gets
// none), makes a new transport and a new client (Anthropic's Messages
// client for the anthropic kind, the chat-completions client for the
// others) and sends through that client alone. A key stored or removed in
// the meantime is seen by the next request.

#include <functional>
#include <memory>

#include "tonvel_ui/models/assistant/assistant_provider.hpp"
#include "tonvel_ui/models/assistant/http_transport.hpp"
#include "tonvel_ui/models/assistant/provider_settings.hpp"

namespace tonvel_ui::models {

class SecretStore;

using TransportFactory = std::function<std::unique_ptr<HTTPTransport>()>;

// The store outlives every request of the provider.
std::shared_ptr<AssistantProvider> make_provider(ProviderSettings settings, SecretStore& secrets,
                                                 TransportFactory transport);

}  // namespace tonvel_ui::models
