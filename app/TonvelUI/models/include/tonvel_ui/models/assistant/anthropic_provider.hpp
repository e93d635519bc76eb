#pragma once
// The client of Anthropic's Messages interface (the `anthropic` kind): one
// send() is one POST to <base>/v1/messages, in the wire format of core's
// anthropic_messages. An empty key is refused. Stateless: everything it
// sends comes from its fields and the call's arguments.

#include "tonvel_ui/models/assistant/provider_client.hpp"

namespace tonvel_ui::models {

class AnthropicProvider final : public ProviderClient {
 public:
  AnthropicProvider(ProviderSettings settings, std::string key, std::unique_ptr<HTTPTransport> transport);
};

}  // namespace tonvel_ui::models
