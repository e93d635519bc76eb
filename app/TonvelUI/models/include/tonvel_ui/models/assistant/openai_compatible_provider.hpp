#pragma once
// The client of the chat-completions interface, for the `openAI`,
// `openRouter` and `local` kinds: one send() is one POST to
// <base>/chat/completions, in the wire format of core's openai_chat. A kind
// that needs a key refuses an empty one; a server on this computer
// (`local`) never receives a key. Stateless.

#include "tonvel_ui/models/assistant/provider_client.hpp"

namespace tonvel_ui::models {

class OpenAICompatibleProvider final : public ProviderClient {
 public:
  OpenAICompatibleProvider(ProviderSettings settings, std::string key, std::unique_ptr<HTTPTransport> transport);
};

}  // namespace tonvel_ui::models
