/*
 * Binds the generic ProviderClient to the chat-completions wire, whose path, header, body and
 * parse functions come from core::openai_chat.
 */
#include "tonvel_ui/models/assistant/openai_compatible_provider.hpp"

#include "tonvel_ui/core/assistant/openai_chat.hpp"
#include "tonvel_ui/core/assistant/provider_constants.hpp"

namespace tonvel_ui::models {
namespace {

// The false flag leaves key_always_required off, so send demands a key only when the provider kind
// needs one.
const ProviderWire kChatWire{
    core::provider_constants::kChatCompletionsPath,
    false,
    &core::openai_chat::headers,
    &core::openai_chat::body,
    &core::openai_chat::parse,
};

}  // namespace

OpenAICompatibleProvider::OpenAICompatibleProvider(ProviderSettings settings, std::string key,
                                                   std::unique_ptr<HTTPTransport> transport)
    : ProviderClient(kChatWire, std::move(settings), std::move(key), std::move(transport)) {}

}  // namespace tonvel_ui::models
